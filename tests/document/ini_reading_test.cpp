// tests/document/ini_reading_test.cpp: values of any length, buffers, section renames and copies in INI files.
#include "document/ini_reading.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using namespace std::string_literals;
using test::ExpectSameBytes;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Long enough to show that reading is not tied to a fixed buffer size.
const std::string kLongValue(12000, 'L');

class IniReadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Covers the special cases of reading: an empty value, a value with a blank inside, a key
        // containing "%d", and a section [t] without keys.
        WriteFileBytes(path_, "[s]\nK12=twelve\nlong=" + kLongValue + "\nempty=\nY=Y\ncut=ab cd\na%d=percent\n[t]\n");
    }
    // Profiles are held in memory between calls, so they are dropped here, before the temporary
    // folder goes.
    void TearDown() override { DiscardAllProfiles(); }

    // Must stay declared before path_, whose initializer uses it; members are initialized in
    // declaration order.
    TempDir dir_;
    const std::string path_ = dir_.File("read.ini");
};

TEST_F(IniReadingTest, ReadProfileStringReadsAnyLengthAndNameLists)
{
    std::string out = "old";
    // The argument after the path fills the key's placeholder, so "K%d" with 12 reads K12. The
    // answer is the length of the value.
    EXPECT_EQ(ReadProfileString("s", "K%d", "", &out, path_.c_str(), 12), 6);
    EXPECT_EQ(out, "twelve");
    EXPECT_EQ(ReadProfileString("s", "long", "", &out, path_.c_str()), 12000);
    EXPECT_EQ(out, kLongValue);
    // Trailing blanks are trimmed from a default too, which makes "dflt  " four characters long.
    EXPECT_EQ(ReadProfileString("s", "missing", "dflt  ", &out, path_.c_str()), 4);
    EXPECT_EQ(out, "dflt");
    // A key that exists with an empty value wins over the default.
    EXPECT_EQ(ReadProfileString("s", "empty", "dflt", &out, path_.c_str()), 0);
    EXPECT_EQ(out, "");
    // A null key lists the key names, each ended by a NUL that counts: 4 + 5 + 6 + 2 + 4 + 4 = 25.
    // The expected literal needs its s suffix, or it would stop at the first NUL.
    EXPECT_EQ(ReadProfileString("s", nullptr, "", &out, path_.c_str()), 25);
    EXPECT_EQ(out, "K12\0long\0empty\0Y\0cut\0a%d\0"s);
    EXPECT_EQ(ReadProfileString("s", "", "", &out, path_), 25) << "an empty key lists the keys too";
    // A null section lists the sections instead, including [t], which has no keys.
    EXPECT_EQ(ReadProfileString(nullptr, nullptr, "", &out, path_), 4);
    EXPECT_EQ(out, "s\0t\0"s);
    EXPECT_EQ(ReadProfileString("s", "long", "", nullptr, path_), 12000) << "no string: only the length";
    EXPECT_EQ(ReadProfileCString("s", "a%d", "", path_), "percent") << "a plain key is used as it stands";
    EXPECT_EQ(ReadProfileCString("x", "y", "none ", path_), "none");
}

TEST_F(IniReadingTest, ReadProfileBufferCutsAndTakesOneCharacterAtSizeOne)
{
    struct Row {
        const char* key;
        const char* defaultValue;
        int size;
        int answer;
        std::string buffer;  // expected bytes at the start; '#' is the byte as it was
    };
    // From size 2 up, one byte is kept for the NUL and trailing blanks are trimmed after cutting:
    // size 4 takes "ab " from "ab cd" and answers 2. Size 1 has no room for both, so it stores a
    // single character without a NUL.
    const Row kRows[] = {
        {"absent", " ", 1, 0, "\0"s},     // a blank default counts as no character
        {"Y", "", 1, 1, "Y#"s},           // one character, no NUL
        {"empty", "", 1, 0, "#"s},        // an empty value leaves the byte alone
        {"absent", "", 1, 0, "#"s},
        {"cut", "", 4, 2, "ab\0"s},       // "ab " cut to fit, then its trailing blank goes
        {"cut", "", 10, 5, "ab cd\0"s},
        {"absent", "xy ", 10, 2, "xy\0"s},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(::testing::Message() << row.key << " size " << row.size);
        // Filled with '#' so that a byte the call leaves alone can be told from one it writes, a
        // NUL included.
        std::string buffer(16, '#');
        EXPECT_EQ(ReadProfileBuffer("s", row.key, row.defaultValue, buffer.data(), row.size, path_), row.answer);
        EXPECT_EQ(buffer.substr(0, row.buffer.size()), row.buffer);
    }
    char byte = '#';
    // A null buffer or a size of 0 answers 0, and nothing may be written.
    EXPECT_EQ(ReadProfileBuffer("s", "Y", "", nullptr, 5, path_), 0);
    EXPECT_EQ(ReadProfileBuffer("s", "Y", "", &byte, 0, path_), 0);
    EXPECT_EQ(byte, '#');
}

TEST(ReadIniSectionNames, ListsSectionsInFileOrder)
{
    TempDir dir;
    const std::string path = dir.File("names.ini");
    WriteFileBytes(path, "[b]\n[A]\nk=1\n[c]\n");
    // Starts with an old entry to show that the list is replaced, not extended, even when the file
    // is missing.
    std::vector<std::string> names = {"stale"};
    EXPECT_EQ(ReadIniSectionNames(path, names), 3);
    // The order is that of the file, not the alphabet, and sections without keys are listed as
    // well.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "A", "c"}));
    EXPECT_EQ(ReadIniSectionNames(dir.File("none.ini"), names), 0);
    EXPECT_TRUE(names.empty());
    DiscardAllProfiles();
}

TEST(RenameIniSection, ReplacesTheFirstMatchingHeaderLineOnly)
{
    struct Row {
        const char* name;
        const char* initial;  // null: no file
        const char* oldName;
        const char* newName;
        bool found;
        const char* after;    // null: as initial
    };
    // A match needs the exact name in brackets at the start of a line. The whole line is replaced:
    // text behind the header is lost, CR LF stays, and a last line without an end gains LF.
    const Row kRows[] = {
        {"first of two", "[a]\nk=1\n[old]\nk=2\n[old]\nk=3\n", "old", "new", true,
         "[a]\nk=1\n[new]\nk=2\n[old]\nk=3\n"},
        {"CR LF kept", "[old]\r\nk=1\r\n", "old", "new", true, "[new]\r\nk=1\r\n"},
        {"last line without end", "k=0\n[old]", "old", "new", true, "k=0\n[new]\n"},
        {"text after the header goes", "[old] ; note\nk=1\n", "old", "n", true, "[n]\nk=1\n"},
        {"case-sensitive", "[Old]\nk=1\n", "old", "new", false, nullptr},
        {"whole name only", "[older]\nk=1\n", "old", "new", false, nullptr},
        {"header must start the line", " [old]\nk=1\n", "old", "new", false, nullptr},
        {"empty new name", "[old]\n", "old", "", false, nullptr},
        {"null old name", "[old]\n", nullptr, "new", false, nullptr},
        {"missing file", nullptr, "old", "new", false, nullptr},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row keeps the count of files below exact.
        TempDir dir;
        const std::string path = dir.File("r.ini");
        if (row.initial)
            WriteFileBytes(path, row.initial);
        EXPECT_EQ(RenameIniSection(row.oldName, row.newName, path), row.found);
        // A null result stands for an unchanged file; if the row has no file either, none may be
        // created.
        const char* after = row.after ? row.after : row.initial;
        ASSERT_EQ(std::filesystem::exists(path), after != nullptr);
        if (after)
            ExpectSameBytes(ReadFileBytes(path), after, "renamed file");
        // The empty braces become a default directory_iterator, which is the end iterator, so this
        // counts the entries of the folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), after ? 1 : 0)
            << "no temporary file left";
    }
    DiscardAllProfiles();
}

TEST(RenameIniSection, FlushesPendingWritesAndRereadsTheRenamedFile)
{
    TempDir dir;
    const std::string path = dir.File("pending.ini");
    WriteFileBytes(path, "[old]\nk=1\n");
    // Reading first brings the file into memory, so the rename has to deal with a held copy as
    // well as the file on disk.
    ASSERT_EQ(GetProfileText("old", "k", "", path), "1");
    ASSERT_TRUE(WriteProfileText("old", "x", "9", path));
    EXPECT_TRUE(RenameIniSection("old", "new", path));
    // The key x was written just before the rename, so it would be missing here if pending writes
    // were not flushed first.
    EXPECT_EQ(ReadFileBytes(path), "[new]\nk=1\nx=9\n");
    EXPECT_EQ(GetProfileText("new", "x", "", path), "9");
    // The default comes back because the old name is gone from the held copy too.
    EXPECT_EQ(GetProfileText("old", "k", "gone", path), "gone");
    DiscardAllProfiles();
}

TEST(CopyIniSection, ReplacesTheTargetWithTheKeysThatHaveValues)
{
    TempDir dir;
    const std::string source = dir.File("source.ini");
    const std::string target = dir.File("target.ini");
    // One key has no value and one section has only a comment, so both must count as nothing to
    // copy.
    WriteFileBytes(source, "[src]\na=1\nempty=\nb=two words\n[none]\n; only a comment\n");
    WriteFileBytes(target, "[keep]\nk=1\n[dst]\nold=x\n");

    // "DST" finds [dst] regardless of case, and the new header takes the spelling given here. The
    // former key old is dropped, not merged.
    EXPECT_TRUE(CopyIniSection("src", source, "DST", target));
    // Read straight from disk, so the copy must already have been written out when the call
    // returns.
    EXPECT_EQ(ReadFileBytes(target), "[keep]\nk=1\n[DST]\na=1\nb=two words\n");

    EXPECT_FALSE(CopyIniSection("none", source, "keep", target)) << "no keys: the target stays";
    EXPECT_FALSE(CopyIniSection("missing", source, "keep", target));
    EXPECT_EQ(GetProfileText("keep", "k", "", target), "1");

    // Source and target are the same section, so its keys have to be read before the target is
    // cleared.
    EXPECT_TRUE(CopyIniSection("src", source, "src", source)) << "onto itself";
    EXPECT_EQ(GetProfileText("src", "b", "", source), "two words");
    EXPECT_EQ(GetProfileText("src", "a", "", source), "1");
    DiscardAllProfiles();
}

TEST(CopyIniSection, AnswersFalseWhenTheTargetCannotBeWritten)
{
    TempDir dir;
    const std::string source = dir.File("source.ini");
    WriteFileBytes(source, "[src]\na=1\n");
    // The folder "gone" does not exist, so the target file cannot be created.
    EXPECT_FALSE(CopyIniSection("src", source, "dst", dir.File("gone/target.ini")));
    DiscardAllProfiles();
}

}  // namespace
}  // namespace vexa
