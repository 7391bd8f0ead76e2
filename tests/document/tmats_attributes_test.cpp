// tests/document/tmats_attributes_test.cpp: writing and reading single TMATS attributes, line-break escapes.
#include "document/tmats_attributes.h"

#include <string>

#include <gtest/gtest.h>

#include "document/tmats_reader.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

// A fresh program reader and a work file to write and read.
class TmatsAttributesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetReader(); }
    void TearDown() override { ResetReader(); }

    test::TempDir dir_;
    std::string path_ = dir_.File("[vexa]GTMP.G");
};

TEST(TmatsEscapes, RoundTripTouchesOnlyLineBreaks)
{
    std::string text = "one\r\ntwo\rthree\nfour \t\x13\x16";
    EscapeNewlines(text);
    EXPECT_EQ(text, "one\x14\x15two\x14three\x15" "four \t\x13\x16");
    UnescapeNewlines(text);
    EXPECT_EQ(text, "one\r\ntwo\rthree\nfour \t\x13\x16");
}

// Text from an opened file keeps every byte through its work file, the escape bytes themselves too,
// while work files written before (line breaks as 0x14 0x15 only) read as they did.
TEST(TmatsEscapes, WorkFileTextComesBackByteForByte)
{
    const std::string kTexts[] = {
        "a\x14" "b\x15" "c",  "line\r\nbreak",        "\x14\x15",       "\r\n\x14\x15",
        "\x16",              "\x16\x14\x16\x15\x16\x16", "ends with\x16", "plain text \t\x13\x17 \xff",
        "",
    };
    for (const std::string& original : kTexts) {
        SCOPED_TRACE(::testing::PrintToString(original));
        std::string text = original;
        EscapeForWorkFile(text);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "one line in a work file";
        std::string again = text;
        EscapeNewlines(again);
        EXPECT_EQ(again, text) << "escaping an escaped text changes nothing";
        UnescapeNewlines(text);
        EXPECT_EQ(text, original);
    }
    std::string earlier = "first\x14\x15second\x15";
    UnescapeNewlines(earlier);
    EXPECT_EQ(earlier, "first\r\nsecond\n");
}

TEST(TmatsEscapes, TruncateCutsOnlyForPositiveLimits)
{
    struct Case {
        int n;
        const char* result;
    };
    const Case kCases[] = {{4, "abcd"}, {6, "abcdef"}, {9, "abcdef"}, {1, "a"}, {0, "abcdef"}, {-2, "abcdef"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.n);
        std::string text = "abcdef";
        TruncateCString(text, c.n);
        EXPECT_EQ(text, c.result);
    }
}

TEST_F(TmatsAttributesTest, WriteTmatsAttributeLineByValueAndMode)
{
    struct Case {
        const char* name;
        const char* value;
        const char* mode;
        bool written;
        const char* bytes;
    };
    const Case kCases[] = {
        {"empty value writes nothing", "", "w", false, ""},
        {"null value writes nothing", nullptr, "w", false, ""},
        {"text stream ends with LF", "LINK1", "w", true, "P-2\\DLN:LINK1;\n"},
        {"binary stream ends with CR LF", "LINK1", "wb", true, "P-2\\DLN:LINK1;\r\n"},
        {"trailing blanks removed, leading kept", " LINK1  ", "w", true, "P-2\\DLN: LINK1;\n"},
        {"blanks only give an empty value", "   ", "w", true, "P-2\\DLN:;\n"},
        {"line breaks escaped", "one\r\ntwo", "w", true, "P-2\\DLN:one\x14\x15two;\n"},
        {"escaped trailing break survives the trim", "one\r\n  ", "w", true, "P-2\\DLN:one\x14\x15;\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FileStream file = FileStream::Open(path_, c.mode);
        ASSERT_TRUE(file);
        EXPECT_EQ(WriteTmatsAttribute(file, "P-2\\", "%s", c.value, "DLN"), c.written);
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(test::ReadFileBytes(path_), c.bytes);
    }
}

TEST_F(TmatsAttributesTest, RawAndIntegerWriters)
{
    FileStream file = FileStream::Open(path_, "wb");
    ASSERT_TRUE(file);
    EXPECT_TRUE(WriteTmatsAttributeRaw(file, "G\\", "COM", "one\x14\x15two  "));
    EXPECT_FALSE(WriteTmatsAttributeRaw(file, "G\\", "COM", ""));
    EXPECT_TRUE(WriteTmatsIntAttribute(file, "P-1\\", "MF%d", 0, 1));
    EXPECT_TRUE(WriteTmatsIntAttribute(file, "D-1\\", "MN-%d-%d", -12, 3, 4));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(test::ReadFileBytes(path_), "G\\COM:one\r\ntwo  ;\r\nP-1\\MF1:0;\r\nD-1\\MN-3-4:-12;\r\n");

    FileStream closed;
    EXPECT_FALSE(WriteTmatsIntAttribute(closed, "P-1\\", "MF", 1));
}

TEST_F(TmatsAttributesTest, MultiLineValueStaysOneLineInAWorkFileAndComesBack)
{
    {
        FileStream file = FileStream::Open(path_, "w");
        ASSERT_TRUE(WriteTmatsAttribute(file, "G\\", "COM", "first\r\nsecond"));
        ASSERT_TRUE(WriteTmatsAttribute(file, "G\\", "PN", "PROGRAM"));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(test::ReadFileBytes(path_), "G\\COM:first\x14\x15second;\nG\\PN:PROGRAM;\n");

    FileStream file = FileStream::Open(path_, "r");
    std::string text;
    EXPECT_EQ(ReadAttributeToCString(nullptr, file, "G\\", "com", text), 13);
    EXPECT_EQ(text, "first\r\nsecond");
    EXPECT_EQ(ReadAttributeToCString(nullptr, file, "G\\", "MISSING", text), 0);
    EXPECT_EQ(text, "");
}

TEST_F(TmatsAttributesTest, ReadAttributeToBufferCutsOrReplaces)
{
    test::WriteFileBytes(path_, "P-1\\D1:NRZ-L\x14\x15X;\nP-1\\TF:ONE;\n");
    FileStream file = FileStream::Open(path_, "r");
    test::FakeUserInteraction ui;
    ui.Expect("This field can only be 4 characters long.");

    std::string buffer = "old";
    EXPECT_TRUE(ReadAttributeToBuffer(&ui, file, "P-1\\", "D1", buffer, 4));
    EXPECT_EQ(buffer, "NRZ-");
    EXPECT_TRUE(ReadAttributeToBuffer(&ui, file, "P-1\\", "D1", buffer, 0));
    EXPECT_EQ(buffer, "NRZ-L\r\nX");

    buffer = "old";
    EXPECT_FALSE(ReadAttributeToBuffer(&ui, file, "P-1\\", "D9", buffer, 0));
    EXPECT_EQ(buffer, "old");
    EXPECT_FALSE(ReadAttributeToBuffer(&ui, file, "P-1\\", "D9", buffer, 8));
    EXPECT_EQ(buffer, "");
}

TEST_F(TmatsAttributesTest, ReadAttributeIntReadsTheDecimalValue)
{
    test::WriteFileBytes(path_, "P-1\\MF\\N:16;\nP-1\\MF1:-4;\nP-1\\TF:ONE;\n");
    FileStream file = FileStream::Open(path_, "r");
    int value = -1;
    const char* text = ReadAttributeInt(nullptr, file, "P-1\\", "MF\\N", value, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "16");
    EXPECT_EQ(value, 16);
    ASSERT_NE(ReadAttributeInt(nullptr, file, "P-1\\", "MF1", value, 0), nullptr);
    EXPECT_EQ(value, -4);
    EXPECT_EQ(ReadAttributeInt(nullptr, file, "P-1\\", "MF2", value, 0), nullptr);
    EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace vexa
