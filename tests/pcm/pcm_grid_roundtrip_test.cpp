// tests/pcm/pcm_grid_roundtrip_test.cpp: every frame word position command of the PCM grid keeps each
// measurement where the grid shows it, through commit, save, reopen and load.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/work_folder.h"
#include "pcm/data_word_edit.h"
#include "pcm/generate_measurements.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_frame_cells.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

std::string AllTypes(const char* stem, const char* edition)
{
    return PcmFileHead(edition) + AsTmatsText(ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + stem + ".p"))) +
           AsTmatsText(ReadFileBytes(FixturePath(std::string("pcm/d_writer/") + stem + ".d")));
}

// The all-types fixture |stem| (11 measurements) with the |added| measurements of |extra| after them.
std::string AllTypesWith(const char* stem, const char* edition, int added, const std::string& extra)
{
    std::string text = AllTypes(stem, edition);
    const std::string count = "D-1\\MN\\N-1:11;";
    text.replace(text.find(count), count.size(), "D-1\\MN\\N-1:" + std::to_string(11 + added) + ";");
    return text + extra;
}

// 106-07: an "SF" measurement in each column of the supercommutated SUB2 (words 12 and 14, depth 4),
// positions numbered across the columns: SFA at 7 (12/4), SFB at 4 (14/2).
std::string SupercomSf()
{
    return AllTypesWith("all_types_2007", "07", 2,
                        "D-1\\MN-1-12:SFA;\r\nD-1\\LT-1-12:SF;\r\nD-1\\SF1-1-12:SUB2;\r\nD-1\\SF2-1-12:7;\r\n"
                        "D-1\\SFM-1-12:FW;\r\nD-1\\MN-1-13:SFB;\r\nD-1\\LT-1-13:SF;\r\nD-1\\SF1-1-13:SUB2;\r\n"
                        "D-1\\SF2-1-13:4;\r\nD-1\\SFM-1-13:FW;\r\n");
}

// 106-09: besides GPS and ATT of every frame, HALF at word 19 in every other frame (a column of its own).
std::string AllTypes09()
{
    return AllTypesWith("all_types_2009", "09", 1,
                        "D-1\\MN-1-12:HALF;\r\nD-1\\LT-1-12:WDFR;\r\nD-1\\MML\\N-1-12:1;\r\n"
                        "D-1\\MNF\\N-1-12-1:1;\r\nD-1\\WP-1-12-1-1:19;\r\nD-1\\WI-1-12-1-1:0;\r\n"
                        "D-1\\EWP-1-12-1-1:19;\r\nD-1\\FP-1-12-1-1:2;\r\nD-1\\FI-1-12-1-1:2;\r\n"
                        "D-1\\EFP-1-12-1-1:8;\r\nD-1\\WFM-1-12-1-1:FW;\r\n");
}

// 106-11 without an ID counter (as generated files come), 12 words, 2 frames: word/frame measurements
// of every frame, ONE at word 3 with neither end word nor end frame, RANGE over every other word from 5
// to 9, and PAIR in two fragments at words 10 and 11.
std::string WordFrame11()
{
    const auto fragment = [](int m, int f, int word, const char* mask, int position) {
        const std::string k = "-1-" + std::to_string(m) + "-1-" + std::to_string(f) + ":";
        return "D-1\\WP" + k + std::to_string(word) + ";\r\nD-1\\WI" + k + "0;\r\nD-1\\EWP" + k +
               std::to_string(word) + ";\r\nD-1\\FP" + k + "1;\r\nD-1\\FI" + k + "1;\r\nD-1\\EFP" + k +
               "2;\r\nD-1\\WFM" + k + mask + ";\r\nD-1\\WFT" + k + "M;\r\nD-1\\WFP" + k +
               std::to_string(position) + ";\r\n";
    };
    return PcmFileHead("11") +
           "P-1\\DLN:LINK;\r\nP-1\\TF:TWO;\r\nP-1\\F1:16;\r\nP-1\\MF\\N:2;\r\nP-1\\MF1:12;\r\nP-1\\MF2:192;\r\n"
           "P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\nP-1\\ISF\\N:0;\r\n"
           "D-1\\DLN:LINK;\r\nD-1\\ML\\N:1;\r\nD-1\\MLN-1:LIST;\r\nD-1\\MN\\N-1:3;\r\n"
           "D-1\\MN-1-1:ONE;\r\nD-1\\LT-1-1:WDFR;\r\nD-1\\MML\\N-1-1:1;\r\nD-1\\MNF\\N-1-1-1:1;\r\n"
           "D-1\\WP-1-1-1-1:3;\r\nD-1\\WI-1-1-1-1:0;\r\nD-1\\FP-1-1-1-1:1;\r\nD-1\\FI-1-1-1-1:1;\r\n"
           "D-1\\WFM-1-1-1-1:FW;\r\n"
           "D-1\\MN-1-2:RANGE;\r\nD-1\\LT-1-2:WDFR;\r\nD-1\\MML\\N-1-2:1;\r\nD-1\\MNF\\N-1-2-1:1;\r\n"
           "D-1\\WP-1-2-1-1:5;\r\nD-1\\WI-1-2-1-1:2;\r\nD-1\\EWP-1-2-1-1:9;\r\nD-1\\FP-1-2-1-1:1;\r\n"
           "D-1\\FI-1-2-1-1:1;\r\nD-1\\EFP-1-2-1-1:2;\r\nD-1\\WFM-1-2-1-1:FW;\r\n"
           "D-1\\MN-1-3:PAIR;\r\nD-1\\LT-1-3:WDFR;\r\nD-1\\MML\\N-1-3:1;\r\nD-1\\MNF\\N-1-3-1:2;\r\n"
           "D-1\\MWL-1-3-1:32;\r\n" +
           fragment(3, 1, 10, "FW", 1) + fragment(3, 2, 11, "FW", 2);
}

// 106-11, 12 words, 8 minor frames, an ID counter at word 1 that counts 4 of them: F3 in frame 3 and
// F6 in frame 6 alone, ALL8 in every frame, ALL4 in frames 1 to 4, ODD in every other frame. A frame
// number is a minor frame of the major frame, not a count of the ID counter.
std::string ShortCounter11()
{
    return PcmFileHead("11") + PcmFormatText(12, 8, 4) + PcmMeasurementsHead(5) +
           WordFrameMeasurement(1, "F3", 2, 3, 0, 3) + WordFrameMeasurement(2, "F6", 3, 6, 0, 6) +
           WordFrameMeasurement(3, "ALL8", 4, 1, 1, 8) + WordFrameMeasurement(4, "ALL4", 5, 1, 1, 4) +
           WordFrameMeasurement(5, "ODD", 7, 1, 2, 7);
}

// 106-09 with visible subframes: FIRST in frame 1 alone at word 19, read before HALF, whose frames make
// word 19 a column of the program's own.
std::string FirstFrameBeforeHalf09()
{
    return AllTypesWith("all_types_2009", "09", 2,
                        WordFrameMeasurement(12, "FIRST", 19, 1, 0, 1) + WordFrameMeasurement(13, "HALF", 19, 2, 2, 8));
}

// 12 words, 4 minor frames, an ID counter at word 1, no end frames written: ONE in frame 1 alone at word
// 5 (a frame interval of 0 names the start frame alone), ALL in every frame at word 3 and THIRD in frame 3
// alone at word 7.
std::string FrameOneAlone(const char* edition)
{
    return PcmFileHead(edition) + PcmFormatText(12, 4, 4) + PcmMeasurementsHead(3) +
           WordFrameMeasurement(1, "ONE", 5, 1, 0, -1) + WordFrameMeasurement(2, "ALL", 3, 1, 1, -1) +
           WordFrameMeasurement(3, "THIRD", 7, 3, 0, -1);
}

// 106-09, 12 words, 8 minor frames, an ID counter at word 1: ALL in every frame at word 5, read before
// LATE in frames 3 to 8 of the same word, whose range makes it a column of the program's own.
std::string EveryFrameThenSomeFrames09()
{
    return PcmFileHead("09") + PcmFormatText(12, 8, 8) + PcmMeasurementsHead(2) +
           WordFrameMeasurement(1, "ALL", 5, 1, 1, 8) + WordFrameMeasurement(2, "LATE", 5, 3, 1, 8);
}

// 12 words, 4 frames: an embedded format at words 2 and 4 given by first word and interval, ALT at 3
// and a word/frame range STEP over every other word (to the frame's end where the edition has no end
// word, to word 9 where it has one). With |intervals|, an ID counter at word 1 and two ranges of some
// frames, each in a column the program makes: ODD in every other frame at word 6, LATE from frame 3 at
// word 8 (to the end of the major frame where the edition has no end frame).
std::string Ranges(const char* edition, bool intervals = false)
{
    const bool ends = std::string(edition) >= "09";
    return PcmFileHead(edition) +
           "P-1\\DLN:LINK;\r\nP-1\\TF:TWO;\r\nP-1\\F1:16;\r\nP-1\\MF\\N:4;\r\nP-1\\MF1:12;\r\nP-1\\MF2:192;\r\n"
           "P-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\n" +
           (intervals ? "P-1\\ISF\\N:1;\r\nP-1\\ISF1-1:SFID;\r\nP-1\\ISF2-1:ID;\r\nP-1\\IDC1-1:1;\r\n"
                        "P-1\\IDC2-1:16;\r\nP-1\\IDC3-1:1;\r\nP-1\\IDC4-1:16;\r\nP-1\\IDC6-1:1;\r\nP-1\\IDC7-1:1;\r\n"
                        "P-1\\IDC8-1:4;\r\nP-1\\IDC9-1:4;\r\nP-1\\IDC10-1:INC;\r\nP-1\\SF\\N-1:0;\r\n"
                      : "P-1\\ISF\\N:0;\r\n") +
           "P-1\\AEF\\N:1;\r\nP-1\\AEF\\DLN-1:EMB;\r\nP-1\\AEF1-1:2;\r\nP-1\\AEF2-1:FI;\r\nP-1\\AEF3-1-1:2;\r\n"
           "P-1\\AEF4-1:2;\r\nP-1\\AEF5-1-1:16;\r\nP-1\\AEF6-1-1:FW;\r\nP-1\\AEF5-1-2:16;\r\nP-1\\AEF6-1-2:FW;\r\n"
           "P-1\\ADM\\N:0;\r\n"
           "P-2\\DLN:EMB;\r\nP-2\\TF:ONE;\r\nP-2\\F1:8;\r\nP-2\\MF\\N:1;\r\nP-2\\MF1:4;\r\n"
           "D-1\\DLN:LINK;\r\nD-1\\ML\\N:1;\r\nD-1\\MLN-1:LIST;\r\nD-1\\MN\\N-1:" + (intervals ? "4" : "2") +
           ";\r\n"
           "D-1\\MN-1-1:ALT;\r\nD-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:3;\r\nD-1\\MFM-1-1:FW;\r\n"
           "D-1\\MN-1-2:STEP;\r\nD-1\\LT-1-2:WDFR;\r\nD-1\\MML\\N-1-2:1;\r\nD-1\\MNF\\N-1-2-1:1;\r\n"
           "D-1\\WP-1-2-1-1:5;\r\nD-1\\WI-1-2-1-1:2;\r\n" +
           (ends ? "D-1\\EWP-1-2-1-1:9;\r\n" : "") +
           "D-1\\FP-1-2-1-1:1;\r\nD-1\\FI-1-2-1-1:1;\r\n" + (ends ? "D-1\\EFP-1-2-1-1:4;\r\n" : "") +
           "D-1\\WFM-1-2-1-1:FW;\r\nD-1\\WFT-1-2-1-1:M;\r\nD-1\\WFP-1-2-1-1:1;\r\n" +
           (intervals ? WordFrameMeasurement(3, "ODD", 6, 1, 2, ends ? 4 : -1) +
                            WordFrameMeasurement(4, "LATE", 8, 3, 1, ends ? 4 : -1)
                      : std::string());
}

using Cells = FrameCells;  // name -> (FWP, row or minor frame)

// Every cell of the grid by what it holds: measurements by name, asynchronous formats by link name.
Cells Snapshot()
{
    Cells cells;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= GetFwpDepth(fwp); ++row)
            for (const MeasurementLocation* r = GetCellByIndex(fwp, row); r; r = r->next.get()) {
                if (r->asyncFormat > 0)
                    cells["async " + s.GetAsyncName(r->asyncFormat)].insert({fwp, row});
                else if (!r->name.empty())
                    cells[r->name].insert({fwp, row});
            }
    return cells;
}

// One command as the window runs it, with the word each old word becomes (0: deleted).
struct Command {
    std::string title;
    int highestWord;                                          // the fixture needs this many words
    std::function<bool(FakeUserInteraction&)> run;
    std::function<int(int fwp, int words)> moved;             // old word -> new word, 0 when deleted
    std::vector<int> deleted;                                 // words whose contents go (with ID counter columns)
    std::string keep;                                         // a measurement the user keeps (answers No)
    std::pair<std::string, std::string> renamed{};            // a measurement the command renames, and its new name
    bool raises = false;  // the frames grow first: measurements of every frame take the new rows too
    bool adds = false;    // the command makes new measurements in free cells
};

int Inserted(int fwp, int after, int count) { return fwp <= after ? fwp : fwp + count; }

int Moved(int fwp, int first, int last, int after)
{
    std::vector<int> order;  // order[new] = old
    for (int w = 0; w <= std::max(last, after) + 1; ++w)
        order.push_back(w);
    const auto begin = order.begin();
    if (after > last)
        std::rotate(begin + first, begin + last + 1, begin + after + 1);
    else
        std::rotate(begin + after + 1, begin + first, begin + last + 1);
    const auto found = std::find(order.begin(), order.end(), fwp);
    return found == order.end() ? fwp : static_cast<int>(found - order.begin());
}

Command Insert(int after, int count)
{
    return {"insert " + std::to_string(count) + " after " + std::to_string(after), after,
            [=](FakeUserInteraction& ui) {
                return CanInsertBlankFwps(&ui, after, count) &&
                       ApplyWordsPerMinorFrame(&ui, ThePcmStream().wordsPerMinorFrame + count, true) &&
                       InsertBlankFwps(&ui, after, count);
            },
            [=](int fwp, int) { return Inserted(fwp, after, count); }, {}, {}};
}

Command Move(int first, int last, int after)
{
    return {"move " + std::to_string(first) + ".." + std::to_string(last) + " behind " + std::to_string(after),
            std::max(last, after), [=](FakeUserInteraction& ui) { return MoveFwpBlock(&ui, first, last, after); },
            [=](int fwp, int) { return Moved(fwp, first, last, after); }, {}, {}};
}

// Words added at the end of the frame, as the attributes sheet adds them.
Command AddWordsAtTheEnd(int count)
{
    return {"words per minor frame raised by " + std::to_string(count), 0,
            [=](FakeUserInteraction& ui) {
                const int words = ThePcmStream().wordsPerMinorFrame + count;
                if (!CanRaiseWordsPerMinorFrame(&ui, words) || !ApplyWordsPerMinorFrame(&ui, words, true))
                    return false;
                DescribeLocationsAfterFwpChange();
                return true;
            },
            [](int fwp, int) { return fwp; }, {}, {}};
}

// The number of minor frames doubled on the attributes sheet, then |then|.
Command FramesDoubledThen(Command then)
{
    then.title = "frames doubled, then " + then.title;
    then.run = [run = then.run](FakeUserInteraction& ui) {
        return ApplyMinorFrameCount(&ui, ThePcmStream().minorFrameCount * 2) && run(ui);
    };
    then.raises = true;
    return then;
}

// "Initialize Undefined Measurements": a measurement in every free cell.
Command Initialize()
{
    Command command{"initialize undefined measurements", 0,
                    [](FakeUserInteraction& ui) { return GenerateMeasurementsInFreeCells(&ui, {}) > 0; },
                    [](int fwp, int) { return fwp; }, {}, {}};
    command.adds = true;
    return command;
}

// Measurement |from| renamed |to| in the data word editor, opened on its first cell.
Command Rename(const std::string& from, const std::string& to)
{
    return {"rename " + from, 0,
            [=](FakeUserInteraction& ui) {
                int fwp = 0;
                int frame = 0;
                const MeasurementLocation* record = FindNextLocation(from.c_str(), nullptr, &fwp, &frame, 0);
                if (record == nullptr)
                    return false;
                DataWordEdit edit = ReadDataWord(fwp, (frame - 1) % GetFwpDepth(fwp) + 1, record);
                edit.name = to;
                return CommitDataWord(&ui, edit);
            },
            [](int fwp, int) { return fwp; }, {}, {}, {from, to}};
}

// Deletes |first|..|last|; every question is answered Yes except the one naming |keep|.
Command Delete(int first, int last, std::string keep = {})
{
    std::vector<int> words;
    for (int w = first; w <= last; ++w)
        words.push_back(w);
    return {"delete " + std::to_string(first) + ".." + std::to_string(last) + (keep.empty() ? "" : " keeping " + keep),
            last,
            [=](FakeUserInteraction& ui) {
                if (!keep.empty())
                    ui.Expect("'" + keep + "'", Answer::No);
                ui.AllowAnyMessage(Answer::Yes);
                return DeleteFwps(&ui, first, last);
            },
            nullptr, words, keep};
}

class PcmGridRoundTripTest : public PcmTest {
protected:
    void TearDown() override
    {
        (void)CloseTmatsFile(nullptr, false);
        PcmTest::TearDown();
    }
};

// True when measurement |name| is one a plain data word holds as well: placed by word in the minor
// frame, or by word and frame in every minor frame.
bool HeldByAPlainWord(const std::string& name)
{
    int fwp = 0;
    int frame = 0;
    const MeasurementLocation* record = FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0);
    return record != nullptr && (record->locationType == "MF" || record->locationType == "MFSC" ||
                                 record->locationType == "MFFR" || CoversEveryMinorFrame(record));
}

// The grid a command should leave: every cell moved with its word; what the deleted words held gone.
// A deleted ID counter frees the columns of its subframes (the program's own columns follow another ID
// counter when there is one): what they held goes too, unless a plain data word holds it as well, which
// stays in the column's one row.
Cells Expected(const Cells& before, const Command& command, std::vector<int>& removedWords)
{
    const PcmStream& s = ThePcmStream();
    const std::set<int> cleared(command.deleted.begin(), command.deleted.end());
    std::set<int> freed;
    for (const int word : command.deleted)
        for (const int fwp : ColumnsFreedWithIdCounter(word))
            if (cleared.count(fwp) == 0)
                freed.insert(fwp);
    std::set<std::string> gone;
    for (const auto& [name, places] : before)
        for (const auto& [fwp, row] : places)
            if (name != command.keep &&
                (cleared.count(fwp) != 0 || (freed.count(fwp) != 0 && !HeldByAPlainWord(name))))
                gone.insert(name);
    removedWords.clear();
    for (const int word : command.deleted) {
        const auto kept = before.find(command.keep);
        const bool holdsKept = kept != before.end() && std::any_of(kept->second.begin(), kept->second.end(),
                                                                  [&](const auto& cell) { return cell.first == word; });
        if (!holdsKept)
            removedWords.push_back(word);
    }
    const auto newWord = [&](int fwp) {
        if (command.moved)
            return command.moved(fwp, s.wordsPerMinorFrame);
        if (std::find(removedWords.begin(), removedWords.end(), fwp) != removedWords.end())
            return 0;
        return fwp - static_cast<int>(std::count_if(removedWords.begin(), removedWords.end(),
                                                    [fwp](int w) { return w < fwp; }));
    };
    Cells expected;
    for (const auto& [name, places] : before) {
        if (gone.count(name) != 0)
            continue;
        const std::string& shown = name == command.renamed.first ? command.renamed.second : name;
        for (const auto& [fwp, row] : places)
            if (const int to = newWord(fwp); to > 0 && (freed.count(fwp) == 0 || row == 1))
                expected[shown].insert({to, row});
    }
    return expected;
}

TEST_F(PcmGridRoundTripTest, EveryFwpCommandReopensAsTheGridShowedIt)
{
    struct Fixture {
        const char* title;
        std::string text;
    };
    const Fixture fixtures[] = {{"all types 106-07", AllTypes("all_types_2007", "07")},
                                {"all types 106-09", AllTypes09()},
                                {"ranges 106-07", Ranges("07")},
                                {"ranges 106-09", Ranges("09")},
                                {"supercommutated SF 106-07", SupercomSf()},
                                {"word/frame 106-11", WordFrame11()},
                                {"word/frame 106-11 with ID counters", AllTypes("word_frame_2011", "11")},
                                {"ranges of some frames 106-07", Ranges("07", true)},
                                {"ID counter of 4 frames in 8, 106-11", ShortCounter11()},
                                {"frame 1 alone read before the column is made, 106-09", FirstFrameBeforeHalf09()},
                                {"frame 1 alone without an end frame, 106-05", FrameOneAlone("05")},
                                {"frame 1 alone without an end frame, 106-09", FrameOneAlone("09")},
                                {"every frame, then some frames of the same word, 106-09", EveryFrameThenSomeFrames09()}};
    const Command commands[] = {
        Insert(3, 1),      Insert(5, 1),      Insert(12, 2),      Insert(11, 2),     Insert(19, 1),
        Move(4, 4, 6),     Move(5, 6, 1),     Move(12, 12, 14),   Move(7, 8, 10),    Delete(4, 6),
        Delete(4, 6, "PRES"), Delete(6, 6),   Delete(12, 12),     Delete(14, 14),    Delete(10, 10),
        Delete(1, 1),      Delete(2, 2),      Delete(11, 11),    AddWordsAtTheEnd(2),
        FramesDoubledThen(Insert(0, 1)),      FramesDoubledThen(Insert(4, 2)),       FramesDoubledThen(Move(2, 3, 9)),
        FramesDoubledThen(Delete(6, 6)),      FramesDoubledThen(Rename("GPS", "GPSX")),
        FramesDoubledThen(Rename("STEP", "STEPX")), FramesDoubledThen(Rename("ONE", "ONEX")),
        FramesDoubledThen(Rename("RANGE", "RANGEX")), FramesDoubledThen(Rename("ODD", "ODDX")),
        Rename("SFB", "SFBX"), Initialize(),   FramesDoubledThen(Initialize())};
    for (const Fixture& fixture : fixtures) {
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, fixture.text);
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(fixture.title) + ": " + command.title);
            FakeUserInteraction ui;
            ui.AllowAnyMessage(Answer::Yes);
            ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
            ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
            const std::string loadLog = Log();
            if (command.highestWord >= ThePcmStream().wordsPerMinorFrame) {  // the fixture is too small
                (void)CloseTmatsFile(nullptr, false);
                continue;
            }
            const Cells before = Snapshot();
            const std::string& needed = command.keep.empty() ? command.renamed.first : command.keep;
            if (!needed.empty() && before.count(needed) == 0) {
                (void)CloseTmatsFile(nullptr, false);
                continue;
            }
            std::vector<int> removedWords;
            const Cells expected = Expected(before, command, removedWords);
            const int frames = ThePcmStream().minorFrameCount;
            ASSERT_TRUE(command.run(ui));
            const Cells grid = Snapshot();
            // The cells the command keeps: new measurements and the new rows of a raise aside.
            Cells kept;
            for (const auto& [name, places] : grid)
                for (const auto& [fwp, row] : places)
                    if ((!command.adds || before.count(name) != 0 || name == command.renamed.second) &&
                        (!command.raises || row <= frames))
                        kept[name].insert({fwp, row});
            EXPECT_EQ(kept, expected) << "before: " << ShowCells(before) << "\ngrid:     " << ShowCells(grid)
                                      << "\nexpected: " << ShowCells(expected);
            const Cells shown = EditorFrameCells();

            const std::string saved = settings_.File("saved.tma");
            ASSERT_TRUE(CommitSaveAndReload(ui, saved));
            const Cells reloaded = Snapshot();
            EXPECT_EQ(reloaded, grid) << "grid:     " << ShowCells(grid) << "\nreloaded: " << ShowCells(reloaded)
                                      << "\nlog: " << Log();
            // Frame by frame: what the grid showed, what the editor reads back and what the parser kit reads.
            ExpectReadBackAsShown(shown, saved);
            if (loadLog.empty()) {
                EXPECT_EQ(Log(), "");
            }
            (void)CloseTmatsFile(nullptr, false);
        }
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// Deleting an ID counter word, a subframe column or a data word holding more than one measurement asks
// once, naming everything that would go; No keeps it all, Yes takes every one named.
TEST_F(PcmGridRoundTripTest, DeletingACounterOrAColumnAsksOnceNamingItsMeasurements)
{
    struct Case {
        int fwp;
        const char* question;
        const char* names;
        std::vector<std::string> gone;
    };
    const std::string source = settings_.File("source.tma");
    // LOW shares word 4 with TEMP, in the bits TEMP leaves.
    WriteFileBytes(source, AllTypesWith("all_types_2007", "07", 1,
                                        "D-1\\MN-1-12:LOW;\r\nD-1\\LT-1-12:MF;\r\nD-1\\MF-1-12:4;\r\n"
                                        "D-1\\MFM-1-12:0000000011111111;\r\n"));
    for (const Case& c :
         {Case{1, "ID counter 'SFID'", "4 measurement(s) it holds: RPM, FLOW, FUEL, TORQ?", {"RPM", "FLOW", "FUEL", "TORQ"}},
          Case{12, "Subframe 'SUB2' column 12", "2 measurement(s) it holds: FLOW, FUEL?", {"FLOW", "FUEL"}},
          Case{10, "Subframe 'SUB1' column 10", "1 measurement(s) it holds: RPM?", {"RPM"}},
          Case{4, "Frame Word Position 4", "2 measurement(s) it holds: LOW, TEMP?", {"TEMP", "LOW"}}}) {
        for (const Answer answer : {Answer::No, Answer::Yes}) {
            SCOPED_TRACE(std::string(c.question) + (answer == Answer::Yes ? ": yes" : ": no"));
            FakeUserInteraction ui;
            ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
            ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
            const Cells before = Snapshot();
            ui.Expect(std::string(c.question) + " and the " + c.names, answer);
            EXPECT_EQ(DeleteFwps(&ui, c.fwp, c.fwp), answer == Answer::Yes);
            EXPECT_TRUE(ui.AllExpectationsMet());
            const Cells after = Snapshot();
            if (answer == Answer::No) {
                EXPECT_EQ(after, before);
            } else {
                EXPECT_EQ(ThePcmStream().wordsPerMinorFrame, 19);
                for (const std::string& name : c.gone)
                    EXPECT_EQ(after.count(name), 0u) << name;
            }
            (void)CloseTmatsFile(nullptr, false);
        }
    }
}

// From 106-11 the reader makes each data word a column of its own, which the grid shows as a plain word:
// deleting it names the word, not a subframe the user never sees.
TEST_F(PcmGridRoundTripTest, DeletingAWordOfAColumnTheProgramMadeNamesTheWord)
{
    const std::string source = settings_.File("source.tma");
    WriteFileBytes(source, PcmFileHead("11") + PcmFormatText(8, 8, 8) + PcmMeasurementsHead(2) +
                               WordFrameMeasurement(1, "ODD", 4, 1, 2, 7) + WordFrameMeasurement(2, "EVEN", 4, 2, 2, 8));
    FakeUserInteraction ui;
    ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    ASSERT_EQ(ThePcmStream().GetFwpType(4), kFwpSubframeColumn);
    ui.Expect("Frame Word Position 4 and the 2 measurement(s) it holds: ", Answer::Yes);
    EXPECT_TRUE(DeleteFwps(&ui, 4, 4));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(EditorFrameCells(), Cells{});
    (void)CloseTmatsFile(nullptr, false);
}

// A minor frame keeps one word besides the frame sync pattern: Delete FWPs stops there with a message,
// and the saved file is a stream that both readers read.
TEST_F(PcmGridRoundTripTest, DeleteFwpsKeepsTheLastWordBesidesTheSyncPattern)
{
    const std::string source = settings_.File("source.tma");
    WriteFileBytes(source, PcmFileHead("07") + PcmFormatText(3, 2, 0) + PcmMeasurementsHead(1) +
                               "D-1\\MN-1-1:LAST;\r\nD-1\\LT-1-1:MF;\r\nD-1\\MF-1-1:2;\r\nD-1\\MFM-1-1:FW;\r\n");
    FakeUserInteraction ui;
    ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
    ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
    ui.Expect("Frame Word Position 1 can not be deleted. A minor frame needs at least one word besides the frame sync "
              "pattern.");
    EXPECT_TRUE(DeleteFwps(&ui, 1, 2));  // word 1 goes; LAST, now word 1, stays
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(ThePcmStream().wordsPerMinorFrame, 2);
    ui.Expect("can not be deleted");
    EXPECT_FALSE(DeleteFwps(&ui, 1, 1));
    EXPECT_TRUE(ui.AllExpectationsMet());
    const Cells shown = EditorFrameCells();
    EXPECT_EQ(shown, (Cells{{"LAST", {{1, 1}, {1, 2}}}}));
    ThePcmStream().changed = true;
    const std::string saved = settings_.File("saved.tma");
    ASSERT_TRUE(CommitSaveAndReload(ui, saved));
    ExpectReadBackAsShown(shown, saved);
}

// 12 words, 4 minor frames: SPLIT has one location of two fragments, word 2 and the words from 5 by 3 to 11
// (where the edition has no end word, the range runs to the frame's last word), in every minor frame.
std::string FragmentRange(const char* edition)
{
    return PcmFileHead(edition) + PcmFormatText(12, 4, 0) + PcmMeasurementsHead(1) +
           WordFrameLocations(1, "SPLIT", {{{2, 0, 2, 1, 1, 4}, {5, 3, 11, 1, 1, 4}}}, std::string(edition) >= "09");
}

// How many times a cell (FWP, minor frame) lists a measurement.
using CellCounts = std::map<std::tuple<int, int, std::string>, int>;

CellCounts EditorCellCounts()
{
    CellCounts counts;
    const PcmStream& s = ThePcmStream();
    for (int frame = 1; frame <= s.minorFrameCount; ++frame)
        for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
            for (const MeasurementLocation* r = GetCell(fwp, frame); r; r = r->next.get())
                if (r->asyncFormat == 0 && !r->name.empty())
                    ++counts[{fwp, frame, r->name}];
    return counts;
}

CellCounts KitCellCounts(const std::string& path, const std::string& logPath)
{
    CellCounts counts;
    TranslatorSdk kit;
    FileStream log = FileStream::Open(logPath, "w");
    PcmFormatInfo info;
    const int stream = kit.ParseTmatsFile(nullptr, &log, path) ? kit.GetDataLinkNumber("LINK") : 0;
    if (stream < 1 || !kit.ParseTmatsPcmFormatInfo(stream, &info))
        return counts;
    (void)kit.InitMeasurements("LINK", nullptr, nullptr, nullptr);
    for (int frame = 1; frame <= kit.GetMinorFramesPerMajorFrame(); ++frame)
        for (int word = 1; word <= kit.GetWordsPerMinorFrame(); ++word)
            for (int k = 0; k < kit.GetCellMeasurementCount(word, frame); ++k)
                ++counts[{word, frame, kit.GetMeasurementNameByNumber(kit.GetCellMeasurement(word, frame, k))}];
    return counts;
}

std::string ShowCounts(const CellCounts& counts)
{
    std::string text;
    for (const auto& [cell, count] : counts)
        text += " " + std::get<2>(cell) + "@" + std::to_string(std::get<0>(cell)) + "/" +
                std::to_string(std::get<1>(cell)) + "x" + std::to_string(count);
    return text;
}

// A word range that is one fragment of a location of several can be stated only while its words are
// evenly spaced, and where the edition has no end words, up to the frame's last word (listed word by
// word, its other fragments would be read again in every copy). A move, insertion or deletion that would
// leave it otherwise is refused before anything changes, naming the measurement; one that keeps it
// stated goes ahead, and the reopen lists every cell as often as the grid did.
TEST_F(PcmGridRoundTripTest, ARangeFragmentThatCouldNotBeStatedAfterTheCommandRefusesIt)
{
    struct Case {
        const char* edition;
        Command command;
        bool refused;
    };
    const Case cases[] = {
        {"04", Move(4, 4, 9), true},     // 5, 8, 11 become 4, 7, 11
        {"09", Move(4, 4, 9), true},
        {"04", Move(3, 4, 10), true},    // 5, 8, 11 become 3, 6, 11
        {"04", Move(2, 2, 3), false},    // the other fragment moves alone
        {"04", Move(5, 5, 4), false},    // nothing moves
        {"04", Insert(6, 1), true},      // 5, 9, 12
        {"09", Insert(6, 1), true},
        {"04", Insert(11, 1), false},    // 5, 8, 11 in 13 words: the range still runs to the end
        {"04", Insert(11, 3), true},     // 5, 8, 11 in 15 words: 14 would be read too
        {"09", Insert(11, 3), false},    // the end word says 11
        {"04", Insert(0, 2), false},     // 7, 10, 13
        {"04", Delete(7, 7), true},      // 5, 7, 10
        {"09", Delete(7, 7), true},
        {"04", Delete(3, 3), false},     // 4, 7, 10 in 11 words
        {"04", AddWordsAtTheEnd(2), false},  // 14 is beyond the frame
        {"04", AddWordsAtTheEnd(3), true},   // 14 would be read too
        {"09", AddWordsAtTheEnd(3), false},
    };
    const std::string source = settings_.File("source.tma");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("106-") + c.edition + ": " + c.command.title);
        WriteFileBytes(source, FragmentRange(c.edition));
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
        const CellCounts before = EditorCellCounts();
        ASSERT_EQ(before.size(), 16U);  // 4 words in 4 minor frames, each listing SPLIT once
        const PcmStream& s = ThePcmStream();
        const std::vector<WordFrameDefinition> definitions = s.wordFrameDefinitions;
        ui.AllowAnyMessage(Answer::Yes);
        const bool done = c.command.run(ui);
        const bool told = std::any_of(ui.Messages().begin(), ui.Messages().end(), [](const auto& m) {
            return m.text.find("measurement 'SPLIT' would no longer be evenly spaced") != std::string::npos;
        });
        if (c.refused) {
            EXPECT_FALSE(done);
            EXPECT_TRUE(told);
            EXPECT_EQ(s.wordsPerMinorFrame, 12);
            EXPECT_EQ(EditorCellCounts(), before);
            ASSERT_EQ(s.wordFrameDefinitions.size(), definitions.size());
            EXPECT_EQ(s.wordFrameDefinitions[0].locations.size(), definitions[0].locations.size());
            (void)CloseTmatsFile(nullptr, false);
            continue;
        }
        EXPECT_FALSE(told);
        const CellCounts grid = EditorCellCounts();
        EXPECT_EQ(grid.size(), before.size()) << ShowCounts(grid);
        ThePcmStream().changed = true;
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved));
        const CellCounts reread = EditorCellCounts();
        EXPECT_EQ(reread, grid) << "grid:    " << ShowCounts(grid) << "\nreread: " << ShowCounts(reread);
        const std::string kitLog = settings_.File("kit.log");
        const CellCounts kit = KitCellCounts(saved, kitLog);
        EXPECT_EQ(kit, grid) << "grid: " << ShowCounts(grid) << "\nkit:  " << ShowCounts(kit) << "\n"
                             << ReadFileBytes(kitLog);
        EXPECT_EQ(Log(), "");
        (void)CloseTmatsFile(nullptr, false);
    }
}

}  // namespace
}  // namespace vexa::test
