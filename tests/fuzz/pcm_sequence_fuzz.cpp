// tests/fuzz/pcm_sequence_fuzz.cpp: a small PCM stream chosen by the input, then a sequence of the format
// editor's own operations (minor frames and words up and down, frame word positions inserted, deleted and
// moved, measurements made, edited, renamed, moved and deleted through the data word editor's core, their
// word/frame lists entered entry by entry as the entry form takes them, ID counters and subframes made,
// edited and deleted, Initialize Undefined Measurements), the user's answers drawn from the input. After
// each operation the stream is committed, the document saved and reopened, and the result must hold what
// the window showed:
// - the grid before the save and the reopened grid: labels, word lengths, each cell's text and every row
//   of each cell's list of contents (every measurement of the cell, with its type, mask, parity and
//   orders), and every measurement of every cell against the parser kit's reading of the saved file;
// - the editor's places before and after, the reopened editor against the kit, the reopened grid
//   against the editor;
// - the link's P and D groups as commands: at the first save every command of the input kept byte for
//   byte; after a step that did nothing, every command as the previous save wrote it; after a step that
//   edits measurements only and makes no column, the P group and every other measurement's commands;
//   a measurement the input states in a way the grid cannot show (named in the load log as kept as it
//   stands) keeps its commands in every save, unless a question of the step answered Yes named it: then
//   it may lose locations, and the parser kit reads no cell of it that it did not read before;
// - the rest of the file against the input (C groups keyed by their measurement's name);
// - no measurement gone unless a question of the step named it (or counted it among "N more") and was
//   answered Yes (a rename takes its old name away);
// - neither the editor nor the parser kit complaining when they read the program's own file.
// A commit the editor refuses (with its message) is fine; what it accepts must be saved as shown.
// A failure names the step, the stream and what differed, and aborts.
//
// Narrowings left, each with its reason:
// - After a step that changes words, frames or columns (or makes a column for a measurement), the link's
//   commands are compared through the cells, labels and word lengths only: such a step may rightly
//   rewrite the word positions, frames and counter fields of any measurement, and what is right there is
//   what the grid shows and the kit reads.
// - Questions when the program's own file is opened again are declined, and the reopen's log lines that
//   the load of the input logged too are not counted: a measurement kept as it stands is named at each
//   read (the comparison of its commands checks it is kept).
// - An input whose recipe asks for a range where no word is free for a column's ID counter is still
//   opened, but its measurement is kept as it stands (see above), not shown.
// - An input the parser kit calls illegal (a minor frame measurement on a word that a range of some
//   frames makes a column of, say) is not run: it is no file a user keeps, and the pcm_link target's
//   reading oracle covers what the program makes of such files.
// - A measurement kept as it stands that the reopen places (a step made its places whole: the minor
//   frames lowered under its range, say) is left out of that step's grid comparisons, its commands
//   having been checked unchanged; from then on it is compared as any other.
// - Masks stay full words ("FW") in the recipe's ranges and the operations' entries: a mask changes bits,
//   not cells, and the pcm_link target reads masks.
// - Word/frame ranges of the recipe avoid ID counter words and the words of asynchronous formats: a file
//   that puts a measurement there is in conflict, which the link target's reading covers; the entries a
//   user makes reach them (the editor must refuse or keep them).
// - A measurement kept as it stands follows words inserted, deleted or moved: in such a step its word
//   positions (WP, WI, EWP; MF; MFSC's and MFFR's first word, interval and words) are not compared as
//   commands, nor the location commands of an MFSC or MFFR that the step makes state every location
//   (its words no longer evenly spaced); the parser kit's cells of it are compared with its cells
//   before, moved with their words. A deletion that kept some of its words (a question
//   answered No) is not followed: the target does not learn which words went.
// - The reopen's log entries on a measurement the reopen keeps as it stands again are not counted:
//   their reason may change with the stream, and its commands are compared unchanged in every save.
// - The grid is compared with "show all cells" only; the display's other view hides cells, not contents.
//
// Input: the stream's recipe (see pcm_sequence_stream.h), then up to kMaxSteps operations of 9 bytes
// each: the operation (its quotient by the number of kinds answers the ID counter position question),
// five parameters, two bytes of answers to the boxes (two bits per question, in the order asked), and a
// byte that when odd is followed by one to six entries of the word/frame list of 5 bytes each (see
// ApplyWordFrameRows). The last byte was added later: inputs from before it read as if it were 0.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The open, save and close of a document (kept together: they may move to another folder).
#include "app/document_road.h"

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "fuzz/pcm_sequence_oracle.h"
#include "fuzz/pcm_sequence_stream.h"
#include "pcm/bit_mask_text.h"
#include "pcm/cell_creation.h"
#include "pcm/data_word_edit.h"
#include "pcm/generate_measurements.h"
#include "pcm/id_counter_edit.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_grid.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/subframe_definition.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa::fuzz {
namespace {

constexpr int kMaxSteps = 12;
/// Operations are chosen by their first byte modulo this; the quotient answers the ID counter position
/// question.
constexpr int kOperationKinds = 12;
constexpr const char* kLink = "LINK";

/// The user of one step: every box and question recorded; a question with more than one button is
/// answered from two bits of |answers| each (3: the default button), later ones with the default;
/// the load log is read and kept.
class SequenceUser : public UserInteraction {
public:
    explicit SequenceUser(unsigned answers = 0, int questions = 0) : answers_(answers), questions_(questions) {}

    Answer ShowMessage(std::string_view caption, std::string_view text, MessageStyle style) override
    {
        messages_.push_back(std::string(caption) + ": " + std::string(text));
        static constexpr Answer kButtons[][3] = {
            {Answer::Ok, Answer::Ok, Answer::Ok},           {Answer::Ok, Answer::Cancel, Answer::Cancel},
            {Answer::Abort, Answer::Retry, Answer::Ignore}, {Answer::Yes, Answer::No, Answer::Cancel},
            {Answer::Yes, Answer::No, Answer::No},          {Answer::Retry, Answer::Cancel, Answer::Cancel},
        };
        static constexpr int kCounts[] = {1, 2, 3, 3, 2, 2};
        const unsigned buttons = style & kButtonsMask;
        if (buttons > 5)
            return Answer::Ok;
        const int count = kCounts[buttons];
        const int defaultButton = std::min(static_cast<int>((style & kDefaultButtonMask) >> 8), count - 1);
        const int pick = count > 1 ? NextPick() : 3;
        const Answer answer = kButtons[buttons][pick == 3 ? defaultButton : pick % count];
        if (count > 1 && (answer == Answer::Yes || answer == Answer::Ok))
            consented_.push_back(messages_.back());
        return answer;
    }
    int ShowMessageWithCaptions(std::string_view caption, std::string_view text, MessageStyle,
                                const std::vector<std::string>& buttonCaptions) override
    {
        messages_.push_back(std::string(caption) + ": " + std::string(text));
        if (buttonCaptions.empty())
            return 0;
        const int pick = buttonCaptions.size() > 1 ? NextPick() : 3;
        const int index = pick == 3 ? 1 : 1 + pick % static_cast<int>(buttonCaptions.size());
        const std::string& chosen = buttonCaptions[static_cast<size_t>(index - 1)];
        if (buttonCaptions.size() > 1 && (chosen.rfind("Yes", 0) == 0 || chosen.rfind("OK", 0) == 0))
            consented_.push_back(messages_.back());
        return index;
    }
    bool AskChoice(std::string_view prompt, const std::vector<std::string>& choices, int& index) override
    {
        messages_.push_back(std::string(prompt));
        if (choices.empty())
            return false;
        const int pick = NextPick();
        index = pick == 3 ? 0 : pick % static_cast<int>(choices.size());
        return true;
    }
    bool ShowTextFile(std::string_view, std::string_view, const std::string& path) override
    {
        std::ifstream in(path, std::ios::binary);
        logs_ += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }

    [[nodiscard]] const std::vector<std::string>& Messages() const { return messages_; }
    /// The questions answered Yes (or OK where OK and Cancel were offered).
    [[nodiscard]] const std::vector<std::string>& Consented() const { return consented_; }
    [[nodiscard]] const std::string& Logs() const { return logs_; }

private:
    int NextPick()
    {
        if (asked_ >= questions_)
            return 3;
        const int pick = static_cast<int>((answers_ >> (2 * asked_)) & 3u);
        ++asked_;
        return pick;
    }

    unsigned answers_;
    int questions_;
    int asked_ = 0;
    std::vector<std::string> messages_;
    std::vector<std::string> consented_;
    std::string logs_;
};

/// One operation as read from the input.
struct Operation {
    int code = 0;
    int p[5] = {};
    unsigned answers = 0;
    /// Entries of the word/frame list the user makes in the data word editor (see ApplyWordFrameRows).
    std::vector<std::array<int, 5>> rows;
};

/// What a step did, for the checks after its save and for the report.
struct StepRecord {
    std::string title;
    bool changed = false;                  // the window would mark the stream changed
    std::set<std::string> renamedFrom;     // names the step renamed (they may be gone)
    std::set<std::string> edited;          // measurements the step edited, made or deleted itself
    bool local = false;                    // the step edits measurements only (no columns, words or frames)
    bool wordsMoved = false;               // the step inserted, deleted or moved words
    std::vector<std::string> messages;
    std::vector<std::string> consented;    // the step's questions answered Yes
    // Where each word went (old word -> new word, -1: deleted; a word beyond the table stays): known for
    // every step but a deletion that kept some of its words.
    bool wordMapKnown = true;
    std::vector<int> wordMap;
};

/// Answers that take the second button (No) of every question.
constexpr unsigned kDeclineEvery = 0x55555555u;

/// The ID counter position question of the step being run: the answer it takes (an index among the
/// positions offered; 7 of 8 cancels) and where it notes what it offered.
struct ChooserStep {
    int answer = 0;
    std::vector<std::string>* notes = nullptr;
    bool offeredNone = false;  // the question came with no word to offer
    bool asked = false;        // the question came
};
ChooserStep& CurrentChooserStep()
{
    static ChooserStep step;
    return step;
}

std::string Text(int value) { return std::to_string(value); }

PcmStream& Stream() { return ThePcmStream(); }
int Words() { return Stream().wordsPerMinorFrame; }
int Frames() { return Stream().minorFrameCount; }
int Edition() { return Globals().documentEdition; }

// ---- Opening as the display opens a stream --------------------------------------------------------

// The measurement definition methods are decided when the display opens: asked once per document
// where the question applies, answered as the recipe says.
void PrepareDisplay(bool wordFrameOnly)
{
    if (WdfrCreationNeedsChoice())
        (void)WriteProfileText(kSectionVexa, kKeyWdFrCreation, wordFrameOnly ? "1" : "0", Globals().iniPath);
    SetWdfrCreationFromSetting();
}

bool OpenLink(SequenceUser& user, const std::string& path, bool wordFrameOnly)
{
    if (!ProcessTmatsFile(&user, path, false, false))
        return false;
    if (LoadStream(&user, kLink) != kLoadPcm)
        return false;
    PrepareDisplay(wordFrameOnly);
    return true;
}

// ---- Operations -------------------------------------------------------------------------------------

std::vector<std::string> MeasurementNames()
{
    std::vector<std::string> names;
    for (const auto& [name, cells] : EditorPlaces())
        names.push_back(name);
    return names;
}

// The location types the data word editor offers for a new measurement of |fwp|.
std::vector<std::string> OfferedTypes(int fwp)
{
    const PcmStream& s = Stream();
    const int edition = Edition();
    std::vector<std::string> types;
    // A column the program made takes only word/frame locations.
    if (edition < 2011 && !s.createWdfrEntries && !IsSubframeInUse(fwp)) {
        const int type = s.GetFwpType(fwp);
        if (type == kFwpSubframeColumn)
            types = {"SF", "SFSC", "SFFR"};
        else if (type == kFwpIdCounterWord)
            types = {"MF"};
        else
            types = {"MF", "MFSC", "MFFR"};
    }
    if (edition >= 2004 && edition < 2011)
        types.push_back("WDFR");
    if (edition >= 2011)
        types = {"WDFR"};
    return types;
}

bool IsSupercommutated(const SubframeDefinition* subframe)
{
    return subframe != nullptr && !subframe->supercommutation.empty() && !EqualNoCase(subframe->supercommutation, "NO");
}

// The frames of a word/frame fragment as the entry form takes them: before 106-09 the end follows from
// the interval (0: the start frame only, else the last frame).
void SetFragmentFrames(WordFrameFragment& f, int start, int interval, int steps)
{
    const int frames = Frames();
    f.startFrame = std::clamp(start, 1, frames);
    f.frameInterval = std::clamp(interval, 0, frames);
    if (Edition() >= 2009)
        f.endFrame = f.frameInterval == 0 ? f.startFrame : std::min(frames, f.startFrame + f.frameInterval * steps);
    else
        f.endFrame = f.frameInterval == 0 ? f.startFrame : frames;
}

// A second fragment of the first location at word |word|, as the entry form's fragment count and a
// row edit make it.
void AddSecondFragment(DataWordEdit& edit, int word)
{
    WordFrameLocation& location = edit.wordFrame.locations.front();
    WordFrameFragment copy = location.fragments.front();
    copy.wordInterval = 0;
    copy.startWord = word;
    copy.endWord = word;
    copy.fragmentPosition = 2;
    location.fragments.front().transferOrder = "M";
    copy.transferOrder = "L";
    location.fragments.push_back(copy);
    location.wordLength = 0;
    for (const WordFrameFragment& each : location.fragments)
        location.wordLength += Stream().GetFwpWordLength(each.startWord);
}

// The word/frame entry form on |f| as a user fills it from |row| (word, word range, frame, frame range):
// the form offers every data word and every minor frame, intervals from 0, and from 106-09 the ends
// (before, they follow from the interval: the start alone, or the last word or frame).
void FillWordFrameEntry(WordFrameFragment& f, const std::array<int, 5>& row)
{
    const int lastWord = std::max(1, Words() - 1);
    const int frames = std::max(1, Frames());
    const bool ends = Edition() >= 2009;
    static constexpr int kIntervals[] = {0, 0, 0, 1, 2, 3, 4, 5};
    f.startWord = 1 + row[1] % lastWord;
    f.wordInterval = std::min(lastWord, kIntervals[row[2] % 8]);
    if (!ends)
        f.endWord = f.wordInterval == 0 ? f.startWord : lastWord;
    else if ((row[2] & 0x80) != 0)  // an end the user picks anywhere, before the start too
        f.endWord = 1 + (row[2] >> 3) % lastWord;
    else
        f.endWord = (row[2] & 0x40) != 0 ? lastWord : std::min(lastWord, f.startWord + f.wordInterval * ((row[2] >> 3) % 4));
    f.startFrame = 1 + row[3] % frames;
    f.frameInterval = std::min(frames, kIntervals[row[4] % 8]);
    if (!ends)
        f.endFrame = f.frameInterval == 0 ? f.startFrame : frames;
    else if ((row[4] & 0x80) != 0)
        f.endFrame = 1 + (row[4] >> 3) % frames;
    else
        f.endFrame = (row[4] & 0x40) != 0 ? frames : std::min(frames, f.startFrame + f.frameInterval * ((row[4] >> 3) % 4));
}

// The word/frame list of the data word editor changed by |rows| as a user changes it: an entry edited,
// a location added (a copy of the last location's first entry, then edited), a location's number of
// fragments set on its first entry (new fragments copy it, without word interval), an entry deleted (a
// location's first entry stands for the location), a fragment's transfer order, or (from 106-11) the ID
// counter chosen. Each location's word length is its fragments' bits, as the form counts them.
std::string ApplyWordFrameRows(DataWordEdit& edit, const std::vector<std::array<int, 5>>& rows)
{
    std::vector<WordFrameLocation>& locations = edit.wordFrame.locations;
    std::string done;
    for (const std::array<int, 5>& row : rows) {
        const int kind = row[0] % 8;
        if (kind == 3 || locations.empty()) {
            WordFrameFragment f = locations.empty() ? WordFrameFragment{} : locations.back().fragments.front();
            f.fragmentPosition = 1;
            if (f.bitMask.empty())
                f.bitMask = "FW";
            if (f.transferOrder.empty())
                f.transferOrder = "D";
            FillWordFrameEntry(f, row);
            locations.push_back({0, {f}});
            done += FormatText("; add location %d,%d,%d/%d,%d,%d", f.startWord, f.wordInterval, f.endWord, f.startFrame,
                               f.frameInterval, f.endFrame);
            continue;
        }
        const size_t l = static_cast<size_t>((row[0] >> 3) % static_cast<int>(locations.size()));
        std::vector<WordFrameFragment>& fragments = locations[l].fragments;
        if (fragments.empty()) {
            locations.erase(locations.begin() + static_cast<std::ptrdiff_t>(l));
            continue;
        }
        const size_t k = static_cast<size_t>((row[0] >> 5) % static_cast<int>(fragments.size()));
        switch (kind) {
        case 4: {
            const size_t wanted = static_cast<size_t>(1 + row[1] % 3);
            WordFrameFragment copy = fragments.front();
            copy.wordInterval = 0;
            while (fragments.size() < wanted) {
                copy.fragmentPosition = static_cast<int>(fragments.size()) + 1;
                fragments.push_back(copy);
            }
            fragments.resize(wanted);
            done += FormatText("; location %zu fragments %zu", l + 1, wanted);
            break;
        }
        case 5:
            if (k == 0)
                locations.erase(locations.begin() + static_cast<std::ptrdiff_t>(l));
            else
                fragments.erase(fragments.begin() + static_cast<std::ptrdiff_t>(k));
            for (WordFrameLocation& each : locations)
                for (size_t n = 0; n < each.fragments.size(); ++n)
                    each.fragments[n].fragmentPosition = static_cast<int>(n) + 1;
            done += FormatText("; delete entry %zu of location %zu", k + 1, l + 1);
            break;
        case 6: {
            static constexpr const char* kOrders[] = {"M", "L", "D"};
            fragments[k].transferOrder = kOrders[row[1] % 3];
            done += FormatText("; location %zu fragment %zu order %s", l + 1, k + 1, kOrders[row[1] % 3]);
            break;
        }
        case 7:
            if (Edition() >= 2011 && !Stream().idCounters.empty()) {
                const auto& counters = Stream().idCounters;
                edit.wordFrame.idCounterName = counters[static_cast<size_t>(row[1]) % counters.size()].name;
                done += "; ID counter " + edit.wordFrame.idCounterName;
                break;
            }
            [[fallthrough]];
        default:
            FillWordFrameEntry(fragments[k], row);
            done += FormatText("; location %zu fragment %zu: %d,%d,%d/%d,%d,%d", l + 1, k + 1, fragments[k].startWord,
                               fragments[k].wordInterval, fragments[k].endWord, fragments[k].startFrame,
                               fragments[k].frameInterval, fragments[k].endFrame);
        }
    }
    for (WordFrameLocation& location : locations) {
        location.wordLength = 0;
        for (const WordFrameFragment& f : location.fragments)
            location.wordLength += MaskBitCount(f.startWord, f.bitMask.empty() ? "FW" : f.bitMask, false);
    }
    return done.empty() ? std::string() : " (entries" + done.substr(1) + ")";
}

// Fills the location fields of a new measurement of type |type| from the parameters.
void FillNewLocation(DataWordEdit& edit, const std::string& type, int a, int b)
{
    const int last = Words() - 1;
    edit.locationType = type;
    if (type == "MFSC" || type == "MFFR" || type == "SFSC") {
        edit.method = (a & 1) != 0 ? "E" : "I";
        edit.count = 2 + (a >> 1) % 2;
        edit.interval = 1 + (a >> 2) % 3;
        const int other = type == "SFSC" ? 1 + b % std::max(1, CountSubframeOccurrences(GetSubframeEntry(edit.fwp)->name))
                                         : 1 + b % last;
        edit.everyLocation = {edit.first};
        if (other != edit.first)
            edit.everyLocation.push_back(other);
        std::sort(edit.everyLocation.begin(), edit.everyLocation.end());
        if (type == "MFFR" && edit.method == "E") {
            edit.minorFragments = {{1, "M", edit.fwp, "FW"}};
            if (other != edit.fwp)
                edit.minorFragments.push_back({2, "L", other, "FW"});
        }
    } else if (type == "SFFR") {
        const SubframeDefinition* subframe = GetSubframeEntry(edit.fwp);
        const int positions = std::max(1, CountSubframeOccurrences(subframe->name));
        const int first = std::max(1, edit.first);
        const int other = 1 + b % positions;
        edit.subframeFragments = {{1, subframe->name, first, "M", "FW"}};
        if (other != first)
            edit.subframeFragments.push_back({2, subframe->name, other, "L", "FW"});
    } else if (type == "WDFR") {
        // The editor's first location: the edited cell, every frame on a plain word.
        const PcmStream& s = Stream();
        const bool everyFrame = s.GetFwpType(edit.fwp) == kFwpDataWord;
        WordFrameFragment f{edit.fwp, 0, edit.fwp, edit.frame, everyFrame ? 1 : 0, everyFrame ? s.minorFrameCount : edit.frame,
                            "FW", "D", 1};
        edit.wordFrame = WordFrameDefinition{};
        edit.wordFrame.locations.push_back({s.GetFwpWordLength(edit.fwp), {f}});
        for (const IdCounterDefinition& counter : s.idCounters)
            if (!counter.name.empty() && Edition() >= 2011 && edit.wordFrame.idCounterName.empty())
                edit.wordFrame.idCounterName = counter.name;
        if ((a & 1) != 0)
            SetFragmentFrames(edit.wordFrame.locations.front().fragments.front(), 1 + (a >> 1) % Frames(), b % 3,
                              1 + (b >> 2) % 4);
        if ((b & 0x40) != 0)
            AddSecondFragment(edit, 1 + (edit.fwp + (b >> 4) % 3) % last);
    }
}

// A click on cell (fwp, frame) of the grid opens the data word editor on a new measurement.
bool NewMeasurement(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    const int fwp = 1 + op.p[0] % std::max(1, Words() - 1);
    const bool showAll = (op.p[1] & 1) != 0;
    const int rows = std::max(1, GetDrawnRows(fwp, showAll));
    const int frame = Stream().GetFwpType(fwp) == kFwpIdCounterWord ? 1 : 1 + (op.p[1] >> 1) % rows;
    const std::vector<std::string> types = OfferedTypes(fwp);
    record.title = "new measurement at " + Text(fwp) + "/" + Text(frame);
    if (!IsSelectableCell({fwp, frame}, showAll) || Stream().GetFwpType(fwp) == kFwpSyncPattern || types.empty())
        return false;
    // A cell holding only asynchronous formats opens the format's sheet, not the data word editor.
    if (CountLocations(fwp, frame, false) != 0 && CountLocations(fwp, frame, true) == 0)
        return false;
    const std::string type = types[static_cast<size_t>(op.p[2] % static_cast<int>(types.size()))];
    record.title += " as " + type + " (parameters " + Text(op.p[3]) + ", " + Text(op.p[4]) + ")";
    // The editor refuses word/frame locations in a supercommutated subframe.
    if (type == "WDFR" && IsSupercommutated(GetSubframeEntry(fwp)))
        return false;
    if ((type == "SF" || type == "SFSC" || type == "SFFR") && GetSubframeEntry(fwp) == nullptr)
        return false;
    DataWordEdit edit = ReadDataWord(fwp, frame, nullptr);
    edit.name = "NEW" + Text(step);
    FillNewLocation(edit, type, op.p[3], op.p[4]);
    if (type == "WDFR")
        record.title += ApplyWordFrameRows(edit, op.rows);
    record.edited.insert(edit.name);
    record.local = true;
    return CommitDataWord(&user, edit);
}

// The data word editor opened on measurement |name| where the iterator first finds it.
bool OpenMeasurement(const std::string& name, DataWordEdit& edit)
{
    int fwp = 0;
    int frame = 0;
    const MeasurementLocation* found = FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0);
    if (found == nullptr)
        return false;
    edit = ReadDataWord(fwp, Stream().GetFwpType(fwp) == kFwpIdCounterWord ? 1 : frame, found);
    return true;
}

bool EditMeasurement(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    const std::vector<std::string> names = MeasurementNames();
    if (names.empty()) {
        record.title = "edit a measurement (none)";
        return false;
    }
    const std::string name = names[static_cast<size_t>(op.p[0] % static_cast<int>(names.size()))];
    DataWordEdit edit;
    if (!OpenMeasurement(name, edit)) {
        record.title = "edit " + name + " (not found)";
        return false;
    }
    record.edited.insert(name);
    record.local = true;
    // The word/frame list edited entry by entry (a measurement of another type made word/frame first,
    // where the editor offers that type for its cell).
    if (!op.rows.empty() && op.p[1] % 4 != 1 && op.p[1] % 4 != 3) {
        const std::vector<std::string> types = OfferedTypes(edit.fwp);
        if (edit.locationType != "WDFR") {
            if (std::find(types.begin(), types.end(), "WDFR") == types.end() ||
                IsSupercommutated(GetSubframeEntry(edit.fwp)))
                return false;
            edit.locationType = "WDFR";
            FillNewLocation(edit, "WDFR", 0, 0);
        }
        if (op.p[1] % 4 == 0) {
            edit.name = "REN" + Text(step);
            record.edited.insert(edit.name);
        }
        record.title = "edit the word/frame entries of " + name + (edit.name != name ? " renamed " + edit.name : "") +
                       ApplyWordFrameRows(edit, op.rows);
        const bool done = CommitDataWord(&user, edit);
        if (done && edit.name != name)
            record.renamedFrom.insert(name);
        return done;
    }
    switch (op.p[1] % 4) {
    case 0: {  // Rename
        edit.name = "REN" + Text(step);
        record.title = "rename " + name + " to " + edit.name;
        record.edited.insert(edit.name);
        const bool done = CommitDataWord(&user, edit);
        if (done)
            record.renamedFrom.insert(name);
        return done;
    }
    case 1:  // Delete
        record.title = "delete measurement " + name;
        return DeleteDataWordMeasurement(&user, name);
    case 2: {  // Its places
        record.title = "edit the places of " + name + " (" + edit.locationType + ", parameters " + Text(op.p[2]) + ", " +
                       Text(op.p[3]) + ")";
        if (edit.locationType == "WDFR" && !edit.wordFrame.locations.empty() &&
            !edit.wordFrame.locations.front().fragments.empty()) {
            WordFrameFragment& f = edit.wordFrame.locations.front().fragments.front();
            SetFragmentFrames(f, 1 + op.p[2] % Frames(), op.p[3] % 3, 1 + (op.p[3] >> 2) % 4);
        } else if (edit.locationType == "MFSC" || edit.locationType == "SFSC" || edit.locationType == "MFFR") {
            edit.method = "I";
            edit.count = 1 + op.p[2] % 3;
            edit.interval = 1 + op.p[3] % 3;
        } else {
            edit.parity = (op.p[2] & 1) != 0 ? "EV" : "OD";
        }
        return CommitDataWord(&user, edit);
    }
    default: {  // Move (the editor offers it for minor frame and subframe measurements before 106-11)
        const std::vector<MoveTarget> targets = ListMoveTargets();
        record.title = "move " + name;
        if (Edition() >= 2011 || (edit.locationType != "MF" && edit.locationType != "SF") || targets.empty())
            return false;
        const MoveTarget& target = targets[static_cast<size_t>(op.p[2] % static_cast<int>(targets.size()))];
        record.title += " to " + target.text;
        return MoveDataWord(&user, edit, target);
    }
    }
}

// The ID counter dialog on a new counter: OK with its values (the end frame perhaps changed), or Cancel,
// which takes the counter back.
bool CreateIdCounter(SequenceUser& user, int fwp, int choice, StepRecord& record)
{
    record.title += ", new ID counter";
    if (!AddIdCounterDefinition(&user, fwp))
        return false;
    const IdCounterDefinition* made = GetIdCounterDefinition(fwp);
    if (made == nullptr || (choice & 0x80) != 0) {
        (void)DeleteIdCounter(nullptr, fwp);
        return false;
    }
    IdCounterDefinition edited = *made;
    if ((choice & 1) != 0 && Frames() >= 2) {
        const int end = 2 + (choice >> 1) % (Frames() - 1);
        if (CheckIdCounterFrame(&user, false, end, TextToInt(edited.startFrame)))
            edited.endFrame = Text(end);
        record.title += " ending at frame " + edited.endFrame;
    }
    if (!SaveIdCounterEdit(&user, fwp, edited)) {
        (void)DeleteIdCounter(nullptr, fwp);
        return false;
    }
    return true;
}

// The subframe dialog on a new column: OK with the name, depth and supercommutation chosen, or (when
// the definition is refused) Cancel, which takes the column back.
bool CreateSubframe(SequenceUser& user, int fwp, int a, int b, int step, StepRecord& record)
{
    record.title += ", new subframe";
    if (!SelectIdCounter(&user, fwp, nullptr, 0, 0, 1, 0))
        return false;
    const SubframeDefinition* made = GetSubframeEntry(fwp);
    if (made == nullptr)
        return false;
    const SubframeDefinition current = *made;
    SubframeDefinition edited = current;
    if ((a & 1) != 0)
        edited.name = "SUB" + Text(step);
    const int counterWord = GetIdCounterWordOfSubframe(fwp);
    const int counterDepth = counterWord >= 0 ? GetFwpDepth(counterWord) : Frames();
    edited.depth = counterDepth >= 2 ? Text(2 + (a >> 1) % (counterDepth - 1)) : std::string();
    std::vector<int> every;
    if ((b & 1) != 0) {
        edited.supercommutation = Text(2 + (b >> 1) % 2);
        edited.locationDefinition = "FI";
        edited.locationInterval = Text(1 + (b >> 2) % 3);
    } else if ((b & 8) != 0) {
        every = {fwp, fwp + 1 + (b >> 4) % 3};
        edited.locationDefinition = "EL";
        edited.supercommutation = Text(static_cast<int>(every.size()));
        edited.locationInterval = "0";
    } else {
        edited.supercommutation = "NO";
        edited.locationDefinition = "NA";
        edited.locationInterval = "0";
    }
    record.title += " " + edited.name + " depth " + edited.depth + " supercommutation " + edited.supercommutation + " " +
                    edited.locationDefinition + " " + edited.locationInterval;
    if (ValidateAndSaveSubframe(&user, fwp, edited, current, edited.locationDefinition == "EL" ? &every : nullptr))
        return true;
    (void)DeleteSubframeDefinition(nullptr, fwp, true);
    return false;
}

// A click on the label of a data word (from 106-11 also of a program-made column): a new ID counter, or
// before 106-11 the user's choice of an ID counter or a subframe column.
bool NewColumn(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    const int fwp = 1 + op.p[0] % std::max(1, Words() - 1);
    const int type = Stream().GetFwpType(fwp);
    record.title = "label " + Text(fwp);
    const bool madeColumn = Edition() >= 2011 && type == kFwpSubframeColumn;
    if ((type != kFwpDataWord && !madeColumn) || !CanStartSubcommutatedColumn(&user, fwp))
        return false;
    if (Edition() >= 2011)
        return CreateIdCounter(user, fwp, op.p[2], record);
    // "Create Subframe" is disabled while measurements are made by word and frame only.
    if ((op.p[1] & 1) != 0 && !Stream().createWdfrEntries)
        return CreateSubframe(user, fwp, op.p[3], op.p[4], step, record);
    return CreateIdCounter(user, fwp, op.p[2], record);
}

// The label of an ID counter word (its dialog) or, before 106-11, of a subframe the user defined (its
// definition): a rename, a frame or depth change, supercommutation on or off, or Delete.
bool EditColumn(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    std::vector<int> columns;
    for (int fwp = 1; fwp < Words(); ++fwp) {
        const int type = Stream().GetFwpType(fwp);
        const SubframeDefinition* subframe = GetSubframeEntry(fwp);
        if (type == kFwpIdCounterWord || (Edition() < 2011 && subframe != nullptr && subframe->hidden == 0))
            columns.push_back(fwp);
    }
    if (columns.empty()) {
        record.title = "edit a column label (none)";
        return false;
    }
    const int fwp = columns[static_cast<size_t>(op.p[0] % static_cast<int>(columns.size()))];
    const int choice = op.p[1] % 4;
    if (Stream().GetFwpType(fwp) == kFwpIdCounterWord) {
        const IdCounterDefinition* counter = GetIdCounterDefinition(fwp);
        if (counter == nullptr)
            return false;
        IdCounterDefinition edited = *counter;
        record.title = "ID counter " + counter->name + " at " + Text(fwp);
        if (choice == 2) {
            record.title += ": delete";
            return DeleteIdCounter(&user, fwp);
        }
        if (choice == 0) {
            edited.name = "CTR" + Text(step);
            record.title += ": rename to " + edited.name;
        } else {
            const bool initial = choice == 3;
            const int frame = 1 + op.p[2] % std::max(1, Frames());
            const int other = TextToInt(initial ? edited.endFrame : edited.startFrame);
            record.title += std::string(initial ? ": start frame " : ": end frame ") + Text(frame);
            if (!CheckIdCounterFrame(&user, initial, frame, other))
                return false;
            (initial ? edited.startFrame : edited.endFrame) = Text(frame);
        }
        return SaveIdCounterEdit(&user, fwp, edited);
    }
    const SubframeDefinition current = *GetSubframeEntry(fwp);
    SubframeDefinition edited = current;
    record.title = "subframe " + current.name + " at " + Text(fwp);
    if (choice == 3) {
        record.title += ": delete";
        return DeleteSubframeDefinition(&user, fwp, true);
    }
    std::vector<int> every;
    if (choice == 0) {
        edited.name = "SUB" + Text(step);
        record.title += ": rename to " + edited.name;
    } else if (choice == 1) {
        const int counterWord = GetIdCounterWordOfSubframe(fwp);
        const int counterDepth = counterWord >= 0 ? GetFwpDepth(counterWord) : Frames();
        if (counterDepth < 2)
            return false;
        edited.depth = Text(2 + op.p[2] % (counterDepth - 1));
        record.title += ": depth " + edited.depth;
    } else if (IsSupercommutated(&current)) {
        edited.supercommutation = "NO";
        edited.locationDefinition = "NA";
        edited.locationInterval = "0";
        record.title += ": not supercommutated";
    } else {
        // The dialog refuses supercommutation while a position holds a word/frame measurement.
        if (Edition() >= 2004) {
            int column = 0;
            int row = 0;
            for (int n = 1; GetSubframeOccurrence(current.name, n, &column, &row) == 1; ++n) {
                const MeasurementLocation* head = GetCellByIndex(column, row);
                if (head != nullptr && EqualNoCase(head->locationType, "WDFR"))
                    return false;
            }
        }
        edited.supercommutation = Text(2 + op.p[2] % 2);
        edited.locationDefinition = "FI";
        edited.locationInterval = Text(1 + op.p[3] % 3);
        record.title += ": supercommutated " + edited.supercommutation + " FI " + edited.locationInterval;
    }
    // The dialog's OK without a change saves nothing.
    if (edited.name == current.name && edited.depth == current.depth && edited.supercommutation == current.supercommutation &&
        edited.locationDefinition == current.locationDefinition && edited.locationInterval == current.locationInterval)
        return false;
    return ValidateAndSaveSubframe(&user, fwp, edited, current, nullptr);
}

bool RunOperation(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    const int words = Words();
    const int last = std::max(1, words - 1);
    record.wordsMoved = op.code % kOperationKinds >= 2 && op.code % kOperationKinds <= 5;
    switch (op.code % kOperationKinds) {
    case 0:
    case 1: {  // The sheet's number of minor frames
        const int count = 1 + op.p[0] % 16;
        record.title = "minor frames " + Text(Frames()) + " -> " + Text(count);
        return ApplyMinorFrameCount(&user, count);
    }
    case 2: {  // The sheet's words per minor frame
        const int count = words + (op.p[0] % 5 == 2 ? 1 : op.p[0] % 5 - 2);
        record.title = "words per minor frame " + Text(words) + " -> " + Text(count);
        if (!CanRaiseWordsPerMinorFrame(&user, count) || !ApplyWordsPerMinorFrame(&user, count, true))
            return false;
        DescribeLocationsAfterFwpChange();
        return true;
    }
    case 3: {  // Insert FWPs
        const int after = op.p[0] % words;
        const int count = 1 + op.p[1] % 2;
        record.title = "insert " + Text(count) + " FWPs after " + Text(after);
        if (!CanInsertBlankFwps(&user, after, count) || !ApplyWordsPerMinorFrame(&user, words + count, true) ||
            !InsertBlankFwps(&user, after, count))
            return false;
        for (int word = 0; word < words; ++word)
            record.wordMap.push_back(word > after ? word + count : word);
        return true;
    }
    case 4: {  // Delete FWPs
        const int first = 1 + op.p[0] % last;
        const int end = std::min(last, first + op.p[1] % 3);
        record.title = "delete FWPs " + Text(first) + ".." + Text(end);
        const bool deleted = vexa::DeleteFwps(&user, first, end);
        // Each word deleted or none: which words a partial deletion kept is not followed.
        if (Words() == words - (end - first + 1)) {
            for (int word = 0; word < words; ++word)
                record.wordMap.push_back(word < first ? word : word > end ? word - (end - first + 1) : -1);
        } else if (Words() != words) {
            record.wordMapKnown = false;
        }
        return deleted;
    }
    case 5: {  // Move FWPs
        const int first = 1 + op.p[0] % last;
        const int end = std::min(last, first + op.p[1] % 2);
        const int after = op.p[2] % words;
        record.title = "move FWPs " + Text(first) + ".." + Text(end) + " behind " + Text(after);
        if (!CanMoveFwps(first, end, after) || !MoveFwpBlock(&user, first, end, after))
            return false;
        std::vector<int> order(static_cast<size_t>(words));  // order[new] = old
        for (int word = 0; word < words; ++word)
            order[static_cast<size_t>(word)] = word;
        if (after > end)
            std::rotate(order.begin() + first, order.begin() + end + 1, order.begin() + after + 1);
        else
            std::rotate(order.begin() + after + 1, order.begin() + first, order.begin() + end + 1);
        record.wordMap.assign(static_cast<size_t>(words), 0);
        for (int now = 0; now < words; ++now)
            record.wordMap[static_cast<size_t>(order[static_cast<size_t>(now)])] = now;
        return true;
    }
    case 6:
    case 7: return NewMeasurement(user, op, step, record);
    case 8: return EditMeasurement(user, op, step, record);
    case 9: return NewColumn(user, op, step, record);
    case 10: return EditColumn(user, op, step, record);
    default:  // Initialize Undefined Measurements, the attributes offered kept
        record.title = "Initialize Undefined Measurements";
        record.local = true;
        return GenerateDataWordDefinitions(&user, [](GeneratedMeasurementDefaults&) { return true; }) != 0;
    }
}

// ---- The checks after a save ------------------------------------------------------------------------

struct Snapshot {
    std::vector<std::string> grid;
    SequencePlaces places;
    SequencePlaces shown;
};

Snapshot Take() { return {ShownGridLines(), EditorPlaces(), ShownPlaces()}; }

struct Problem {
    std::string what;
    std::vector<std::string> details;
};

/// Thrown instead of the abort when a failure is not the one being minimised.
struct OtherFailure {};

/// |text| on one line, cut to |length| characters.
std::string OneLine(const std::string& text, size_t length)
{
    std::string line = text.substr(0, length);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    return line;
}

/// False when PCM_SEQUENCE_EXPECT is set and |report| lacks one of its "&&"-separated texts.
bool ReportHasExpectedTexts(const std::string& report)
{
    const char* expected = std::getenv("PCM_SEQUENCE_EXPECT");
    if (expected == nullptr)
        return true;
    const std::string texts = expected;
    for (size_t at = 0; at <= texts.size();) {
        size_t end = texts.find("&&", at);
        if (end == std::string::npos)
            end = texts.size();
        if (report.find(texts.substr(at, end - at)) == std::string::npos)
            return false;
        at = end + 2;
    }
    return true;
}

/// What the parser kit's log says beyond its note on a stream without measurements (when it has none).
std::string KitComplaints(std::string log, bool noMeasurements)
{
    const std::string empty = "Warning: No measurements found in D section for Data Link '" + std::string(kLink) + "'.";
    if (const size_t at = log.find(empty); noMeasurements && at != std::string::npos)
        log.erase(at, empty.size());
    const size_t first = log.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : log.substr(first);
}

/// True when a message of |messages| names |name| (not as part of a longer name).
bool Named(const std::vector<std::string>& messages, const std::string& name)
{
    const auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    for (const std::string& text : messages)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const size_t end = at + name.size();
            if ((at == 0 || !nameChar(text[at - 1])) && (end >= text.size() || !nameChar(text[end])))
                return true;
        }
    return false;
}

/// How many names the messages of |messages| leave unsaid with "and N more": a question that names
/// a long list names its first entries and counts the rest.
size_t CountedBeyondTheNames(const std::vector<std::string>& messages)
{
    size_t counted = 0;
    for (const std::string& text : messages)
        for (size_t at = text.find("and "); at != std::string::npos; at = text.find("and ", at + 1)) {
            size_t end = at + 4;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0)
                ++end;
            if (end > at + 4 && text.compare(end, 5, " more") == 0)
                counted += static_cast<size_t>(std::strtoul(text.c_str() + at + 4, nullptr, 10));
        }
    return counted;
}

class SequenceRun {
public:
    SequenceRun(const SequenceStream& stream, const std::string& folder) : stream_(stream), folder_(folder) {}

    /// Reports the failure and aborts. With PCM_SEQUENCE_EXPECT set (minimising one finding: texts
    /// separated by "&&") a report that does not contain each of them ends the input quietly instead.
    void Fail(int step, const std::vector<Problem>& problems) const
    {
        std::string report = FormatText("\npcm_sequence: ORACLE FAILURE after step %d of %zu, edition 106-%02d\n", step,
                                        steps_.size() - 1, stream_.edition % 100);
        report += "stream: " + stream_.summary + (stream_.wordFrameOnly ? " (word/frame only when asked)" : "") + "\n";
        for (size_t i = 0; i < steps_.size(); ++i) {
            const StepRecord& s = steps_[i];
            report += FormatText("  step %zu: %s%s\n", i, s.title.c_str(), i == 0 ? "" : s.changed ? " (done)" : " (refused)");
            for (const std::string& m : s.messages)
                report += "      [message] " + OneLine(m, 200) + "\n";
        }
        for (const Problem& p : problems) {
            report += "DIFFERS: " + p.what + "\n";
            for (size_t i = 0; i < p.details.size() && i < 24; ++i)
                report += "    " + OneLine(p.details[i], 400) + "\n";
            if (p.details.size() > 24)
                report += FormatText("    ... (%zu lines)\n", p.details.size());
        }
        if (!ReportHasExpectedTexts(report))
            throw OtherFailure{};
        std::fputs(report.c_str(), stderr);
        std::abort();
    }

    /// Opens the recipe's file; false when the program cannot open it (no oracle applies then).
    bool Start(const std::string& input)
    {
        steps_.push_back({"open the stream, commit and save it unchanged", true, {}, {}, false, false, {}, {}, true, {}});
        SequenceUser user;
        CurrentChooserStep() = {};
        if (!OpenLink(user, input, stream_.wordFrameOnly))
            return false;
        const bool noWordForACounter = CurrentChooserStep().offeredNone;
        // A range of some frames before 106-11 needs a column: the program may make its ID counter at open.
        counterMadeAtOpen_ = CurrentChooserStep().asked;
        CurrentChooserStep() = {};
        loadMessages_ = user.Messages();
        classChangedAtOpen_ = stream_.text.find("P-1\\TF:ONE;") != std::string::npos &&
                              Stream().typeFormat.compare(0, 3, "ONE") != 0;
        // A file that arrives is read whole, and the same by both readers.
        std::vector<std::string> missing;
        const SequencePlaces loaded = EditorPlaces();
        for (const std::string& name : stream_.measurements)
            if (loaded.count(name) == 0)
                missing.push_back("measurement " + name);
        for (const std::string& name : stream_.asyncFormats) {
            bool found = false;
            for (int n = 1; n <= Stream().asyncFormatCount; ++n)
                found = found || (Stream().GetAsyncName(n) == name && FindAsyncFormatInRange(-1, -1, n) == n);
            if (!found)
                missing.push_back("asynchronous format " + name);
        }
        // A measurement the grid cannot show as the file states it (frames that are no whole rows of a
        // repeating column, a fragment parted over columns of different depth, a range in a
        // supercommutated subframe; a range of some frames where no column can be made) is kept as it
        // stands, named in the load log: from then on it must be written back byte for byte.
        const auto keptUnshown = [&user](const std::string& what) {
            const std::string prefix = "measurement ";
            return what.rfind(prefix, 0) == 0 &&
                   user.Logs().find("Not placed, kept as it stands: measurement '" + what.substr(prefix.size()) +
                                    "' (") != std::string::npos;
        };
        for (auto it = missing.begin(); it != missing.end();)
            if (keptUnshown(*it)) {
                kept_.insert(it->substr(std::string("measurement ").size()));
                it = missing.erase(it);
            } else {
                ++it;
            }
        (void)noWordForACounter;
        if (!missing.empty()) {
            missing.push_back("load log: " + user.Logs());
            Fail(0, {{"the editor did not read the whole input", missing}});
        }
        loadLog_ = user.Logs();
        input_ = input;
        previous_ = ReadLinkCommands(input, kLink);
        std::string kitLog;
        const SequencePlaces all = KitPlaces(input, Path("kit.log"), kLink, kitLog);
        keptKit_ = KeptOnly(all);
        const SequencePlaces kit = WithoutKept(all);
        // A file the parser kit calls illegal (a measurement on a word that a range of some frames makes a
        // column of, say) is no file a user keeps: the link target's reading oracle covers such files.
        if (!KitComplaints(kitLog, kit.empty() && kept_.empty()).empty())
            return false;
        const std::vector<std::string> differ = PlaceDifferences(EditorPlaces(), "editor", kit, "kit");
        if (!differ.empty()) {
            std::vector<std::string> details = differ;
            details.push_back("kit log: " + kitLog);
            details.push_back("load log: " + user.Logs());
            Fail(0, {{"the editor and the parser kit read the input's cells differently", details}});
        }
        return true;
    }

    /// Runs |op| as step |step| on the open document, commits, saves, reopens and checks.
    void Step(int step, const Operation* op)
    {
        if (op != nullptr)
            steps_.emplace_back();
        StepRecord& record = steps_.back();
        const SequencePlaces before = EditorPlaces();
        const std::vector<int> columnsBefore = ColumnKinds();
        if (op != nullptr) {
            SequenceUser user(op->answers, 8);
            std::vector<std::string> chooserNotes;
            CurrentChooserStep() = {op->code / kOperationKinds, &chooserNotes};
            record.changed = RunOperation(user, *op, step, record);
            CurrentChooserStep() = {};
            record.messages = user.Messages();
            record.consented = user.Consented();
            record.messages.insert(record.messages.end(), chooserNotes.begin(), chooserNotes.end());
        }
        PcmStream& stream = Stream();
        if (record.changed) {
            stream.changed = true;
            (void)stream.UpdateBitsPerMinorFrame();
        }
        Snapshot shown = Take();
        SequenceUser saver;
        const std::string saved = Path("step" + Text(step) + ".tma");
        std::vector<Problem> problems;
        if (!CommitChanges(&saver))
            problems.push_back({"the commit failed", saver.Messages()});
        if (!SaveTmatsFileAs(&saver, saved))
            problems.push_back({"the save failed", saver.Messages()});
        if (!problems.empty())
            Fail(step, problems);
        if (CloseTmatsFile(&saver, false) != CloseResult::Closed)
            Fail(step, {{"the document was not closed", saver.Messages()}});
        // PCM_SEQUENCE_KEEP names a folder that keeps a copy of each step's saved file, to read a failure.
        if (const char* keep = std::getenv("PCM_SEQUENCE_KEEP"); keep != nullptr && *keep != '\0') {
            std::error_code ignored;
            std::filesystem::copy_file(saved, std::filesystem::path(keep) / ("step" + Text(step) + ".tma"),
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }

        // A question when the program's own file is opened again (a data source for a stream that no
        // longer is embedded, say) is declined: the file is read as it was written.
        SequenceUser reopener(kDeclineEvery, 16);
        if (!OpenLink(reopener, saved, stream_.wordFrameOnly))
            Fail(step, {{"the saved file does not open or has no stream " + std::string(kLink), reopener.Messages()}});
        Snapshot reopened = Take();
        // A measurement kept as the input stated it, written back so, may be placed when the file is read
        // again after a step made its places whole (frames lowered under its range, say): from then on
        // it is compared as any other; the cells it takes are left out of this step's grid comparisons.
        std::set<std::string> emerged;
        for (const std::string& name : kept_)
            if (reopened.places.count(name) != 0)
                emerged.insert(name);
        // Such a measurement follows its words: the parser kit reads it where the step put its words.
        std::string kitLog;
        const SequencePlaces all = KitPlaces(saved, Path("kit.log"), kLink, kitLog);
        // (Other steps may change its cells with the format: a range without an end runs to the last word
        // or minor frame, whatever the count.)
        if (record.wordMapKnown && !record.wordMap.empty()) {
            std::vector<std::string> moved;
            for (const auto& [name, cells] : keptKit_) {
                if (Named(record.consented, name))
                    continue;
                std::set<std::pair<int, int>> expected;
                for (const auto& [word, frame] : cells) {
                    const int now = word >= 0 && word < static_cast<int>(record.wordMap.size())
                                        ? record.wordMap[static_cast<size_t>(word)] : word;
                    if (now >= 0)
                        expected.insert({now, frame});
                }
                const auto found = all.find(name);
                if ((found == all.end() ? std::set<std::pair<int, int>>{} : found->second) != expected)
                    moved.push_back(name);
            }
            if (!moved.empty())
                problems.push_back({"a measurement kept as it stands is not read where its words went", moved});
        }
        if (!emerged.empty()) {
            record.messages.push_back("(placed after the reopen, kept before:");
            for (const std::string& name : emerged) {
                record.messages.back() += " " + name;
                kept_.erase(name);
            }
            record.messages.back() += ")";
            std::set<std::pair<int, int>> cells;
            for (const std::string& name : emerged)
                cells.insert(reopened.places[name].begin(), reopened.places[name].end());
            const auto inCells = [&cells](const std::string& line) {
                for (const auto& [word, frame] : cells)
                    if (line.find(" " + Text(word) + "/" + Text(frame) + " ") != std::string::npos)
                        return true;
                return false;
            };
            for (Snapshot* snapshot : {&shown, &reopened}) {
                snapshot->grid.erase(std::remove_if(snapshot->grid.begin(), snapshot->grid.end(), inCells),
                                     snapshot->grid.end());
                for (const std::string& name : emerged) {
                    snapshot->shown.erase(name);
                    snapshot->places.erase(name);
                }
            }
        }
        // One that a question answered Yes named may lose cells (its locations in the minor frames cut),
        // never take others.
        if (!record.wordsMoved) {
            std::vector<std::string> grown;
            for (const auto& [name, cells] : keptKit_) {
                const auto found = all.find(name);
                if (Named(record.consented, name) && emerged.count(name) == 0 && found != all.end() &&
                    !std::includes(cells.begin(), cells.end(), found->second.begin(), found->second.end()))
                    grown.push_back(name);
            }
            if (!grown.empty())
                problems.push_back({"a measurement kept as it stands is read in cells it did not have", grown});
        }
        SequencePlaces kit = WithoutKept(all);
        for (const std::string& name : emerged)
            kit.erase(name);
        keptKit_ = KeptOnly(all);

        if (auto d = LineDifferences(shown.grid, reopened.grid); !d.empty())
            problems.push_back({"the grid shown before the save (-) and the reopened grid (+)", d});
        if (auto d = PlaceDifferences(shown.shown, "shown before the save", reopened.shown, "reopened grid"); !d.empty())
            problems.push_back({"every measurement of every cell: the grid before the save and the reopened grid", d});
        if (auto d = PlaceDifferences(shown.shown, "shown before the save", kit, "kit"); !d.empty())
            problems.push_back({"every measurement of every cell: the grid before the save and the parser kit", d});
        if (auto d = PlaceDifferences(shown.places, "before the save", reopened.places, "reopened"); !d.empty())
            problems.push_back({"the editor's places before the save and after the reopen", d});
        if (auto d = PlaceDifferences(reopened.places, "editor", kit, "kit"); !d.empty()) {
            d.push_back("kit log: " + kitLog);
            problems.push_back({"the parser kit's cells of the saved file and the reopened editor's", d});
        } else if (const std::string complaints = KitComplaints(kitLog, reopened.places.empty()); !complaints.empty()) {
            problems.push_back({"the parser kit logged problems reading the program's own file", {complaints}});
        }
        if (auto d = PlaceDifferences(reopened.shown, "grid", reopened.places, "editor"); !d.empty())
            problems.push_back({"the cells the reopened grid draws and the editor's places", d});
        // A measurement goes only where a question of the step named it and was answered Yes.
        std::vector<std::string> lost;
        for (const std::string& name : PlaceNames(before))
            if (reopened.places.count(name) == 0 && record.renamedFrom.count(name) == 0 && !Named(record.consented, name))
                lost.push_back(name + (Named(record.messages, name) ? " (named, but by no question answered Yes)"
                                                                    : " (no message of the step names it)"));
        // The names a question counts without listing them may be these, as many as it counts.
        if (const size_t counted = CountedBeyondTheNames(record.consented); lost.size() > counted) {
            if (counted > 0)
                lost.push_back(FormatText("(the questions answered Yes count %zu more than they name)", counted));
            problems.push_back({"measurements gone that the step did not delete and name", lost});
        }
        if (const std::string logged = NewLogLines(reopener.Logs()); !logged.empty())
            problems.push_back({"reading back the program's own file logged problems", {logged}});
        CompareLinkCommands(step, record, columnsBefore == ColumnKinds(), saved, problems);
        record.messages.insert(record.messages.end(), reopener.Messages().begin(), reopener.Messages().end());

        knownNames_.merge(PlaceNames(before));
        knownNames_.merge(PlaceNames(shown.places));
        knownNames_.merge(PlaceNames(reopened.places));
        knownNames_.merge(PlaceNames(kit));
        const auto outsideInput = CommandsOutsideLink(input_, kLink, knownNames_);
        const auto outsideNow = CommandsOutsideLink(saved, kLink, knownNames_);
        if (outsideInput != outsideNow) {
            const std::vector<std::string> a(outsideInput.begin(), outsideInput.end());
            const std::vector<std::string> b(outsideNow.begin(), outsideNow.end());
            problems.push_back({"the file outside the link (input -, this save +)", LineDifferences(a, b)});
        }
        if (!problems.empty())
            Fail(step, problems);
        if (std::getenv("PCM_SEQUENCE_SHOW") != nullptr)
            std::fprintf(stderr, "step %d: %s%s, measurements %zu -> %zu%s%s\n", step, record.title.c_str(),
                         record.changed ? " (done)" : " (refused)", before.size(), reopened.places.size(),
                         kitLog.empty() ? "" : "; kit log: ", OneLine(kitLog, 400).c_str());
    }

    void Finish()
    {
        SequenceUser closer;
        Check(CloseTmatsFile(&closer, false) == CloseResult::Closed, "pcm_sequence: the document was not closed");
    }

private:
    [[nodiscard]] std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    /// The places of |places| of the measurements kept as the input stated them.
    [[nodiscard]] SequencePlaces KeptOnly(const SequencePlaces& places) const
    {
        SequencePlaces kept;
        for (const std::string& name : kept_)
            if (const auto found = places.find(name); found != places.end())
                kept.insert(*found);
        return kept;
    }

    /// |places| without the measurements kept as the input stated them (the grid does not show them).
    [[nodiscard]] SequencePlaces WithoutKept(SequencePlaces places) const
    {
        for (const std::string& name : kept_)
            places.erase(name);
        return places;
    }

    /// The lines of |log| the load of the input did not log too (a measurement kept as it stands is
    /// named again each time the file is read), numbers aside (its number in the list may change).
    [[nodiscard]] std::string NewLogLines(const std::string& log) const
    {
        const auto withoutDigits = [](std::string text) {
            text.erase(std::remove_if(text.begin(), text.end(),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }),
                       text.end());
            return text;
        };
        const std::string loaded = withoutDigits(loadLog_);
        // The entries on a measurement the reopen keeps as it stands again: their reasons may change with
        // the stream (frames lowered under a supercommutated subframe's range, say), while its commands
        // are compared unchanged.
        const auto namesKept = [this, &log](const std::string& line) {
            for (const std::string& name : kept_)
                if (line.find("'" + name + "'") != std::string::npos &&
                    log.find("Not placed, kept as it stands: measurement '" + name + "'") != std::string::npos)
                    return true;
            return false;
        };
        // The log as entries: a line that begins with blanks goes on with the entry above it.
        std::vector<std::vector<std::string>> entries;
        for (size_t at = 0; at < log.size();) {
            size_t end = log.find('\n', at);
            if (end == std::string::npos)
                end = log.size();
            std::string line = log.substr(at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty()) {
                if (entries.empty() || (line[0] != '\t' && line[0] != ' '))
                    entries.emplace_back();
                entries.back().push_back(line);
            }
            at = end + 1;
        }
        std::string out;
        for (const std::vector<std::string>& entry : entries) {
            std::string whole;
            for (const std::string& line : entry)
                whole += line + "\n";
            if (namesKept(whole))
                continue;
            for (const std::string& line : entry)
                if (loaded.find(withoutDigits(line)) == std::string::npos)
                    out += line + "\n";
        }
        return out;
    }

    /// The kind of every word of the minor frame (a step that leaves them alone makes no column).
    static std::vector<int> ColumnKinds()
    {
        std::vector<int> kinds;
        for (int fwp = 0; fwp < Words(); ++fwp)
            kinds.push_back(Stream().GetFwpType(fwp));
        return kinds;
    }

    /// The link's P and D groups as commands against the previous save (the input at the first save,
    /// where only what the input states must be kept: the program may state more). A step that did
    /// nothing changes no command; a step that edits measurements only, making no column, changes the
    /// commands of no other measurement and none of the P group; a measurement kept as the input
    /// stated it keeps its commands in every save.
    void CompareLinkCommands(int step, const StepRecord& record, bool sameColumns, const std::string& saved,
                             std::vector<Problem>& problems)
    {
        const LinkCommands now = ReadLinkCommands(saved, kLink);
        // A class one stream with class two attributes is made class two, and the message says so.
        // (At open the program does so as it reads the stream.)
        const std::vector<std::string>& messages = step == 0 ? loadMessages_ : record.messages;
        const bool classChanged = (step == 0 && classChangedAtOpen_) ||
            std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
                return m.find("The 'Type Format' attribute has been changed to 'Class 2'") != std::string::npos;
            });
        const auto compare = [&problems, step, classChanged](const std::multiset<std::string>& before,
                                                                           const std::multiset<std::string>& after,
                                                                           const std::string& what) {
            std::vector<std::string> d;
            const std::vector<std::string> a(before.begin(), before.end());
            const std::vector<std::string> b(after.begin(), after.end());
            for (const std::string& line : LineDifferences(a, b))
                if ((step != 0 || line[0] == '-') && !(classChanged && line.rfind("\\TF:", 2) == 2))
                    d.push_back(line);
            if (!d.empty())
                problems.push_back({what + (step == 0 ? " (input -, saved +)" : " (previous save -, this save +)"), d});
        };
        const bool untouched = step == 0 || !record.changed;
        // The ID counter the program made at open for a range of some frames is new in the first save.
        if ((untouched && !(step == 0 && counterMadeAtOpen_)) || (record.local && sameColumns))
            compare(previous_.p, now.p, "the link's P group");
        if (untouched)
            compare(previous_.d, now.d, "the link's D group outside its measurements");
        const std::multiset<std::string> none;
        for (const auto& [name, commands] : previous_.measurements) {
            const bool keptAsRead = kept_.count(name) != 0;
            const bool other = record.local && sameColumns && record.edited.count(name) == 0 &&
                               record.renamedFrom.count(name) == 0;
            if (!untouched && !keptAsRead && !other)
                continue;
            // A measurement the step deleted after a question answered Yes is checked by the cells.
            const auto found = now.measurements.find(name);
            if (found == now.measurements.end() && (record.renamedFrom.count(name) != 0 || Named(record.consented, name)))
                continue;
            // One kept as it stands that such a question named loses the locations it took: checked by
            // the parser kit's cells.
            if (keptAsRead && Named(record.consented, name))
                continue;
            const std::multiset<std::string>& after = found == now.measurements.end() ? none : found->second;
            if (keptAsRead && record.wordsMoved)
                compare(WithoutWordPositions(commands, after), WithoutWordPositions(after, commands),
                        "measurement " + name + "'s commands");
            else
                compare(commands, after, "measurement " + name + "'s commands");
        }
        previous_ = now;
    }

    /// |commands| with the values of their word positions (WP, WI, EWP; MF; MFSC's and MFFR's first word,
    /// interval and every location's word) left out. An MFSC or MFFR by first word and interval that
    /// |other| states by every location (its words no longer evenly spaced) has its location commands
    /// left out.
    [[nodiscard]] static std::multiset<std::string> WithoutWordPositions(const std::multiset<std::string>& commands,
                                                                         const std::multiset<std::string>& other)
    {
        const auto methods = [&commands, &other](const char* code) {
            const std::string interval = std::string(code) + "-#:I;";
            const std::string every = std::string(code) + "-#:E;";
            return (commands.count(interval) != 0 && other.count(every) != 0) ||
                   (commands.count(every) != 0 && other.count(interval) != 0);
        };
        const bool supercomToEvery = methods("MFS1");
        const bool fragmentsToEvery = methods("FMF2");
        // A word/frame location of one range whose words are no longer evenly spaced is stated by one
        // location per word, and a range without an end word that would reach further is given one:
        // where the words went is checked by the parser kit's cells.
        const auto lines = [](const std::multiset<std::string>& of, const char* code) {
            std::multiset<std::string> found;
            for (const std::string& command : of)
                if (command.rfind(code, 0) == 0)
                    found.insert(command);
            return found;
        };
        const bool locationsSplit = lines(commands, "MML\\N-") != lines(other, "MML\\N-");
        const bool endWordAdded = lines(commands, "EWP-").size() != lines(other, "EWP-").size();
        static const char* const kWordCodes[] = {"WP-", "WI-", "EWP-", "MF-", "MFS2-", "MFS4-", "MFSW-",
                                                 "FMF3-", "FMF5-", "FMF6-"};
        std::multiset<std::string> out;
        for (std::string command : commands) {
            if ((supercomToEvery && command.rfind("MFS", 0) == 0 && command.rfind("MFS\\N-", 0) != 0) ||
                (fragmentsToEvery && command.rfind("FMF", 0) == 0 && command.rfind("FMF\\N-", 0) != 0 &&
                 command.rfind("FMF1-", 0) != 0))
                continue;
            if ((locationsSplit && (command.find("-#-") != std::string::npos || command.rfind("MML\\N-", 0) == 0)) ||
                (endWordAdded && command.rfind("EWP-", 0) == 0))
                continue;
            for (const char* code : kWordCodes)
                if (command.rfind(code, 0) == 0)
                    command = command.substr(0, command.find(':') + 1) + "*;";
            out.insert(std::move(command));
        }
        return out;
    }

    const SequenceStream& stream_;
    std::string folder_;
    std::vector<StepRecord> steps_;
    std::set<std::string> knownNames_;
    std::string input_;
    std::string loadLog_;
    std::vector<std::string> loadMessages_;
    bool counterMadeAtOpen_ = false;
    bool classChangedAtOpen_ = false;
    std::set<std::string> kept_;     // measurements the input states in a way the grid cannot show
    LinkCommands previous_;          // the link's commands as the last save (at first the input) wrote them
    SequencePlaces keptKit_;         // the parser kit's cells of the kept measurements in the last save
};

Operation ReadOperation(InputBytes& in)
{
    Operation op;
    op.code = in.Next();
    for (int& p : op.p)
        p = in.Next();
    op.answers = in.Next();
    op.answers |= static_cast<unsigned>(in.Next()) << 8;
    // Odd: one to six entries of the word/frame list follow, five bytes each.
    if (const int entries = in.Extra(); (entries & 1) != 0)
        for (int k = 0; k < 1 + (entries >> 1) % 6; ++k) {
            std::array<int, 5> row{};
            for (int& b : row)
                b = in.Next();
            op.rows.push_back(row);
        }
    return op;
}

void InstallChooser()
{
    SetIdCounterPositionChooser([](UserInteraction*, const std::vector<int>& candidates) {
        ChooserStep& step = CurrentChooserStep();
        const int n = static_cast<int>(candidates.size());
        step.offeredNone = step.offeredNone || n == 0;
        step.asked = true;
        const int chosen = n == 0 || step.answer % 8 == 7 ? 0 : candidates[static_cast<size_t>(step.answer % n)];
        if (step.notes != nullptr) {
            std::string note = "Enter ID Counter FWP: offered";
            for (const int fwp : candidates)
                note += " " + Text(fwp);
            step.notes->push_back(note + ", chosen " + Text(chosen));
        }
        return chosen;
    });
}

}  // namespace
}  // namespace vexa::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    using namespace vexa::fuzz;
    // The user's settings start empty for each input (the definition methods' choice is stored there).
    StartInputWithoutSettings();
    FuzzEnvironment& environment = FuzzEnvironment::Get();
    InstallChooser();

    InputBytes in(data, size);
    const SequenceStream stream = BuildSequenceStream(in);
    // The edition of a file without an edition command is the user's setting.
    if (stream.edition < 1999)
        (void)WriteProfileText(kSectionVexa, kKeyIrigInputVersion, "96", Globals().iniPath);
    const std::string source = environment.InputFile("input.tma");
    {
        std::ofstream out(source, std::ios::binary);
        out << stream.text;
    }
    if (std::getenv("PCM_SEQUENCE_SHOW") != nullptr)
        std::fprintf(stderr, "%s\n%s\n", stream.summary.c_str(), stream.text.c_str());

    SequenceRun run(stream, environment.InputFolder());
    bool finished = false;
    try {
        if (run.Start(source)) {
            run.Step(0, nullptr);
            for (int step = 1; step <= kMaxSteps && !in.AtEnd(); ++step) {
                const Operation op = ReadOperation(in);
                run.Step(step, &op);
            }
            run.Finish();
            finished = true;
        }
    } catch (const OtherFailure&) {
    }
    if (!finished) {
        SequenceUser closer;
        (void)CloseTmatsFile(&closer, false);
    }
    Check(!Globals().fileOpen, "pcm_sequence: a document is still open");
    ExpectEmptyFolder(WorkFolderPath(), "the sequence of PCM edits");
    SetIdCounterPositionChooser({});
    EndInputWithoutSettings();
    return 0;
}
