// The data-type attributes of the recorder group's channels: load, write back in place, channel delete.
#include "groups/recorder_channels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "groups/group_work_file.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using Commands = std::vector<std::string>;

// A work file holding |commands| of the group "R-1\".
GroupWorkFile FileWith(const test::TempDir& dir, const Commands& commands)
{
    const std::filesystem::path path = dir.Path() / "group.txt";
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& command : commands)
            out << command << "\r\n";
    }
    GroupWorkFile file("R-1\\");
    EXPECT_EQ(file.LoadFile(path.string()), GroupWorkFile::Load::Loaded);
    return file;
}

// Every difference of two command lists, one a line ("-" only before, "+" only after, in order).
std::string Differences(const Commands& before, const Commands& after)
{
    std::ostringstream out;
    size_t i = 0;
    size_t j = 0;
    while (i < before.size() || j < after.size()) {
        if (i < before.size() && j < after.size() && before[i] == after[j]) {
            ++i;
            ++j;
        } else if (i < before.size() && (j >= after.size() ||
                                         std::find(after.begin() + static_cast<long>(j), after.end(), before[i]) ==
                                             after.end())) {
            out << "- " << before[i++] << "\n";
        } else {
            out << "+ " << after[j++] << "\n";
        }
    }
    return out.str();
}

TEST(ChannelDataTypes, LookupsFollowTheEdition)
{
    EXPECT_EQ(ChannelDataTypes().size(), 14u);
    EXPECT_EQ(ChannelTypeByText("arinc 429 input", 2004), 7);
    EXPECT_EQ(ChannelTypeByCode("ethin", 2007), 12);
    EXPECT_EQ(ChannelTypeByCode("ETHIN", 2005), -1);
    EXPECT_EQ(ChannelTypeByCode("TSPIIN", 2009), -1);
    EXPECT_EQ(ChannelTypeByText("TSPI/CTS Input", 2011), 13);
    EXPECT_TRUE(ChannelAttributesOf(0, 2001).empty());
    // The data link name is a channel attribute in 2004 and 2005 only; "2007 only" attributes end there.
    const auto keys = [](int type, int edition) {
        std::vector<std::string> out;
        for (const ChannelAttribute& attribute : ChannelAttributesOf(type, edition))
            out.emplace_back(attribute.kind == ChannelAttributeKind::Count ? std::string("#") + std::string(attribute.code)
                                                                           : std::string(attribute.key));
        return out;
    };
    EXPECT_EQ(keys(0, 2005), (std::vector<std::string>{"PDLN", "PDP", "PTF"}));
    EXPECT_EQ(keys(7, 2007), (std::vector<std::string>{"ABTF", "#NAS\\N", "ASN", "ANM"}));
    EXPECT_EQ(keys(3, 2004), (std::vector<std::string>{"TFMT"}));
    EXPECT_EQ(keys(3, 2005), (std::vector<std::string>{"TFMT", "TSRC"}));
    const std::vector<std::string> analog2009 = keys(1, 2009);
    EXPECT_EQ(std::count(analog2009.begin(), analog2009.end(), "ALSV"), 0);
    const std::vector<std::string> analog2007 = keys(1, 2007);
    EXPECT_EQ(std::count(analog2007.begin(), analog2007.end(), "ALSV"), 1);
}

// What the load shows: codes as their texts, an unknown code as itself, a missing transfer order as
// "Default", values cut to their limit, entries up to the count even across a gap.
TEST(RecorderChannelAttributes, LoadShowsTextsAndKeepsEveryEntry)
{
    const test::TempDir dir;
    const GroupWorkFile file = FileWith(dir, {
        "R-1\\CDT-1:PCMIN;", "R-1\\PDP-1:pfs;", "R-1\\ITH-1:1234567;", "R-1\\IST-1:XYZ;", "R-1\\PTF-1:NONE;",
        "R-1\\CDT-2:429IN;", "R-1\\NAS\\N-2:3;", "R-1\\ASN-2-1:1;", "R-1\\ANM-2-1:FIRST;", "R-1\\ASN-2-3:3;",
        "R-1\\CDT-3:ANAIN;", "R-1\\ACH\\N-3:2;", "R-1\\AMN-3-1:A1;", "R-1\\AMTO-3-1:l;", "R-1\\AMN-3-2:A2;",
        "R-1\\AMTO-3-2:Q;",
    });
    const RecorderChannelAttributes pcm = LoadChannelAttributes(file, 1, 0, 2009);
    EXPECT_EQ(pcm.scalars, (std::map<std::string, std::string, std::less<>>{
                               {"PDP", "Packed With Frame Sync"}, {"ITH", "12345"}, {"IST", "XYZ"}, {"PTF", "NONE"}}));

    const RecorderChannelAttributes arinc = LoadChannelAttributes(file, 2, 7, 2009);
    ASSERT_EQ(arinc.entries.size(), 3u);
    EXPECT_EQ(arinc.entries[0].at("ANM"), "FIRST");
    EXPECT_TRUE(arinc.entries[1].empty());
    EXPECT_EQ(arinc.entries[2].at("ASN"), "3");

    const RecorderChannelAttributes analog = LoadChannelAttributes(file, 3, 1, 2009);
    ASSERT_EQ(analog.entries.size(), 2u);
    EXPECT_EQ(analog.entries[0].at("AMTO"), "LSB");
    EXPECT_EQ(analog.entries[1].at("AMTO"), "Default");
    // A count far above what the file holds gives no more entries than the file has commands.
    const GroupWorkFile huge = FileWith(dir, {"R-1\\CDT-1:429IN;", "R-1\\NAS\\N-1:99999999;"});
    EXPECT_LE(LoadChannelAttributes(huge, 1, 7, 2009).entries.size(), 2u);
}

// Edits reach their commands; everything the edit did not touch stays as it was, where it was.
TEST(RecorderChannelAttributes, EditsWriteTheirCommandsInPlace)
{
    const Commands fixture{
        "R-1\\TK1-1:1;",        "R-1\\CDT-1:ANAIN;",  "R-1\\ADP-1:yes;",     "R-1\\ACH\\N-1:3;",
        "R-1\\AMN-1-1:A1;",     "R-1\\AMTO-1-1:M;",   "R-1\\AMN-1-2:A2;",    "R-1\\AMSK-1-2:FF;",
        "R-1\\AMN-1-3:A3;",     "R-1\\ACP-1-3:Z;",    "R-1\\XYZ-1:keep;",
    };
    using Edit = std::function<void(RecorderChannelAttributes&)>;
    struct Case {
        const char* name;
        Edit edit;
        Commands expected;
    };
    const Case cases[] = {
        {"nothing", [](RecorderChannelAttributes&) {}, fixture},
        {"coded scalar",
         [](RecorderChannelAttributes& c) { c.scalars["ADP"] = "Unpacked"; },
         {"R-1\\TK1-1:1;", "R-1\\CDT-1:ANAIN;", "R-1\\ADP-1:NO;", "R-1\\ACH\\N-1:3;", "R-1\\AMN-1-1:A1;",
          "R-1\\AMTO-1-1:M;", "R-1\\AMN-1-2:A2;", "R-1\\AMSK-1-2:FF;", "R-1\\AMN-1-3:A3;", "R-1\\ACP-1-3:Z;",
          "R-1\\XYZ-1:keep;"}},
        {"first entry deleted: the others move up, the unknown coupling code with its entry",
         [](RecorderChannelAttributes& c) { c.entries.erase(c.entries.begin()); },
         // Entry 1 takes entry 2 (its mask added, "Default" written D over MSB), entry 2 takes entry 3
         // (the mask goes, the unknown coupling code kept as it was), entry 3's commands go.
         {"R-1\\TK1-1:1;", "R-1\\CDT-1:ANAIN;", "R-1\\ADP-1:yes;", "R-1\\ACH\\N-1:2;", "R-1\\AMN-1-1:A2;",
          "R-1\\AMTO-1-1:D;", "R-1\\AMN-1-2:A3;", "R-1\\XYZ-1:keep;", "R-1\\AMSK-1-1:FF;", "R-1\\ACP-1-2:Z;"}},
        {"entry added: its missing transfer order is written D",
         [](RecorderChannelAttributes& c) { c.entries.push_back({{"AMN", "A4"}, {"AIT", "Differential"}}); },
         {"R-1\\TK1-1:1;", "R-1\\CDT-1:ANAIN;", "R-1\\ADP-1:yes;", "R-1\\ACH\\N-1:4;", "R-1\\AMN-1-1:A1;",
          "R-1\\AMTO-1-1:M;", "R-1\\AMN-1-2:A2;", "R-1\\AMSK-1-2:FF;", "R-1\\AMN-1-3:A3;", "R-1\\ACP-1-3:Z;",
          "R-1\\XYZ-1:keep;", "R-1\\AMN-1-4:A4;", "R-1\\AMTO-1-4:D;", "R-1\\AIT-1-4:D;"}},
        {"type changed: the analog commands go, the new type's follow",
         [](RecorderChannelAttributes& c) {
             c = RecorderChannelAttributes{};
             c.type = 3;
             c.scalars["TFMT"] = "irig-b";
         },
         {"R-1\\TK1-1:1;", "R-1\\CDT-1:TIMEIN;", "R-1\\XYZ-1:keep;", "R-1\\TFMT-1:B;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        GroupWorkFile file = FileWith(dir, fixture);
        const RecorderChannelAttributes loaded = LoadChannelAttributes(file, 1, 1, 2009);
        RecorderChannelAttributes edited = loaded;
        c.edit(edited);
        WriteChannelAttributes(file, 1, 2009, loaded, edited);
        const Commands& expected = c.expected;
        EXPECT_EQ(file.Commands(), expected) << Differences(expected, file.Commands());
        EXPECT_EQ(file.Changed(), std::string(c.name) != "nothing");
    }
}

// Deleting a channel takes its commands, renumbers the channels above it (known and unknown codes,
// entries too) and leaves events, reference tracks, modules and the index alone.
TEST(RecorderChannels, DeleteRenumbersTheChannelsAbove)
{
    const Commands fixture{
        "R-1\\ID:TAPE;",       "R-1\\N:3;",         "R-1\\TK1-1:1;",      "R-1\\CDT-1:PCMIN;", "R-1\\TK1-2:2;",
        "R-1\\CDT-2:429IN;",   "R-1\\NAS\\N-2:1;",  "R-1\\ASN-2-1:7;",    "R-1\\VNM-2:x;",     "R-1\\TK1-3:3;",
        "R-1\\CDT-3:ANAIN;",   "R-1\\AMN-3-1:M1;",  "R-1\\VNM-3:y;",      "R-1\\EV\\ID-2:E2;", "R-1\\RT1-2:9;",
        "R-1\\RIMI-3:MOD;",    "R-1\\IDX\\ITV-2:5;", "R-1\\POC1-2:P;",    "R-1\\COM:c-2;",     "G\\DSI-2:other;",
    };
    struct Case {
        int channel;
        Commands expected;
    };
    const Case cases[] = {
        {2,
         {"R-1\\ID:TAPE;", "R-1\\N:2;", "R-1\\TK1-1:1;", "R-1\\CDT-1:PCMIN;", "R-1\\TK1-2:3;", "R-1\\CDT-2:ANAIN;",
          "R-1\\AMN-2-1:M1;", "R-1\\VNM-2:y;", "R-1\\EV\\ID-2:E2;", "R-1\\RT1-2:9;", "R-1\\RIMI-3:MOD;",
          "R-1\\IDX\\ITV-2:5;", "R-1\\POC1-2:P;", "R-1\\COM:c-2;", "G\\DSI-2:other;"}},
        {3,
         {"R-1\\ID:TAPE;", "R-1\\N:2;", "R-1\\TK1-1:1;", "R-1\\CDT-1:PCMIN;", "R-1\\TK1-2:2;", "R-1\\CDT-2:429IN;",
          "R-1\\NAS\\N-2:1;", "R-1\\ASN-2-1:7;", "R-1\\VNM-2:x;", "R-1\\EV\\ID-2:E2;", "R-1\\RT1-2:9;",
          "R-1\\RIMI-3:MOD;", "R-1\\IDX\\ITV-2:5;", "R-1\\POC1-2:P;", "R-1\\COM:c-2;", "G\\DSI-2:other;"}},
        {4, fixture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const test::TempDir dir;
        GroupWorkFile file = FileWith(dir, fixture);
        DeleteChannel(file, c.channel);
        const Commands& expected = c.expected;
        EXPECT_EQ(file.Commands(), expected) << Differences(expected, file.Commands());
        // Nothing is left under the number of a channel that no longer exists.
        const int channelsLeft = c.channel <= 3 ? 2 : 3;
        for (const std::string& command : file.Commands()) {
            const size_t colon = command.find(':');
            if (command.rfind("R-1\\", 0) == 0) {
                EXPECT_LE(ChannelOfCode(std::string_view(command).substr(4, colon - 4)), channelsLeft) << command;
            }
        }
    }
}

// A group of 512 channels of every type, each attribute set (coded ones to one of their codes, entries
// two per channel): the load and an unchanged write leave it alone; after channel 1 is deleted every
// other channel loads back under the number below its own with the same attributes.
TEST(RecorderChannels, ManyChannelsOfEveryTypeFollowADelete)
{
    constexpr int kEdition = 2011;
    constexpr int kChannels = 512;
    Commands commands{"R-1\\ID:TAPE;", "R-1\\N:" + std::to_string(kChannels) + ";"};
    for (int n = 1; n <= kChannels; ++n) {
        const int type = n % static_cast<int>(ChannelDataTypes().size());
        const std::string channel = std::to_string(n);
        commands.push_back("R-1\\TK1-" + channel + ":" + channel + ";");
        commands.push_back("R-1\\CDT-" + channel + ":" + std::string(ChannelDataTypes()[static_cast<size_t>(type)].code) + ";");
        const std::vector<ChannelAttribute> attributes = ChannelAttributesOf(type, kEdition);
        const auto value = [&](const ChannelAttribute& a, int salt) {
            if (!a.values.empty())
                return std::string(a.values[static_cast<size_t>(salt) % a.values.size()].code);
            return "V" + std::to_string(salt % 1000);
        };
        for (const ChannelAttribute& a : attributes) {
            if (a.kind == ChannelAttributeKind::Scalar)
                commands.push_back("R-1\\" + std::string(a.code) + "-" + channel + ":" + value(a, n) + ";");
            else if (a.kind == ChannelAttributeKind::Count)
                commands.push_back("R-1\\" + std::string(a.code) + "-" + channel + ":2;");
        }
        for (int k = 1; k <= 2; ++k) {
            for (const ChannelAttribute& a : attributes) {
                if (a.kind == ChannelAttributeKind::Entry)
                    commands.push_back("R-1\\" + std::string(a.code) + "-" + channel + "-" + std::to_string(k) + ":" +
                                       value(a, n + k) + ";");
            }
        }
    }
    const test::TempDir dir;
    GroupWorkFile file = FileWith(dir, commands);
    std::vector<RecorderChannelAttributes> loaded;
    for (int n = 1; n <= kChannels; ++n) {
        const int type = ChannelTypeByCode(file.Text(NumberedCode("CDT", n)), kEdition);
        ASSERT_GE(type, 0) << n;
        loaded.push_back(LoadChannelAttributes(file, n, type, kEdition));
        WriteChannelAttributes(file, n, kEdition, loaded.back(), loaded.back());
    }
    EXPECT_EQ(file.Commands(), commands);
    EXPECT_EQ(loaded[0].entries.size(), 2u);  // channel 1 is analog
    DeleteChannel(file, 1);
    EXPECT_EQ(file.Text("N"), std::to_string(kChannels - 1));
    for (int n = 1; n < kChannels; ++n) {
        const int type = ChannelTypeByCode(file.Text(NumberedCode("CDT", n)), kEdition);
        EXPECT_EQ(LoadChannelAttributes(file, n, type, kEdition), loaded[static_cast<size_t>(n)]) << n;
    }
    EXPECT_FALSE(file.StoredValue(NumberedCode("CDT", kChannels)).has_value());
}

// The R group numbers of a TMATS file ("R-2\ID:..." gives 2).
std::set<int> RecorderGroups(const std::filesystem::path& path)
{
    std::set<int> groups;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 2, "R-") != 0)
            continue;
        const size_t slash = line.find('\\', start);
        if (slash == std::string::npos)
            continue;
        const std::string number = line.substr(start + 2, slash - start - 2);
        if (!number.empty() && number.size() < 3 && number.find_first_not_of("0123456789") == std::string::npos)
            groups.insert(std::stoi(number));
    }
    return groups;
}

// The numbers n of the "CDT-n" commands of the group.
std::set<int> ChannelNumbers(const Commands& commands, const std::string& prefix)
{
    std::set<int> numbers;
    const std::string start = prefix + "CDT-";
    for (const std::string& command : commands) {
        if (command.rfind(start, 0) != 0)
            continue;
        const size_t colon = command.find(':');
        const std::string number = command.substr(start.size(), colon - start.size());
        if (!number.empty() && number.size() < 5 && number.find_first_not_of("0123456789") == std::string::npos)
            numbers.insert(std::stoi(number));
    }
    return numbers;
}

// Every channel of every recorder group of the real files, in every edition with channels: a load
// followed by a write without a change leaves every command as it was, and what the load shows,
// written into an empty group and loaded again, comes back the same.
TEST(RecorderChannelAttributes, RealGroupsSurviveLoadAndWrite)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    int channelsWithAttributes = 0;
    for (const auto& item : std::filesystem::directory_iterator(test::AnchorPath("samples/text"))) {
        if (!item.is_regular_file())
            continue;
        for (const int group : RecorderGroups(item.path())) {
            const std::string prefix = "R-" + std::to_string(group) + "\\";
            for (const int edition : {2004, 2005, 2007, 2009, 2011}) {
                SCOPED_TRACE(item.path().filename().string() + " " + prefix + " " + std::to_string(edition));
                // The work file is a copy: the load may rewrite line ends of what it reads.
                const test::TempDir dir;
                std::filesystem::copy_file(item.path(), dir.Path() / "group.txt");
                GroupWorkFile file(prefix);
                ASSERT_EQ(file.LoadFile(dir.File("group.txt")), GroupWorkFile::Load::Loaded);
                const Commands before = file.Commands();
                for (const int n : ChannelNumbers(before, prefix)) {
                    const int type = ChannelTypeByCode(file.Text(NumberedCode("CDT", n)), edition);
                    if (type < 0)
                        continue;
                    const RecorderChannelAttributes loaded = LoadChannelAttributes(file, n, type, edition);
                    WriteChannelAttributes(file, n, edition, loaded, loaded);
                    if (!loaded.scalars.empty() || !loaded.entries.empty())
                        ++channelsWithAttributes;

                    GroupWorkFile empty(prefix);
                    WriteChannelAttributes(empty, n, edition, RecorderChannelAttributes{}, loaded);
                    EXPECT_EQ(LoadChannelAttributes(empty, n, type, edition), loaded) << "channel " << n;
                }
                EXPECT_FALSE(file.Changed());
                EXPECT_EQ(file.Commands(), before) << Differences(before, file.Commands());
            }
        }
    }
    EXPECT_GT(channelsWithAttributes, 0);
}

}  // namespace
}  // namespace vexa
