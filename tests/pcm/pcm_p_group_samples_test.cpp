// tests/pcm/pcm_p_group_samples_test.cpp: the P groups of real TMATS files survive a read and a write.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "document/irig_edition.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/text_format.h"

namespace vexa::test {
namespace {

// The commands of |text| ("code:value"), trimmed, in file order.
std::vector<std::string> Commands(const std::string& text)
{
    std::vector<std::string> commands;
    size_t start = 0;
    for (size_t end = text.find(';'); end != std::string::npos; start = end + 1, end = text.find(';', start)) {
        std::string command = text.substr(start, end - start);
        command.erase(std::remove(command.begin(), command.end(), '\0'), command.end());
        const size_t first = command.find_first_not_of(" \t\r\n");
        if (first != std::string::npos)
            commands.push_back(command.substr(first));
    }
    return commands;
}

int SampleEdition(const std::vector<std::string>& commands)
{
    for (const std::string& command : commands)
        if (command.rfind("G\\106:", 0) == 0)
            return IrigRevToYear(std::atoi(command.c_str() + 6));
    return 2011;
}

class PGroupSamplesTest : public PcmTest {};

// Every command of a sample's P groups is written back unchanged, except those listed: each is a
// command the reader repairs, regroups or does not keep.
TEST_F(PGroupSamplesTest, EveryUnderstoodCommandSurvives)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    // Always written: the integer keys F1, MF\N, MF1, MF2, ISF\N, AEF\N, ADM\N and (before 106-11)
    // SF\N-n, with their defaults when the file had none; TF "ONE" for a group without TF.
    const std::set<std::string> kCounts = {"+ADM\\N:0", "+AEF\\N:0"};
    const std::map<std::string, std::set<std::string>> kExpected = {
        // Groups holding only DLN get a new format from the settings (here their defaults).
        {"heim-d200f-iliad-1553-pcm-g106-07.tmats",
         {"+ADM\\N:0", "+AEF\\N:0", "+F1:16", "+ISF\\N:0", "+MF1:1", "+MF2:16", "+MF4:16",
          "+MF5:1110101110010000", "+MF\\N:1", "+SF\\N-1:0", "+TF:ONE"}},
        // P-3 has one word (MF1 1): its ID counter word 1 is out of range; the counter is kept without
        // a word and IDC1 is written back as read.
        {"heim-d200f-iliad-video-pcm-g106-09.tmats", {"+ADM\\N:0", "+AEF\\N:0", "+SF\\N-1:0"}},
        {"heim-gss100-pcm-g106-07.tmats", kCounts},
        // ISF\N is 0 while ISF1-1 .. IDC10-1 are present: beyond the count, the counter is not read and
        // its commands go back as the file has them.
        {"videovoice-m2300-event-g106-7.tmats", kCounts},
    };
    std::map<std::string, std::set<std::string>> found;
    for (const auto& entry : std::filesystem::directory_iterator(AnchorPath("samples/text"))) {
        const std::string file = entry.path().filename().string();
        const std::vector<std::string> all = Commands(ReadFileBytes(entry.path()));
        // Group numbers run from 1 without gaps in the work files, as the split of a file leaves them.
        std::map<int, std::vector<std::string>> byNumber;
        for (const std::string& command : all) {
            int n = 0;
            if (std::sscanf(command.c_str(), "P-%d\\", &n) == 1 && n >= 1 && n <= 99)
                byNumber[n].push_back(command.substr(command.find('\\')));
        }
        std::map<int, std::vector<std::string>> groups;
        for (const auto& [n, commands] : byNumber) {
            const int number = static_cast<int>(groups.size()) + 1;
            for (const std::string& command : commands)
                groups[number].push_back(FormatText("P-%d", number) + command);
        }
        if (groups.empty())
            continue;
        SCOPED_TRACE(file);
        TearDown();
        SetUp();
        Globals().documentEdition = SampleEdition(all);
        for (const auto& [n, commands] : groups) {
            std::string text;
            for (const std::string& command : commands)
                text += command + ";\n";
            Write(FormatText("[vexa]PCMFMT.P%2.2d", n), text);
        }
        for (const auto& [n, commands] : groups) {
            ResetPcmStream();
            const std::string prefix = FormatText("P-%d\\DLN:", n);
            const auto name = std::find_if(commands.begin(), commands.end(),
                                           [&prefix](const std::string& c) { return c.rfind(prefix, 0) == 0; });
            ASSERT_NE(name, commands.end());
            ThePcmStream().dataLinkName = name->substr(prefix.size());
            ASSERT_GE(ReadPcmFormat(nullptr), 0);
            ASSERT_EQ(ThePcmStream().pGroupNumber, n);
            ASSERT_TRUE(WritePcmFormat(nullptr));
            const std::vector<std::string> written = Commands(Bytes(FormatText("[vexa]PCMFMT.P%2.2d", n)));
            const std::set<std::string> before(commands.begin(), commands.end());
            const std::set<std::string> after(written.begin(), written.end());
            // Listed without the group prefix: the same difference in several groups is listed once.
            for (const std::string& command : before)
                if (after.count(command) == 0)
                    found[file].insert("-" + command.substr(command.find('\\') + 1));
            for (const std::string& command : after)
                if (before.count(command) == 0)
                    found[file].insert("+" + command.substr(command.find('\\') + 1));
            if (found.count(file) == 0)
                found[file];
        }
    }
    for (const auto& [file, differences] : found) {
        SCOPED_TRACE(file);
        const auto expected = kExpected.find(file);
        ASSERT_NE(expected, kExpected.end());
        EXPECT_EQ(differences, expected->second);
    }
    EXPECT_EQ(found.size(), kExpected.size());
}

}  // namespace
}  // namespace vexa::test
