// tests/pcm/pcm_d_kept_test.cpp: the kept D group text: written and read back, and commands renumbered.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/work_folder.h"
#include "pcm/pcm_d_kept.h"
#include "pcm/pcm_test_fixture.h"

namespace vexa::test {
namespace {

TEST(RenumberMeasurementCommand, ReplacesTheListAndMeasurementNumbersOnly)
{
    struct Case {
        const char* command;
        const char* expected;
    };
    const Case kCases[] = {
        {"D-1\\FSF8-3-7-1-2:5;", "D-1\\FSF8-1-4-1-2:5;"},
        {"D-1\\MN-12-345:A-1-2;", "D-1\\MN-1-4:A-1-2;"},          // the value is not touched
        {"d-1\\mn-2-3:x;", "d-1\\mn-1-4:x;"},                      // the same group in other letters stays
        {"D-2\\MN-2-3:x;", "D-1\\MN-1-4:x;"},                      // another group gets the writer's
        {"D-1\\FSF2\\N-2-3:1;", "D-1\\FSF2\\N-1-4:1;"},
        {"D-1\\QQQ-9-9;", "D-1\\QQQ-1-4;"},
        {"D-1\\ML\\N:2;", "D-1\\ML\\N:2;"},                        // no measurement numbers: unchanged
        {"D-1\\MLN-2:X-1-2;", "D-1\\MLN-2:X-1-2;"},
        {"D-1\\X-A-1:v;", "D-1\\X-A-1:v;"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(RenumberMeasurementCommand(c.command, "D-1\\", 1, 4), c.expected) << c.command;
}

// The minor frames lowered to 2 under a kept word/frame measurement: a location with a fragment that
// starts beyond frame 2 goes with every command of its own (unknown ones too), the later locations take
// its number, MML\N counts the rest, an end frame beyond 2 ends there; nothing else changes.
TEST(EndKeptFramesAt, DropsTheLocationsBeyondAndEndsTheRest)
{
    const auto texts = [](const std::vector<KeptDCommand>& commands) {
        std::vector<std::string> out;
        for (const KeptDCommand& c : commands)
            out.push_back(c.text);
        return out;
    };
    const auto commands = [](const std::vector<std::string>& lines) {
        std::vector<KeptDCommand> out;
        for (const std::string& line : lines)
            out.push_back({line, false});
        return out;
    };
    struct Case {
        std::vector<std::string> in;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        // Location 1 (frame 3) goes; location 2 becomes 1, its end frame cut; location 3 stays as 2.
        {{"D-1\\MN-1-4:M;", "D-1\\LT-1-4:WDFR;", "D-1\\MML\\N-1-4:3;", "D-1\\MNF\\N-1-4-1:1;", "D-1\\WP-1-4-1-1:1;",
          "D-1\\FP-1-4-1-1:3;", "D-1\\FI-1-4-1-1:0;", "D-1\\WFM-1-4-1-1:FW;", "D-1\\XYZ-1-4-1:odd;",
          "D-1\\MNF\\N-1-4-2:1;", "D-1\\WP-1-4-2-1:1;", "D-1\\FP-1-4-2-1:1;", "D-1\\FI-1-4-2-1:1;",
          "D-1\\EFP-1-4-2-1:8;", "D-1\\WFM-1-4-2-1:FW;", "D-1\\MNF\\N-1-4-3:1;", "D-1\\WP-1-4-3-1:5;",
          "D-1\\FP-1-4-3-1:2;", "D-1\\FI-1-4-3-1:0;", "D-1\\EFP-1-4-3-1:2;"},
         {"D-1\\MN-1-4:M;", "D-1\\LT-1-4:WDFR;", "D-1\\MML\\N-1-4:2;", "D-1\\MNF\\N-1-4-1:1;", "D-1\\WP-1-4-1-1:1;",
          "D-1\\FP-1-4-1-1:1;", "D-1\\FI-1-4-1-1:1;", "D-1\\EFP-1-4-1-1:2;", "D-1\\WFM-1-4-1-1:FW;",
          "D-1\\MNF\\N-1-4-2:1;", "D-1\\WP-1-4-2-1:5;", "D-1\\FP-1-4-2-1:2;", "D-1\\FI-1-4-2-1:0;",
          "D-1\\EFP-1-4-2-1:2;"}},
        // A location of two fragments goes when one of them starts beyond; a range without an end stays.
        {{"D-1\\MML\\N-1-2:2;", "D-1\\MNF\\N-1-2-1:2;", "D-1\\FP-1-2-1-1:1;", "D-1\\FP-1-2-1-2:4;",
          "D-1\\MNF\\N-1-2-2:1;", "D-1\\FP-1-2-2-1:1;", "D-1\\FI-1-2-2-1:1;"},
         {"D-1\\MML\\N-1-2:1;", "D-1\\MNF\\N-1-2-1:1;", "D-1\\FP-1-2-1-1:1;", "D-1\\FI-1-2-1-1:1;"}},
        // Nothing beyond: every command as it was.
        {{"D-1\\MML\\N-1-2:1;", "D-1\\FP-1-2-1-1:2;", "D-1\\FI-1-2-1-1:0;", "D-1\\ABC-1-2:x;"},
         {"D-1\\MML\\N-1-2:1;", "D-1\\FP-1-2-1-1:2;", "D-1\\FI-1-2-1-1:0;", "D-1\\ABC-1-2:x;"}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(texts(EndKeptFramesAt(commands(c.in), 2)), c.expected) << c.in.front();
}

// Words 2 to 6 of 16 bits (word 6 of 8) become 12-bit words (word 6 stays): a measurement kept as it stands
// keeps its masks' bits in its words' new length and its stored length counts them; a mask on a word that
// kept its length, a subframe location's and every other command stay; a mask that would lose a set bit
// leaves the commands as they were.
TEST(RestateKeptWordLengths, MasksAndStoredLengthsFollowTheirWords)
{
    const std::vector<int> read{16, 16, 16, 16, 16, 16, 8};
    const std::vector<int> now{16, 16, 12, 12, 12, 12, 8};
    struct Case {
        const char* title;
        std::vector<std::string> commands;
        std::vector<std::string> restated;  // empty: refused, unchanged
    };
    const Case cases[] = {
        {"word/frame location of two fragments",
         {"D-1\\LT-1-1:WDFR;", "D-1\\MWL-1-1-1:24;", "D-1\\WP-1-1-1-1:2;", "D-1\\WFM-1-1-1-1:FW;",
          "D-1\\WP-1-1-1-2:6;", "D-1\\WFM-1-1-1-2:11111111;", "D-1\\MNF\\N-1-1-2:1;", "D-1\\WP-1-1-2-1:3;",
          "D-1\\WFM-1-1-2-1:0000000011110000;"},
         {"D-1\\LT-1-1:WDFR;", "D-1\\MWL-1-1-1:20;", "D-1\\WP-1-1-1-1:2;", "D-1\\WFM-1-1-1-1:FW;",
          "D-1\\WP-1-1-1-2:6;", "D-1\\WFM-1-1-1-2:11111111;", "D-1\\MNF\\N-1-1-2:1;", "D-1\\WP-1-1-2-1:3;",
          "D-1\\WFM-1-1-2-1:000011110000;"}},
        {"MF", {"D-1\\LT-1-2:MF;", "D-1\\MF-1-2:4;", "D-1\\MFM-1-2:0000000000000011;"},
         {"D-1\\LT-1-2:MF;", "D-1\\MF-1-2:4;", "D-1\\MFM-1-2:000000000011;"}},
        {"MFSC by first word and interval",
         {"D-1\\LT-1-3:MFSC;", "D-1\\MFS\\N-1-3:2;", "D-1\\MFS1-1-3:I;", "D-1\\MFS2-1-3:2;",
          "D-1\\MFS3-1-3:1111111111111111;", "D-1\\MFS4-1-3:2;"},
         {"D-1\\LT-1-3:MFSC;", "D-1\\MFS\\N-1-3:2;", "D-1\\MFS1-1-3:I;", "D-1\\MFS2-1-3:2;",
          "D-1\\MFS3-1-3:111111111111;", "D-1\\MFS4-1-3:2;"}},
        {"MFFR by first word and interval",
         {"D-1\\LT-1-4:MFFR;", "D-1\\FMF\\N-1-4:2;", "D-1\\FMF1-1-4:32;", "D-1\\FMF2-1-4:I;", "D-1\\FMF3-1-4:3;",
          "D-1\\FMF4-1-4:FW;", "D-1\\FMF5-1-4:1;"},
         {"D-1\\LT-1-4:MFFR;", "D-1\\FMF\\N-1-4:2;", "D-1\\FMF1-1-4:24;", "D-1\\FMF2-1-4:I;", "D-1\\FMF3-1-4:3;",
          "D-1\\FMF4-1-4:FW;", "D-1\\FMF5-1-4:1;"}},
        {"MFFR by every location, one on a word that kept its length",
         {"D-1\\LT-1-5:MFFR;", "D-1\\FMF\\N-1-5:2;", "D-1\\FMF1-1-5:24;", "D-1\\FMF2-1-5:E;", "D-1\\FMF6-1-5-1:5;",
          "D-1\\FMF7-1-5-1:FW;", "D-1\\FMF6-1-5-2:6;", "D-1\\FMF7-1-5-2:FW;"},
         {"D-1\\LT-1-5:MFFR;", "D-1\\FMF\\N-1-5:2;", "D-1\\FMF1-1-5:20;", "D-1\\FMF2-1-5:E;", "D-1\\FMF6-1-5-1:5;",
          "D-1\\FMF7-1-5-1:FW;", "D-1\\FMF6-1-5-2:6;", "D-1\\FMF7-1-5-2:FW;"}},
        {"a subframe location stays", {"D-1\\LT-1-6:SF;", "D-1\\SF1-1-6:SUB1;", "D-1\\SFM-1-6:0000000000000011;"},
         {"D-1\\LT-1-6:SF;", "D-1\\SF1-1-6:SUB1;", "D-1\\SFM-1-6:0000000000000011;"}},
        {"a set bit beyond 12 bits", {"D-1\\LT-1-7:MF;", "D-1\\MF-1-7:4;", "D-1\\MFM-1-7:1000000000000000;"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<KeptDCommand> commands;
        for (const std::string& text : c.commands)
            commands.push_back({text, false});
        EXPECT_EQ(RestateKeptWordLengths(commands, read, now), !c.restated.empty());
        std::vector<std::string> texts;
        for (const KeptDCommand& command : commands)
            texts.push_back(command.text);
        EXPECT_EQ(texts, c.restated.empty() ? c.commands : c.restated);
    }
}

class KeptTextTest : public PcmTest {};

// Every byte of a command survives; the fingerprints written last reach their measurements; a text
// kept for another link, or cut short, is not used.
TEST_F(KeptTextTest, WrittenTextReadsBackWhole)
{
    const std::string odd = std::string("D-1\\COM-1-2:a;b:c\x14\x15 ") + '\xff' + ";";
    {
        KeptTextBuilder builder;
        ASSERT_TRUE(builder.Start(3, "LINK 1"));
        const size_t first = builder.BeginMeasurement(KeptKind::Placed, 1, "ALT");
        builder.AddCommand("D-1\\MN-1-2:ALT;", true);
        builder.AddCommand(odd, false);
        const size_t second = builder.BeginMeasurement(KeptKind::Placed, 2, "name with blanks");
        builder.AddCommand("D-1\\MN-2-1:name with blanks;", true);
        (void)builder.BeginMeasurement(KeptKind::Unplaced, 1, "");
        builder.AddGroupCommand("D-1\\XYZ:1;");
        builder.SetFingerprint(first, 0x0123456789abcdefULL);
        builder.SetRepaired(second);
        ASSERT_TRUE(builder.Finish());
    }
    KeptMeasurementGroup group;
    ASSERT_TRUE(LoadKeptMeasurementGroup(group, 3, "LINK 1"));
    EXPECT_EQ(group.groupCommands, std::vector<std::string>{"D-1\\XYZ:1;"});
    ASSERT_EQ(group.measurements.size(), 3u);
    const KeptMeasurement& alt = group.measurements[0];
    EXPECT_EQ(alt.kind, KeptKind::Placed);
    EXPECT_EQ(alt.fingerprint, 0x0123456789abcdefULL);
    ASSERT_EQ(alt.commands.size(), 2u);
    EXPECT_TRUE(alt.commands[0].known);
    EXPECT_EQ(alt.commands[1].text, odd);
    EXPECT_FALSE(alt.commands[1].known);
    EXPECT_EQ(group.measurements[1].kind, KeptKind::Repaired);
    EXPECT_EQ(group.measurements[1].name, "name with blanks");
    EXPECT_EQ(group.measurements[1].list, 2);
    EXPECT_EQ(group.measurements[2].kind, KeptKind::Unplaced);

    EXPECT_FALSE(LoadKeptMeasurementGroup(group, 3, "LINK 2"));
    EXPECT_TRUE(group.measurements.empty());
    const std::string bytes = Bytes("[vexa]DKEEP000.D03");
    Write("[vexa]DKEEP000.D03", bytes.substr(0, bytes.size() - 5));
    EXPECT_FALSE(LoadKeptMeasurementGroup(group, 3, "LINK 1"));
}

TEST_F(KeptTextTest, AnUnfinishedTextLeavesNoFile)
{
    {
        KeptTextBuilder builder;
        ASSERT_TRUE(builder.Start(4, "LINK"));
        (void)builder.BeginMeasurement(KeptKind::Placed, 1, "A");
    }
    EXPECT_FALSE(Exists("[vexa]DKEEP000.D04"));
}

}  // namespace
}  // namespace vexa::test
