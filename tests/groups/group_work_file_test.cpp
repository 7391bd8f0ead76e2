// Tests of the group work file: values by code, replace and delete in place, unknown commands kept.
#include "groups/group_work_file.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace vexa {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(GroupWorkFile, ReadsValuesByCodeWithoutRegardToCase)
{
    TempDir dir;
    WriteFileBytes(dir.File("g"), "G\\106:07;\r\n  g\\pn:Alpha;\nG\\COM:one\x14\x15two;\nG\\PNX:no;\nG\\POC\\N:12;\n");
    GroupWorkFile group("G\\");
    ASSERT_EQ(group.LoadFile(dir.File("g")), GroupWorkFile::Load::Loaded);
    EXPECT_EQ(group.Text("PN"), "Alpha");
    EXPECT_EQ(group.Text("PN", 3), "Alp");
    EXPECT_EQ(group.Text("COM"), "one\r\ntwo");
    EXPECT_EQ(group.StoredValue("COM"), std::optional<std::string>("one\x14\x15two"));
    EXPECT_FALSE(group.StoredValue("TA").has_value());
    EXPECT_EQ(group.Count("POC\\N", 9), 9);
    EXPECT_EQ(group.Count("106", 99), 7);
    EXPECT_FALSE(group.Changed());
}

TEST(GroupWorkFile, MissingFileStartsEmpty)
{
    TempDir dir;
    GroupWorkFile group("T-1\\");
    EXPECT_EQ(group.LoadFile(dir.File("absent")), GroupWorkFile::Load::Missing);
    EXPECT_TRUE(group.Commands().empty());
}

// Replace where the command stands, append what is new, remove what is emptied; the rest as it was.
TEST(GroupWorkFile, EditsInPlaceAndKeepsUnknownCommands)
{
    TempDir dir;
    WriteFileBytes(dir.File("g"), "G\\PN:Old;\nG\\ZZ:unknown;\nG\\TA:Item;\nCOMMENT:kept;\nG\\TN:5;\n");
    GroupWorkFile group("G\\");
    ASSERT_EQ(group.LoadFile(dir.File("g")), GroupWorkFile::Load::Loaded);
    group.SetText("PN", "New");
    group.SetText("TA", "");
    group.SetText("COM", "a\nb  ");
    group.SetText("TN", "5");
    EXPECT_TRUE(group.Changed());
    ASSERT_TRUE(group.SaveFile(dir.File("g")));
    EXPECT_EQ(ReadFileBytes(dir.File("g")), "G\\PN:New;\nG\\ZZ:unknown;\nCOMMENT:kept;\nG\\TN:5;\nG\\COM:a\x15" "b;\n");
}

// A value longer than the editor shows is kept whole when the editor hands back the cut text.
TEST(GroupWorkFile, UnchangedValuesLeaveTheCommandsAlone)
{
    TempDir dir;
    const std::string bytes = "G\\PN:ABCDEFGHIJKLMNOPQRST;\nG\\COM:x\x16\x14y;\n";
    WriteFileBytes(dir.File("g"), bytes);
    GroupWorkFile group("G\\");
    ASSERT_EQ(group.LoadFile(dir.File("g")), GroupWorkFile::Load::Loaded);
    group.SetText("PN", group.Text("PN", 16), 16);
    group.SetText("COM", group.Text("COM"));
    group.SetText("TA", "");
    EXPECT_FALSE(group.Changed());
    group.SetText("PN", "ABCDEFGHIJKLMNOPQRST", 16);  // the same shown text: still unchanged
    EXPECT_FALSE(group.Changed());
    group.SetText("PN", "ABCDEFGHIJKLMNOx-cut", 16);
    EXPECT_EQ(group.Text("PN"), "ABCDEFGHIJKLMNOx");
    EXPECT_TRUE(group.Changed());
}

TEST(GroupWorkFile, CountsAreBoundedAndNeverNegative)
{
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {{"3", 3}, {"12", 9}, {"-4", 0}, {"x", 0}, {"99999999999999", 9}, {"", 0}};
    for (const Case& c : cases) {
        GroupWorkFile group("G\\");
        group.SetText("POC\\N", c.value);
        EXPECT_EQ(group.Count("POC\\N", 9), c.expected) << c.value;
    }
}

TEST(GroupWorkFile, NumberedCodes)
{
    EXPECT_EQ(NumberedCode("POC1", 3), "POC1-3");
    EXPECT_EQ(NumberedCode("SI\\DLN", 12), "SI\\DLN-12");
    struct Case {
        const char* code;
        int index;
        const char* renumbered;  // with the first index 7
    };
    const Case cases[] = {
        {"AMN-3-2", 3, "AMN-7-2"}, {"EV\\PM\\N-12", 12, "EV\\PM\\N-7"}, {"TK1-1", 1, "TK1-7"},
        {"N", 0, "N"},             {"POC-X", 0, "POC-X"},                {"A-1B", 0, "A-1B"},
        {"-3", 0, "-3"},           {"A-1234567", 0, "A-1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FirstIndexOfCode(c.code), c.index);
        EXPECT_EQ(WithFirstIndex(c.code, 7), c.renumbered);
    }
}

// Codes are replaced where their commands stand, removed ones go, and lookups follow the new codes.
TEST(GroupWorkFile, RecodeKeepsPositionsAndValues)
{
    TempDir dir;
    WriteFileBytes(dir.File("r"), "R-1\\A-1:one;\nG\\A-1:other;\nR-1\\A-2:two;\nR-1\\B:b;\n");
    GroupWorkFile group("R-1\\");
    ASSERT_EQ(group.LoadFile(dir.File("r")), GroupWorkFile::Load::Loaded);
    group.RecodeCommands([](std::string_view code) -> std::optional<std::string> {
        if (code == "A-1")
            return std::string();
        if (code == "A-2")
            return std::string("A-1");
        return std::nullopt;
    });
    EXPECT_EQ(group.Commands(), (std::vector<std::string>{"G\\A-1:other;", "R-1\\A-1:two;", "R-1\\B:b;"}));
    EXPECT_EQ(group.Text("a-1"), "two");
    EXPECT_FALSE(group.StoredValue("A-2").has_value());
    EXPECT_TRUE(group.Changed());
    group.SetText("A-1", "new");
    EXPECT_EQ(group.Commands()[1], "R-1\\A-1:new;");
}

// Only codes of this group with a stem and whole indexes of up to 5 digits are offered; each offered code
// the caller calls an orphan loses every one of its commands, the others stay where they stand.
TEST(GroupWorkFile, OrphanCommandsAreRemovedByStemAndIndexes)
{
    TempDir dir;
    WriteFileBytes(dir.File("s"), "S-1\\AMN-3-2:a;\nS-1\\AMN-1:b;\ns-1\\amn-2:c;\nS-1\\AMN-2:d;\nS-1\\AMN-123456:e;\n"
                                  "S-1\\AMN-1x:f;\nS-1\\AMN-2-:g;\nS-1\\AMN:h;\nS-2\\AMN-9:i;\nS-1\\MID-12345:j;\n");
    GroupWorkFile group("S-1\\");
    ASSERT_EQ(group.LoadFile(dir.File("s")), GroupWorkFile::Load::Loaded);
    std::vector<std::string> offered;
    RemoveOrphanCommands(group, [&offered](std::string_view stem, const std::vector<int>& indexes) {
        std::string seen(stem);
        for (int index : indexes)
            seen += " " + std::to_string(index);
        offered.push_back(seen);
        return indexes[0] > 1;
    });
    EXPECT_EQ(offered, (std::vector<std::string>{"AMN 3 2", "AMN 1", "amn 2", "AMN 2", "MID 12345"}));
    EXPECT_EQ(group.Commands(), (std::vector<std::string>{"S-1\\AMN-1:b;", "S-1\\AMN-123456:e;", "S-1\\AMN-1x:f;",
                                                          "S-1\\AMN-2-:g;", "S-1\\AMN:h;", "S-2\\AMN-9:i;"}));
}

// Plain values replace the stored ones; a coded value that means the same keeps the stored spelling.
TEST(GroupWorkFile, ValueWriterKeepsTheStoredSpellingOfCodedValues)
{
    GroupWorkFile group("S-1\\");
    group.SetText("MDT-1", "binary");
    group.SetText("SNA-1", "name");
    GroupValueWriter writer(group);
    writer.SetCoded("MDT-1", "BINARY");
    writer.Set("SNA-1", "NAME");
    writer.SetCount("NMS\\N-1", 12);
    EXPECT_EQ(group.Commands(), (std::vector<std::string>{"S-1\\MDT-1:binary;", "S-1\\SNA-1:NAME;", "S-1\\NMS\\N-1:12;"}));
    writer.SetCoded("MDT-1", "ASCII");
    EXPECT_EQ(group.Text("MDT-1"), "ASCII");
    writer.SetCoded("MDT-1", "");
    EXPECT_FALSE(group.StoredValue("MDT-1").has_value());
}

}  // namespace
}  // namespace vexa

// A multi-line edit's text keeps the loaded value when only the form of its line breaks differs, and
// is otherwise written with CR LF breaks.
TEST(EditedLinesTest, KeepsTheLoadedBreaksOfAnUnchangedText)
{
    struct Case {
        const char* edited;
        const char* loaded;
        const char* expected;
    };
    const Case cases[] = {
        {"a\nb", "a\r\nb", "a\r\nb"},
        {"a\nb", "a\nb", "a\nb"},
        {"a\nb", "a\rb", "a\rb"},
        {"a\nb\nc", "a\r\nb", "a\r\nb\r\nc"},
        {"", "", ""},
        {"x", "", "x"},
        {"", "a\r\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vexa::EditedLines(c.edited, c.loaded), c.expected) << c.edited << " / " << c.loaded;
}
