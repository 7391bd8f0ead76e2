// tests/pcm/pcm_stream_load_test.cpp: loading a data link into the PCM model, committing it, and group copies.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "conversion/conversion_store.h"
#include "conversion/sample_rates.h"
#include "document/app_globals.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_frame_cells.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

constexpr const char* kPFile = "[vexa]PCMFMT.P01";
constexpr const char* kDFile = "[vexa]PCMMEAS.D01";

class StreamLoadTest : public PcmTest {
protected:
    void TearDown() override
    {
        SetSampleRateStream({});  // a load installs the stream's sample-rate hooks
        PcmTest::TearDown();
    }
    // The P and D groups of fixture |stem| as the link's work files.
    void UseFixture(const std::string& stem, int edition) const
    {
        Globals().documentEdition = edition;
        Write(kPFile, ReadFileBytes(FixturePath("pcm/d_writer/" + stem + ".p")));
        Write(kDFile, ReadFileBytes(FixturePath("pcm/d_writer/" + stem + ".d")));
    }
    static bool Has(const std::string& text, const std::string& line)
    {
        return text.find(line + "\n") != std::string::npos;
    }
};

// What the D reader reads, the D writer writes back unchanged.
TEST_F(StreamLoadTest, LoadingAndCommittingGivesBackTheGroups)
{
    struct Case {
        const char* stem;
        int edition;
    };
    for (const Case& c : {Case{"all_types_2007", 2007}, Case{"all_types_2009", 2009}, Case{"word_frame_2011", 2011}}) {
        SCOPED_TRACE(c.stem);
        ResetPcmStream();
        UseFixture(c.stem, c.edition);
        ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
        EXPECT_EQ(Log(), "");
        ThePcmStream().changed = true;
        Globals().changed = false;
        ASSERT_TRUE(CommitChanges(nullptr));
        ExpectSameBytes(Bytes(kDFile), ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + c.stem + ".d")),
                        c.stem);
        EXPECT_FALSE(ThePcmStream().changed);
        EXPECT_TRUE(Globals().changed);
    }
}

// A D group fixture of tests/fixtures/pcm/d_group with its format, loaded; answers the load's log.
class KeptCommandsTest : public StreamLoadTest {
protected:
    std::string LoadDGroup(const std::string& stem, int edition, const char* format = "format.txt")
    {
        Globals().documentEdition = edition;
        Write(kPFile, ReadFileBytes(FixturePath(std::string("pcm/d_group/") + format)));
        Write(kDFile, ReadFileBytes(FixturePath("pcm/d_group/" + stem + ".txt")));
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);
        EXPECT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        return Log();
    }
    std::string Commit()
    {
        ThePcmStream().changed = true;
        EXPECT_TRUE(CommitChanges(nullptr));
        return Bytes(kDFile);
    }
};

// Commands the model does not hold stay with their group, list or measurement; those of a
// measurement follow it when the writer numbers it anew, and also when it was changed.
TEST_F(KeptCommandsTest, UnknownCommandsFollowTheirMeasurement)
{
    (void)LoadDGroup("unknown_codes_2007", 2007);
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "as loaded");
        if (edited) {
            ASSERT_NE(FindLocationInCell(9, 1, "LATE"), nullptr);
            FindLocationInCell(9, 1, "LATE")->bitMask = "0000000011111111";
            WordFrameDefinition& words = ThePcmStream().wordFrameDefinitions.at(0);
            words.locations.at(0).fragments.at(0).bitMask = "1111111111111111";
        }
        const std::string text = Commit();
        // EARLY (word 3) comes before LATE (word 9) in the grid: LATE becomes measurement 2.
        EXPECT_TRUE(Has(text, "D-1\\MN-1-2:LATE;")) << text;
        EXPECT_TRUE(Has(text, "D-1\\QQQ-1-2:follows LATE;"));
        EXPECT_TRUE(Has(text, "D-1\\MN1-1-2:;"));  // an empty value the model never read
        EXPECT_TRUE(Has(text, "D-1\\VND-1-1-7:deep index;"));
        EXPECT_TRUE(Has(text, "D-1\\MN-1-4:WORDS;"));
        EXPECT_TRUE(Has(text, "D-1\\VND-1-4-1-1:fragment value;"));
        EXPECT_TRUE(Has(text, "D-1\\XYZ:group value;"));
        EXPECT_TRUE(Has(text, "D-1\\QQ-1:list value;"));
        EXPECT_TRUE(Has(text, "D-1\\MN-1-8:ODDTYPE;\nD-1\\LT-1-8:XYZW;\nD-1\\ODD1-1-8:its own key;"));
        EXPECT_EQ(Has(text, "D-1\\MFM-1-2:0000000011111111;"), edited);
        EXPECT_EQ(Has(text, "D-1\\LT-1-2:mf;"), !edited);  // as the file gave it while unchanged
        EXPECT_EQ(Has(text, "D-1\\WFM-1-4-1-1:1111111111111111;"), edited);
    }
}

// The word length of a location of one fragment (IRIG 106-05 groups give one on every location)
// is written back with its location, changed or not.
TEST_F(KeptCommandsTest, WordLengthsOfSingleFragmentLocationsAreKept)
{
    (void)LoadDGroup("wdfr_2005", 2005);
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "as loaded");
        if (edited)
            for (WordFrameDefinition& definition : ThePcmStream().wordFrameDefinitions)
                definition.locations.at(0).fragments.at(0).transferOrder = "L";
        const std::string text = Commit();
        for (const char* line : {"D-1\\MNF\\N-1-1-1:1;", "D-1\\MWL-1-1-1:16;", "D-1\\MWL-1-1-2:16;", "D-1\\MWL-1-2-1:16;"})
            EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
        EXPECT_EQ(Has(text, "D-1\\WFT-1-1-1-1:L;"), edited);
    }
}

// The 2009 filter statements of a group with two lists stay as many as they were, commit after commit.
TEST_F(KeptCommandsTest, FilterStatementsDoNotMultiplyOverCommits)
{
    Globals().documentEdition = 2009;
    Write(kPFile, ReadFileBytes(FixturePath("pcm/d_group/format.txt")));
    Write(kDFile, "D-1\\DLN:LINK;\nD-1\\ML\\N:2;\nD-1\\MLN-1:ONE;\nD-1\\SMF\\N:1;\nD-1\\SMF\\SN-1:A;\nD-1\\MN\\N-1:1;\n"
                  "D-1\\MN-1-1:A;\nD-1\\LT-1-1:MF;\nD-1\\MF-1-1:5;\nD-1\\MLN-2:TWO;\nD-1\\MN\\N-2:0;\n");
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ResetPcmStream();
        ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
        const std::string text = Commit();
        EXPECT_EQ(text.find("D-1\\SMF\\N:1;"), text.rfind("D-1\\SMF\\N:1;")) << text;
        EXPECT_EQ(text.find("D-1\\SMF\\SN-1:A;"), text.rfind("D-1\\SMF\\SN-1:A;"));
        EXPECT_NE(text.find("D-1\\SMF\\SN-1:A;"), std::string::npos);
    }
}

// Tagged data of two lists is written per list: no code twice, and it reads back the same.
TEST_F(KeptCommandsTest, TaggedDataOfTwoListsReadsBackTheSame)
{
    Globals().documentEdition = 2011;
    Write(kPFile, ReadFileBytes(FixturePath("pcm/d_group/format_2011.txt")));
    std::string group = "D-1\\DLN:LINK;\nD-1\\ML\\N:2;\n";
    for (int l = 1; l <= 2; ++l) {
        group += FormatText("D-1\\MLN-%d:LIST%d;\nD-1\\MN\\N-%d:2;\n", l, l, l);
        group += FormatText("D-1\\MN-%d-1:T%d;\nD-1\\LT-%d-1:TD;\nD-1\\TD\\N-%d-1:1;\nD-1\\TD2-%d-1-1:%d;\n", l, l, l,
                            l, l, 10 + l);
        group += FormatText("D-1\\MN-%d-2:W%d;\nD-1\\LT-%d-2:WDFR;\nD-1\\MML\\N-%d-2:1;\nD-1\\WP-%d-2-1-1:%d;\n"
                            "D-1\\FP-%d-2-1-1:1;\n",
                            l, l, l, l, l, 4 + l, l);
    }
    Write(kDFile, group);
    FakeUserInteraction ui;
    ui.AllowAnyMessage();
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    const std::string tags = Bytes("[vexa]DTAG0000.D01");
    const std::string first = Commit();
    std::map<std::string, int> codes;
    for (size_t start = 0, end = 0; (end = first.find(':', start)) != std::string::npos; start = first.find('\n', end) + 1)
        ++codes[first.substr(start, end - start)];
    for (const auto& [code, count] : codes)
        EXPECT_EQ(count, 1) << code << "\n" << first;
    for (const char* line : {"D-1\\MN\\N-1:2;", "D-1\\MN-1-1:T1;", "D-1\\TD2-1-1-1:11;", "D-1\\MN-1-2:W1;",
                             "D-1\\MN\\N-2:2;", "D-1\\MN-2-1:T2;", "D-1\\TD2-2-1-1:12;", "D-1\\MN-2-2:W2;"})
        EXPECT_TRUE(Has(first, line)) << line << "\n" << first;
    ResetPcmStream();
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    EXPECT_EQ(Bytes("[vexa]DTAG0000.D01"), tags);
    EXPECT_NE(FindLocationInCell(5, 1, "W1"), nullptr);
    EXPECT_NE(FindLocationInCell(6, 1, "W2"), nullptr);
    EXPECT_EQ(Commit(), first);
}

TEST_F(StreamLoadTest, ALoadThatLoggedProblemsHeadsTheLogWithTheStream)
{
    UseFixture("all_types_2007", 2007);
    std::string d = Bytes(kDFile);
    d.erase(d.find("D-1\\ML\\N:1;\n"), 12);
    Write(kDFile, d);
    ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
    EXPECT_TRUE(ThePcmStream().changed);
    ExpectMatchesGolden(Log(), "pcm/d_writer/missing_lists_2007.log");
}

// A file without an ID counter whose range of some frames needs a column: the ID counter the open makes
// is offered only at words that nothing of the file names (a measurement read later, a fragment of the
// same measurement, an asynchronous format), and the file reopens as the grid showed it, with the parser
// kit reading the same cells.
TEST_F(StreamLoadTest, AnIdCounterMadeAtTheOpenTakesAWordNothingNames)
{
    // 106-07, 8 words, 6 frames: an embedded format at word 1 and a data merge format at word 4; SIXTH in
    // frame 6 alone, in two fragments at words 7 and 2; PLAIN at word 3 (read after SIXTH); RANGE over
    // every other word from 5, to the end of the minor frame.
    const std::string fragment = "D-1\\MNF\\N-1-1-1:2;\r\nD-1\\MWL-1-1-1:32;\r\n"
                                 "D-1\\WP-1-1-1-1:7;\r\nD-1\\WI-1-1-1-1:0;\r\nD-1\\FP-1-1-1-1:6;\r\n"
                                 "D-1\\FI-1-1-1-1:0;\r\nD-1\\WFM-1-1-1-1:FW;\r\nD-1\\WFT-1-1-1-1:M;\r\n"
                                 "D-1\\WFP-1-1-1-1:1;\r\nD-1\\WP-1-1-1-2:2;\r\nD-1\\WI-1-1-1-2:0;\r\n"
                                 "D-1\\FP-1-1-1-2:6;\r\nD-1\\FI-1-1-1-2:0;\r\nD-1\\WFM-1-1-1-2:FW;\r\n"
                                 "D-1\\WFT-1-1-1-2:L;\r\nD-1\\WFP-1-1-1-2:2;\r\n";
    const std::string file =
        PcmFileHead("07") + PcmFormatText(10, 6, 0) +
        "P-1\\AEF\\N:1;\r\nP-1\\AEF\\DLN-1:EMB;\r\nP-1\\AEF1-1:NO;\r\nP-1\\AEF2-1:NA;\r\nP-1\\AEF3-1-1:1;\r\n"
        "P-1\\AEF5-1-1:16;\r\nP-1\\AEF6-1-1:FW;\r\nP-1\\ADM\\N:1;\r\nP-1\\ADM\\DMN-1:MRG;\r\nP-1\\ADM1-1:NO;\r\n"
        "P-1\\ADM2-1:NA;\r\nP-1\\ADM3-1-1:4;\r\nP-1\\ADM5-1:8;\r\nP-1\\ADM6-1:1;\r\nP-1\\ADM7-1:NO;\r\n"
        "P-2\\DLN:EMB;\r\nP-2\\TF:ONE;\r\nP-2\\F1:8;\r\nP-2\\MF\\N:1;\r\nP-2\\MF1:4;\r\n" +
        PcmMeasurementsHead(3) + "D-1\\MN-1-1:SIXTH;\r\nD-1\\LT-1-1:WDFR;\r\nD-1\\MML\\N-1-1:1;\r\n" + fragment +
        "D-1\\MN-1-2:PLAIN;\r\nD-1\\LT-1-2:MF;\r\nD-1\\MF-1-2:3;\r\nD-1\\MFM-1-2:FW;\r\n" +
        "D-1\\MN-1-3:RANGE;\r\nD-1\\LT-1-3:WDFR;\r\nD-1\\MML\\N-1-3:1;\r\nD-1\\MNF\\N-1-3-1:1;\r\n"
        "D-1\\WP-1-3-1-1:5;\r\nD-1\\WI-1-3-1-1:2;\r\nD-1\\FP-1-3-1-1:1;\r\nD-1\\FI-1-3-1-1:1;\r\n"
        "D-1\\WFM-1-3-1-1:FW;\r\n";
    const std::string source = settings_.File("source.tma");
    WriteFileBytes(source, file);
    std::vector<int> offered;
    SetIdCounterPositionChooser([&offered](UserInteraction*, const std::vector<int>& candidates) {
        offered = candidates;
        return candidates.empty() ? 0 : candidates.front();
    });
    FakeUserInteraction ui;
    ui.AllowAnyMessage(Answer::Yes);
    ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    SetIdCounterPositionChooser({});
    EXPECT_EQ(offered, (std::vector<int>{6, 8})) << Log();
    const FrameCells shown = EditorFrameCells();
    EXPECT_EQ(shown.at("SIXTH"), (std::set<std::pair<int, int>>{{2, 6}, {7, 6}})) << ShowCells(shown) << Log();
    EXPECT_EQ(shown.count("PLAIN"), 1u) << ShowCells(shown);
    EXPECT_EQ(shown.count("RANGE"), 1u) << ShowCells(shown);
    for (const char* format : {"EMB", "MRG"}) {
        int found = 0;
        for (int n = 1; n <= ThePcmStream().asyncFormatCount; ++n)
            found += ThePcmStream().GetAsyncName(n) == format && FindAsyncFormatInRange(-1, -1, n) == n ? 1 : 0;
        EXPECT_EQ(found, 1) << format;
    }

    const std::string saved = settings_.File("saved.tma");
    ASSERT_TRUE(CommitSaveAndReload(ui, saved));
    ExpectReadBackAsShown(shown, saved);
    (void)CloseTmatsFile(nullptr, false);
}

// With automatic sample rates, loading rewrites the stored rates that differ from the format's.
TEST_F(StreamLoadTest, LoadingChecksTheSampleRatesOfThePlacedMeasurements)
{
    ResetConversionStore();
    Globals().checkSampleRates = 1;
    Globals().sampleRatePrecision = 2;
    UseFixture("all_types_2007", 2007);
    Write(kPFile, Bytes(kPFile) + "P-1\\D2:25600;\n");  // 25600 / 16 bits / 20 words / 8 frames = 10 per frame
    const std::string store = ConversionFileName(0);
    Write(store, "[ALT]\nSR=1\n[RPM]\nSR=20\n[TEMP]\nSR=1\n[CURR]\nSR=1\n[GPS]\nSR=1\n[UNPLACED]\nSR=1\n");
    ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
    EXPECT_TRUE(ThePcmStream().changed);
    EXPECT_FALSE(ThePcmStream().recalcSampleRates);
    struct Case {
        const char* name;
        const char* rate;
    };
    const Case kCases[] = {{"ALT", "80"},  {"RPM", "20"}, {"TEMP", "160"},
                           {"CURR", "80"}, {"GPS", "80"}, {"UNPLACED", "1"}};
    for (const Case& c : kCases)
        EXPECT_EQ(GetProfileText(c.name, "SR", "", folder_ + store), c.rate) << c.name;
    ResetConversionStore();
}

TEST_F(StreamLoadTest, TheLoadedLinkIsKeptAndOtherNamesReload)
{
    UseFixture("all_types_2007", 2007);
    ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
    PcmStream& s = ThePcmStream();
    s.changed = true;
    s.comment = "unsaved";
    EXPECT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
    EXPECT_EQ(s.comment, "unsaved");
    EXPECT_TRUE(s.changed);
    EXPECT_EQ(LoadStream(nullptr, "link"), kLoadPcm);  // another spelling reloads
    EXPECT_FALSE(s.changed);
    EXPECT_EQ(s.dataLinkName, "link");
    EXPECT_NE(GetCell(2, 1), nullptr);
    EXPECT_EQ(GetCell(2, 1)->name, "ALT");
}

TEST_F(StreamLoadTest, NoLinkLeavesAnEmptyModel)
{
    UseFixture("all_types_2007", 2007);
    ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
    for (const char* name : {static_cast<const char*>(nullptr), "", "NOSUCH"}) {
        EXPECT_EQ(LoadStream(nullptr, name), kLoadNothing);
        EXPECT_FALSE(ThePcmStream().HasFormat());
        EXPECT_EQ(ThePcmStream().dataLinkName, "");
    }
}

TEST_F(StreamLoadTest, ARecorderBusLinkHoldsOnlyItsName)
{
    Globals().documentEdition = 2007;
    Write("[vexa]DSRCE.R01", "R-1\\ID:REC;\nR-1\\N:1;\nR-1\\CDLN-1:BUS;\n");
    Write("[vexa]PCM1553.B01", "B-1\\DLN:BUS;\n");
    EXPECT_EQ(LoadStream(nullptr, "BUS"), kLoadBusLink);
    EXPECT_FALSE(ThePcmStream().HasFormat());
    EXPECT_EQ(ThePcmStream().dataLinkName, "BUS");
}

// 1553 formats, and packet formats of 106-05 to 106-07, go to their own editors with a private group copy.
TEST_F(StreamLoadTest, BusAndPacketFormatsCopyTheirGroupInsteadOfReadingMeasurements)
{
    struct Case {
        const char* typeFormat;
        int edition;
        const char* copy;    // null: a PCM stream whose measurements are read
        const char* copied;  // what the copy holds
    };
    const Case kCases[] = {{"1553", 2007, "1553.TMP", "B-1\\DLN:SPECIAL;\nB-1\\TA:1;\n"},
                           {"PKTM", 2007, "SGROUP.TMP", "S-1\\DLN:SPECIAL;\nS-1\\TA:2;\n"},
                           {"PKTM", 2009, nullptr, nullptr}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.typeFormat) + " " + std::to_string(c.edition));
        ResetPcmStream();
        for (const char* name : {"1553.TMP", "SGROUP.TMP"})
            std::filesystem::remove(folder_ + name);
        Globals().documentEdition = c.edition;
        Write(kPFile, std::string("P-1\\DLN:SPECIAL;\nP-1\\TF:") + c.typeFormat +
                          ";\nP-1\\F1:24;\nP-1\\MF\\N:1;\nP-1\\MF1:128;\nP-1\\MF2:3072;\n");
        Write("[vexa]PCM1553.B01", "B-1\\DLN:SPECIAL;\nB-1\\TA:1;\n");
        Write("[vexa]PCMS.S01", "S-1\\DLN:SPECIAL;\nS-1\\TA:2;\n");
        Write(kDFile, "D-1\\DLN:SPECIAL;\nD-1\\ML\\N:1;\nD-1\\MN\\N-1:1;\nD-1\\MN-1-1:X;\n"
                      "D-1\\LT-1-1:MF;\nD-1\\MF-1-1:3;\n");
        ASSERT_EQ(LoadStream(nullptr, "SPECIAL"), kLoadPcm);
        EXPECT_EQ(ThePcmStream().is1553, std::string(c.typeFormat) == "1553");
        const bool read = FindNextLocation("X", nullptr, nullptr, nullptr, 0) != nullptr;
        EXPECT_EQ(read, c.copy == nullptr);
        if (c.copy != nullptr) {
            EXPECT_EQ(Bytes(c.copy), c.copied);
        } else {
            EXPECT_FALSE(Exists("SGROUP.TMP"));
        }
    }
}

TEST_F(StreamLoadTest, CancellingTheLoadLeavesAnEmptyModel)
{
    UseFixture("all_types_2007", 2007);
    FakeUserInteraction ui;
    ui.AllowAnyMessage();
    ui.CancelAfterPolls(1);
    EXPECT_EQ(LoadStream(&ui, "LINK"), kLoadNothing);
    EXPECT_FALSE(ThePcmStream().HasFormat());
    EXPECT_EQ(ThePcmStream().dataLinkName, "");
}

TEST_F(StreamLoadTest, AFailedCommitKeepsTheWorkFilesAndTheChangedFlag)
{
    UseFixture("all_types_2007", 2007);
    ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
    const std::string oldP = Bytes(kPFile);
    const std::string oldD = Bytes(kDFile);
    ThePcmStream().changed = true;
    ThePcmStream().commonWordLength = 12;  // the P group would change
    Globals().changed = false;
    std::filesystem::create_directory(folder_ + kDFile + "tmp");
    FakeUserInteraction ui;
    ui.Expect("Unable to open PCM Measurement Definition File. Operation Aborted");
    EXPECT_FALSE(CommitChanges(&ui));
    EXPECT_EQ(Bytes(kPFile), oldP);
    EXPECT_EQ(Bytes(kDFile), oldD);
    EXPECT_TRUE(ThePcmStream().changed);
    EXPECT_FALSE(Globals().changed);
}

TEST_F(StreamLoadTest, CommittingAnUnchangedModelWritesNothing)
{
    UseFixture("all_types_2007", 2007);
    ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
    ASSERT_FALSE(ThePcmStream().changed);
    std::filesystem::remove(folder_ + kPFile);
    std::filesystem::remove(folder_ + kDFile);
    Globals().changed = false;
    EXPECT_TRUE(CommitChanges(nullptr));
    EXPECT_FALSE(Exists(kPFile));
    EXPECT_FALSE(Exists(kDFile));
    EXPECT_FALSE(Globals().changed);
}

TEST_F(StreamLoadTest, GroupCopiesGoBothWays)
{
    Globals().documentEdition = 2009;
    Write("[vexa]PCMS.S02", "S-2\\DLN:MSG;\nS-2\\X:1;\n");
    Write("[vexa]PCMS.S01", "S-1\\DLN:OTHER;\n");
    EXPECT_FALSE(CopyStreamToWorkFile(nullptr, "SGROUP.TMP", 'S', "NONE"));
    EXPECT_FALSE(Exists("SGROUP.TMP"));
    ASSERT_TRUE(CopyStreamToWorkFile(nullptr, "SGROUP.TMP", 'S', "msg"));
    EXPECT_EQ(Bytes("SGROUP.TMP"), "S-2\\DLN:MSG;\nS-2\\X:1;\n");
    Write("SGROUP.TMP", "S-2\\DLN:MSG;\nS-2\\X:2;\n");
    ASSERT_TRUE(CopyWorkFileToStream(nullptr, "SGROUP.TMP", 'S', "MSG"));
    EXPECT_EQ(Bytes("[vexa]PCMS.S02"), "S-2\\DLN:MSG;\nS-2\\X:2;\n");
    EXPECT_EQ(Bytes("[vexa]PCMS.S01"), "S-1\\DLN:OTHER;\n");
    EXPECT_FALSE(CopyWorkFileToStream(nullptr, "MISSING.TMP", 'S', "MSG"));
    // A failed copy leaves no copy of the link before behind.
    EXPECT_FALSE(CopyStreamToWorkFile(nullptr, "SGROUP.TMP", 'S', "NONE"));
    EXPECT_FALSE(Exists("SGROUP.TMP"));
}

}  // namespace
}  // namespace vexa::test
