// tests/pcm/pcm_d_roundtrip_test.cpp: D groups loaded and committed without an edit come back command for
// command, but for the repairs the load logged; files that once hung a load or lost commands.
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/tmats_reader.h"
#include "document/tmats_save.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// The D commands of a text, one measurement's apart from the others: its commands with the list and
// measurement numbers taken out of their codes ("WP-1-2" of "WP-3-7-1-2"), as a multiset.
struct DCommands {
    std::map<std::string, std::multiset<std::string>> byMeasurement;  // by name ("#l-m" without one)
    std::map<std::string, int> listOf;                                 // name -> its list
    std::map<std::string, int> numberOf;                               // name -> its measurement number
    std::multiset<std::string> group;                                  // commands of no measurement
};

// The commands of |text| as the program's reader gives them ("D-1\MN-1-1:A;").
std::vector<std::string> ReadCommands(const std::string& text, const std::string& name)
{
    TempDir dir;
    const std::string path = dir.File(name);
    WriteFileBytes(path, text);
    FileStream file = FileStream::Open(path, "rb");
    TmatsReader reader;
    std::vector<std::string> commands;
    std::string command;
    while (reader.NextCommand(file, command))
        commands.push_back(command);
    return commands;
}

// The code of |command| without its first two indices, and its value: "WP-1-2:5" of "D-1\WP-3-7-1-2:5;".
std::string WithoutNumbers(const std::string& command)
{
    std::string code;
    std::string value;
    TmatsReader::SplitCommand(command, nullptr, &code, &value);
    const std::regex numbers(R"(^([^-]*)-\d+-\d+(.*)$)");
    return std::regex_replace(code, numbers, "$1$2") + ":" + value;
}

DCommands SplitByMeasurement(const std::vector<std::string>& commands)
{
    DCommands split;
    std::map<std::pair<int, int>, std::string> names;
    for (const std::string& command : commands) {
        int list = 0;
        int m = 0;
        std::string code;
        std::string value;
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        if (TmatsReader::ParseCode(command, nullptr, nullptr, &list, &m) >= 2 && code.rfind("MN-", 0) == 0)
            names.emplace(std::pair{list, m}, value);
    }
    for (const std::string& command : commands) {
        if (command.rfind("D-", 0) != 0)
            continue;
        int list = 0;
        int m = 0;
        if (TmatsReader::ParseCode(command, nullptr, nullptr, &list, &m) < 2) {
            split.group.insert(command);
            continue;
        }
        const auto found = names.find({list, m});
        const std::string name = found != names.end() ? found->second : "#" + std::to_string(list) + "-" +
                                                                             std::to_string(m);
        split.byMeasurement[name].insert(WithoutNumbers(command));
        split.listOf.emplace(name, list);
        split.numberOf.emplace(name, m);
    }
    return split;
}

// |text| as a regular expression that matches it literally, standing as a word of its own.
std::regex AsWord(const std::string& text)
{
    const std::string escaped = std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    return std::regex("(^|[^A-Za-z0-9_])" + escaped + "($|[^A-Za-z0-9_-])");
}

// True when the load's log speaks of the measurement: its name as a word, or a code of its numbers
// ("MFSW-1-2-3" for measurement 2 of list 1, whether the file held that command or lacked it).
bool Logged(const std::string& log, const std::string& name, int list, int m)
{
    if (std::regex_search(log, AsWord(name)))
        return true;
    return std::regex_search(log, std::regex(FormatText(R"((^|[^A-Za-z0-9_])[A-Za-z0-9\\]+-%d-%d($|[^0-9]))", list, m)));
}

// The code of a command without its prefix: "ML\N" of "D-1\ML\N:2;".
std::string CodeOf(const std::string& command)
{
    std::string code;
    TmatsReader::SplitCommand(command, nullptr, &code, nullptr);
    return code;
}

// |output| holds every D command of |input| for each measurement, and of no measurement, unless the
// load's |log| speaks of it (a logged repair). The writer adds nothing but the list keys it always
// writes, and its measurement counts follow what it wrote.
void ExpectSameMeasurementCommands(const std::vector<std::string>& input, const std::vector<std::string>& output,
                                   const std::string& log)
{
    const DCommands before = SplitByMeasurement(input);
    const DCommands after = SplitByMeasurement(output);
    std::set<std::string> names;
    for (const auto& [name, commands] : before.byMeasurement)
        names.insert(name);
    for (const auto& [name, commands] : after.byMeasurement)
        names.insert(name);
    for (const std::string& name : names) {
        const auto was = before.byMeasurement.find(name);
        const auto is = after.byMeasurement.find(name);
        const std::multiset<std::string> none;
        const std::multiset<std::string>& a = was != before.byMeasurement.end() ? was->second : none;
        const std::multiset<std::string>& b = is != after.byMeasurement.end() ? is->second : none;
        if (a == b || (was != before.byMeasurement.end() && Logged(log, name, before.listOf.at(name),
                                                                   before.numberOf.at(name))))
            continue;
        for (const std::string& command : a)
            if (b.count(command) < a.count(command))
                ADD_FAILURE() << name << " lost " << command;
        for (const std::string& command : b)
            if (a.count(command) < b.count(command))
                ADD_FAILURE() << name << " gained " << command;
    }
    for (const std::string& command : before.group)
        if (after.group.count(command) < before.group.count(command) && CodeOf(command).rfind("MN\\N-", 0) != 0 &&
            log.find(CodeOf(command)) == std::string::npos)
            ADD_FAILURE() << "lost " << command;
    for (const std::string& command : after.group) {
        const std::string code = CodeOf(command);
        if (before.group.count(command) < after.group.count(command) && code != "ML\\N" && code.rfind("MLN-", 0) != 0 &&
            code.rfind("MN\\N-", 0) != 0)
            ADD_FAILURE() << "gained " << command;
    }
    std::map<int, int> counts;
    for (const auto& [name, list] : after.listOf)
        ++counts[list];
    for (const auto& [list, count] : counts)
        EXPECT_EQ(after.group.count(FormatText("D-1\\MN\\N-%d:%d;", list, count)), 1u) << "list " << list;
}

class DGroupRoundTripTest : public PcmTest {};

// Every D group fixture (IRIG 106 edition from its name, with the format of that edition when there
// is one), loaded, committed and compared measurement by measurement.
TEST_F(DGroupRoundTripTest, ALoadedGroupIsWrittenBackAsItWasButForLoggedRepairs)
{
    const fs::path folder = FixturePath("pcm/d_group");
    std::vector<fs::path> fixtures;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".txt" && stem.rfind("format", 0) != 0)
            fixtures.push_back(entry.path());
    }
    std::sort(fixtures.begin(), fixtures.end());
    ASSERT_GE(fixtures.size(), 5u);
    for (const fs::path& fixture : fixtures) {
        const std::string stem = fixture.stem().string();
        SCOPED_TRACE(stem);
        const int edition = std::stoi(stem.substr(stem.size() - 4));
        const fs::path format = fs::exists(folder / FormatText("format_%d.txt", edition))
                                    ? folder / FormatText("format_%d.txt", edition)
                                    : folder / "format.txt";
        ResetPcmStream();
        fs::remove(folder_ + kErrorLogName);
        Globals().documentEdition = edition;
        Write("[vexa]PCMFMT.P01", ReadFileBytes(format));
        const std::string input = ReadFileBytes(fixture);
        Write("[vexa]PCMMEAS.D01", input);
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        const std::string log = Log();
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitChanges(&ui));
        ExpectSameMeasurementCommands(ReadCommands(input, "in.txt"), ReadCommands(Bytes("[vexa]PCMMEAS.D01"), "out.txt"),
                                      log);
    }
}

class ReproTest : public PcmTest {};

// Files that once made a load hang, flooded the log or lost commands on commit: each opens, loads its
// PCM links, commits and saves with a log of a few kilobytes, and its D group comes back whole.
TEST_F(ReproTest, EachFileLoadsCommitsAndSavesWithASmallLogAndLosesNothing)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(FixturePath("pcm/repro")))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 4u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string input = ReadFileBytes(file);
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);
        ASSERT_TRUE(ProcessTmatsFile(&ui, file.string(), false, false));
        std::string log;
        for (const std::string& command : ReadCommands(input, "in.tma")) {
            std::string code;
            std::string link;
            TmatsReader::SplitCommand(command, nullptr, &code, &link);
            if (command.rfind("P-", 0) != 0 || code != "DLN")
                continue;
            ASSERT_EQ(LoadStream(&ui, link.c_str()), kLoadPcm) << link;
            log += Log();
            ThePcmStream().changed = true;
            ASSERT_TRUE(CommitChanges(&ui));
        }
        EXPECT_LT(log.size(), 16u * 1024u) << log.substr(0, 2000);
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(SaveTmatsFileAs(&ui, saved));
        std::vector<std::string> written = ReadCommands(ReadFileBytes(saved), "saved.tma");
        std::vector<std::string> read = ReadCommands(input, "in.tma");
        std::erase_if(written, [](const std::string& c) { return c.rfind("D-", 0) != 0; });
        std::erase_if(read, [](const std::string& c) { return c.rfind("D-", 0) != 0; });
        // A link without a D group gets a new one at its commit; the others lose nothing, logged or not.
        if (!read.empty())
            ExpectSameMeasurementCommands(read, written, "");
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

}  // namespace
}  // namespace vexa::test
