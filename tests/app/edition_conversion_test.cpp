// tests/app/edition_conversion_test.cpp: a document converted between IRIG 106 editions, step by step, and saved.
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "app/edition_conversion.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/open_save_fixture.h"
#include "document/data_links.h"
#include "document/work_folder.h"
#include "platform/ini_file.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;

const std::regex kHeaderTime(R"(on \d\d/\d\d/\d{4} at \d\d:\d\d:\d\d by the Vexa Software;)");

[[nodiscard]] std::string SuccessText(int from, int to)
{
    return FormatText("This TMATS file was successfully converted from 106-%2.2d to 106-%2.2d", YearToIrigRev(from),
                      YearToIrigRev(to));
}

class EditionConversionTest : public test::DocumentTest {
protected:
    // Opens fixture |name| of the editions folder as a file of |edition| (also when it names none).
    void Open(const std::string& name, int edition)
    {
        SetSetting(kKeyIrigInputVersion, std::to_string(edition).c_str());
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, test::FixturePath("app/editions/" + name).string(), false, false));
        ASSERT_EQ(Globals().documentEdition, edition);
        ASSERT_FALSE(Globals().changed);
        EXPECT_FALSE(WorkFileExists("%s", kErrorLogName)) << ReadWorkFile(kErrorLogName);
    }

    // What the error log holds (empty when there is none).
    static std::string Log() { return WorkFileExists("%s", kErrorLogName) ? ReadWorkFile(kErrorLogName) : ""; }

    // The saved document, its header time fixed.
    std::string Saved()
    {
        const std::string path = dir_.File("saved.tma");
        EXPECT_TRUE(SaveTmatsFileAs(nullptr, path));
        return std::regex_replace(test::ReadFileBytes(path), kHeaderTime,
                                  "on 03/14/2024 at 09:26:53 by the Vexa Software;");
    }
};

// Each converter on a small file that holds what it changes and what it must leave alone; the
// saved file is compared whole. The steps name themselves in the busy popup in the order of the
// conversion, and the popup's own text is back at the end.
TEST_F(EditionConversionTest, EachStepConvertsItsFixtureAsTheGoldenFileShows)
{
    struct Case {
        const char* fixture;
        int from;
        int to;
        std::vector<std::string> busyTexts;
        std::vector<std::string> logged;  // the commands the error log names as removed
        std::vector<int> progress;        // empty: not checked (stream loads report their own)
    };
    const Case kCases[] = {
        {"update_1996.tma", 1996, 1999, {"Removing IRIG 106-00 changes", "Updating file to IRIG 106-99", ""}, {},
         {0, 20, 40, 60, 0, 20, 40, 60, 80, -1}},
        {"downgrade_1999.tma", 1999, 1996,
         {"Removing IRIG 106-00 changes", "Updating file from IRIG 106-99 to 106-96", ""}, {},
         {0, 20, 40, 60, 0, 20, 40, 60, 70, 75, 80, -1}},
        {"remove_2000.tma", 2000, 1999, {"Removing IRIG 106-00 changes", ""}, {}, {0, 20, 40, 60, -1}},
        {"upgrade_2009.tma", 2009, 2011, {"Adding IRIG 106-11 Changes", ""},
         {"B-1\\RTRN-1-2-2:6;", "B-1\\RSTN-1-1-1-1:1;"}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fixture);
        ASSERT_NO_FATAL_FAILURE(Open(c.fixture, c.from));
        FakeUserInteraction ui;
        ui.Expect(SuccessText(c.from, c.to));
        EXPECT_TRUE(ConvertTmatsVersion(&ui, c.from, c.to));
        EXPECT_EQ(Globals().documentEdition, c.to);
        EXPECT_EQ(ui.BusyTexts(), c.busyTexts);
        EXPECT_EQ(ui.StatusTexts().at(2), "");
        ASSERT_FALSE(ui.ProgressValues().empty());
        EXPECT_EQ(ui.ProgressValues().back(), -1);
        if (!c.progress.empty()) {
            EXPECT_EQ(ui.ProgressValues(), c.progress);
        }
        const std::string log = Log();
        std::string named;
        for (size_t at = log.find("\tB-"); at != std::string::npos; at = log.find("\tB-", at + 1))
            named += log.substr(at + 1, log.find('\n', at) - at - 1) + " ";
        std::string expected;
        for (const std::string& command : c.logged)
            expected += command + " ";
        EXPECT_EQ(named, expected) << log;
        const std::string golden = std::string(c.fixture).substr(0, std::string(c.fixture).find('.'));
        test::ExpectMatchesGolden(Saved(), FormatText("app/editions/%s.to_%d.tma", golden.c_str(), c.to));
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
}

// The bytes of every file of the working folder but the G work file, by name.
std::map<std::string, std::string> WorkFilesBesidesGeneral()
{
    FlushAllProfiles();
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(WorkFolderPath()))
        if (entry.is_regular_file() && entry.path().filename() != kWorkFileGeneral)
            files[entry.path().filename().string()] = test::ReadFileBytes(entry.path());
    return files;
}

// Between editions from 2000 on (unless the target is 106-11 and the source older) only G\106 changes,
// and the success message is shown because it changed; converting to the same edition does nothing.
TEST_F(EditionConversionTest, BetweenLaterEditionsOnlyG106Changes)
{
    ASSERT_NO_FATAL_FAILURE(Open("upgrade_2009.tma", 2009));
    const std::map<std::string, std::string> files = WorkFilesBesidesGeneral();
    int from = 2009;
    for (const int to : {2007, 2000, 2005, 2004}) {
        SCOPED_TRACE(to);
        FakeUserInteraction ui;
        ui.Expect(SuccessText(from, to));
        EXPECT_TRUE(ConvertTmatsVersion(&ui, from, to));
        EXPECT_NE(ReadWorkFile(kWorkFileGeneral).find(FormatText("G\\106:%2.2d;", YearToIrigRev(to))),
                  std::string::npos);
        EXPECT_EQ(ui.BusyTexts(), std::vector<std::string>{""});
        EXPECT_EQ(WorkFilesBesidesGeneral(), files);
        from = to;
    }
    FakeUserInteraction ui;
    const std::string general = ReadWorkFile(kWorkFileGeneral);
    EXPECT_FALSE(ConvertTmatsVersion(&ui, 2004, 2004));
    EXPECT_EQ(Globals().documentEdition, 2004);
    EXPECT_EQ(ReadWorkFile(kWorkFileGeneral), general);
    EXPECT_TRUE(ui.BusyTexts().empty());
}

// The subframe lists are those of 106-09 only: a document of 106-07 keeps its D groups as they are
// (its streams already word/frame), while its bus groups are converted.
TEST_F(EditionConversionTest, A2007DocumentKeepsItsSubframeCommands)
{
    const std::string file = dir_.File("wdfr_2007.tma");
    std::string text = test::ReadFileBytes(test::FixturePath("app/editions/upgrade_2009.tma"));
    text.replace(text.find("G\\106:09;"), 9, "G\\106:07;");
    for (const std::string older : {"LT-1-1:MF;", "LT-1-2:MFSC;"})
        text.replace(text.find(older), older.size(), older.substr(0, older.find(':')) + ":WDFR;");
    test::WriteFileBytes(file, text);
    FakeUserInteraction opening;
    ASSERT_TRUE(ProcessTmatsFile(&opening, file, false, false));
    ASSERT_EQ(Globals().documentEdition, 2007);
    const std::string measurements = ReadWorkFile(NumberedWorkFileName(kWorkFilePcmMeasurement, 1));
    FakeUserInteraction ui;
    ui.Expect(SuccessText(2007, 2011));
    EXPECT_TRUE(ConvertTmatsVersion(&ui, 2007, 2011));
    EXPECT_EQ(ReadWorkFile(NumberedWorkFileName(kWorkFilePcmMeasurement, 1)), measurements);
    EXPECT_NE(ReadWorkFile(NumberedWorkFileName(kWorkFilePcm1553, 1)).find("B-1\\RTRN-1-2:5;"), std::string::npos);
    EXPECT_EQ(ui.ProgressValues(), (std::vector<int>{0, 25, 50, -1}));
}

// A cell of a measurement and the bits it takes there: FWP, minor frame, mask, fragment position.
using Bits = std::tuple<int, int, std::string, int>;

[[nodiscard]] bool InRange(int value, int start, int interval, int end)
{
    return interval <= 0 ? value == start : value >= start && value <= end && (value - start) % interval == 0;
}

// The fragment of a word/frame record's definition that covers the cell; null when none does.
const WordFrameFragment* CoveringFragment(const MeasurementLocation& record, int fwp, int frame)
{
    const WordFrameDefinition* definition = GetWordFrameDefinition(record.wordFrameIndex);
    if (definition == nullptr)
        return nullptr;
    const PcmStream& stream = ThePcmStream();
    for (const WordFrameLocation& location : definition->locations)
        for (const WordFrameFragment& f : location.fragments) {
            const int endWord = f.endWord > 0 ? f.endWord : stream.wordsPerMinorFrame - 1;
            const int endFrame = f.endFrame > 0 ? f.endFrame : stream.minorFrameCount;
            if (InRange(fwp, f.startWord, f.wordInterval, endWord) &&
                InRange(frame, f.startFrame, f.frameInterval, endFrame))
                return &f;
        }
    return nullptr;
}

// Every measurement of the loaded stream with the cells it occupies, by the grid's own queries.
std::map<std::string, std::vector<Bits>> MeasurementBits(const std::vector<std::string>& names)
{
    std::map<std::string, std::vector<Bits>> bits;
    for (const std::string& name : names) {
        std::vector<int> fwps;
        std::vector<int> frames;
        EXPECT_GT(ListLocationPositions(name, &fwps, &frames, 0), 0) << name;
        std::vector<Bits>& cells = bits[name];
        for (size_t i = 0; i < fwps.size(); ++i) {
            const MeasurementLocation* record = FindLocationInCell(fwps[i], frames[i], name);
            if (record == nullptr || record->locationType != "WDFR") {
                const int position = record ? std::max(record->fragmentPosition, 1) : 0;
                cells.emplace_back(fwps[i], frames[i], record ? record->bitMask : "?", position);
                continue;
            }
            const WordFrameFragment* fragment = CoveringFragment(*record, fwps[i], frames[i]);
            cells.emplace_back(fwps[i], frames[i], fragment ? fragment->bitMask : "?",
                               fragment ? fragment->fragmentPosition : 0);
        }
        std::sort(cells.begin(), cells.end());
    }
    return bits;
}

// A 106-07 document whose stream locates measurements by every older type reads, once converted to
// 106-11, by word and frame only, and every measurement takes the same bits of the same cells.
TEST_F(EditionConversionTest, OlderLocationTypesBecomeWordFrameOverTheSameBits)
{
    const std::string file = dir_.File("all_types.tma");
    test::WriteFileBytes(file, "G\\106:07;\nG\\DSI\\N:1;\nG\\DSI-1:RF1;\nG\\DST-1:RF;\nT-1\\ID:RF1;\n"
                               "M-1\\ID:RF1;\nM-1\\BB\\DLN:LINK;\n" +
                                   test::ReadFileBytes(test::FixturePath("pcm/d_writer/all_types_2007.p")) +
                                   test::ReadFileBytes(test::FixturePath("pcm/d_writer/all_types_2007.d")));
    FakeUserInteraction ui;
    ASSERT_TRUE(ProcessTmatsFile(&ui, file, false, false));
    ASSERT_EQ(Globals().documentEdition, 2007);
    const std::vector<std::string> names = {"ALT",  "PRES", "TEMP", "VOLT", "RPM", "CURR",
                                            "FLOW", "FUEL", "TORQ", "GPS",  "ATT"};
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    const std::map<std::string, std::vector<Bits>> before = MeasurementBits(names);
    ThePcmStream().Clear();

    ui.Expect(SuccessText(2007, 2011));
    EXPECT_TRUE(ConvertTmatsVersion(&ui, 2007, 2011));
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    const std::map<std::string, std::vector<Bits>> after = MeasurementBits(names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const MeasurementLocation* record = FindNextLocation(name.c_str(), nullptr, nullptr, nullptr, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->locationType, "WDFR");
        EXPECT_EQ(after.at(name), before.at(name));
    }
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
}

}  // namespace
}  // namespace vexa
