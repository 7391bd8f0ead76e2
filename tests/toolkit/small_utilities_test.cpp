// tests/toolkit/small_utilities_test.cpp: text-file lines, string-list pruning, word progressions, user name.
#include "toolkit/small_utilities.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace vexa {
namespace {

using test::TempDir;
using test::WriteFileBytes;
using Strings = std::vector<std::string>;

class SmallUtilitiesFile : public testing::Test {
protected:
    // CR LF, LF, a stray NUL, a lone CR inside a line and a last line without a line end.
    const std::string kMixed = std::string("one\r\ntwo\nth") + '\0' + "ree\na\rb\nlast";

    [[nodiscard]] std::string Write(const std::string& bytes)
    {
        const std::string path = dir_.File("lines.txt");
        WriteFileBytes(path, bytes);
        return path;
    }

    TempDir dir_;
};

TEST_F(SmallUtilitiesFile, ReadTextLineGivesEachLineWithASingleLineFeed)
{
    const std::string path = Write(kMixed);
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    const Strings expected = {"one\n", "two\n", "three\n", "a\rb\n", "last", "", ""};
    for (const std::string& line : expected)
        EXPECT_EQ(ReadTextLine(file), line);
    std::fclose(file);
    EXPECT_EQ(ReadTextLine(static_cast<FILE*>(nullptr)), "");
}

TEST_F(SmallUtilitiesFile, ReadTextLineKeepsCrLfOfABinaryStream)
{
    const std::string path = Write(kMixed);
    struct Case { const char* mode; Strings lines; };
    const Case kCases[] = {
        {"r", {"one\n", "two\n", "three\n", "a\rb\n", "last", ""}},
        {"rb", {"one\r\n", "two\n", "three\n", "a\rb\n", "last", ""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        FileStream stream = FileStream::Open(path, c.mode);
        ASSERT_TRUE(stream);
        for (const std::string& line : c.lines)
            EXPECT_EQ(ReadTextLine(stream), line);
    }
    FileStream closed;
    EXPECT_EQ(ReadTextLine(closed), "");
}

TEST_F(SmallUtilitiesFile, ReadTextFileJoinsLinesWithSingleLineFeeds)
{
    EXPECT_EQ(ReadTextFile(Write("A;\r\nB;\r\n\r\nC;\r\n")), "A;\nB;\n\nC;\n");
    EXPECT_EQ(ReadTextFile(Write(kMixed)), "one\ntwo\nthree\na\rb\nlast");
    EXPECT_EQ(ReadTextFile(Write("")), "");
    EXPECT_EQ(ReadTextFile(dir_.File("missing.txt")), "");
    EXPECT_EQ(ReadTextFile(""), "");
    EXPECT_EQ(ReadTextFile(dir_.Path().string()), "");  // a folder reads as nothing
}

TEST(SmallUtilities, FindStringAndFindWordAnswerTheFirstExactMatch)
{
    const Strings kList = {"a", "B", "", "b", "B"};
    EXPECT_EQ(FindString(kList, "B"), 1);
    EXPECT_EQ(FindString(kList, "b"), 3);
    EXPECT_EQ(FindString(kList, ""), 2);
    EXPECT_EQ(FindString(kList, "A"), -1);
    EXPECT_EQ(FindString({}, "a"), -1);

    const std::vector<std::uint16_t> kWords = {7, 65535, 0, 7};
    EXPECT_EQ(FindWord(kWords, 7), 0);
    EXPECT_EQ(FindWord(kWords, 65535), 1);
    EXPECT_EQ(FindWord(kWords, 0), 2);
    EXPECT_EQ(FindWord(kWords, 8), -1);
    EXPECT_EQ(FindWord({}, 0), -1);
}

TEST(SmallUtilities, RemoveDuplicateStringsKeepsTheFirstOfEach)
{
    struct Case { const char* name; Strings list; Strings after; };
    const Case kCases[] = {
        {"mixed", {"a", "A", "b", "a", "", "b", ""}, {"a", "A", "b", ""}},
        {"none", {"x", "y"}, {"x", "y"}},
        {"all equal", {"z", "z", "z"}, {"z"}},
        {"empty", {}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Strings list = c.list;
        RemoveDuplicateStrings(list);
        EXPECT_EQ(list, c.after);
    }
}

TEST(SmallUtilities, RemoveStringsRemovesFirstMatchesAndThenEmptyEntries)
{
    struct Case { const char* name; Strings list; Strings remove; Strings after; };
    const Case kCases[] = {
        {"one removed", {"a", "b", "", "c"}, {"b"}, {"a", "c"}},
        {"none removed keeps empties", {"a", "b", "", "c"}, {"x"}, {"a", "b", "", "c"}},
        {"first of equal entries", {"a", "b", "a"}, {"a"}, {"b", "a"}},
        {"asked twice", {"a", "b", "a"}, {"a", "a"}, {"b"}},
        {"asked more often than present", {"a", "b"}, {"a", "a", "a"}, {"b"}},
        {"case matters", {"a", "", "B"}, {"b"}, {"a", "", "B"}},
        {"empty asked", {"", "a", ""}, {""}, {"a"}},
        {"nothing asked", {"a", ""}, {}, {"a", ""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Strings list = c.list;
        RemoveStrings(list, c.remove);
        EXPECT_EQ(list, c.after);
    }
    Strings self = {"a", "b", "a"};
    RemoveStrings(self, self);
    EXPECT_EQ(self, Strings{});  // asked for "a" twice and "b" once: all go
}

TEST(SmallUtilities, StringListPruningScalesToLargeLists)
{
    // 200 000 entries: an entry-by-entry search per entry would not finish in test time.
    constexpr int kCount = 200000;
    Strings list;
    Strings remove;
    for (int i = 0; i < kCount; ++i) {
        list.push_back(std::to_string(i % (kCount / 2)));
        if (i % 2 == 0)
            remove.push_back(std::to_string(i));
    }
    Strings distinct = list;
    RemoveDuplicateStrings(distinct);
    ASSERT_EQ(distinct.size(), static_cast<size_t>(kCount / 2));
    EXPECT_EQ(distinct.back(), std::to_string(kCount / 2 - 1));

    RemoveStrings(distinct, remove);
    ASSERT_EQ(distinct.size(), static_cast<size_t>(kCount / 4));
    EXPECT_EQ(distinct.front(), "1");
    EXPECT_EQ(distinct.back(), std::to_string(kCount / 2 - 1));
}

TEST(SmallUtilities, GetWordProgressionFindsFirstStepAndLast)
{
    using Words = std::vector<std::uint16_t>;
    struct Case { Words words; int first; int step; int last; bool known; };
    const Case kCases[] = {
        {{10, 4, 7, 7}, 4, 3, 10, true},
        {{4, 5, 7}, 4, -1, 7, false},
        {{9}, 9, 0, 9, true},
        {{9, 9, 9}, 9, 0, 9, true},
        {{}, -1, -1, -1, false},
        {{10, 2}, 2, 8, 10, true},
        {{65535, 0}, 0, 65535, 65535, true},
        {{1, 3, 5, 8}, 1, -1, 8, false},
        {{100, 9, 10, 11, 12}, 9, -1, 100, false},  // sorted as numbers, not as text
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        int first = 99;
        int step = 99;
        int last = 99;
        EXPECT_EQ(GetWordProgression(c.words, &first, &step, &last), c.known);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(GetWordProgression(c.words, nullptr, nullptr, nullptr), c.known);
    }
}

TEST(SmallUtilities, GetWordProgressionHandlesEveryWordOfAFullFrame)
{
    std::vector<std::uint16_t> words;
    for (int word = 65535; word >= 1; word -= 2)
        words.push_back(static_cast<std::uint16_t>(word));
    int first = 0;
    int step = 0;
    int last = 0;
    EXPECT_TRUE(GetWordProgression(words, &first, &step, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(last, 65535);
}

TEST(SmallUtilities, CurrentUserNameIsTheLoginOfThisProcess)
{
    const std::string name = CurrentUserName();
    ASSERT_FALSE(name.empty());
    EXPECT_LE(name.size(), 256U);
    const passwd* entry = ::getpwnam(name.c_str());
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->pw_uid, ::getuid());
}

}  // namespace
}  // namespace vexa
