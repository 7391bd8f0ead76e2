// tests/conversion/conversion_store_test.cpp: store files, lookups, single-entry operations and safe names.
#include "conversion/conversion_store.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "conversion/conversion_fixture.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::ConversionTest;
using test::FakeUserInteraction;

TEST(ConversionNames, OnlyNamesThatSurviveAnIniHeaderAreValid)
{
    struct Case { std::string name; bool valid; };
    const Case kCases[] = {
        {"ENG_TEMP_01", true}, {"../X", true}, {"a/b*?", true}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true},
        {"A]B", true}, {"[A", true}, {"A=B", true}, {"[A=B]", true}, {"A\x14", true}, {"A\x15" "B", true},
        {"A\tB", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", false}, {"", false}, {" A", false}, {"A\t", false}, {"A\v", false},
        {"A\nB", false}, {"A\rB", false}, {std::string("A\0B", 3), false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsValidConversionName(c.name), c.valid) << c.name;
}

TEST(ConversionNames, CommentFileNamesStayInTheFolderAndNeverActAsPatterns)
{
    EXPECT_EQ(ConversionCommentFileName("ab", false), "[vexa]4142.C_COM");
    EXPECT_EQ(ConversionCommentFileName("AB", true), "[vexa]4142.C_COMtmp");
    EXPECT_EQ(ConversionCommentFileName("\xE9t\xE9", false), ConversionCommentFileName("\xC9T\xC9", false));
    for (const char* name : {"../../etc/passwd", "*", "a/b", "?", "[vexa]*"}) {
        const std::string file = ConversionCommentFileName(name, false);
        EXPECT_EQ(file.find_first_of("/*?", 6), std::string::npos) << file;
        EXPECT_EQ(file.find(".."), std::string::npos) << file;
    }
}

using ConversionStoreTest = ConversionTest;

// Every valid name is a section that the INI functions find again under that very name.
TEST_F(ConversionStoreTest, NamesWithBracketsAndEqualsAreEntriesLikeAnyOther)
{
    for (const char* name : {"A]B", "[A", "A=B", "[A=B]", "]", "A\tB"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(CreateConversionFromDefaults(name, false));
        std::string path;
        EXPECT_TRUE(FindConversionFile(name, &path));
        EXPECT_EQ(ReadConversionValue(name, "DCT", "", path), "NON");
    }
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"A]B", "[A", "A=B", "[A=B]", "]", "A\tB"}));
    ASSERT_TRUE(RenameConversion(nullptr, "B=[C]", "A=B"));
    EXPECT_TRUE(FindConversionFile("B=[C]", nullptr));
    EXPECT_FALSE(FindConversionFile("A=B", nullptr));
}

// "[A]B]" begins with "[A]" but is the section "A]B": a rename of A must find A's own header.
TEST_F(ConversionStoreTest, RenameFindsTheHeaderByItsWholeName)
{
    Write(ConversionFileName(0), "[A]B]\r\nDCT=NON\r\n  [ A ] \r\nDCT=COE\r\n");
    ASSERT_TRUE(RenameConversion(nullptr, "NEW", "A"));
    EXPECT_EQ(Bytes(ConversionFileName(0)), "[A]B]\r\nDCT=NON\r\n[NEW]\r\nDCT=COE\r\n");
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"A]B", "NEW"}));
}

TEST_F(ConversionStoreTest, EmptyStoreNamesFileZeroForANewEntry)
{
    std::string path;
    std::string fileName;
    EXPECT_FALSE(FindConversionFile("X", &path, &fileName));
    EXPECT_EQ(fileName, "[vexa]00000000.C_O");
    EXPECT_EQ(path, StorePath(0));
    std::vector<std::string> names{"left over"};
    EXPECT_EQ(ListConversionNames(-1, &names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(ListConversionNames(0, &names), -1);
    EXPECT_EQ(ListConversionNames(0, nullptr), 0);
}

TEST_F(ConversionStoreTest, LookupStartsAtTheLastHitAndWrapsAround)
{
    for (long n = 0; n < 6; ++n)
        Write(ConversionFileName(n), "[M" + std::to_string(n) + "]\nDCT=NON\n[EMPTY" + std::to_string(n) + "]\n");
    TheConversionStore().cachedFileIndex = 2;
    std::string path;
    EXPECT_TRUE(FindConversionFile("m5", &path));
    EXPECT_EQ(path, StorePath(5));
    EXPECT_EQ(TheConversionStore().cachedFileIndex, 5);
    EXPECT_TRUE(FindConversionFile("M0", &path));
    EXPECT_EQ(path, StorePath(0));
    TheConversionStore().cachedFileIndex = 40;  // files were removed since
    EXPECT_TRUE(FindConversionFile("M3", &path));
    EXPECT_EQ(path, StorePath(3));
    EXPECT_FALSE(FindConversionFile("EMPTY4", &path)) << "a section without keys is no entry";
}

TEST_F(ConversionStoreTest, NewEntryGoesIntoTheFirstFileBelowTheSizeLimit)
{
    struct Case { long size0; long size1; long expected; };
    const Case kCases[] = {{29999, 10, 0}, {30000, 10, 1}, {30000, 30001, 2}};
    for (const Case& c : kCases) {
        // "[A]\nK=" + x... + "\n" is exactly the wanted size
        Write(ConversionFileName(0), "[A]\nK=" + std::string(static_cast<size_t>(c.size0 - 7), 'x') + "\n");
        Write(ConversionFileName(1), "[B]\nK=" + std::string(static_cast<size_t>(c.size1 - 7), 'x') + "\n");
        DiscardAllProfiles();
        std::string path;
        EXPECT_FALSE(FindConversionFile("NEW", &path));
        EXPECT_EQ(path, StorePath(c.expected)) << c.size0 << " " << c.size1;
    }
}

TEST_F(ConversionStoreTest, DefaultsMakeANewEntryOnce)
{
    SetSetting("CTRD4", "S");
    SetSetting("CPOC2", "FLIGHT TEST");
    SetSetting("CDCT", "coe");
    WriteProfileText("EUComment", "C", "2", Globals().iniPath);
    WriteProfileText("EUComment", "E0", "No", Globals().iniPath);
    WriteProfileText("EUComment", "S0", "Hidden", Globals().iniPath);
    WriteProfileText("EUComment", "E1", "Yes", Globals().iniPath);
    WriteProfileText("EUComment", "S1", "Gain", Globals().iniPath);
    WriteProfileText("EUComment", "D1", "1.0", Globals().iniPath);
    std::string path;
    ASSERT_TRUE(EnsureConversionEntry("X", &path));
    EXPECT_EQ(path, StorePath(0));
    EXPECT_EQ(ProfileKeyNames("X", path), (std::vector<std::string>{"EuTemplate", "TRD4", "TRD5", "POC2", "BFM",
                                                                    "CRT", "DCT", "CO1", "CO\\N", "CO", "CO-1",
                                                                    "COM"}));
    EXPECT_EQ(GetProfileText("X", "BFM", "", path), "UNS");
    EXPECT_EQ(GetProfileText("X", "CO-1", "", path), "1.0");
    EXPECT_EQ(GetConversionComment("X", Folder(), false), "Gain: 1.0\r\n");
    EXPECT_EQ(GetProfileText("X", "TRD5", "", path).size(), 10u);
    EXPECT_EQ(GetProfileText("X", "CRT", "", path).size(), 19u);

    WriteProfileText("X", "DCT", "PRS", path);
    EXPECT_TRUE(CreateConversionFromDefaults("x", false));
    EXPECT_EQ(GetProfileText("X", "DCT", "", path), "PRS") << "an existing entry is left alone";
    EXPECT_FALSE(CreateConversionFromDefaults(" PADDED", false));
    EXPECT_FALSE(CreateConversionFromDefaults("LINE\nBREAK", false));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"X"});
}

TEST_F(ConversionStoreTest, RenameMovesTheSectionAndItsCommentFile)
{
    Write(ConversionFileName(0), "[first]\nDCT=NON\n[OLD]\nDCT=COE\n");
    Write(ConversionCommentFileName("OLD", false), "note");
    EXPECT_FALSE(RenameConversion(nullptr, "OLD", "OLD"));
    EXPECT_FALSE(RenameConversion(nullptr, "NEW", "MISSING"));
    EXPECT_FALSE(RenameConversion(nullptr, "BAD NAME ", "OLD"));
    ASSERT_TRUE(RenameConversion(nullptr, "NEW", "old"));
    EXPECT_EQ(Bytes(ConversionFileName(0)), "[first]\nDCT=NON\n[NEW]\nDCT=COE\n");
    EXPECT_FALSE(Exists(ConversionCommentFileName("OLD", false)));
    EXPECT_EQ(GetConversionComment("NEW", Folder(), false), "note");
}

TEST_F(ConversionStoreTest, NamesFromTheFileTouchOnlyTheirOwnEntry)
{
    Write(ConversionFileName(0), "[../OTHER]\nDCT=NON\n[*]\nDCT=NON\n[a/b]\nDCT=NON\n[KEEP]\nDCT=NON\n");
    for (const char* name : {"../OTHER", "*", "a/b", "KEEP"})
        Write(ConversionCommentFileName(name, false), name);
    const std::filesystem::path outside = std::filesystem::path(TheWorkFolder().path).parent_path() / "OTHER.C_COM";
    test::WriteFileBytes(outside, "outside");
    DeleteConversion("*");
    DeleteConversion("../OTHER");
    ASSERT_TRUE(RenameConversion(nullptr, "../RENAMED", "a/b"));
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"../RENAMED", "KEEP"}));
    EXPECT_EQ(GetConversionComment("KEEP", Folder(), false), "KEEP");
    EXPECT_EQ(GetConversionComment("../RENAMED", Folder(), false), "a/b");
    EXPECT_EQ(test::ReadFileBytes(outside), "outside");
    std::filesystem::remove(outside);
    std::vector<std::string> comments;
    for (const auto& item : std::filesystem::directory_iterator(Folder()))
        if (item.path().extension() == ".C_COM")
            comments.push_back(item.path().filename().string());
    std::sort(comments.begin(), comments.end());
    EXPECT_EQ(comments, (std::vector<std::string>{ConversionCommentFileName("../RENAMED", false),
                                                  ConversionCommentFileName("KEEP", false)}));
}

TEST_F(ConversionStoreTest, LongCommentGoesToTheCommentFile)
{
    // Without its COM line the file holds 50 bytes less than the limit; the comment holds 100.
    Write(ConversionFileName(0), "[X]\nCOM=old\nK=" + std::string(29943, 'x') + "\n");
    const std::string comment = "first\r\n" + std::string(93, 'c');
    ASSERT_TRUE(SetConversionComment(nullptr, "X", comment, false));
    EXPECT_FALSE(ProfileKeyExists("X", "COM", StorePath(0)));
    EXPECT_EQ(Bytes(ConversionCommentFileName("X", false)), "first\x14\x15" + std::string(93, 'c'));
    EXPECT_EQ(GetConversionComment("X", Folder(), false), comment);

    ASSERT_TRUE(SetConversionComment(nullptr, "X", "short\nnote", false));
    EXPECT_FALSE(Exists(ConversionCommentFileName("X", false)));
    EXPECT_EQ(GetProfileText("X", "COM", "", StorePath(0)), "short\x15note");
}

TEST_F(ConversionStoreTest, CommentFileThatCannotBeWrittenIsReported)
{
    Write(ConversionFileName(0), "[X]\nK=" + std::string(29990, 'x') + "\n");
    std::filesystem::create_directory(PathOf(ConversionCommentFileName("X", false)) + "/");
    std::filesystem::create_directory(PathOf(ConversionCommentFileName("X", false)) + "/inside");
    FakeUserInteraction ui;
    ui.Expect("Unable to write the comment file");
    EXPECT_FALSE(SetConversionComment(&ui, "X", std::string(100, 'c'), false));
}

TEST_F(ConversionStoreTest, CompactionFillsGapsWithTheLastFile)
{
    Write(ConversionFileName(0), "[A]\nK=1\n");
    Write(ConversionFileName(1), "");
    Write(ConversionFileName(2), "[C]\nK=1\n");
    Write(ConversionFileName(3), "[D]\nK=1\n");
    CompactConversionFiles(nullptr);
    EXPECT_EQ(Bytes(ConversionFileName(1)), "[D]\nK=1\n");
    EXPECT_FALSE(Exists(ConversionFileName(3)));

    std::filesystem::remove(StorePath(1));
    CompactConversionFiles(nullptr);
    EXPECT_EQ(Bytes(ConversionFileName(1)), "[C]\nK=1\n");
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(Exists(ConversionFileName(2)));
}

}  // namespace
}  // namespace vexa
