// tests/conversion/conversion_load_test.cpp: C groups of an opened file dealt into the conversion store.
#include "conversion/conversion_load.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "conversion/conversion_codes.h"
#include "conversion/conversion_fixture.h"
#include "conversion/conversion_store.h"
#include "document/irig_edition.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::ConversionTest;
using test::FakeUserInteraction;

using ConversionLoadTest = ConversionTest;

// Tests the load that turns the C group commands in the scratch file into the store: each
// measurement becomes an INI section and its codes become keys, dealt over numbered store files. A
// test writes a scratch, calls LoadConversionStore with an edition year, and checks the store
// files, the error log and the document's changed flag; several also write the groups out again. A
// load uses up its scratch, so every further load needs a new one. Many of the tests rest on one
// rule: what is cut, replaced or dropped has to be named in the log.
std::vector<std::string> NamesOfFile(long n)
{
    std::vector<std::string> names;
    (void)ListConversionNames(n, &names);
    return names;
}

TEST_F(ConversionLoadTest, MissingScratchFailsAndChangesNothing)
{
    Write(ConversionFileName(0), "[A]\nK=1\n");
    // SetUp creates no scratch, so there is nothing to load from.
    EXPECT_FALSE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"A"});
}

TEST_F(ConversionLoadTest, FileWithoutConversionsLoadsNothingAndStillCompacts)
{
    Write(ConversionFileName(0), "[A]\nK=1\n");
    // The empty file in the middle is the gap to close: C moves down from file 2 to file 1, and
    // file 2 disappears.
    Write(ConversionFileName(1), "");
    Write(ConversionFileName(2), "[C]\nK=1\n");
    // An empty scratch counts as a file without conversions and succeeds, unlike a missing one.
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
    // The chunk is the group number divided by 25: 1 to 24 go to the first file, 25 to 49 to the
    // second and 50 to 60 to the third, which gives 24, 25 and 11 names.
    EXPECT_EQ(NamesOfFile(0).size(), 24u);
    EXPECT_EQ(NamesOfFile(0).front(), "M1");
    EXPECT_EQ(NamesOfFile(1).size(), 25u);
    EXPECT_EQ(NamesOfFile(1).front(), "M25");
    EXPECT_EQ(NamesOfFile(2).size(), 11u);
    EXPECT_EQ(ListConversionNames(3, nullptr), 0);

    WriteScratch(SimpleGroups(1, 10, "IMPORTED"));
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    // The new groups start again at number 1 but go behind files 0 to 2, so a load never mixes its
    // groups into files that were there before.
    EXPECT_EQ(NamesOfFile(3).size(), 10u);

    // Group numbers far apart still give neighbouring files: no chunk is left behind unconverted.
    WriteScratch(SimpleGroups(1, 1, "LOW") + SimpleGroups(500, 1, "HIGH"));
    // 1 / 25 is chunk 0 and 500 / 25 is chunk 20; the empty chunks between them get no file, so
    // the two land in files 4 and 5.
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(NamesOfFile(4), std::vector<std::string>{"LOW1"});
    EXPECT_EQ(NamesOfFile(5), std::vector<std::string>{"HIGH500"});
}

TEST_F(ConversionLoadTest, LaterDuplicateIsDroppedWholeAndMarksTheDocumentChanged)
{
    Write(ConversionFileName(0), "[EXISTING]\nDCT=NON\n");
    // Names are compared without regard to case: C-3 repeats the X of this same load, and C-4
    // repeats a name that the store held before it.
    WriteScratch("C-1\\DCN:X;\nC-1\\MN1:first;\nC-3\\DCN:x;\nC-3\\MN1:second;\nC-3\\MN3:PSI;\n"
                 "C-4\\DCN:existing;\nC-4\\MN1:third;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"EXISTING", "X"}));
    EXPECT_EQ(GetProfileText("X", "MN1", "", StorePath(1)), "first");
    // MN3 was given only by the dropped group, so its absence shows that the groups were not
    // merged.
    EXPECT_FALSE(ProfileKeyExists("X", "MN3", StorePath(1)));
    EXPECT_TRUE(Globals().changed);
    const std::string log = Bytes(kErrorLogName);
    int duplicates = 0;
    // Counts the duplicate messages; each search starts one character past the last hit so that it
    // moves on.
    for (std::size_t at = log.find("#317"); at != std::string::npos; at = log.find("#317", at + 1))
        ++duplicates;
    EXPECT_EQ(duplicates, 2) << log;
    // The message shows the name as the dropped group spelled it.
    EXPECT_NE(log.find("'x'"), std::string::npos) << log;
    EXPECT_NE(log.find("'existing'"), std::string::npos) << log;
}

// Many names, more than the table of taken names was first made for: a name taken before the load or
// earlier in it, in any case, is still found once the table has grown.
TEST_F(ConversionLoadTest, DuplicatesAmongManyNamesAreFoundWhateverTheirCase)
{
    std::string existing;
    for (int n = 1; n <= 150; ++n)
        existing += "[OLD" + std::to_string(n) + "]\nDCT=NON\n";
    Write(ConversionFileName(0), existing);
    // Four of the five names at the end repeat one that is taken: old7 and Old150 from the store,
    // NEW3 and NEW200 from this load. Only new201 is free, which gives 351 names and 4 messages.
    WriteScratch(SimpleGroups(1, 200, "new") + "C-201\\DCN:old7;\nC-202\\DCN:NEW3;\nC-203\\DCN:Old150;\n" +
                 "C-204\\DCN:NEW200;\nC-205\\DCN:new201;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    const std::vector<std::string> names = AllNames();
    EXPECT_EQ(names.size(), 150u + 200u + 1u);
    EXPECT_NE(std::find(names.begin(), names.end(), "new201"), names.end());
    const std::string log = Bytes(kErrorLogName);
    int duplicates = 0;
    for (std::size_t at = log.find("#317"); at != std::string::npos; at = log.find("#317", at + 1))
        ++duplicates;
    EXPECT_EQ(duplicates, 4) << log;
}

TEST_F(ConversionLoadTest, NameMayFollowTheOtherCommandsOfItsGroup)
{
    WriteScratch("C-2\\MN1:desc;\nC-1\\MN1:one;\nC-2\\DCT:OTH;\nC-1\\DCN:ONE;\nC-2\\DCN:TWO;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    // Commands are gathered by group number until the name is known. TWO comes first because group
    // 2 appears first, the keys keep the order of the file, and DCN becomes the section name
    // instead of a key.
    EXPECT_EQ(Bytes(ConversionFileName(0)), "[TWO]\nMN1=desc\nDCT=OTH\n[ONE]\nMN1=one\n");
}

TEST_F(ConversionLoadTest, OverLongValuesAreCutByTheEditionsLimits)
{
    struct Case { const char* command; int edition; const char* key; const char* kept; bool logged; };
    // The limit depends on the code and the edition: a DP\N of 12 is cut to 1 in 1996 but fits in
    // 2004. PS3-7 is cut from 20 characters to 16. The lower case mn4 gets no limit, and OTH is
    // free text without one.
    const Case kCases[] = {
        {"MN4:ANALOG", 2011, "MN4", "ANA", true},
        {"PS3-7:12345678901234567890", 2011, "PS3-7", "1234567890123456", true},
        {"DP\\N:12", 1996, "DP\\N", "1", true},      {"DP\\N:12", 2004, "DP\\N", "12", false},
        {"DPNO:123", 2011, "DPNO", "12", true},      {"TRD4:ABCD", 1996, "TRD4", "ABCD", false},
        {"VOI\\E:CVSD-2", 2011, "VOI\\E", "CVSD", true}, {"mn4:ANALOG", 2011, "mn4", "ANALOG", false},
        {"OTH:" "free text of any length at all", 2011, "OTH", "free text of any length at all", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        // The log and the changed flag outlast a load, so both are reset for each case.
        std::filesystem::remove(PathOf(kErrorLogName));
        Globals().changed = false;
        // The index of the case gives every case a name of its own; a repeated name would be
        // dropped as a duplicate, as the store is kept between the cases.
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
    // The check shortens the view that it is given and leaves the string behind it alone, so the
    // caller goes on with the 32 characters that are allowed.
    std::string_view cut = value;
    EXPECT_FALSE(CheckConversionFieldLength(nullptr, "log.txt", 7, "", "MOT1", cut, 2011));
    EXPECT_EQ(cut.size(), 32u);
    const std::string log = Bytes("log.txt");
    // The empty name passed above is replaced by this text in the message.
    EXPECT_NE(log.find("<name not defined>"), std::string::npos) << log;
    // The message shows the value from before the cut, 80 of its 100 characters, with dots for the
    // rest.
    EXPECT_NE(log.find("'C-7\\MOT1:" + std::string(80, 'v') + "...'"), std::string::npos) << log;
}

TEST_F(ConversionLoadTest, TooLongNameIsCut)
{
    const std::string name(40, 'N');
    WriteScratch("C-1\\DCN:" + name + ";\nC-1\\MN1:x;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    // The name is cut from 40 characters to 32. Unlike a cut value, this is logged without marking
    // the document as changed.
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
    // Groups 1 to 24 all belong to one chunk, and their comments alone come to 24 x 1,600 = 38,400
    // bytes, more than the 30,000 that the loop below allows for a store file.
    WriteScratch(LargeChunk(24));
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    // The first measurement gets a file to itself and its comment moves to a comment file; the
    // others continue in the next files.
    EXPECT_EQ(NamesOfFile(0), std::vector<std::string>{"BIG1"});
    EXPECT_FALSE(ProfileKeyExists("BIG1", "COM", StorePath(0)));
    EXPECT_EQ(Bytes(ConversionCommentFileName("BIG1", false)), std::string(1600, 'c'));
    EXPECT_EQ(NamesOfFile(1), std::vector<std::string>{"BIG2"});
    EXPECT_EQ(AllNames().size(), 24u);
    std::vector<std::string> names;
    for (long n = 0; ListConversionNames(n, &names) >= 0; ++n)
        EXPECT_LE(std::filesystem::file_size(StorePath(n)), 30000u) << n;
    // The comment is found whether it is a key of the section or in a file of its own, so callers
    // need not know which the load chose.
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
    // Many groups keep the load running long enough to reach the poll at which the user cancels.
    WriteScratch(SimpleGroups(1, 2000));
    FakeUserInteraction ui;
    ui.CancelAfterPolls(3);
    EXPECT_FALSE(LoadConversionStore(&ui, 2011));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"A"});
    EXPECT_FALSE(Exists(ConversionFileName(1)));
    // A cancelled load uses up its scratch as well.
    EXPECT_FALSE(Exists(kConversionScratch));
}

TEST_F(ConversionLoadTest, FailedWriteRemovesWhatTheLoadWroteAndSaysSo)
{
    Write(ConversionFileName(0), "[A]\nK=1\n");
    // The large chunk forces the comment of BIG1 out into a file, which is the write that is made
    // to fail. Group 30 belongs to the chunk after it.
    WriteScratch(LargeChunk(24) + SimpleGroups(30, 1));
    const std::string blocked = PathOf(ConversionCommentFileName("BIG1", false));
    // A folder that is not empty, under the name of the comment file, can be neither opened for
    // writing nor removed as a plain file.
    std::filesystem::create_directories(blocked + "/inside");
    FakeUserInteraction ui;
    ui.Expect("Unable to Write/Create " + ConversionCommentFileName("BIG1", false));
    EXPECT_FALSE(LoadConversionStore(&ui, 2011));
    // What was in the store before the load stays; only files of this load are taken back.
    EXPECT_EQ(AllNames(), std::vector<std::string>{"A"});
    EXPECT_FALSE(Exists(ConversionFileName(1)));
    EXPECT_NE(Bytes(kErrorLogName).find("Unable to Write/Create"), std::string::npos);
}

// A section header runs from the first '[' to the last ']' of its line, so brackets and '=' in a name
// are kept; only the blanks at either end, which no section name can hold, are trimmed (and logged).
TEST_F(ConversionLoadTest, NamesKeepBracketsAndEqualsAndLoseOnlyTheirOuterBlanks)
{
    // The 36 characters are cut to 32, which leaves 31 letters and a blank; trimming then leaves
    // the 31 letters expected below.
    const std::string longPadded = std::string(31, 'L') + " TAIL";  // cut to 32, it ends in a blank
    WriteScratch("C-1\\DCN:A]B;\nC-1\\MN1:x;\nC-2\\DCN:C=D;\nC-2\\MN1:x;\nC-3\\DCN: E\t;\nC-3\\MN1:x;\n"
                 "C-4\\DCN:../F;\nC-4\\MN1:x;\nC-4\\[G]:x;\nC-4\\H=I:x;\nC-5\\DCN:[A=B];\nC-5\\MN1:x;\n"
                 "C-6\\DCN:" + longPadded + ";\nC-6\\MN1:x;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    const std::string cut(31, 'L');
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"A]B", "C=D", "E", "../F", "[A=B]", cut}));
    // A key that starts with a bracket would read as a section header, and one with '=' would be
    // split at it, so of the codes of C-4 only MN1 is stored.
    EXPECT_EQ(ProfileKeyNames("../F", StorePath(0)), std::vector<std::string>{"MN1"});
    const std::string written = WrittenGroups();
    // Matching up to the start of the next command shows that the name ends exactly there.
    for (const char* line : {"C-1\\DCN:A]B;", "C-2\\DCN:C=D;", "C-3\\DCN:E;", "C-5\\DCN:[A=B];"})
        EXPECT_NE(written.find(std::string(line) + "\r\nC-"), std::string::npos) << line << "\n" << written;
    EXPECT_NE(written.find("C-6\\DCN:" + cut + ";"), std::string::npos) << written;
    const std::string log = Bytes(kErrorLogName);
    for (const char* shown : {"'C-3\\DCN: E\t'", "stored as 'E'", "C-4\\[G]", "C-4\\H=I", "#318"})
        EXPECT_NE(log.find(shown), std::string::npos) << shown << "\n" << log;
    // A name that was kept as given is not mentioned.
    EXPECT_EQ(log.find("A]B"), std::string::npos) << log;
}

// Codes that would act as the store's own keys cannot be stored as the file's keys.
TEST_F(ConversionLoadTest, CodesNamedLikeTheStoresOwnKeysAreRefusedWithAMessage)
{
    WriteScratch("C-1\\DCN:A;\nC-1\\DCT:COE;\nC-1\\EuTemplate:1;\nC-1\\chg:1;\nC-1\\VexaCmd:x=1;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    // DCT is the only code here that is not one of the store's own keys; chg is refused in lower
    // case too.
    EXPECT_EQ(ProfileKeyNames("A", StorePath(0)), std::vector<std::string>{"DCT"});
    const std::string log = Bytes(kErrorLogName);
    for (const char* shown : {"C-1\\EuTemplate", "C-1\\chg", "C-1\\VexaCmd"})
        EXPECT_NE(log.find(shown), std::string::npos) << shown << "\n" << log;
    EXPECT_NE(WrittenGroups().find("C-1\\DCT:COE;"), std::string::npos);
}

// Cutting a coded value to its field's width is only right when what is left is one of its codes;
// anything else is a value this program does not understand and is kept whole.
TEST_F(ConversionLoadTest, CodedValuesThatAreNoneOfTheCodesAreKeptWhole)
{
    struct Case { const char* command; const char* key; const char* kept; bool cut; };
    // VOI\E is four characters wide: "Other" would become "Othe", which is no code, so it stays
    // whole. "SP  - Special Processing" is cut to its code SP and "Yes" to Y, while "Maybe" would
    // leave an M that PS1 does not know. MOT1 is free text and is cut at 32 characters without
    // such a test.
    const Case kCases[] = {
        {"BFM:PCMIn1A UNS", "BFM", "PCMIn1A UNS", false}, {"DCT:PCMIn1A NON", "DCT", "PCMIn1A NON", false},
        {"BFM:UNSigned Binary", "BFM", "UNS", true},      {"DCT:SP  - Special Processing", "DCT", "SP", true},
        {"MN4:ANALOG", "MN4", "ANA", true},               {"TRD4:UNCLASSIFIED", "TRD4", "UNCLASSIFIED", false},
        {"TRD4:UR - Unclassified (TM)", "TRD4", "UR", true}, {"PS1:Yes", "PS1", "Y", true},
        {"PS1:Maybe", "PS1", "Maybe", false},            {"BTM:Microsecond Time", "BTM", "M", true},
        {"MC\\N:No", "MC\\N", "N", true},                 {"MA\\N:-2", "MA\\N", "-2", false},
        {"VOI\\E:Other", "VOI\\E", "Other", false},       {"MOT1:" "123456789012345678901234567890123", "MOT1",
                                                           "12345678901234567890123456789012", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        std::filesystem::remove(PathOf(kErrorLogName));
        Globals().changed = false;
        const std::string name = "N" + std::to_string(&c - kCases);
        WriteScratch("C-1\\DCN:" + name + ";\nC-1\\" + c.command + ";\n");
        ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
        std::string path;
        ASSERT_TRUE(FindConversionFile(name, &path));
        EXPECT_EQ(ReadConversionValue(name, c.key, "", path), c.kept);
        EXPECT_EQ(Globals().changed, c.cut) << "the document changes only when a value was cut";
        const std::string log = Bytes(kErrorLogName);
        // Number 315 marks a cut value; a value that is kept whole gets the other message instead,
        // so one of the two is expected in every case.
        EXPECT_EQ(log.find("#315") != std::string::npos, c.cut) << log;
        if (!c.cut) {
            EXPECT_NE(log.find("Unknown value kept whole: 'C-1\\" + std::string(c.command) + "'"), std::string::npos)
                << log;
        }
    }
    // The edition is set because the groups are written out next, for the document's edition.
    Globals().documentEdition = 2011;
    const std::string written = WrittenGroups();
    // The unknown codes come out as they went in. The count differs: MA\N is stored as -2 but
    // written as 0.
    for (const char* line : {"BFM:PCMIn1A UNS;", "DCT:PCMIn1A NON;", "TRD4:UNCLASSIFIED;", "MA\\N:0;"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
}

// Files merged by other tools repeat group numbers: each DCN starts its own conversion, and nothing of
// one measurement ends up in another.
TEST_F(ConversionLoadTest, SecondNameUnderOneGroupNumberStartsAConversionOfItsOwn)
{
    // Group 1 comes in two stretches with group 2 between them; its second DCN ends A and starts
    // B. MN1 of group 2 stands before its name and still goes to P. In group 3, z differs from Z
    // only in case, so its part is dropped as a duplicate.
    WriteScratch("C-1\\DCN:A;\nC-1\\DCT:COE;\nC-1\\CO\\N:1;\nC-1\\CO:0;\nC-1\\CO-1:1;\n"
                 "C-2\\MN1:before its name;\nC-2\\DCN:P;\n"
                 "C-1\\DCN:B;\nC-1\\DCT:COE;\nC-1\\CO\\N:1;\nC-1\\CO:5;\nC-1\\CO-1:7;\n"
                 "C-3\\DCN:Z;\nC-3\\MN1:first Z;\nC-3\\DCN:z;\nC-3\\MN1:second z;\nC-3\\MN3:PSI;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"A", "P", "B", "Z"}));
    // All the group numbers are below 25, so everything is in file 0.
    const auto value = [this](const char* name, const char* key) {
        return ReadConversionValue(name, key, "", StorePath(0));
    };
    EXPECT_EQ(value("A", "CO"), "0");
    EXPECT_EQ(value("A", "CO-1"), "1");
    EXPECT_EQ(value("B", "CO"), "5");
    EXPECT_EQ(value("B", "CO-1"), "7");
    EXPECT_EQ(value("P", "MN1"), "before its name");
    EXPECT_EQ(value("Z", "MN1"), "first Z");
    // Only the dropped z gave an MN3; finding it here would mean that its commands had leaked into
    // Z.
    EXPECT_FALSE(ProfileKeyExists("Z", "MN3", StorePath(0)));
    const std::string log = Bytes(kErrorLogName);
    EXPECT_NE(log.find("Group number given twice: 'C-1\\DCN:B'"), std::string::npos) << log;
    EXPECT_NE(log.find("#317"), std::string::npos) << "the same name twice is a duplicate\n" << log;
    EXPECT_TRUE(Globals().changed);
    const std::string written = WrittenGroups();
    // The writer numbers the conversions afresh: B is the third in the store and becomes C-3,
    // although the scratch had it under C-1. It also writes codes that the scratch never gave for
    // B, such as MC\N:N.
    EXPECT_NE(written.find("C-3\\DCN:B;\r\nC-3\\MC\\N:N;\r\nC-3\\MA\\N:N;\r\nC-3\\DCT:COE;\r\nC-3\\PS\\N:0;\r\n"
                           "C-3\\PS1:N;\r\nC-3\\PS2:1;\r\nC-3\\CO\\N:1;\r\nC-3\\CO1:N;\r\nC-3\\CO:5;\r\n"
                           "C-3\\CO-1:7;\r\n"),
              std::string::npos)
        << written;
}

TEST_F(ConversionLoadTest, RepeatedCodeKeepsTheLastValueAndLogsTheEarlierOne)
{
    // COM and com count as the same code, so the later value wins and the earlier one is lost. MN1
    // is repeated with the same value, so nothing is lost and nothing is logged.
    WriteScratch("C-1\\DCN:M1;\nC-1\\COM:first;\nC-1\\com:second;\nC-1\\MN1:same;\nC-1\\MN1:same;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(GetConversionComment("M1", Folder(), false), "second");
    const std::string log = Bytes(kErrorLogName);
    EXPECT_NE(log.find("Repeated code: 'C-1\\COM:first' is replaced by the later 'C-1\\com:second'"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("MN1"), std::string::npos) << "a repeat of the same value loses nothing\n" << log;
    EXPECT_TRUE(Globals().changed);
}

// A conversion with many keys (a long pair set) finds its repeated codes as one with few does: a repeat
// of an early key after many others, and of a late key, each replace the value in its place.
TEST_F(ConversionLoadTest, RepeatedCodesOfALongConversionReplaceTheirValuesInPlace)
{
    std::string scratch = "C-1\\DCN:LONG;\nC-1\\DCT:PRS;\nC-1\\PS\\N:60;\n";
    for (int i = 1; i <= 60; ++i)
        scratch += "C-1\\PS3-" + std::to_string(i) + ":" + std::to_string(i) + ";\n";
    // The repeats hit an early key (PS3-3, in lower case) and a late one (PS3-59). C-2 uses PS3-3
    // as well, but in another conversion, where it is no repeat.
    scratch += "C-1\\ps3-3:103;\nC-1\\PS3-59:159;\nC-2\\DCN:SHORT;\nC-2\\DCT:PRS;\nC-2\\PS\\N:3;\nC-2\\PS3-3:7;\n";
    WriteScratch(scratch);
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    const std::string written = WrittenGroups();
    // 103 stands between the values 2 and 4, so the key kept its place, and it also kept the
    // spelling it had first.
    EXPECT_NE(written.find("C-1\\PS3-2:2;\r\nC-1\\PS3-3:103;\r\nC-1\\PS3-4:4;\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("C-1\\PS3-58:58;\r\nC-1\\PS3-59:159;\r\nC-1\\PS3-60:60;\r\n"), std::string::npos)
        << written;
    EXPECT_EQ(written.find("C-1\\PS3-3:3;"), std::string::npos) << written;
    EXPECT_NE(written.find("C-2\\PS3-3:7;"), std::string::npos) << "another conversion's code is its own";
    const std::string log = Bytes(kErrorLogName);
    EXPECT_NE(log.find("'C-1\\PS3-3:3' is replaced by the later 'C-1\\ps3-3:103'"), std::string::npos) << log;
    EXPECT_NE(log.find("'C-1\\PS3-59:59' is replaced by the later 'C-1\\PS3-59:159'"), std::string::npos) << log;
}

// The INI functions trim the values they read; the store keeps outer blanks and tabs all the same.
TEST_F(ConversionLoadTest, ValuesComeBackWithTheirOuterBlanksAndTabs)
{
    // The scratch file holds work-file text: a raw guard byte of the file comes marked (0x16 0x16).
    const std::string guard(1, kConversionValueGuard);
    // Two guard bytes in the work file stand for a single one in the value itself.
    const std::string guardFirst = guard + guard + "guarded";
    WriteScratch("C-1\\DCN:M1;\nC-1\\COM:  two leading blanks, a tab after\t;\nC-1\\MN1:\tx \t;\nC-1\\MN2:" +
                 guardFirst + ";\nC-1\\MN3:plain;\nC-1\\OTH: x" + guard + guard + ";\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    std::string path;
    ASSERT_TRUE(FindConversionFile("M1", &path));
    EXPECT_EQ(GetConversionComment("M1", Folder(), false), "  two leading blanks, a tab after\t");
    EXPECT_EQ(ReadConversionValue("M1", "MN1", "", path), "\tx \t");
    // A read from the store still gives work-file text with the byte doubled; the writer turns it
    // back into one, as the output below shows.
    EXPECT_EQ(ReadConversionValue("M1", "MN2", "", path), guardFirst);
    EXPECT_EQ(ReadConversionValue("M1", "OTH", "", path), " x" + guard + guard);
    // Reads the INI value raw, without the store's own reading function, to show that a value
    // without outer blanks gets no extra mark.
    EXPECT_EQ(GetProfileText("M1", "MN3", "", path), "plain") << "a plain value is stored as it is";
    Globals().documentEdition = 2011;
    const std::string written = WrittenGroups();
    for (const std::string& line : {std::string("C-1\\MN1:\tx \t;"), "C-1\\MN2:" + guard + "guarded;",
                                    std::string("C-1\\COM:  two leading blanks, a tab after\t;")})
        EXPECT_NE(written.find(line + "\r\n"), std::string::npos) << line << "\n" << written;
    // Every value came back complete, so the load had nothing to report and made no log.
    EXPECT_FALSE(Exists(kErrorLogName)) << Bytes(kErrorLogName);
}

// What the store cannot hold is dropped as the load's rules say, but never without a word in the log;
// what it can hold is kept.
TEST_F(ConversionLoadTest, WhatCannotBeKeptIsLoggedAndTheRestIsKept)
{
    // DCNX and DCN2-1 only begin like the naming command and are ordinary codes. Group 2 has no
    // name at all, group 4 gives its name with a lower case dcn, and the name of group 5 is a tab,
    // which trims to nothing and leaves the group unnamed.
    WriteScratch("C-1\\DCN:M1;\nC-1\\BFM:;\nC-1\\DCNX:abc;\nC-1\\DCN2-1:v;\n"
                 "C-2\\DCT:NON;\nC-2\\COM:no name;\n"
                 "C-3\\DCN:ONLY_NAME;\n"
                 "C-4\\dcn:lower;\nC-4\\MN1:x;\n"
                 "C-5\\DCN:\t;\nC-5\\MN1:y;\n");
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"M1", "ONLY_NAME", "lower"}));
    EXPECT_EQ(ReadConversionValue("M1", "DCNX", "", StorePath(0)), "abc");
    EXPECT_TRUE(FindConversionFile("ONLY_NAME", nullptr)) << "a measurement with nothing but its name is kept";
    const std::string log = Bytes(kErrorLogName);
    // The message lists every command of a nameless group, so all of its content can be found in
    // the log; the blank DCN counts as one of the 2 commands of C-5.
    for (const char* shown : {"Empty value: 'C-1\\BFM:'", "group C-2 has no DCN command naming a measurement",
                              "C-2\\DCT:NON; C-2\\COM:no name;", "Blank measurement name: 'C-5\\DCN:\t'",
                              "group C-5 has no DCN command naming a measurement, so its 2 command(s) cannot be "
                              "kept: C-5\\DCN:\t; C-5\\MN1:y;"})
        EXPECT_NE(log.find(shown), std::string::npos) << shown << "\n" << log;
    Globals().documentEdition = 2011;
    const std::string written = WrittenGroups();
    // The three that were kept are numbered 1 to 3 on writing, so ONLY_NAME moves from group 3 to
    // 2 and lower from 4 to 3.
    for (const char* line : {"C-1\\DCNX:abc;", "C-1\\DCN2-1:v;", "C-2\\DCN:ONLY_NAME;", "C-3\\DCN:lower;"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
}

TEST_F(ConversionLoadTest, CommentFilesOfPathLikeNamesStayInTheWorkingFolder)
{
    // Used as a file name unchanged, this would lead out of the working folder, and '*' is not
    // allowed in a Windows file name.
    const std::string name = "../../*";
    // The comment of 31,000 bytes and a second measurement in the same chunk make the load move
    // the comment into a file, which is the case under test.
    WriteScratch("C-1\\DCN:" + name + ";\nC-1\\MN1:x;\nC-1\\COM:" + std::string(31000, 'c') + ";\n" +
                 SimpleGroups(2, 1));
    const std::filesystem::path work = TheWorkFolder().path;
    // Counts the entries of the folder above the working folder; a comment file written there
    // would raise the number.
    const auto before = std::distance(std::filesystem::directory_iterator(work.parent_path()), {});
    ASSERT_TRUE(LoadConversionStore(nullptr, 2011));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.parent_path()), {}), before);
    EXPECT_TRUE(Exists(ConversionCommentFileName(name, false)));
    // Deleting a conversion takes its comment file along, found by the same mapped name.
    DeleteConversion(name);
    EXPECT_FALSE(Exists(ConversionCommentFileName(name, false)));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"M2"});
}

// A C command of a file or of the writer's output: the measurement it belongs to, the code in upper case
// with its value, and the command as it was written.
struct AttributedCommand {
    std::string measurement;
    std::string command;  // "CODE:value"
    std::string original;  // "C-n\code:value"
};

// The C commands of |text| ("C-n\code:value;" lines, CR LF or LF), each given to the measurement named by
// the latest DCN command of its group number ("" before any).
std::vector<AttributedCommand> AttributedCommands(const std::string& text)
{
    std::vector<AttributedCommand> commands;
    std::map<std::string, std::string> names;  // group prefix -> measurement
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        // The last line may lack its LF; it then ends with the text.
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t backslash = line.find('\\');
        const std::size_t colon = line.find(':', backslash);
        // When there is no backslash, the search for the colon starts past the end and finds
        // nothing either. Lines that are not complete C commands are skipped.
        if (!line.starts_with("C-") || backslash == std::string::npos || colon == std::string::npos ||
            !line.ends_with(";"))
            continue;
        line.pop_back();
        const std::string group = line.substr(0, backslash);
        const std::string code = line.substr(backslash + 1, colon - backslash - 1);
        const std::string value = line.substr(colon + 1);
        // The name is stored before the command is added, so a DCN command belongs to the
        // measurement that it names and not to the one before it.
        if (EqualConversionNames(code, "DCN"))
            names[group] = value;
        // The code is put in upper case so that commands that differ only in its spelling compare
        // as equal; the original is kept for the search in the log.
        commands.push_back({names[group], UpperCaseName(code) + ":" + value, line});
    }
    return commands;
}

// Each small file of a data-loss report loads and is written back; every command that is not in the
// output under its measurement is named in the error log.
TEST_F(ConversionLoadTest, ReproFilesLoseNothingSilently)
{
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(test::FixturePath("conversion/repro"))) {
        SCOPED_TRACE(item.path().filename().string());
        ++files;
        // Each file starts with an empty working folder; the INI data and the store's state held
        // in memory are then dropped as well, or they would still describe the files just removed.
        for (const auto& work : std::filesystem::directory_iterator(Folder()))
            std::filesystem::remove_all(work.path());
        DiscardAllProfiles();
        ResetConversionStore();
        const std::string text = test::ReadFileBytes(item.path());
        const std::size_t revision = text.find("G\\106:");
        ASSERT_NE(revision, std::string::npos);
        // The number after "G\106:", which is 6 characters long, gives the edition year that is
        // used for both the load and the writing.
        const int edition = IrigRevToYear(LeadingInteger(std::string_view(text).substr(revision + 6)));
        Globals().documentEdition = edition;
        std::string scratch;
        // Only the C commands go into the scratch, one to a line.
        for (const AttributedCommand& command : AttributedCommands(text))
            scratch += command.original + ";\n";
        WriteScratch(scratch);
        ASSERT_TRUE(LoadConversionStore(nullptr, edition));
        const std::string written = WrittenGroups();
        const std::string log = Bytes(kErrorLogName);
        // Commands are matched by measurement and code, not by group number, as the writer numbers
        // the groups anew. A multiset keeps repeats apart.
        std::multiset<std::pair<std::string, std::string>> output;
        for (const AttributedCommand& command : AttributedCommands(written))
            output.emplace(command.measurement, command.command);
        for (const AttributedCommand& command : AttributedCommands(text)) {
            const auto found = output.find({command.measurement, command.command});
            if (found != output.end())
                output.erase(found);
            else
                EXPECT_NE(log.find(command.original), std::string::npos)
                    << "lost without a word: " << command.original << "\nwritten:\n" << written << "\nlog:\n" << log;
        }
    }
    // Without this, an empty folder would pass with nothing tested.
    EXPECT_GE(files, 7);
}

}  // namespace
}  // namespace vexa
