// tests/platform/ini_file_test.cpp: INI semantics, caching, batching and buffer cutting.
#include "platform/ini_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace vexa {
namespace {

using namespace std::string_literals;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Checks the reading and writing of INI files through a cache in memory, from single lookups down
// to the bytes left on disk. Most of the rules sit in a table of cases: a row gives the starting
// bytes, the writes, the lookups and the bytes expected afterwards. One parameterised test runs
// each row and asks its lookups twice, first from memory and then, after a flush and a discard,
// from the file. The cache is shared by the whole process, so tests that fill it discard it when
// they are done. Separate tests cover buffer cutting, section lists, the flush at exit and large
// files.
const std::string kLongValue(12000, 'v');
// The case table keeps c_str() pointers into this string and the one above, so both must be
// defined before the table and stay unchanged.
const std::string kLongFile = "[s]\na=" + kLongValue + "\n";

// One call of WriteProfileText. A null value deletes the key, a null key deletes the section, and
// three nulls flush the file.
struct Write {
    const char* section;
    const char* key;
    const char* value;
};

enum class Ask { Text, Int, Exists };

// One lookup with the answer it must give both from memory and from the flushed file. A null key
// asks for the key names of a section, a null section for the section names.
struct Query {
    Ask ask;
    const char* section;
    const char* key;
    const char* defaultText;  // Ask::Int: the default, as decimal text
    std::string answer;       // Ask::Int: decimal text; Ask::Exists: "1" or "0"
};

// Rows name only the fields they need; the rest keep these defaults. A null text for file bytes
// usually means "as before", so a row that expects no change can leave it out.
struct Case {
    const char* name = "";
    const char* initial = nullptr;        // file bytes before the case; null: no file
    std::vector<Write> writes = {};
    std::vector<Query> queries = {};
    const char* fileAfter = nullptr;      // bytes after FlushProfile; null: as |initial| (absent if none)
    const char* diskBeforeFlush = nullptr;  // bytes before FlushProfile; null: as |initial|
    // Applies to all the writes of a row, so a row cannot mix writes that succeed with writes that
    // fail.
    bool writesSucceed = true;
    const char* folder = "";              // "gone/": the file's folder does not exist
    bool readOnly = false;
    // Such a row must start with a=1 in section s, because the simulation first looks that value
    // up.
    const char* changedOnDisk = nullptr;  // bytes written by other code after the first queries
    bool syncReplacing = false;           // that code announces itself with SyncProfileBeforeFileAccess
};

// An Ask::Int query needs a default text that is not null, since it goes through atoi. Text
// queries leave the switch and use the last line, which also gives the function a return on every
// path.
std::string AskProfile(const Query& q, const std::string& path)
{
    switch (q.ask) {
    case Ask::Int: return std::to_string(GetProfileInt(q.section, q.key, std::atoi(q.defaultText), path));
    case Ask::Exists: return ProfileKeyExists(q.section, q.key, path) ? "1" : "0";
    case Ask::Text: break;
    }
    return GetProfileText(q.section, q.key, q.defaultText, path);
}

// Called for both passes; |when| tells in a failure message whether the memory or the file gave
// the wrong answer.
void ExpectAnswers(const Case& c, const std::string& path, const char* when)
{
    for (const Query& q : c.queries) {
        SCOPED_TRACE(::testing::Message() << when << ": [" << (q.section ? q.section : "<null>") << "] "
                                          << (q.key ? q.key : "<null>"));
        EXPECT_EQ(AskProfile(q, path), q.answer);
    }
}

// Name lists are written with the s suffix, which keeps their NULs: "a\0B\0c\0"s is three names,
// each with its own end mark. A list that is empty or missing answers "" and ignores the default.
// Integers stop at the first character that does not fit, so 12abc is 12. The prefixes work in
// lower case only: -0x1f is -31 and 0o17 is 15, but 0X10 stops after its 0. An empty value gives
// the default, while a word gives 0.
const Case kCases[] = {
    {.name = "missing key answers the default without its trailing blanks",
     .initial = "[s]\na=1\n",
     .queries = {{Ask::Text, "s", "b", "dflt  ", "dflt"}, {Ask::Text, "t", "a", " d ", " d"},
                 {Ask::Text, "s", "b", nullptr, ""}, {Ask::Exists, "s", "b", nullptr, "0"}}},
    {.name = "missing file answers defaults and is not created by reading",
     .queries = {{Ask::Text, "s", "a", "d", "d"}, {Ask::Text, nullptr, nullptr, "d", ""},
                 {Ask::Text, "s", nullptr, "d", ""}}},
    {.name = "empty value is not a missing key",
     .initial = "[s]\na=\nb=   \n",
     .queries = {{Ask::Text, "s", "a", "d", ""}, {Ask::Text, "s", "b", "d", ""},
                 {Ask::Exists, "s", "a", nullptr, "1"}, {Ask::Int, "s", "a", "7", "7"}}},
    {.name = "names compare without regard to case, the file keeps its spelling",
     .initial = "[Sec\xC9]\nKey=v\n",
     .writes = {{"sEC\xE9", "KEY", "w"}},
     .queries = {{Ask::Text, "SEC\xE9", "key", "", "w"}},
     .fileAfter = "[Sec\xC9]\nKey=w\n"},
    {.name = "names and values are trimmed, inner blanks and quotes stay",
     .initial = "[ s ]\n  a  =  \"x  y\"  \n",
     .writes = {{" t\t", " k ", "  v w  "}},
     .queries = {{Ask::Text, "s ", "\ta", "", "\"x  y\""}, {Ask::Text, "t", "k", "", "v w"}},
     .fileAfter = "[ s ]\n  a  =  \"x  y\"  \n[t]\nk=v w\n"},
    {.name = "8-bit bytes pass untouched",
     .writes = {{"s", "a", "\x14line\x15\xE9\xFF\x01"}},
     .queries = {{Ask::Text, "s", "a", "", "\x14line\x15\xE9\xFF\x01"}},
     .fileAfter = "[s]\na=\x14line\x15\xE9\xFF\x01\n"},
    {.name = "a null value deletes the key",
     .initial = "[s]\na=1\nb=2\n",
     .writes = {{"s", "A", nullptr}, {"s", "zz", nullptr}},
     .queries = {{Ask::Text, "s", nullptr, "", "b\0"s}, {Ask::Text, "s", "a", "gone", "gone"}},
     .fileAfter = "[s]\nb=2\n"},
    {.name = "a null key deletes the section",
     .initial = "[s]\na=1\n; note of s\n[t]\nb=2\n",
     .writes = {{"S", nullptr, nullptr}, {"none", nullptr, nullptr}},
     .queries = {{Ask::Text, nullptr, nullptr, "", "t\0"s}, {Ask::Text, "s", "a", "gone", "gone"}},
     .fileAfter = "[t]\nb=2\n"},
    {.name = "null section lists sections, null key lists keys, comments are not keys",
     .initial = "top=1\n[a]\n; c=1\nx=1\nplain line\n[B]\n[c]\ny=2\nz=3\n",
     .queries = {{Ask::Text, nullptr, nullptr, "", "a\0B\0c\0"s}, {Ask::Text, "A", nullptr, "", "x\0"s},
                 {Ask::Text, "c", nullptr, "", "y\0z\0"s}, {Ask::Text, "b", nullptr, "d", ""},
                 {Ask::Text, "missing", nullptr, "d", ""}}},
    {.name = "a new key goes after the last key line of its section",
     .initial = "[s]\na=1\n; about s\n\n[t]\nx=1\n",
     .writes = {{"s", "b", "2"}, {"s", "c", "3"}},
     .fileAfter = "[s]\na=1\nb=2\nc=3\n; about s\n\n[t]\nx=1\n"},
    {.name = "a new section is appended at the end, comments stay in place",
     .initial = "; head\n[s]\n; note\na=1\nnot a key line\n",
     .writes = {{"t", "k", "v"}, {"s", "a", "2"}},
     .fileAfter = "; head\n[s]\n; note\na=2\nnot a key line\n[t]\nk=v\n"},
    {.name = "the first of repeated sections and keys wins",
     .initial = "[s]\na=1\na=2\n[S]\na=3\nb=4\n",
     .writes = {{"s", "a", "9"}},
     .queries = {{Ask::Text, "s", "a", "", "9"}, {Ask::Text, "s", "b", "none", "none"}},
     .fileAfter = "[s]\na=9\na=2\n[S]\na=3\nb=4\n"},
    {.name = "deleting the first of repeated keys and sections uncovers the next",
     .initial = "[s]\na=1\na=2\n[t]\nx=1\n[T]\ny=2\n",
     .writes = {{"s", "a", nullptr}, {"t", nullptr, nullptr}},
     .queries = {{Ask::Text, "s", "a", "", "2"}, {Ask::Text, "t", "y", "", "2"}, {Ask::Text, "t", "x", "no", "no"}},
     .fileAfter = "[s]\na=2\n[T]\ny=2\n"},
    {.name = "a file with CR LF line ends keeps them",
     .initial = "[s]\r\na=1\r\n",
     .writes = {{"s", "b", "2"}},
     .queries = {{Ask::Text, "s", "a", "", "1"}},
     .fileAfter = "[s]\r\na=1\r\nb=2\r\n"},
    {.name = "a new file gets LF line ends",
     .writes = {{"s", "a", "1"}},
     .fileAfter = "[s]\na=1\n"},
    {.name = "a value of 12000 characters",
     .writes = {{"s", "a", kLongValue.c_str()}},
     .queries = {{Ask::Text, "s", "a", "", kLongValue}},
     .fileAfter = kLongFile.c_str()},
    {.name = "writes wait for the flush; all three null flush",
     .initial = "[s]\na=1\n",
     .writes = {{"s", "a", "2"}, {nullptr, nullptr, nullptr}, {"s", "a", "3"}},
     .fileAfter = "[s]\na=3\n",
     .diskBeforeFlush = "[s]\na=2\n"},
    {.name = "integers are read as Windows reads them",
     .initial = "[n]\ndec= 12abc\nneg=-0x1f\nbin=0b101\noct=0o17\nplus=+7\nbig=0X10\nword=abc\nempty=\n",
     .queries = {{Ask::Int, "n", "dec", "5", "12"}, {Ask::Int, "n", "neg", "5", "-31"},
                 {Ask::Int, "n", "bin", "5", "5"}, {Ask::Int, "n", "oct", "5", "15"},
                 {Ask::Int, "n", "plus", "5", "7"}, {Ask::Int, "n", "big", "5", "0"},
                 {Ask::Int, "n", "word", "5", "0"}, {Ask::Int, "n", "empty", "5", "5"},
                 {Ask::Int, "n", "missing", "-3", "-3"}, {Ask::Int, "none", "dec", "4", "4"}}},
    {.name = "a file changed on disk by other code is read again",
     .initial = "[s]\na=1\n",
     .queries = {{Ask::Text, "s", "a", "", "22"}, {Ask::Text, "s", "b", "", "new"}},
     .changedOnDisk = "[s]\na=22\nb=new\n"},
    {.name = "a file replaced after SyncProfileBeforeFileAccess is read again",
     .initial = "[s]\na=1\n",
     .queries = {{Ask::Text, "s", "a", "", "2"}},
     .changedOnDisk = "[s]\na=2\n",
     .syncReplacing = true},
    {.name = "a file in a missing folder cannot be written",
     .writes = {{"s", "a", "1"}},
     .queries = {{Ask::Text, "s", "a", "d", "d"}},
     .writesSucceed = false,
     .folder = "gone/"},
    {.name = "a read-only file cannot be written",
     .initial = "[s]\na=1\n",
     .writes = {{"s", "a", "2"}, {"s", nullptr, nullptr}},
     .queries = {{Ask::Text, "s", "a", "", "1"}},
     .writesSucceed = false,
     .readOnly = true},
};

class IniFileSemantics : public ::testing::TestWithParam<Case> {
protected:
    // Runs even when an assertion ended the body early, so a row cannot hand its cached profile to
    // the next one.
    void TearDown() override { DiscardAllProfiles(); }
};

// Plays another program that rewrites the file while it is cached.
void SimulateOtherWriter(const Case& c, const TempDir& dir, const std::string& path)
{
    // This lookup brings the old contents into the cache. Without it the new bytes would simply be
    // read for the first time and the row would prove nothing.
    ExpectAnswers({.queries = {{Ask::Text, "s", "a", "", "1"}}}, path, "before the change");
    // In the syncReplacing row the new bytes are as long as the old ones, so the file size alone
    // cannot give the change away.
    WriteFileBytes(path, c.changedOnDisk);
    // Any announced access, even to another file, makes the cache look at the disk again.
    SyncProfileBeforeFileAccess(c.syncReplacing ? path : dir.File("other.ini"), c.syncReplacing);
}

TEST_P(IniFileSemantics, ReadsWritesAndFileBytes)
{
    const Case& c = GetParam();
    TempDir dir;
    // With the folder "gone/" the path points below a directory that is not there, which makes the
    // writes fail.
    const std::string path = dir.File(std::string(c.folder) + "test.ini");
    if (c.initial)
        WriteFileBytes(path, c.initial);
    if (c.readOnly) {
        // Must follow the writing of the initial bytes, which the read-only mode would hinder.
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    }
    for (const Write& w : c.writes)
        EXPECT_EQ(WriteProfileText(w.section, w.key, w.value, path), c.writesSucceed);
    if (c.changedOnDisk)
        SimulateOtherWriter(c, dir, path);
    // Asked before the flush, so accepted writes must already be visible while the disk still
    // holds the old bytes.
    ExpectAnswers(c, path, "from memory");
    // The most specific expectation wins: an explicit text, then the bytes of the other writer,
    // then the initial ones. If all are null, the file must not exist yet, so neither lookups nor
    // waiting writes may create it.
    const char* before = c.diskBeforeFlush ? c.diskBeforeFlush : c.changedOnDisk ? c.changedOnDisk : c.initial;
    EXPECT_EQ(std::filesystem::exists(path), before != nullptr);
    if (before)
        test::ExpectSameBytes(ReadFileBytes(path), before, "before the flush");

    // Expected to succeed in every row, also where nothing is pending or where the writes were
    // refused.
    EXPECT_TRUE(FlushProfile(path));
    const char* after = c.fileAfter ? c.fileAfter : c.changedOnDisk ? c.changedOnDisk : c.initial;
    EXPECT_EQ(std::filesystem::exists(path), after != nullptr);
    if (after)
        test::ExpectSameBytes(ReadFileBytes(path), after, "after the flush");
    // Empties the cache, so the second round of answers has to come from the bytes on disk.
    DiscardAllProfiles();
    ExpectAnswers(c, path, "read back from the file");
    // The directory may hold the INI file and nothing else. For the "gone/" row the count is 0,
    // which also shows that the missing folder was not created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}),
              std::filesystem::exists(path) ? 1 : 0)
        << "no temporary file is left behind";
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, so two rows must not have names that become alike after conversion.
INSTANTIATE_TEST_SUITE_P(Table, IniFileSemantics, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return test::ReadableTestName(row.param.name); });

TEST(GetProfileBuffer, CutsValuesAndNameListsToTheBuffer)
{
    struct Row {
        const char* section;
        const char* key;
        int size;
        int answer;
        std::string buffer;  // the bytes expected at the start of the buffer
    };
    // The answer counts the characters without the closing NUL, so six characters need size 7 and
    // size 6 gives five. The key list a, bb, ccc takes 2 + 3 + 4 = 9 bytes with its NULs and one
    // more at the end, so size 10 just fits. At size 9 the text is cut to 7 bytes to leave room
    // for two NULs. In the same way the section list needs 5 bytes, and size 4 keeps 2.
    const Row kRows[] = {
        {"s", "a", 100, 6, "abcdef\0"s},
        {"s", "a", 7, 6, "abcdef\0"s},
        {"s", "a", 6, 5, "abcde\0"s},
        {"s", "a", 1, 0, "\0"s},
        {"s", nullptr, 100, 9, "a\0bb\0ccc\0\0"s},  // each name ended by NUL, one more at the end
        {"s", nullptr, 10, 9, "a\0bb\0ccc\0\0"s},
        {"s", nullptr, 9, 7, "a\0bb\0cc\0\0"s},     // cut: two NULs, size - 2
        {nullptr, nullptr, 5, 4, "s\0t\0\0"s},
        {nullptr, nullptr, 4, 2, "s\0\0\0"s},
        {"t", nullptr, 10, 0, "\0\0"s},
    };
    TempDir dir;
    const std::string path = dir.File("buffer.ini");
    WriteFileBytes(path, "[s]\na=abcdef\nbb=1\nccc=2\n[t]\n");
    for (const Row& row : kRows) {
        SCOPED_TRACE(::testing::Message() << (row.key ? row.key : "<null>") << " size " << row.size);
        // Longer than the largest size in the table and filled with a marker, so a byte written
        // past the given size shows up in the check below.
        std::string buffer(120, '#');
        EXPECT_EQ(GetProfileBuffer(row.section, row.key, "", buffer.data(), row.size, path), row.answer);
        EXPECT_EQ(buffer.substr(0, row.buffer.size()), row.buffer);
        EXPECT_EQ(buffer.substr(static_cast<size_t>(row.size)), std::string(120 - row.size, '#'))
            << "nothing written past the buffer";
    }
    char untouched = 'x';
    // A null buffer or a size of 0 gives 0 and writes nothing, not even a closing NUL.
    EXPECT_EQ(GetProfileBuffer("s", "a", "", nullptr, 10, path), 0);
    EXPECT_EQ(GetProfileBuffer("s", "a", "", &untouched, 0, path), 0);
    EXPECT_EQ(untouched, 'x');
    DiscardAllProfiles();
}

// The section names of a file read from disk are those of the same file once it is cached (read by a
// lookup), and those of a cached file with pending writes include the writes.
TEST(ProfileSectionNames, AFileReadFromDiskListsTheSectionsOfTheCachedFile)
{
    TempDir dir;
    const std::string path = dir.File("names.ini");
    // Headers are trimmed outside and inside the brackets, and the last bracket closes the name,
    // so [a]b] gives a]b and [] gives an empty name. Lines without a closing bracket, or with
    // other text before the opening one, are no headers. Names that differ only in case are both
    // listed, and the last line counts without a line end.
    WriteFileBytes(path, "key=before any header\n  [ Spaced ]  \r\nk=1\n[a]b]\n[]\n[open\nx[y]\n"
                         "; [comment]\n[dup]\n[DUP]\r\n\t[tabbed]\nv=[not a header]\n[last]");
    const std::vector<std::string> expected = {"Spaced", "a]b", "", "dup", "DUP", "tabbed", "last"};
    // Makes sure the first listing cannot be answered from the cache.
    DiscardAllProfiles();
    EXPECT_EQ(ProfileSectionNames(path), expected) << "read from disk";
    // The lookup is here for its side effect: it loads the file, so the next listing takes the
    // cached way.
    EXPECT_EQ(GetProfileInt("Spaced", "k", 0, path), 1);  // now cached
    EXPECT_EQ(ProfileSectionNames(path), expected) << "cached";
    WriteProfileText("new", "k", "2", path);
    std::vector<std::string> withNew = expected;
    // A section that is new to the file is listed last, where it will also be written.
    withNew.push_back("new");
    EXPECT_EQ(ProfileSectionNames(path), withNew) << "a pending write counts";
    EXPECT_TRUE(ProfileSectionNames(dir.File("missing.ini")).empty());
    DiscardAllProfiles();
}

TEST(IniFileCache, PendingWritesReachTheFileAtNormalExit)
{
    TempDir dir;
    const std::string path = dir.File("exit.ini");
    // The block runs in a child process that never flushes by itself. The cache of the parent
    // stays untouched, so the bytes read below can only come from the child's exit through
    // std::exit, which runs exit handlers and static destructors.
    EXPECT_EXIT(
        {
            WriteProfileText("s", "a", "1", path);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFileBytes(path), "[s]\na=1\n");
}

TEST(IniFileCache, ManyKeysAreWrittenOnceAndReadBackInOrder)
{
    TempDir dir;
    const std::string path = dir.File("many.ini");
    // Works on the same cache as the free functions, which is why DiscardAllProfiles below also
    // makes this object read the file anew.
    IniFile ini(path);
    std::string expected;
    // Builds the expected bytes alongside the writes, 6000 keys in all, so the order in the file
    // is checked as well.
    for (int section = 0; section < 3; ++section) {
        const std::string name = "sec" + std::to_string(section);
        expected += "[" + name + "]\n";
        for (int key = 0; key < 2000; ++key) {
            const std::string keyName = "k" + std::to_string(key);
            ASSERT_TRUE(ini.WriteInt(name.c_str(), keyName.c_str(), key * 3));
            expected += keyName + "=" + std::to_string(key * 3) + "\n";
        }
    }
    // After 6000 accepted writes the file still does not exist: nothing is written before the
    // flush.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(ini.Flush());
    test::ExpectSameBytes(ReadFileBytes(path), expected, "many keys");
    DiscardAllProfiles();
    // Asked in another case than the file uses, so the lookup by name must ignore case after a
    // fresh read too.
    EXPECT_EQ(ini.GetInt("SEC2", "K1999", -1), 1999 * 3);
    EXPECT_EQ(ini.KeyNames("sec1").size(), 2000u);
    // The stored value is 1234 * 3 = 3702; the limit of 2 cuts it to its first two characters.
    EXPECT_EQ(ini.GetText("sec0", "k1234", "", 2), "37");
    DiscardAllProfiles();
}

}  // namespace
}  // namespace vexa
