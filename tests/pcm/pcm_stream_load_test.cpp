// tests/pcm/pcm_stream_load_test.cpp: loading a data link into the PCM model, committing it, and group copies.
#include <filesystem>

#include <gtest/gtest.h>

#include "conversion/conversion_store.h"
#include "conversion/sample_rates.h"
#include "document/app_globals.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/ini_file.h"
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
}

}  // namespace
}  // namespace vexa::test
