// tests/pcm/pcm_d_kept_test.cpp: the kept D group text: written and read back, and commands renumbered.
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
