// tests/pcm/word_frame_convert_test.cpp: a stream's older location types rewritten as word/frame measurements.
#include <gtest/gtest.h>

#include "conversion/sample_rates.h"
#include "document/app_globals.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_writer.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/word_frame_convert.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

// Keeps the text of the log the conversion shows (it deletes the log afterwards).
class LogCapture : public FakeUserInteraction {
public:
    bool ShowTextFile(std::string_view, std::string_view, const std::string& path) override
    {
        // Appends, so an empty `shown` at the end of a test means that no log text was presented
        // at any point.
        shown += ReadFileBytes(path);
        return true;
    }
    std::string shown;
};

class ConvertTest : public PcmTest {
protected:
    void TearDown() override
    {
        // Runs before the base teardown and clears state that lives outside the fixture, which
        // would otherwise reach the next test.
        SetSampleRateStream({});  // a load installs the stream's sample-rate hooks
        PcmTest::TearDown();
    }
    // The fixture stream of every older location type, loaded as a 106-07 link.
    void LoadOlderTypes() const
    {
        Globals().documentEdition = 2007;
        Write("[vexa]PCMFMT.P01", ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.p")));
        Write("[vexa]PCMMEAS.D01", ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.d")));
        ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
        // Starting from an unchanged stream lets a test credit a later `changed` to the
        // conversion.
        ASSERT_FALSE(ThePcmStream().changed);
    }

    // The fragments of the word/frame definition of measurement |name| as "WP WI EWP FP FI EFP/position" lines.
    static std::string Fragments(const char* name)
    {
        // Looks up the first location of the name and follows its wordFrameIndex, which counts
        // from 1, into the stream's definitions. An unknown name, another location type or an
        // index out of range gives a plain text, so the comparison fails readably instead of
        // reading past the vector.
        const MeasurementLocation* record = FindNextLocation(name, nullptr, nullptr, nullptr, 0);
        const PcmStream& s = ThePcmStream();
        if (record == nullptr || record->locationType != "WDFR" || record->wordFrameIndex < 1 ||
            record->wordFrameIndex > static_cast<int>(s.wordFrameDefinitions.size()))
            return "not word/frame";
        std::string text;
        // A bar ends each location, and the fragments before it belong together: "6 0 6 1 1 8/1 8
        // 0 8 1 1 8/2 | " is one location in two pieces, in words 6 and 8, while two bars mean two
        // separate locations.
        for (const WordFrameLocation& location : s.wordFrameDefinitions[record->wordFrameIndex - 1].locations) {
            for (const WordFrameFragment& f : location.fragments)
                text += FormatText("%d %d %d %d %d %d/%d ", f.startWord, f.wordInterval, f.endWord, f.startFrame,
                                   f.frameInterval, f.endFrame, f.fragmentPosition);
            text += "| ";
        }
        return text;
    }
};

TEST_F(ConvertTest, EveryOlderTypeBecomesWordFrameDescribingTheSameCells)
{
    LoadOlderTypes();
    LogCapture ui;
    ASSERT_TRUE(ConvertStreamLocationsToWordFrame(&ui));
    // No log means that the conversion had no location to report as left behind.
    EXPECT_EQ(ui.shown, "");
    EXPECT_TRUE(ThePcmStream().changed);
    struct Case {
        const char* name;
        const char* fragments;
    };
    // PRES "3 2 7 1 1 8" starts at word 3 and steps by 2 up to 7, so it covers words 3, 5 and 7 in
    // frames 1 to 8. RPM "2 4 6" covers frames 2 and 6. An interval of 0 goes with equal start and
    // end, a single word or frame, which is how FLOW and FUEL list their frames one by one.
    const Case kCases[] = {
        {"ALT", "2 0 2 1 1 8/1 | "},
        {"PRES", "3 2 7 1 1 8/1 | "},
        {"TEMP", "4 0 4 1 1 8/1 | 9 0 9 1 1 8/1 | "},
        {"VOLT", "6 0 6 1 1 8/1 8 0 8 1 1 8/2 | "},
        {"CURR", "11 0 11 1 1 8/1 13 0 13 1 1 8/2 | "},
        {"RPM", "10 0 10 2 4 6/1 | "},  // one column, not supercommutated: one range
        {"FLOW", "12 0 12 1 0 1/1 | 12 0 12 2 0 2/1 | 12 0 12 5 0 5/1 | 12 0 12 6 0 6/1 | "},
        {"FUEL", "12 0 12 3 0 3/1 14 0 14 3 0 3/2 | 12 0 12 7 0 7/1 14 0 14 7 0 7/2 | "},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Fragments(c.name), c.fragments) << c.name;
    // Checks the grid cells themselves, since a correct definition alone would not show that each
    // cell's record was rewritten.
    for (int fwp : {3, 5, 7})
        EXPECT_EQ(FindLocationInCell(fwp, 1, "PRES")->locationType, "WDFR") << fwp;
    EXPECT_EQ(FindLocationInCell(10, 2, "RPM")->locationType, "WDFR");
    // The stream was loaded under 2007 and is written under 2011, so the golden file holds the
    // word/frame form.
    Globals().documentEdition = 2011;
    ASSERT_TRUE(WriteMeasurementDescription(nullptr));
    ExpectMatchesGolden(Bytes("[vexa]PCMMEAS.D01"), "pcm/d_writer/converted_2011.d");
}

TEST_F(ConvertTest, AStreamAlreadyWordFrameIsLeftAlone)
{
    Globals().documentEdition = 2011;
    Write("[vexa]PCMFMT.P01", ReadFileBytes(FixturePath("pcm/d_writer/word_frame_2011.p")));
    Write("[vexa]PCMMEAS.D01", ReadFileBytes(FixturePath("pcm/d_writer/word_frame_2011.d")));
    ASSERT_EQ(LoadStream(nullptr, "LINK"), kLoadPcm);
    // Cleared after the load, so that the check below judges the conversion alone.
    ThePcmStream().changed = false;
    // Comparing the count shows that no second set of definitions is added for locations that
    // already have theirs.
    const size_t definitions = ThePcmStream().wordFrameDefinitions.size();
    LogCapture ui;
    EXPECT_FALSE(ConvertStreamLocationsToWordFrame(&ui));
    EXPECT_EQ(ui.shown, "");
    EXPECT_FALSE(ThePcmStream().changed);
    EXPECT_EQ(ThePcmStream().wordFrameDefinitions.size(), definitions);
}

TEST_F(ConvertTest, UnevenSubframeFragmentsStayAndAreLogged)
{
    MakeFormat(8, 8);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, "SUB", 0, 4, 1, 0));
    ASSERT_TRUE(SelectIdCounter(nullptr, 5, "SUB2", 0, 4, 1, 0));
    // Fragment 1 stands in rows 1 and 3 of word 3, but fragment 2 only in row 1 of word 5: two
    // first pieces against one second piece, so row 3 has no partner.
    const struct {
        int fwp;
        int row;
        int fragment;
    } kRecords[] = {{3, 1, 1}, {5, 1, 2}, {3, 3, 1}};
    for (const auto& r : kRecords) {
        MeasurementLocation* record = AddLocationToCell(nullptr, r.fwp, r.row);
        ASSERT_NE(record, nullptr);
        record->name = "SPLIT";
        record->locationType = "SFFR";
        record->locationDefinition = "E";
        record->locationCount = 2;
        record->fragmentPosition = r.fragment;
        record->bitMask = "FW";
    }
    ThePcmStream().changed = false;
    LogCapture ui;
    EXPECT_FALSE(ConvertStreamLocationsToWordFrame(&ui));
    EXPECT_FALSE(ThePcmStream().changed);
    // This record does have a partner in row 1 of word 3, yet it keeps its type: the measurement
    // is not converted in part.
    EXPECT_EQ(FindLocationInCell(5, 1, "SPLIT")->locationType, "SFFR");
    ExpectMatchesGolden(ui.shown, "pcm/d_writer/uneven_fragments.log");
    // The text was captured while the log was being shown; afterwards the file has to be gone.
    EXPECT_FALSE(Exists(kErrorLogName));
}

// The document's streams are loaded only when some stream may hold older locations, and only
// streams of class I and II; a converted stream is committed, so that its D group reads word/frame.
TEST_F(ConvertTest, DocumentStreamsAreConvertedWhenTheyMayHoldOlderLocations)
{
    const std::string olderP = ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.p"));
    const std::string olderD = ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.d"));
    // Returns a copy of the P group with another TF value. The 11 is the length of the text
    // searched for, semicolon included; if the fixture lost that text, replace would throw instead
    // of quietly testing the wrong input.
    const auto typed = [&olderP](const char* type) {
        std::string p = olderP;
        p.replace(p.find("P-1\\TF:TWO;"), 11, FormatText("P-1\\TF:%s;", type));
        return p;
    };
    struct Case {
        const char* name;
        std::string p;
        std::string d;
        int from;
        bool converted;
    };
    const Case kCases[] = {
        {"older location types", olderP, olderD, 2007, true},
        {"a class I stream", typed("ONE"), olderD, 2007, true},
        {"class II typed OTHR before 2002", typed("OTHR"), olderD, 2001, true},
        {"OTHR from 2002 is no class II", typed("OTHR"), olderD, 2007, false},
        {"a class III stream is not loaded", typed("THR"), olderD, 2007, false},
        {"word/frame only, no subframes: nothing is loaded",
         ReadFileBytes(FixturePath("pcm/d_writer/word_frame_2011.p")),
         ReadFileBytes(FixturePath("pcm/d_writer/word_frame_2011.d")), 2009, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Write("[vexa]PCMFMT.P01", c.p);
        Write("[vexa]PCMMEAS.D01", c.d);
        // The document already carries the new edition when the conversion runs, and the edition
        // the data came from is passed separately. The edition must still read 2011 afterwards,
        // whichever value was passed.
        Globals().documentEdition = 2011;
        FakeUserInteraction ui;
        EXPECT_EQ(ConvertDocumentStreamsToWordFrame(&ui, c.from), c.converted);
        EXPECT_EQ(Globals().documentEdition, 2011);
        // The streams are loaded into the shared stream object, which has to be left without a
        // format when the work is done.
        EXPECT_FALSE(ThePcmStream().HasFormat());
        // Status text 2 may never have been set, or may have been set and blanked again; both
        // count as cleared.
        const auto status = ui.StatusTexts().find(2);
        EXPECT_TRUE(status == ui.StatusTexts().end() || status->second.empty());
        const std::string d = Bytes("[vexa]PCMMEAS.D01");
        if (c.converted) {
            EXPECT_EQ(d.find("\\LT-1-1:MF;"), std::string::npos) << d;
            EXPECT_NE(d.find("D-1\\LT-1-1:WDFR;"), std::string::npos) << d;
            ASSERT_FALSE(ui.ProgressValues().empty());
            EXPECT_EQ(ui.ProgressValues().front(), 100) << "one stream of one";
        } else {
            // A stream that is passed over must leave its D group byte for byte as it was written.
            test::ExpectSameBytes(d, c.d, "D group");
        }
    }
}

// Each load starts and deletes a log of its own: what the error log held is kept, followed by what
// the stream reports that nobody was shown.
TEST_F(ConvertTest, DocumentStreamsKeepTheErrorLogAndAddWhatWasNotShown)
{
    std::string d = ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.d"));
    // Raises the measurement count from 11 to 12 so that ODD, appended next as number 12, is
    // counted. The length 14 spans the whole replaced line, semicolon included.
    d.replace(d.find("D-1\\MN\\N-1:11;"), 14, "D-1\\MN\\N-1:12;");
    d += "D-1\\MN-1-12:ODD;\nD-1\\LT-1-12:XYZ;\n";
    Write("[vexa]PCMFMT.P01", ReadFileBytes(FixturePath("pcm/d_writer/all_types_2007.p")));
    Write("[vexa]PCMMEAS.D01", d);
    Write(kErrorLogName, "Reports of the open\n");
    Reader().SetLog("", nullptr);
    Globals().documentEdition = 2011;
    // With no user interaction there is nobody to show a log to, so the reports have to end up in
    // the error log. The unusual location type of ODD does not stop the rest from being converted.
    EXPECT_TRUE(ConvertDocumentStreamsToWordFrame(nullptr, 2007));
    const std::string log = Log();
    // rfind with position 0 tests for a prefix: the earlier text must come first, followed
    // directly by the stream's heading.
    EXPECT_EQ(log.rfind("Reports of the open\nStream: LINK\n", 0), 0u) << log;
    EXPECT_NE(log.find("ODD"), std::string::npos) << log;
}

}  // namespace
}  // namespace vexa::test
