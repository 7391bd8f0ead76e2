// tests/conversion/conversion_load_test.cpp: C groups of an opened file dealt into the conversion store.
#include "conversion/conversion_load.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "conversion/conversion_fixture.h"
#include "conversion/conversion_store.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::ConversionTest;
using test::FakeUserInteraction;

using ConversionLoadTest = ConversionTest;

std::vector<std::string> NamesOfFile(long n)
{
    std::vector<std::string> names;
    (void)ListConversionNames(n, &names);
    return names;
}

TEST_F(ConversionLoadTest, MissingScratchFailsAndChangesNothing)
{
    Write(ConversionFileName(0), "[A]\nK=1\n");
    EXPECT_FALSE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"A"});
}

TEST_F(ConversionLoadTest, FileWithoutConversionsLoadsNothingAndStillCompacts)
{
    Write(ConversionFileName(0), "[A]\nK=1\n");
    Write(ConversionFileName(1), "");
    Write(ConversionFileName(2), "[C]\nK=1\n");
    WriteScratch("");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(Exists(ConversionFileName(2)));
    EXPECT_FALSE(Exists(kConversionScratch));
    EXPECT_FALSE(Exists(kConversionScratch2));
}

TEST_F(ConversionLoadTest, GroupsAreDealtTwentyFiveNumbersToAFileAfterTheExistingFiles)
{
    WriteScratch(SimpleGroups(1, 60));
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(NamesOfFile(0).size(), 24u);
    EXPECT_EQ(NamesOfFile(0).front(), "M1");
    EXPECT_EQ(NamesOfFile(1).size(), 25u);
    EXPECT_EQ(NamesOfFile(1).front(), "M25");
    EXPECT_EQ(NamesOfFile(2).size(), 11u);
    EXPECT_EQ(ListConversionNames(3, nullptr), 0);

    WriteScratch(SimpleGroups(1, 10, "IMPORTED"));
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(NamesOfFile(3).size(), 10u);

    // Group numbers far apart still give neighbouring files: no chunk is left behind unconverted.
    WriteScratch(SimpleGroups(1, 1, "LOW") + SimpleGroups(500, 1, "HIGH"));
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(NamesOfFile(4), std::vector<std::string>{"LOW1"});
    EXPECT_EQ(NamesOfFile(5), std::vector<std::string>{"HIGH500"});
}

TEST_F(ConversionLoadTest, LaterDuplicateIsDroppedWholeAndMarksTheDocumentChanged)
{
    Write(ConversionFileName(0), "[EXISTING]\nDCT=NON\n");
    WriteScratch("C-1\\DCN:X;\nC-1\\MN1:first;\nC-3\\DCN:x;\nC-3\\MN1:second;\nC-3\\MN3:PSI;\n"
                 "C-4\\DCN:existing;\nC-4\\MN1:third;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"EXISTING", "X"}));
    EXPECT_EQ(GetProfileText("X", "MN1", "", StorePath(1)), "first");
    EXPECT_FALSE(ProfileKeyExists("X", "MN3", StorePath(1)));
    EXPECT_TRUE(Globals().changed);
    const std::string log = Bytes(kErrorLogName);
    int duplicates = 0;
    for (std::size_t at = log.find("#317"); at != std::string::npos; at = log.find("#317", at + 1))
        ++duplicates;
    EXPECT_EQ(duplicates, 2) << log;
    EXPECT_NE(log.find("'x'"), std::string::npos) << log;
    EXPECT_NE(log.find("'existing'"), std::string::npos) << log;
}

TEST_F(ConversionLoadTest, NameMayFollowTheOtherCommandsOfItsGroup)
{
    WriteScratch("C-2\\MN1:desc;\nC-1\\MN1:one;\nC-2\\DCT:OTH;\nC-1\\DCN:ONE;\nC-2\\DCN:TWO;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(Bytes(ConversionFileName(0)), "[TWO]\nMN1=desc\nDCT=OTH\n[ONE]\nMN1=one\n");
}

TEST_F(ConversionLoadTest, OverLongValuesAreCutByTheEditionsLimits)
{
    struct Case { const char* command; int edition; const char* key; const char* kept; bool logged; };
    const Case kCases[] = {
        {"MN4:ANALOG", 2011, "MN4", "ANA", true},
        {"PS3-7:12345678901234567890", 2011, "PS3-7", "1234567890123456", true},
        {"DP\\N:12", 1996, "DP\\N", "1", true},      {"DP\\N:12", 2004, "DP\\N", "12", false},
        {"DPNO:123", 2011, "DPNO", "12", true},      {"TRD4:ABCD", 1996, "TRD4", "ABCD", false},
        {"VOI\\E:ABCDE", 2011, "VOI\\E", "ABCD", true}, {"mn4:ANALOG", 2011, "mn4", "ANALOG", false},
        {"OTH:" "free text of any length at all", 2011, "OTH", "free text of any length at all", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        std::filesystem::remove(PathOf(kErrorLogName));
        Globals().changed = false;
        const std::string name = "N" + std::to_string(&c - kCases);
        WriteScratch("C-1\\DCN:" + name + ";\nC-1\\" + c.command + ";\n");
        ASSERT_TRUE(LoadConversionStore(nullptr, c.edition));
        std::string path;
        ASSERT_TRUE(FindConversionFile(name, &path));
        EXPECT_EQ(GetProfileText(name.c_str(), c.key, "", path), c.kept);
        EXPECT_EQ(Exists(kErrorLogName), c.logged);
        EXPECT_EQ(Globals().changed, c.logged);
    }
}

TEST_F(ConversionLoadTest, LongValuesAreShownByTheirFirstEightyCharacters)
{
    const std::string value(100, 'v');
    std::string_view cut = value;
    EXPECT_FALSE(CheckConversionFieldLength(nullptr, "log.txt", 7, "", "MOT1", cut, 2011));
    EXPECT_EQ(cut.size(), 32u);
    const std::string log = Bytes("log.txt");
    EXPECT_NE(log.find("<name not defined>"), std::string::npos) << log;
    EXPECT_NE(log.find("'C-7\\MOT1:" + std::string(80, 'v') + "...'"), std::string::npos) << log;
}

TEST_F(ConversionLoadTest, TooLongNameIsCut)
{
    const std::string name(40, 'N');
    WriteScratch("C-1\\DCN:" + name + ";\nC-1\\MN1:x;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), std::vector<std::string>{std::string(32, 'N')});
    EXPECT_FALSE(Globals().changed);
    EXPECT_NE(Bytes(kErrorLogName).find("truncated"), std::string::npos);
}

// 25 measurements with 1,600-byte comments make a 40,000-byte chunk.
std::string LargeChunk(int groups)
{
    std::string text;
    for (int n = 1; n <= groups; ++n) {
        const std::string prefix = "C-" + std::to_string(n) + "\\";
        text += prefix + "DCN:BIG" + std::to_string(n) + ";\n" + prefix + "COM:" + std::string(1600, 'c') + ";\n";
        text += prefix + "MN1:x;\n";
    }
    return text;
}

TEST_F(ConversionLoadTest, LargeChunkKeepsItsFirstMeasurementWithoutItsComment)
{
    WriteScratch(LargeChunk(24));
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(NamesOfFile(0), std::vector<std::string>{"BIG1"});
    EXPECT_FALSE(ProfileKeyExists("BIG1", "COM", StorePath(0)));
    EXPECT_EQ(Bytes(ConversionCommentFileName("BIG1", false)), std::string(1600, 'c'));
    EXPECT_EQ(NamesOfFile(1), std::vector<std::string>{"BIG2"});
    EXPECT_EQ(AllNames().size(), 24u);
    std::vector<std::string> names;
    for (long n = 0; ListConversionNames(n, &names) >= 0; ++n)
        EXPECT_LE(std::filesystem::file_size(StorePath(n)), 30000u) << n;
    EXPECT_EQ(GetConversionComment("BIG24", Folder(), false), std::string(1600, 'c'));

    // A single measurement of 40,000 bytes stays whole, its comment in its comment file; one that holds
    // nothing but its comment keeps it as its one key rather than vanish.
    WriteScratch("C-1\\DCN:ALONE;\nC-1\\COM:" + std::string(40000, 'a') + ";\nC-1\\MN1:x;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    WriteScratch("C-1\\DCN:ONLY_COMMENT;\nC-1\\COM:" + std::string(40000, 'b') + ";\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_TRUE(Exists(ConversionCommentFileName("ALONE", false)));
    EXPECT_FALSE(Exists(ConversionCommentFileName("ONLY_COMMENT", false)));
    for (const char* name : {"ALONE", "ONLY_COMMENT"}) {
        std::string path;
        EXPECT_TRUE(FindConversionFile(name, &path)) << name;
        EXPECT_EQ(GetConversionComment(name, Folder(), false).size(), 40000u) << name;
    }
}

TEST_F(ConversionLoadTest, CancelLeavesTheStoreAsItWas)
{
    Write(ConversionFileName(0), "[A]\nK=1\n");
    WriteScratch(SimpleGroups(1, 2000));
    FakeUserInteraction ui;
    ui.CancelAfterPolls(3);
    EXPECT_FALSE(LoadConversionStore(&ui, 2011));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"A"});
    EXPECT_FALSE(Exists(ConversionFileName(1)));
    EXPECT_FALSE(Exists(kConversionScratch));
}

TEST_F(ConversionLoadTest, FailedWriteRemovesWhatTheLoadWroteAndSaysSo)
{
    Write(ConversionFileName(0), "[A]\nK=1\n");
    WriteScratch(LargeChunk(24) + SimpleGroups(30, 1));
    const std::string blocked = PathOf(ConversionCommentFileName("BIG1", false));
    std::filesystem::create_directories(blocked + "/inside");
    FakeUserInteraction ui;
    ui.Expect("Unable to Write/Create " + ConversionCommentFileName("BIG1", false));
    EXPECT_FALSE(LoadConversionStore(&ui, 2011));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"A"});
    EXPECT_FALSE(Exists(ConversionFileName(1)));
    EXPECT_NE(Bytes(kErrorLogName).find("Unable to Write/Create"), std::string::npos);
}

TEST_F(ConversionLoadTest, NamesThatWouldBreakTheStoreAreRejectedWithAMessage)
{
    WriteScratch("C-1\\DCN:A]B;\nC-1\\MN1:x;\nC-2\\DCN:C=D;\nC-2\\MN1:x;\nC-3\\DCN: E;\nC-3\\MN1:x;\n"
                 "C-4\\DCN:../F;\nC-4\\MN1:x;\nC-4\\[G]:x;\nC-4\\H=I:x;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"../F"});
    EXPECT_EQ(ProfileKeyNames("../F", StorePath(0)), std::vector<std::string>{"MN1"});
    const std::string log = Bytes(kErrorLogName);
    for (const char* shown : {"'A]B'", "'C=D'", "' E'", "C-4\\[G]", "C-4\\H=I"})
        EXPECT_NE(log.find(shown), std::string::npos) << shown << "\n" << log;
}

TEST_F(ConversionLoadTest, CommentFilesOfPathLikeNamesStayInTheWorkingFolder)
{
    const std::string name = "../../*";
    WriteScratch("C-1\\DCN:" + name + ";\nC-1\\MN1:x;\nC-1\\COM:" + std::string(31000, 'c') + ";\n" +
                 SimpleGroups(2, 1));
    const std::filesystem::path work = TheWorkFolder().path;
    const auto before = std::distance(std::filesystem::directory_iterator(work.parent_path()), {});
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.parent_path()), {}), before);
    EXPECT_TRUE(Exists(ConversionCommentFileName(name, false)));
    DeleteConversion(name);
    EXPECT_FALSE(Exists(ConversionCommentFileName(name, false)));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"M2"});
}

}  // namespace
}  // namespace vexa
