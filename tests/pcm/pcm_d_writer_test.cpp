// tests/pcm/pcm_d_writer_test.cpp: the D group written from models built in the test, against golden files.
#include <filesystem>

#include <gtest/gtest.h>

#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_d_writer.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/tagged_data.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

constexpr const char* kDFile = "[vexa]PCMMEAS.D01";

class DWriterTest : public PcmTest {
protected:
    // A measurement record in cell (fwp, frame) with the reader's defaults for what a file leaves out.
    static MeasurementLocation& Place(int fwp, int frame, const char* name, const char* type,
                                      const char* mask = "FW")
    {
        MeasurementLocation* record = AddLocationToCell(nullptr, fwp, frame);
        EXPECT_NE(record, nullptr) << name << " at " << fwp << "/" << frame;
        static MeasurementLocation spare;
        if (record == nullptr)
            return spare;
        record->name = name;
        record->parity = "DE";
        record->parityTransferOrder = "D";
        record->measurementTransferOrder = "D";
        record->filterOverwrite = "N";
        record->locationType = type;
        record->bitMask = mask;
        return *record;
    }

    static void Supercom(MeasurementLocation& r, const char* how, int count, int interval)
    {
        r.locationDefinition = how;
        r.locationCount = count;
        r.interval = interval;
    }

    static void Fragment(MeasurementLocation& r, const char* how, int count, int interval, int position,
                         const char* order = "")
    {
        Supercom(r, how, count, interval);
        r.wordLength = 16;
        r.fragmentPosition = position;
        r.fragmentTransferOrder = order;
    }

    // A word/frame definition placed in the first cell of its first fragment; returns that record.
    static MeasurementLocation& WordFrame(const char* name, WordFrameDefinition definition)
    {
        PcmStream& s = ThePcmStream();
        s.wordFrameDefinitions.push_back(std::move(definition));
        const WordFrameFragment& first = s.wordFrameDefinitions.back().locations.front().fragments.front();
        MeasurementLocation& record = Place(first.startWord, first.startFrame, name, "WDFR");
        record.wordFrameIndex = static_cast<int>(s.wordFrameDefinitions.size());
        return record;
    }

    // 20 words, 8 frames; subframe SUB1 (column 10, depth 4) and the supercommutated SUB2 (12, 14).
    static void BuildOlderTypes(int edition)
    {
        MakeFormat(20, 8, edition);
        PcmStream& s = ThePcmStream();
        ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "1110 1011 1001 0000"));
        s.dGroupNumber = 1;
        s.measurementListCount = 1;
        s.SetMeasurementListName(0, "FLIGHT LIST");
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
        ASSERT_TRUE(SelectIdCounter(nullptr, 10, "SUB1", 0, 4, 1, 0));
        ASSERT_TRUE(SelectIdCounter(nullptr, 12, "SUB2", 0, 4, 2, 2));

        MeasurementLocation& alt = Place(2, 1, "ALT", "MF");
        alt.parity = "EV";
        alt.parityTransferOrder = "L";
        alt.measurementTransferOrder = "M";
        for (int fwp : {3, 5, 7})
            Supercom(Place(fwp, 1, "PRES", "MFSC", "0000111111111111"), "I", 3, 2);
        Supercom(Place(4, 1, "TEMP", "MFSC", "1111111100000000"), "E", 2, 0);
        Supercom(Place(9, 1, "TEMP", "MFSC"), "E", 2, 0);
        Fragment(Place(6, 1, "VOLT", "MFFR", "0000000011111111"), "I", 2, 2, 1);
        Fragment(Place(8, 1, "VOLT", "MFFR", "0000000011111111"), "I", 2, 2, 2);
        Fragment(Place(11, 1, "CURR", "MFFR", "1111111100000000"), "E", 2, 0, 1, "M");
        Fragment(Place(13, 1, "CURR", "MFFR", "0000000011111111"), "E", 2, 0, 2, "L");
        Place(10, 2, "RPM", "SF");
        Supercom(Place(12, 1, "FLOW", "SFSC"), "I", 2, 2);
        Supercom(Place(12, 2, "FLOW", "SFSC"), "I", 2, 2);
        Supercom(Place(14, 1, "TORQ", "SFSC", "1111000000000000"), "E", 2, 0);
        Supercom(Place(14, 4, "TORQ", "SFSC", "0000111100000000"), "E", 2, 0);
        Fragment(Place(12, 3, "FUEL", "SFFR", "1111111100000000"), "E", 2, 0, 1, "M");
        Fragment(Place(14, 3, "FUEL", "SFFR", "0000000011111111"), "E", 2, 0, 2, "L");
        WordFrame("GPS", {"", {{0, {{15, 0, 15, 1, 1, 8, "FW", "M", 1}}}}});
        WordFrameDefinition att{"", {{16, {{16, 0, 16, 1, 1, 8, "1111111100000000", "M", 1},
                                           {17, 0, 17, 1, 1, 8, "0000000011111111", "D", 2}}}}};
        MeasurementLocation& first = WordFrame("ATT", att);
        Place(17, 1, "ATT", "WDFR").wordFrameIndex = first.wordFrameIndex;
    }

    // Edition 2011: two ID counters, word/frame measurements only, tagged data, filter statements.
    void BuildWordFrame2011()
    {
        MakeFormat(20, 8, 2011);
        PcmStream& s = ThePcmStream();
        ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "1110 1011 1001 0000"));
        s.dGroupNumber = 1;
        s.measurementListCount = 1;
        s.SetMeasurementListName(0, "LIST 11");
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
        WordFrame("GPS", {"SFID", {{0, {{5, 0, 5, 1, 1, 8, "FW", "M", 1}}}}});
        WordFrame("ATT", {"SFID2",
                          {{16, {{6, 0, 6, 1, 1, 8, "1111111100000000", "L", 1},
                                 {7, 0, 7, 1, 1, 8, "0000000011111111", "M", 2}}},
                           {0, {{8, 0, 8, 2, 2, 8, "FW", "X", 1}}}}});
        FileStream tags = OpenWorkFile(kWorkFileTaggedData, "w", 1);
        ASSERT_TRUE(tags);
        EXPECT_TRUE(WriteTaggedDataKeys(tags, "D-1\\", "TAG1", "EV", "L", "M", 2, "16", 1, 1));
        EXPECT_TRUE(WriteTagFragmentKeys(tags, "D-1\\", "7", "FW", "M", "1", 1, 1, 1));
        EXPECT_TRUE(WriteTagFragmentKeys(tags, "D-1\\", "9", "1111", "L", "2", 1, 1, 2));
        EXPECT_FALSE(WriteTaggedDataKeys(tags, "D-1\\", "TAG2", "DE", "D", "D", 1, "", 1, 2));
        EXPECT_FALSE(WriteTagFragmentKeys(tags, "D-1\\", "3", "FW", "D", "", 1, 2, 1));
        ASSERT_TRUE(tags.Close());
    }

    void WriteSideFiles() const
    {
        Write("[vexa]DSMF0000.D01", "D-1\\SMF\\N:1;\nD-1\\SMF\\SMN-1:ALT;\n");
        Write("[vexa]TmpPCMMEASCOM", "First line\x15second line");
    }

    [[nodiscard]] std::string Written(UserInteraction* ui = nullptr)
    {
        EXPECT_TRUE(WriteMeasurementDescription(ui));
        return Bytes(kDFile);
    }
    static bool Has(const std::string& text, const std::string& line)
    {
        return text.find(line + "\n") != std::string::npos;
    }
};

// The golden files double as the input of the load round trip: they hold the writer's key order.
TEST_F(DWriterTest, WritesEveryLocationTypeAsTheGoldenGroup)
{
    struct Case {
        int edition;
        std::string stem;
    };
    for (const Case& c : {Case{2007, "pcm/d_writer/all_types_2007"}, Case{2009, "pcm/d_writer/all_types_2009"},
                          Case{2011, "pcm/d_writer/word_frame_2011"}}) {
        SCOPED_TRACE(c.edition);
        ResetPcmStream();
        if (c.edition == 2011)
            BuildWordFrame2011();
        else
            BuildOlderTypes(c.edition);
        WriteSideFiles();
        ExpectMatchesGolden(Written(), c.stem + ".d");
        if (c.edition == 2011)
            ExpectMatchesGolden(Bytes("[vexa]DTAG0000.D01"), c.stem + ".tags");
    }
}

// Each measurement is written once in each list it was read in, whatever the case of its name; one
// without a list (made in the editor), or whose lists are gone, goes to the first.
TEST_F(DWriterTest, EachListHoldsItsOwnMeasurementsOnceEachWhateverTheCase)
{
    MakeFormat(8, 4);
    PcmStream& s = ThePcmStream();
    s.dGroupNumber = 1;
    s.measurementListCount = 2;
    s.SetMeasurementListName(0, "ONE");
    Place(2, 1, "Speed", "MF");
    Place(3, 1, "SPEED", "MF");
    Place(4, 1, "HEAT", "MF   ");
    Place(5, 1, "BOTH", "MF");
    Place(6, 1, "GONE", "MF");
    s.AddMeasurementToList("heat", 2);
    s.AddMeasurementToList("BOTH", 2);
    s.AddMeasurementToList("both", 1);
    s.AddMeasurementToList("GONE", 3);
    const std::string text = Written();
    for (const char* line : {"D-1\\MN\\N-1:3;", "D-1\\MLN-1:ONE;", "D-1\\MN-1-1:Speed;", "D-1\\MF-1-1:2;",
                             "D-1\\MN-1-2:BOTH;", "D-1\\MF-1-2:5;", "D-1\\MN-1-3:GONE;", "D-1\\MN\\N-2:2;",
                             "D-1\\MN-2-1:HEAT;", "D-1\\LT-2-1:MF;", "D-1\\MF-2-1:4;", "D-1\\MN-2-2:BOTH;",
                             "D-1\\MF-2-2:5;"})
        EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
    size_t names = 0;
    for (size_t at = text.find("\\MN-"); at != std::string::npos; at = text.find("\\MN-", at + 1))
        ++names;
    EXPECT_EQ(names, 5u) << text;
    EXPECT_EQ(text.find("SPEED"), std::string::npos);
    EXPECT_EQ(text.find("MLN-2"), std::string::npos);
    EXPECT_EQ(GetCell(4, 1)->locationType, "MF");
}

TEST_F(DWriterTest, AStreamWithoutListsGetsOneUnnamedList)
{
    MakeFormat(4, 2);
    ThePcmStream().dGroupNumber = 1;
    ThePcmStream().measurementListNames[0].reset();
    Place(2, 1, "A", "MF");
    const std::string text = Written();
    EXPECT_TRUE(Has(text, "D-1\\DLN:LINK;\nD-1\\ML\\N:1;\nD-1\\MN\\N-1:1;"));
    EXPECT_EQ(ThePcmStream().measurementListCount, 1);
}

TEST_F(DWriterTest, BadRecordsAreReportedAndTheRestIsWritten)
{
    MakeFormat(8, 4);
    ThePcmStream().dGroupNumber = 1;
    Place(2, 1, "ODD", "XX");
    MeasurementLocation& noSubframe = Place(3, 1, "LOST", "SFSC");
    Supercom(noSubframe, "I", 1, 0);
    Fragment(Place(4, 1, "HALF", "MFFR", ""), "E", 3, 0, 1);
    Fragment(Place(5, 1, "HALF", "MFFR"), "E", 3, 0, 2);
    Place(6, 1, "LAST", "MF");
    FakeUserInteraction ui;
    ui.Expect("Illegal Measurement Location Type found for measurement: 'ODD'");
    ui.Expect("Unable to locate subframe definition for measurement LOST.");
    ui.Expect("Unable to locate other definitions for measurement 'HALF'.");  // empty mask of fragment 1
    const std::string text = Written(&ui);
    EXPECT_TRUE(Has(text, "D-1\\LT-1-1:XX;\nD-1\\MN-1-2:LOST;"));
    EXPECT_TRUE(Has(text, "D-1\\LT-1-2:SFSC;\nD-1\\SFS\\N-1-2:1;"));
    EXPECT_TRUE(Has(text, "D-1\\FMF\\N-1-3:3;"));  // fragment 3 is missing, and stays so
    EXPECT_TRUE(Has(text, "D-1\\FMF6-1-3-1:4;\nD-1\\FMF9-1-3-1:1;"));
    EXPECT_TRUE(Has(text, "D-1\\FMF6-1-3-2:5;"));
    EXPECT_FALSE(Has(text, "D-1\\FMF6-1-3-3:"));
    EXPECT_TRUE(Has(text, "D-1\\MN-1-4:LAST;\nD-1\\MN1-1-4:DE;"));
}

TEST_F(DWriterTest, SubframeFragmentsByIntervalKeepTheirFirstRowMaskAndInterval)
{
    MakeFormat(12, 8);
    ThePcmStream().dGroupNumber = 1;
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 4, "SUBA", 0, 8, 1, 0));
    Fragment(Place(4, 2, "WIDE", "SFFR", "11110000"), "I", 2, 3, 1);
    Fragment(Place(4, 5, "WIDE", "SFFR", "11110000"), "I", 2, 3, 2);
    const std::string text = Written();
    EXPECT_TRUE(Has(text, "D-1\\FSF\\N-1-1:2;\nD-1\\FSF1-1-1:16;\nD-1\\FSF2\\N-1-1:1;\nD-1\\FSF3-1-1-1:SUBA;\n"
                          "D-1\\FSF4-1-1-1:I;\nD-1\\FSF5-1-1-1:2;\nD-1\\FSF6-1-1-1:11110000;\nD-1\\FSF7-1-1-1:3;"))
        << text;
}

// The interval form names the lowest position the measurement holds in the subframe, also when the
// walk over the columns meets a later position first (it would move the measurement on reading back).
TEST_F(DWriterTest, SubframeSupercomByIntervalStartsAtItsLowestPosition)
{
    MakeFormat(20, 8);
    ThePcmStream().dGroupNumber = 1;
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 12, "SUB2", 0, 4, 2, 2));  // columns 12 and 14: positions 1 2 / 3 4 / ...
    Supercom(Place(14, 1, "FLOW", "SFSC"), "I", 2, 1);              // position 2
    Supercom(Place(12, 2, "FLOW", "SFSC"), "I", 2, 1);              // position 3, met first
    const std::string text = Written();
    EXPECT_TRUE(Has(text, "D-1\\SFS\\N-1-1:2;\nD-1\\SFS2-1-1:I;\nD-1\\SFS3-1-1:2;\nD-1\\SFS4-1-1:FW;\nD-1\\SFS5-1-1:1;"))
        << text;
}

// FMF\N covers every fragment number written, so that fragment 3 of "1 and 3" stays fragment 3.
TEST_F(DWriterTest, MinorFrameFragmentCountCoversEveryFragmentNumber)
{
    MakeFormat(8, 4);
    ThePcmStream().dGroupNumber = 1;
    Fragment(Place(3, 1, "GAP", "MFFR", "11110000"), "E", 2, 0, 1, "M");
    Fragment(Place(5, 1, "GAP", "MFFR", "00001111"), "E", 2, 0, 3);
    const std::string text = Written();
    EXPECT_TRUE(Has(text, "D-1\\FMF\\N-1-1:3;")) << text;
    EXPECT_TRUE(Has(text, "D-1\\FMF6-1-1-2:5;\nD-1\\FMF7-1-1-2:00001111;\nD-1\\FMF9-1-1-2:3;")) << text;
}

// The 2009 filter statements go once into the group: reading gathers them from the whole group.
TEST_F(DWriterTest, FilterStatementsOf2009AreWrittenOnceWhateverTheLists)
{
    MakeFormat(8, 4, 2009);
    PcmStream& s = ThePcmStream();
    s.dGroupNumber = 1;
    s.measurementListCount = 2;
    s.SetMeasurementListName(0, "ONE");
    s.SetMeasurementListName(1, "TWO");
    Place(2, 1, "A", "MF");
    WriteSideFiles();
    const std::string text = Written();
    EXPECT_TRUE(Has(text, "D-1\\MLN-1:ONE;\nD-1\\SMF\\N:1;\nD-1\\SMF\\SMN-1:ALT;\nD-1\\MN\\N-1:1;")) << text;
    EXPECT_EQ(text.find("SMF\\N"), text.rfind("SMF\\N"));
}

TEST_F(DWriterTest, WordFrameKeysFollowTheEdition)
{
    struct Case {
        int edition;
        bool endKeys;
        bool idcn;
    };
    for (const Case& c : {Case{2007, false, false}, Case{2009, true, false}, Case{2011, true, true}}) {
        SCOPED_TRACE(c.edition);
        ResetPcmStream();
        MakeFormat(8, 4, c.edition);
        ThePcmStream().dGroupNumber = 1;
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
        WordFrame("W", {"SFID2", {{0, {{3, 0, 3, 1, 1, 4, "FW", "L", 1}}}}});
        const std::string text = Written();
        EXPECT_EQ(Has(text, "D-1\\EWP-1-1-1-1:3;"), c.endKeys);
        EXPECT_EQ(Has(text, "D-1\\EFP-1-1-1-1:4;"), c.endKeys);
        EXPECT_EQ(Has(text, "D-1\\IDCN-1-1:SFID2;"), c.idcn);
        EXPECT_TRUE(Has(text, "D-1\\MNF\\N-1-1-1:1;\nD-1\\WP-1-1-1-1:3;"));  // no MWL for one fragment
        EXPECT_TRUE(Has(text, "D-1\\WFT-1-1-1-1:L;"));
    }
}

// A measurement made without a filter/overwrite tag (Initialize Undefined Measurements, a database drop)
// is written with the tag the reader gives a missing one, in the editions that have it: else the save
// after the next reading added it to a measurement nobody touched.
TEST_F(DWriterTest, AMissingFilterOverwriteTagIsWrittenAsItIsRead)
{
    for (const auto& [edition, written] : {std::pair{2009, true}, {2010, true}, {2007, false}, {2011, false}}) {
        SCOPED_TRACE(edition);
        ResetPcmStream();
        MakeFormat(8, 4, edition);
        ThePcmStream().dGroupNumber = 1;
        Place(3, 1, "MADE", "MF").filterOverwrite.clear();
        Place(4, 1, "READ", "MF").filterOverwrite = "F";
        const std::string text = Written();
        EXPECT_EQ(Has(text, "D-1\\MFOT-1-1:N;"), written);
        EXPECT_EQ(Has(text, "D-1\\MFOT-1-2:F;"), written);
    }
}

TEST_F(DWriterTest, AFailedWriteKeepsTheOldWorkFile)
{
    MakeFormat(4, 2);
    ThePcmStream().dGroupNumber = 1;
    Place(2, 1, "A", "MF");
    Write(kDFile, "D-1\\DLN:OLD;\n");
    std::filesystem::create_directory(folder_ + kDFile + "tmp");
    FakeUserInteraction ui;
    ui.Expect("Unable to open PCM Measurement Definition File. Operation Aborted");
    EXPECT_FALSE(WriteMeasurementDescription(&ui));
    EXPECT_EQ(Bytes(kDFile), "D-1\\DLN:OLD;\n");
}

TEST_F(DWriterTest, CollectMeasurementNamesListsEachNameOnce)
{
    MakeFormat(8, 4);
    Place(2, 1, "B", "MF");
    Place(3, 1, "a", "MF");
    Place(4, 1, "A", "MF");
    SortedRowTable table(1, false, false, KeyCompare::Text);
    ASSERT_TRUE(table.AddRow("stale"));
    EXPECT_EQ(CollectMeasurementNames(&table), 2);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_FALSE(table.FindRow("stale"));
    EXPECT_EQ(CollectMeasurementNames(nullptr), 0);
}

TEST_F(DWriterTest, TaggedMeasurementsAreCountedPerListUpToTheFirstGap)
{
    MakeFormat(4, 2, 2011);
    PcmStream& s = ThePcmStream();
    s.dGroupNumber = 3;
    s.measurementListCount = 2;
    EXPECT_EQ(CountTaggedDataMeasurements(), 0);
    Write("[vexa]DTAG0000.D03", "D-3\\MN-1-1:A;\nD-3\\MN-1-2:B;\nD-3\\MN-1-4:C;\nD-3\\MN1-1-3:EV;\nD-3\\MN-2-1:D;\n");
    EXPECT_EQ(CountTaggedDataMeasurements(), 3);
}

}  // namespace
}  // namespace vexa::test
