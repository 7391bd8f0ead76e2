// tests/fuzz/pcm_sequence_fuzz.cpp: a small PCM stream chosen by the input, then a sequence of the PCM
// windows' own operations (the attributes sheet's fields, the grid's commands, the data word editor's
// fields, the ID counter, subframe, frame sync, asynchronous format and tagged data dialogs, Initialize
// Undefined Measurements and the measurement database's drop and update), the user's answers drawn from
// the input. After each operation the stream is committed, the document saved and reopened, and the
// result must hold what the window showed:
// - the grid before the save and the reopened grid: labels, word lengths, each cell's text and every row
//   of each cell's list of contents (every measurement of the cell, with its type, mask, parity and
//   orders), and every measurement of every cell against the parser kit's reading of the saved file;
// - what the grid shows of each measurement beyond its cells, before the save, after the reopen and as
//   the parser kit reads the saved file: each word's length, each location's mask (the bits of its
//   word), each fragment's number and transfer order, each measurement's parity, parity transfer order
//   and transfer order, a fragmented one's reconstructed word length and a word/frame location's word
//   length, and each tagged measurement's tags; every stated word length is the bits its fragments hold;
// - the editor's places before and after, the reopened editor against the kit, the reopened grid
//   against the editor;
// - the link's P and D groups as commands: at the first save every command of the input kept byte for
//   byte; after a step that did nothing, every command as the previous save wrote it; after a step on
//   the attributes sheet's own fields, every command but those of the fields; after a step that edits
//   measurements only and makes no column, the P group and every other measurement's commands; a
//   measurement the input states in a way the grid cannot show (named in the load log as kept as it
//   stands) keeps its commands in every save, unless a question of the step answered Yes named it: then
//   it may lose locations, and the parser kit reads no cell of it that it did not read before;
// - the rest of the file against the input (C groups keyed by their measurement's name), and the C group
//   of every measurement the step did not touch as the previous save wrote it;
// - no measurement gone unless a question of the step named it (or counted it among "N more") and was
//   answered Yes (a rename takes its old name away);
// - neither the editor nor the parser kit complaining when they read the program's own file.
// A commit the editor refuses (with its message) is fine; what it accepts must be saved as shown.
// A failure names the step, the stream and what differed, and aborts.
//
// Reach: every control of the PCM windows that changes the P or D group, and the operation that draws
// it (RunOperation's cases by the operation byte; W1..W17 the second widening's, RunWideOperation).
// | window: control                                   | drawn by                                          |
// |---------------------------------------------------|---------------------------------------------------|
// | sheet: PCM code, non-standard code, encryption,   | W7 SheetField (the code sets "randomized" and     |
// |   polarity, auto polarity, data direction,        |   that the randomizer length, as the page does)   |
// |   randomized, randomizer length (page 1)          |                                                   |
// | sheet: bit rate                                   | W7 SheetField                                     |
// | sheet: type format (341), and the Class I review  | W4 TypeFormat (every entry the edition offers,    |
// |   at OK                                           |   1553 included), W7 (the review after a field)   |
// | sheet: common word length (342)                   | W1 CommonWordLength (3..65, 0)                    |
// | sheet: word transfer order, parity, parity        | W7 SheetField                                     |
// |   transfer order (343-345)                        |                                                   |
// | sheet: number of minor frames (346)               | 0, 1                                              |
// | sheet: words per minor frame (347)                | 2                                                 |
// | sheet: sync type, length, radix, pattern (349-351)| W7 (type), W6 FrameSync (length, hex or binary    |
// |   and the sync word's label (its dialog)          |   radix, typed pattern)                           |
// | sheet: sync criteria (352-355)                    | W7 SheetField                                     |
// | sheet: format switch (FFI, MLC and FSC lists)     | W7 SheetField                                     |
// | sheet: alternate tag and data, comment            | W7 SheetField                                     |
// | sheet: minor frame filtering (106-09 on)          | W7 SheetField                                     |
// | word lengths of single words (MFW)                | no control sets one: the recipe draws them, and   |
// |                                                   |   W1, W4 (1553) and 2..5 change words around them |
// | grid: insert, delete, move FWPs                   | 3, 4, 5                                           |
// | grid: empty cell -> new measurement               | 6, 7 (a name new or drawn among the file's), W11  |
// | grid: empty cell -> new asynchronous format       | hole: "New Link" writes a P group of a new link   |
// |                                                   |   outside the edited one, which the comparison of |
// |                                                   |   the rest of the file does not learn             |
// | grid: cell of an asynchronous format -> its sheet:| W10 AsyncFormat                                   |
// |   supercommutation (FI, EL, CW, count, interval), |                                                   |
// |   a location's mask, Delete Stream                |                                                   |
// | async sheet: frame numbers (106-11), data merge   | hole: they state frames and patterns of the other |
// |   patterns and definition                         |   link's words; the recipe reads them (106-11)    |
// | grid: label of a data word -> ID counter or       | 9                                                 |
// |   subframe column                                 |                                                   |
// | ID counter dialog: name, initial and end frame,   | 10 EditColumn                                     |
// |   Delete                                          |                                                   |
// | ID counter dialog: sync type, word length, MSB    | W5 IdCounterFields                                |
// |   start bit, counter length, transfer order,      |                                                   |
// |   initial value, count direction                  |                                                   |
// | subframe dialog: name, depth, supercommutation    | 9 (new), 10 EditColumn, W12 (every location)      |
// |   (FI with interval, EL with columns), Delete     |                                                   |
// | data word editor: name                            | 6, 7, 8 (rename), W11, W9, W15 (new or drawn)     |
// | data word editor: parity, parity transfer order,  | W3 EditAttributes                                 |
// |   transfer order, filtering (106-09)              |                                                   |
// | data word editor: location type, method, count,   | 6, 7, 8 (places), W11 EditLocations               |
// |   interval, every-location list                   |                                                   |
// | data word editor: bit mask (binary or hex) of the | W2 EditMask (opened at any location)              |
// |   measurement or of a fragment row                |                                                   |
// | data word editor: fragment rows of MFFR and SFFR  | W11 (rows), W3 (transfer orders), W2 (masks)      |
// | data word editor: word/frame entries (fragments,  | 6, 7, 8 entries (ApplyWordFrameRows), W2, W3      |
// |   ranges, mask, transfer order, ID counter)       |                                                   |
// | data word editor: Delete, Move                    | 8                                                 |
// | data word editor: Select From Database            | drawn as the fields it fills (W2, W3, names)      |
// | data word editor: Root and Children boxes         | W15 RootAndChildren                               |
// | data word editor: Edit Conversion Information     | hole: a conversion's own fields are C group, not  |
// |                                                   |   P or D; the C group of every measurement a step |
// |                                                   |   does not touch is compared unchanged            |
// | Initialize Undefined Measurements                 | 11                                                |
// | Measurement Section Comment Field                 | W17 MeasurementComment                            |
// | Measurement Selected Filter/Overwrite List        | W13 FilterOverwriteList                           |
// | Tagged Data Definitions: add, rename, delete, a   | W9 TaggedData (106-11)                            |
// |   tag's number, mask, transfer order              |                                                   |
// | Duplicate Measurement Name Options                | W16 DuplicateNameOption                           |
// | Measurement Definition Options (word/frame only)  | the recipe's answer when it is asked              |
// | database viewer: a name dropped on a cell         | W8 DropFromDatabase (names new or drawn)          |
// | Update All Measurements In Stream From Database   | W14 UpdateFromDatabase                            |
// Sheet, display and dialog buttons that change no group (Reports, Go To, Zoom, Highlight, View/Edit
// Stream, Help) are no rows; Cancel is the step that changes nothing.
//
// Narrowings left, each with its reason:
// - After a step that changes words, frames or columns (or makes a column for a measurement), the link's
//   commands are compared through the cells, labels, word lengths and attributes only: such a step may
//   rightly rewrite the word positions, frames and counter fields of any measurement, and what is right
//   there is what the grid shows and the kit reads.
// - Questions when the program's own file is opened again are declined, and the reopen's log lines that
//   the load of the input logged too are not counted: a measurement kept as it stands is named at each
//   read (the comparison of its commands checks it is kept).
// - An input whose recipe asks for a range where no word is free for a column's ID counter is still
//   opened, but its measurement is kept as it stands (see above), not shown.
// - An input the parser kit calls illegal (a minor frame measurement on a word that a range of some
//   frames makes a column of, say) is not run: it is no file a user keeps, and the pcm_link target's
//   reading oracle covers what the program makes of such files.
// - A measurement kept as it stands that the reopen places (a step made its places whole: the minor
//   frames lowered under its range, say) is left out of that step's grid and attribute comparisons,
//   its commands having been checked unchanged; from then on it is compared as any other.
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
// - An ID counter that carries subframes keeps the sync type "ID": the parser kit reads no subframe of a
//   counter of the "Other" type, and so cannot judge the file.
// - A stream of a 1553 or packet telemetry type format has no grid (its windows are the bus and packet
//   editors, and its D group is not read into a grid): the grid, cell and attribute comparisons are left
//   out for it, and no grid operation is drawn; its link's commands are compared.
// - A measurement kept as it stands takes the new lengths of its words in a step that changes word
//   lengths: its masks and stored lengths (MWL, FMF1, FSF1) are not compared as commands in that step.
// - The parser kit's note on an ID counter that counts down ("Illegal ID Counter interval calculated",
//   an end value below the start value) is not counted as a complaint: the kit works the interval out
//   as for a counter counting up and goes on with 1.
// - A parity or transfer order a record leaves empty (a database record's empty field) is compared as the
//   default it is read back as.
// - A cell's text is compared as a reading shows it, its first name in name order: a database drop or
//   the root word and children added from the database stand in the order they came until the file is
//   read again (every row of the cell's list of contents is compared as it is).
// - The conversions (C groups) are compared from the first save on: the conversion writer states every
//   attribute of the file's edition, which the open_save target and the conversion tests cover.
// - A mask stated once for the words of a range or of a location by first word and interval is a binary
//   mask only where those words are of one length (else "FW"): a mask has one word's length.
//
// Input: the stream's recipe (see pcm_sequence_stream.h), then up to kMaxSteps operations of 11 bytes
// each: the operation (its quotient by the number of kinds answers the ID counter position question),
// five parameters, two bytes of answers to the boxes (two bits per question, in the order asked), a
// byte that when odd is followed by one to six entries of the word/frame list of 5 bytes each (see
// ApplyWordFrameRows), a byte that when not 0 chooses an operation of the second widening instead
// (RunWideOperation, its parameters the same), and a byte that when not 0 draws a new or changed name
// among the names the file holds (DrawnName). Bytes added later read as 0 in older inputs, which then
// do what they did.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The open, save and close of a document (kept together: they may move to another folder).
#include "app/document_road.h"

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "fuzz/pcm_sequence_oracle.h"
#include "fuzz/pcm_sequence_stream.h"
#include "groups/section_text.h"
#include "mdb/database_drop.h"
#include "mdb/measurement_db.h"
#include "mdb/record_conversions.h"
#include "mdb/stream_database.h"
#include "pcm/async_format_edit.h"
#include "pcm/bit_mask_text.h"
#include "pcm/cell_creation.h"
#include "pcm/data_word_edit.h"
#include "pcm/generate_measurements.h"
#include "pcm/id_counter_edit.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_filter_list.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_grid.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_limits.h"
#include "pcm/pcm_sheet_rules.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/subframe_definition.h"
#include "pcm/tagged_data.h"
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
    /// Nonzero: an operation of the second widening (see RunWideOperation) instead of |code|'s.
    int wide = 0;
    /// Nonzero: a new or changed name is drawn among the names the file holds (see DrawnName).
    int naming = 0;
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
    // A step on the attributes sheet's own fields (or the D group's comment): the commands of the link's P
    // and D groups other than these codes are compared, and every measurement's commands, as after a step
    // that did nothing.
    bool sheetOnly = false;
    std::set<std::string> pCodes;
    // The step gave words other lengths (the common word length, the 1553 type): the masks and stored
    // lengths of a measurement kept as it stands follow them.
    bool lengthsChanged = false;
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

// ---- Names drawn among the file's ---------------------------------------------------------------------

/// The names a step may draw a new or changed measurement name from: the stream's measurements (placed,
/// kept as they stand, tagged) and the file's other link's.
struct NamePool {
    std::vector<std::string> names;
};
NamePool& CurrentNamePool()
{
    static NamePool pool;
    return pool;
}

// The name |choice| draws: 0 (or the last of its choices) the new name |fresh|; else a name the file
// holds, with bit 7 in lower case (names compare without regard to case).
std::string DrawnName(int choice, const std::string& fresh)
{
    const std::vector<std::string>& names = CurrentNamePool().names;
    if (choice == 0 || names.empty())
        return fresh;
    const size_t k = static_cast<size_t>(choice - 1) % (names.size() + 1);
    if (k == names.size())
        return fresh;
    std::string name = names[k];
    if ((choice & 0x80) != 0)
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// True when |name| is another measurement's than |own| in the pool (without regard to case).
bool NamesAnother(const std::string& name, const std::string& own)
{
    if (EqualNoCase(name, own))
        return false;
    for (const std::string& each : CurrentNamePool().names)
        if (EqualNoCase(each, name))
            return true;
    return false;
}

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
    edit.name = DrawnName(op.naming, "NEW" + Text(step));
    if (edit.name != "NEW" + Text(step))
        record.title += " named " + edit.name;
    FillNewLocation(edit, type, op.p[3], op.p[4]);
    if (type == "WDFR")
        record.title += ApplyWordFrameRows(edit, op.rows);
    // A name another measurement holds stays compared (the commit must refuse it).
    if (!NamesAnother(edit.name, ""))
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
            edit.name = DrawnName(op.naming, "REN" + Text(step));
            if (!NamesAnother(edit.name, name))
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
        edit.name = DrawnName(op.naming, "REN" + Text(step));
        record.title = "rename " + name + " to " + edit.name;
        if (!NamesAnother(edit.name, name))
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

// ---- Operations of the second widening ----------------------------------------------------------------

// A mask as the user types it into the mask box of a word of |width| bits, from |b|: "FW", binary digits
// (the upper or lower half, the most significant bit, every other bit) or (bit 3) hexadecimal digits,
// which stand for the most significant bits; then fitted and shown in the radix as the box does, and
// read back from the control as the dialog reads it.
std::string EnteredMask(int width, int b, std::string& shownTitle)
{
    const bool hex = (b & 8) != 0;
    // The radix is the user's setting (the Binary/Hex radios write it).
    (void)WriteProfileText(kSectionVexa, "HexBM", hex ? "565" : "564", Globals().iniPath);
    const int n = std::max(width, 1);
    std::string answer;
    switch (b % 8) {
    case 0: answer = "FW"; break;
    case 1: answer = hex ? std::string(static_cast<size_t>((n / 2 + 3) / 4), 'F') : std::string(static_cast<size_t>(n / 2), '1'); break;
    case 2: answer = hex ? "0" + std::string(static_cast<size_t>(std::max(0, (n - 4) / 4)), 'F') : std::string(static_cast<size_t>(n / 2), '0') + std::string(static_cast<size_t>(n - n / 2), '1'); break;
    case 3: answer = hex ? "8" : "1"; break;
    case 4: answer = hex ? "A5A5A5A5A5A5A5A5" : "1010101010101010101010101010101010101010101010101010101010101010"; break;
    case 5: answer = hex ? "7" : "0111"; break;
    case 6: answer = hex ? "FFFFFFFFFFFFFFFF" : std::string(static_cast<size_t>(n), '1'); break;
    default: answer = hex ? "C3" : "11000011"; break;
    }
    shownTitle = std::string(hex ? "hex " : "binary ") + answer;
    if (!ValidateMaskString(nullptr, answer, hex))
        return {};
    answer = FitEnteredMask(answer, hex, width);
    const std::string binary = EnteredMaskBinary(answer, hex, width);
    const std::string shown = binary.empty() ? answer : MaskToCurrentRadix(binary, kRadixBinary);
    if (!IsHexRadixKey("HexBM") || EqualNoCase(shown, "FW"))
        return shown;
    const std::string back = HexToBinary(shown);
    return back.empty() ? shown : back;
}

// The data word editor opened on measurement |name| at its |k|-th cell (of those the iterator gives).
bool OpenMeasurementAt(const std::string& name, int k, DataWordEdit& edit)
{
    std::vector<int> fwps;
    std::vector<int> frames;
    const int count = ListLocationPositions(name, &fwps, &frames, 0);
    if (count < 1)
        return false;
    const size_t at = static_cast<size_t>(k % count);
    const int fwp = fwps[at];
    const int row = Stream().GetFwpType(fwp) == kFwpIdCounterWord ? 1 : frames[at];
    const MeasurementLocation* record = FindLocationInCell(fwp, Stream().GetFwpType(fwp) == kFwpIdCounterWord ? 1 : frames[at], name);
    if (record == nullptr)
        return false;
    edit = ReadDataWord(fwp, row, record);
    return true;
}

// The data word editor opened on the measurement |op| draws (the first parameter) at the cell it draws
// (the second); false (the step titled |what|) when there is none.
bool OpenDrawnMeasurement(const Operation& op, const char* what, DataWordEdit& edit, StepRecord& record)
{
    const std::vector<std::string> names = MeasurementNames();
    if (names.empty() || !OpenMeasurementAt(names[static_cast<size_t>(op.p[0] % static_cast<int>(names.size()))], op.p[1], edit)) {
        record.title = std::string(what) + " (none)";
        return false;
    }
    record.edited.insert(edit.savedName);
    record.local = true;
    return true;
}

// The word position |position| of subframe |subframe| lies in; |fallback| where it has none.
int PositionWord(const std::string& subframe, int position, int fallback)
{
    int fwp = 0;
    int row = 0;
    return GetSubframeOccurrence(subframe, position, &fwp, &row) == 1 && fwp > 0 ? fwp : fallback;
}

// The data word editor's mask of one location or fragment of a measurement, opened at one of its cells.
bool EditMask(SequenceUser& user, const Operation& op, StepRecord& record)
{
    DataWordEdit edit;
    if (!OpenDrawnMeasurement(op, "edit a mask", edit, record))
        return false;
    record.title = "mask of " + edit.savedName + " (" + edit.locationType + " " + edit.method + ") at " + Text(edit.fwp) + "/" +
                   Text(edit.frame);
    std::string typed;
    const PcmStream& s = Stream();
    const std::string& type = edit.locationType;
    if (type == "WDFR") {
        if (edit.wordFrame.locations.empty())
            return false;
        WordFrameLocation& location =
            edit.wordFrame.locations[static_cast<size_t>(op.p[3] % static_cast<int>(edit.wordFrame.locations.size()))];
        if (location.fragments.empty())
            return false;
        WordFrameFragment& f = location.fragments[static_cast<size_t>((op.p[3] >> 4) % static_cast<int>(location.fragments.size()))];
        f.bitMask = EnteredMask(s.GetFwpWordLength(f.startWord), op.p[2], typed);
        // The entry form counts the location's bits anew.
        location.wordLength = 0;
        for (const WordFrameFragment& each : location.fragments)
            location.wordLength += MaskBitCount(each.startWord, each.bitMask, false);
        record.title += " fragment " + Text(f.fragmentPosition);
    } else if (type == "MFFR" && edit.method == "E" && !edit.minorFragments.empty()) {
        MinorFrameFragmentRow& row = edit.minorFragments[static_cast<size_t>(op.p[3] % static_cast<int>(edit.minorFragments.size()))];
        row.mask = EnteredMask(s.GetFwpWordLength(row.fwp), op.p[2], typed);
        record.title += " fragment " + Text(row.fragment);
    } else if (type == "SFFR" && !edit.subframeFragments.empty()) {
        SubframeFragmentRow& row =
            edit.subframeFragments[static_cast<size_t>(op.p[3] % static_cast<int>(edit.subframeFragments.size()))];
        // The entry form's mask box has the bits of the word the fragment's position lies in.
        row.mask = EnteredMask(s.GetFwpWordLength(PositionWord(row.subframe, row.position, edit.fwp)), op.p[2], typed);
        record.title += " fragment " + Text(row.fragment) + " at " + Text(row.position);
    } else {
        edit.bitMask = EnteredMask(s.GetFwpWordLength(edit.fwp), op.p[2], typed);
    }
    record.title += " typed " + typed;
    return CommitDataWord(&user, edit);
}

// The data word editor's parity, parity transfer order, transfer order, filtering (106-09) and the
// fragments' transfer orders.
bool EditAttributes(SequenceUser& user, const Operation& op, StepRecord& record)
{
    DataWordEdit edit;
    if (!OpenDrawnMeasurement(op, "edit attributes", edit, record))
        return false;
    static constexpr const char* kParities[] = {"EV", "OD", "NO", "DE"};
    static constexpr const char* kParityOrders[] = {"L", "T", "D"};
    static constexpr const char* kOrders[] = {"M", "L", "D"};
    static constexpr const char* kFilters[] = {"O", "F", "N"};
    const int b = op.p[2];
    switch (op.p[3] % 5) {
    case 0: edit.parity = kParities[b % 4]; break;
    case 1: edit.parityTransferOrder = kParityOrders[b % 3]; break;
    case 2: edit.measurementTransferOrder = kOrders[b % 3]; break;
    case 3:
        if (Edition() != 2009)
            return false;
        edit.filterOverwrite = kFilters[b % 3];
        break;
    default:
        if (edit.locationType == "MFFR" && edit.method == "E" && !edit.minorFragments.empty())
            edit.minorFragments[static_cast<size_t>((b >> 2) % static_cast<int>(edit.minorFragments.size()))].transferOrder = kOrders[b % 3];
        else if (edit.locationType == "SFFR" && !edit.subframeFragments.empty())
            edit.subframeFragments[static_cast<size_t>((b >> 2) % static_cast<int>(edit.subframeFragments.size()))].transferOrder = kOrders[b % 3];
        else if (edit.locationType == "WDFR" && !edit.wordFrame.locations.empty()) {
            WordFrameLocation& location = edit.wordFrame.locations[static_cast<size_t>((b >> 2) % static_cast<int>(edit.wordFrame.locations.size()))];
            if (location.fragments.empty())
                return false;
            location.fragments[static_cast<size_t>((b >> 4) % static_cast<int>(location.fragments.size()))].transferOrder = kOrders[b % 3];
        } else
            return false;
    }
    record.title = "attributes of " + edit.savedName + ": parity " + edit.parity + " " + edit.parityTransferOrder + ", order " +
                   edit.measurementTransferOrder + " (field " + Text(op.p[3] % 5) + ", choice " + Text(b) + ")";
    return CommitDataWord(&user, edit);
}

// The attributes sheet's common word length (button 342).
bool CommonWordLength(SequenceUser& user, const Operation& op, StepRecord& record)
{
    static constexpr int kLengths[] = {16, 12, 24, 8, 32, 10, 4, 64, 20, 6, 14, 48, 5, 3, 65, 0};
    const int length = kLengths[op.p[0] % 16];
    record.title = "common word length " + Text(Stream().commonWordLength) + " -> " + Text(length);
    record.lengthsChanged = true;
    return ApplyCommonWordLength(&user, length);
}

// The attributes sheet's type format (341), then its OK (the Class I review).
bool TypeFormat(SequenceUser& user, const Operation& op, StepRecord& record)
{
    static constexpr const char* kTypes[] = {"ONE", "TWO", "OTHR", "1553", "BUS", "ALTD", "PKTM"};
    const std::vector<std::string> offered = TypeFormatEntries(Edition());
    if (offered.empty())
        return false;
    const std::string entry = offered[static_cast<size_t>(op.p[0] % static_cast<int>(offered.size()))];
    // The sheet keeps the entry's first four characters without their trailing blanks.
    std::string type = CutText(entry, 4);
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    (void)kTypes;
    record.title = "type format " + Stream().typeFormat + " -> " + type;
    if (Stream().typeFormat == type)
        return false;
    const int frames = Frames();
    record.lengthsChanged = IsBusTypeFormat(type);
    if (!ChangeTypeFormat(&user, type))
        return false;
    (void)ReviewClassOneType(&user);
    // The stream's own attributes follow the type; the measurements stay where the frames and the word
    // lengths stay (a 1553 type gives the words 24 bits, which the stored lengths follow).
    record.sheetOnly = Frames() == frames && !record.lengthsChanged;
    record.pCodes = {"TF", "F1", "F2", "F3", "F4", "MF\\N", "MF2", "MF3", "MF4", "MF5", "MFW*"};
    return true;
}

// The ID counter dialog's fields: sync type, word length, MSB start bit, counter length, transfer order,
// initial value and count direction.
bool IdCounterFields(SequenceUser& user, const Operation& op, StepRecord& record)
{
    std::vector<int> words;
    for (int fwp = 1; fwp < Words(); ++fwp)
        if (Stream().GetFwpType(fwp) == kFwpIdCounterWord)
            words.push_back(fwp);
    if (words.empty()) {
        record.title = "ID counter fields (none)";
        return false;
    }
    const int fwp = words[static_cast<size_t>(op.p[0] % static_cast<int>(words.size()))];
    const IdCounterDefinition* counter = GetIdCounterDefinition(fwp);
    if (counter == nullptr)
        return false;
    IdCounterDefinition edited = *counter;
    const int b = op.p[2];
    record.title = "ID counter " + counter->name + " at " + Text(fwp);
    switch (op.p[1] % 7) {
    case 0:
        // The parser kit reads no subframe of a counter of the "Other" sync type: it cannot judge one.
        if ((b & 1) != 0 && std::any_of(counter->subframes.begin(), counter->subframes.end(),
                                        [](const SubframeDefinition& sub) { return !sub.name.empty(); }))
            return false;
        edited.type = IdCounterSyncTypeCode((b & 1) != 0 ? "OTher" : "ID Counter");
        break;
    case 1: edited.wordLength = CutText(Text(b % 70), 2); break;
    case 2:
        if (!CheckIdCounterStartBit(&user, b % 20))
            return false;
        edited.msbStartBit = Text(b % 20);
        break;
    case 3: edited.counterLength = CutText(Text(b % 20), 2); break;
    case 4: {
        static constexpr const char* kEntries[] = {"MSB", "LSB", "Default"};
        edited.transferOrder = IdCounterTransferOrderCode(kEntries[b % (Edition() >= 2009 ? 3 : 2)]);
        break;
    }
    case 5: edited.initialValue = CutText(Text(b % 300), 3); break;
    default: edited.countDirection = IdCounterDirectionCode((b & 1) != 0 ? "DECrease" : "INCrease"); break;
    }
    record.title += ": field " + Text(op.p[1] % 7) + " -> " + Text(b);
    return SaveIdCounterEdit(&user, fwp, edited);
}

// The frame sync pattern (sheet page 3, or the sync word's label): a length from the list (its pattern
// follows) or a pattern typed, in binary or hexadecimal.
bool FrameSync(SequenceUser& user, const Operation& op, StepRecord& record)
{
    PcmStream& s = Stream();
    const bool hex = (op.p[1] & 1) != 0;
    if (hex != s.hexSyncFlag) {
        s.hexSyncFlag = hex;
        s.syncPattern = ConvertSyncPatternText(s.syncPattern, kMaxSyncPatternText, hex);
    }
    std::string pattern;
    if ((op.p[1] & 2) == 0) {
        pattern = DefaultSyncPattern(op.p[0] % 34, hex);
        record.title = "frame sync length " + Text(op.p[0] % 34);
    } else {
        static constexpr const char* kTyped[] = {"1110101110010000", "EB90", "1111 1110 0110 1011 0010 1000 0100 0000",
                                                 "FE6B2840", "101", "", "1X0", "FFFFFFFFF"};
        pattern = kTyped[op.p[0] % 8];
        record.title = "frame sync pattern '" + pattern + "'";
    }
    return s.SetFrameSyncPattern(&user, CutText(pattern, kMaxSyncPatternText));
}

// A field of the attributes sheet that states the stream and places nothing: each stored as the sheet
// stores it, then the sheet's OK.
bool SheetField(SequenceUser& user, const Operation& op, StepRecord& record)
{
    PcmStream& s = Stream();
    const int b = op.p[1];
    record.sheetOnly = true;
    struct Field {
        const char* title;
        const char* code;
        std::string PcmStream::*field;
        std::vector<const char*> entries;
    };
    static const std::vector<Field> kFields = {
        {"PCM code", "D1", &PcmStream::pcmCode, {"NRZ-L", "NRZ-M", "NRZ-S", "RNRZ-L", "BIO-L", "BIO-M", "BIO-S", "OTHER"}},
        {"encryption", "D3", &PcmStream::encrypted, {"E", "U"}},
        {"polarity", "D4", &PcmStream::polarity, {"N", "I"}},
        {"auto polarity", "D5", &PcmStream::autoPolarity, {"Y", "N"}},
        {"data direction", "D6", &PcmStream::dataDirection, {"N", "R"}},
        {"data randomized", "D7", &PcmStream::dataRandomized, {"Y", "N"}},
        {"randomizer length", "D8", &PcmStream::randomizerLength, {"STD", "OTH", "N/A"}},
        {"word transfer order", "F2", &PcmStream::wordTransferOrder, {"M", "L"}},
        {"parity", "F3", &PcmStream::parity, {"EV", "OD", "NO"}},
        {"parity transfer order", "F4", &PcmStream::parityTransferOrder, {"L", "T"}},
        {"sync type", "MF3", &PcmStream::syncType, {"FPT", "OTH"}},
        {"comment", "COM", &PcmStream::comment, {"A COMMENT", "", "TWO WORDS, ONE COMMA"}},
        {"non-standard code", "COM", &PcmStream::nonStandardPcmCode, {"MANCHESTER", "", "X"}},
    };
    const size_t which = static_cast<size_t>(op.p[0] % (static_cast<int>(kFields.size()) + 6));
    if (which < kFields.size()) {
        const Field& f = kFields[which];
        s.*(f.field) = f.entries[static_cast<size_t>(b % static_cast<int>(f.entries.size()))];
        record.pCodes.insert(f.code);
        record.title = std::string("sheet ") + f.title + " -> '" + s.*(f.field) + "'";
        // The code chooses whether the data are randomized, which chooses the randomizer length.
        if (f.field == &PcmStream::pcmCode && (s.pcmCode == "RNRZ-L" || s.pcmCode == "NRZ-L"))
            s.dataRandomized = s.pcmCode == "RNRZ-L" ? "N" : "Y";
        if (f.field == &PcmStream::pcmCode || f.field == &PcmStream::dataRandomized) {
            if (EqualNoCase(s.dataRandomized, "N"))
                s.randomizerLength = "N/A";
            record.pCodes.insert({"D7", "D8"});
        }
    } else if (which == kFields.size() + 3) {
        // The format switch page: FFI location and mask, a row of each list.
        FormatSwitchData data = LoadFormatSwitchFile();
        data.location = Text(1 + b % std::max(1, Words()));
        data.mask = (b & 1) != 0 ? "FW" : "1111";
        data.listChanges.push_back({"0101", "LIST"});
        if ((b & 2) != 0)
            data.formatChanges.push_back({"1010", "LINK"});
        record.pCodes.insert({"FFI*", "MLC*", "FSC*"});
        record.title = "sheet format switch";
        if (!SaveFormatSwitchFile(data))
            return false;
    } else if (which == kFields.size() + 4) {
        AltTagData data = LoadAltTagFile();
        data.fields = {Text(1 + b % 3), "4", "12", "1"};
        data.sequence = (b & 1) != 0 ? "R" : "N";
        record.pCodes.insert("ALT*");
        record.title = "sheet alternate tag and data";
        if (!SaveAltTagFile(data))
            return false;
    } else if (which == kFields.size() + 5) {
        if (!HasMinorFrameFilter(Edition()))
            return false;
        MinorFrameFilterData data = LoadMinorFrameFilterFile(s.minorFrameCount, s.is1553);
        data.type = (b & 1) != 0 ? "IN" : "EX";
        SyncMinorFrameFilterRows(data, s.minorFrameCount, s.is1553);
        if (!data.filtered.empty())
            data.filtered[static_cast<size_t>(b % static_cast<int>(data.filtered.size()))] = (b & 2) != 0;
        record.pCodes.insert("MFF*");
        record.title = "sheet minor frame filtering";
        if (!SaveMinorFrameFilterFile(data))
            return false;
    } else if (which == kFields.size()) {
        static constexpr const char* kRates[] = {"1000000", "2.5E6", "100000", "12345678"};
        s.SetBitRate(kRates[b % 4]);
        record.pCodes.insert("D2");
        record.title = std::string("sheet bit rate -> ") + kRates[b % 4];
    } else {
        const size_t k = which - kFields.size() - 1;  // 0 or 1
        static constexpr const char* kCriteria[] = {"NS", "0", "3", "99"};
        static constexpr const char* kPatterns[] = {"", "1", "12"};
        s.syncCriteria[2 * k] = kCriteria[b % 4];
        s.syncCriteria[2 * k + 1] = kPatterns[(b >> 2) % 3];
        record.pCodes.insert("SYNC" + Text(static_cast<int>(2 * k) + 1));
        record.pCodes.insert("SYNC" + Text(static_cast<int>(2 * k) + 2));
        record.title = "sheet sync criteria " + Text(static_cast<int>(k) + 1);
    }
    // A Class I stream with a rate above its bounds becomes Class II at OK.
    if (ReviewClassOneType(&user))
        record.pCodes.insert("TF");
    return true;
}

// A database measurement dropped on a cell (the database viewer's names dragged onto the grid): the
// record's name drawn among the file's names or new, its mask and orders from the bytes.
bool DropFromDatabase(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    const int fwp = 1 + op.p[0] % std::max(1, Words() - 1);
    const int row = 1 + op.p[1] % std::max(1, GetFwpDepth(fwp));
    const std::string name = DrawnName(op.naming, "DB" + Text(step));
    record.title = "database drop of " + name + " on " + Text(fwp) + "/" + Text(row);
    const std::string path = FuzzEnvironment::Get().InputFile("measurements.xml");
    {
        MeasurementDb db(kDatabaseXml);
        if (!db.Open(nullptr, path))
            return false;
        MeasurementRecord made;
        made[kSlotName] = name;
        made[kSlotWordLength] = Text(Stream().GetFwpWordLength(fwp));
        std::string typed;
        made[kSlotBitMask] = EnteredMask(Stream().GetFwpWordLength(fwp), op.p[2], typed);
        static constexpr const char* kOrders[] = {"M", "L", "D"};
        static constexpr const char* kParities[] = {"EV", "OD", "NO", "DE"};
        made[kSlotTransferOrder] = kOrders[op.p[3] % 3];
        made[kSlotParityTransferOrder] = (op.p[3] & 4) != 0 ? "L" : "T";
        made[kSlotParity] = kParities[(op.p[3] >> 3) % 4];
        if (!db.DeleteAll() || !db.Put(made) || !db.Save())
            return false;
    }
    if (!NamesAnother(name, ""))
        record.edited.insert(name);
    record.local = true;
    return PlaceDatabaseMeasurement(&user, name, fwp, row, kDatabaseXml, path);
}

// The Measurement Selected Filter/Overwrite list (106-09 on): a name's value stepped on.
bool FilterOverwriteList(const Operation& op, StepRecord& record)
{
    if (Edition() < 2009)
        return false;
    std::vector<FilterListRow> rows = LoadMeasurementFilterList(Edition());
    record.title = "filter/overwrite list";
    if (rows.empty())
        return false;
    FilterListRow& row = rows[static_cast<size_t>(op.p[0] % static_cast<int>(rows.size()))];
    for (int k = 0; k <= op.p[1] % 3; ++k)
        row.value = NextFilterValue(row.value, Edition());
    record.title += ": " + row.name + " -> '" + row.value + "'";
    // Its statements are numbered as the measurements are: every measurement's commands may look changed.
    record.local = true;
    for (const std::string& name : MeasurementNames())
        record.edited.insert(name);
    return WriteMeasurementFilterList(rows, Edition());
}

// The tagged data definitions (106-11): a tagged measurement added, renamed or deleted, or a tag's
// number, mask or transfer order changed, each checked and stored as the dialog checks and stores it.
bool TaggedData(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    record.title = "tagged data";
    if (Edition() < 2011)
        return false;
    std::vector<TaggedMeasurement> measurements = ReadTaggedMeasurements();
    const int link = Stream().pGroupNumber;
    const int choice = op.p[0] % 4;
    const size_t m = measurements.empty() ? 0 : static_cast<size_t>(op.p[1] % static_cast<int>(measurements.size()));
    std::vector<std::function<void()>> conversionChanges;
    record.local = true;
    // The entry's checks on the measurement fields (name, and a tag number of none other).
    const auto checkName = [&](const std::string& name, const std::string& former, size_t self) {
        if (name.empty() || name.find(';') != std::string::npos)
            return false;
        for (size_t i = 0; i < measurements.size(); ++i)
            if (i != self && EqualNoCase(measurements[i].name, name))
                return false;
        if (name == former)
            return true;
        if (!EqualNoCase(name, former) && IsMeasurementNameInUse(&user, name))
            return false;
        if (!RegisterMeasurementName(&user, name, link))
            return false;
        if (!former.empty()) {
            if (!EqualNoCase(name, former))
                (void)UnregisterMeasurementName(former.c_str());
            conversionChanges.push_back([&user, name, former] { (void)RenameConversion(&user, name, former); });
        }
        conversionChanges.push_back([name] {
            if (!FindConversionFile(name, nullptr))
                (void)CreateConversionFromDefaults(name, true);
        });
        return true;
    };
    std::string typed;
    const std::string mask = (op.p[2] & 0x30) == 0x30 ? "FW" : EnteredMask(16, op.p[2], typed);
    const std::string number = Text(1000 + op.p[3]);
    for (const TaggedMeasurement& t : measurements)
        for (const TagDefinition& tag : t.tags)
            if (EqualNoCase(tag.tagNumber, number) && choice != 3)
                return false;
    if (choice == 0 || measurements.empty()) {
        TaggedMeasurement made{DrawnName(op.naming, "TAG" + Text(step)), "DE", "D", "D", "", {{number, mask, "D", "1"}}};
        record.title = "tagged data: add " + made.name;
        if (!checkName(made.name, "", measurements.size()))
            return false;
        if (!NamesAnother(made.name, ""))
            record.edited.insert(made.name);
        measurements.push_back(made);
    } else if (choice == 1) {
        TaggedMeasurement& t = measurements[m];
        const std::string former = t.name;
        const std::string name = DrawnName(op.naming, "TREN" + Text(step));
        record.title = "tagged data: rename " + former + " to " + name;
        if (!checkName(name, former, m))
            return false;
        t.name = name;
        record.edited.insert(former);
        if (!NamesAnother(name, former))
            record.edited.insert(name);
        if (!EqualNoCase(name, former))
            record.renamedFrom.insert(former);
    } else if (choice == 2) {
        TaggedMeasurement& t = measurements[m];
        record.title = "tagged data: delete " + t.name;
        if (DisplayErrorMessageCaption(&user, -83, "Delete This Definition", kButtonsYesNo | kIconQuestion) != Answer::Yes)
            return false;
        if (ConfirmSharedNameChange(&user, t.name, true, link))
            conversionChanges.push_back([name = t.name] { DeleteConversion(name); });
        (void)UnregisterMeasurementName(t.name.c_str());
        record.edited.insert(t.name);
        measurements.erase(measurements.begin() + static_cast<std::ptrdiff_t>(m));
    } else {
        TaggedMeasurement& t = measurements[m];
        if (t.tags.empty())
            return false;
        TagDefinition& tag = t.tags[static_cast<size_t>(op.p[4] % static_cast<int>(t.tags.size()))];
        static constexpr const char* kOrders[] = {"M", "L", "D"};
        tag.bitMask = mask.empty() ? "FW" : mask;
        tag.transferOrder = kOrders[op.p[4] % 3];
        record.title = "tagged data: tag " + tag.tagNumber + " of " + t.name + " mask " + tag.bitMask + " order " + tag.transferOrder;
        record.edited.insert(t.name);
    }
    if (!WriteTaggedMeasurements(measurements))
        return false;
    for (const auto& change : conversionChanges)
        change();
    return true;
}

// The asynchronous format sheet of a format placed in the grid: a location's mask, the format
// supercommutated over more locations (first word and interval, every location, contiguous words) or
// no more, or "Delete Stream".
bool AsyncFormat(SequenceUser& user, const Operation& op, StepRecord& record)
{
    const PcmStream& s = Stream();
    record.title = "asynchronous format";
    if (s.asyncFormatCount < 1)
        return false;
    const int number = 1 + op.p[0] % s.asyncFormatCount;
    int cellFwp = 0;
    int cellFrame = 0;
    for (int fwp = 1; fwp < s.wordsPerMinorFrame && cellFwp == 0; ++fwp)
        for (int frame = 1; frame <= s.FwpDepth(fwp) && cellFwp == 0; ++frame)
            if (FindAsyncFormatCell(fwp, frame, number) != nullptr) {
                cellFwp = fwp;
                cellFrame = frame;
            }
    if (cellFwp == 0)
        return false;
    AsyncFormatEdit edit = LoadAsyncFormatEdit(&user, number, s.GetAsyncKind(number), cellFwp, cellFrame);
    record.title += " " + edit.dataLinkName + " at " + Text(cellFwp) + "/" + Text(cellFrame);
    switch (op.p[1] % 4) {
    case 0: {  // a location's mask
        if (edit.kind != kAsyncEmbedded || edit.rows.empty())
            return false;
        AsyncLocationRow& row = edit.rows[static_cast<size_t>(op.p[2] % static_cast<int>(edit.rows.size()))];
        const int length = s.GetFwpWordLength(row.fwp);
        std::string mask(static_cast<size_t>(std::max(length, 1)), '1');
        if ((op.p[3] & 1) != 0)
            mask.replace(0, mask.size() / 2, mask.size() / 2, '0');
        if ((op.p[3] & 2) != 0)
            mask += "1";
        record.title += ": mask " + mask;
        if (!ValidateAsyncMask(&user, row.fwp, mask))
            return false;
        row.mask = mask;
        break;
    }
    case 1: {  // supercommutated
        static constexpr const char* kDefinitions[] = {"FI", "EL", "CW"};
        edit.supercommutated = true;
        edit.locationDefinition = kDefinitions[op.p[2] % 3];
        edit.locationCount = 2 + op.p[3] % 2;
        edit.interval = 1 + (op.p[3] >> 1) % 3;
        FillAsyncLocationRows(&user, edit, false);
        record.title += ": supercommutated " + edit.locationDefinition + " " + Text(edit.locationCount);
        break;
    }
    case 2:  // no more supercommutated
        if (!edit.supercommutated)
            return false;
        edit.supercommutated = false;
        edit.locationDefinition.clear();
        FillAsyncLocationRows(&user, edit, false);
        record.title += ": not supercommutated";
        break;
    default:
        record.title += ": delete";
        if (!DeleteAsyncFormats(&user, edit.dataLinkName.c_str(), cellFwp, cellFrame))
            return false;
        return true;
    }
    return ApplyAsyncFormatEdit(&user, edit);
}

// A fragment row the panel's Add (|choice| odd, or an empty list) or Edit (the row |choice| draws) makes.
template <class Row>
void PutRow(std::vector<Row>& rows, const Row& row, int choice)
{
    if ((choice & 1) != 0 || rows.empty())
        rows.push_back(row);
    else
        rows[static_cast<size_t>(choice >> 1) % rows.size()] = row;
}

// The data word editor's location fields: a measurement's location type and form changed (or a new
// one's) with its lists entered: every location of an MFSC or SFSC, the fragments of an MFFR or SFFR
// (word or subframe position, number, transfer order, mask each), first position, count and interval.
bool EditLocations(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    const std::vector<std::string> names = MeasurementNames();
    DataWordEdit edit;
    const bool fresh = (op.p[0] & 1) != 0 || names.empty();
    if (fresh) {
        const int fwp = 1 + (op.p[0] >> 1) % std::max(1, Words() - 1);
        const int frame = Stream().GetFwpType(fwp) == kFwpIdCounterWord ? 1 : 1 + op.p[1] % std::max(1, GetFwpDepth(fwp));
        if (Stream().GetFwpType(fwp) == kFwpSyncPattern || (CountLocations(fwp, frame, false) != 0 && CountLocations(fwp, frame, true) == 0))
            return false;
        edit = ReadDataWord(fwp, frame, nullptr);
        edit.name = DrawnName(op.naming, "LOC" + Text(step));
        record.title = "new locations of " + edit.name;
        if (!NamesAnother(edit.name, ""))
            record.edited.insert(edit.name);
    } else if (!OpenMeasurementAt(names[static_cast<size_t>((op.p[0] >> 1) % static_cast<int>(names.size()))], op.p[1], edit)) {
        return false;
    } else {
        record.edited.insert(edit.savedName);
    }
    std::vector<std::string> types = OfferedTypes(edit.fwp);
    types.erase(std::remove(types.begin(), types.end(), "WDFR"), types.end());
    if (types.empty())
        return false;
    const std::string type = types[static_cast<size_t>(op.p[2] % static_cast<int>(types.size()))];
    if ((type == "SF" || type == "SFSC" || type == "SFFR") && GetSubframeEntry(edit.fwp) == nullptr)
        return false;
    edit.locationType = type;
    edit.method = (op.p[3] & 1) != 0 ? "E" : "I";
    edit.count = 1 + (op.p[3] >> 1) % 4;
    edit.interval = (op.p[3] >> 3) % 4;
    record.local = true;
    record.title = std::string(fresh ? "new " : "") + "locations of " + edit.name + " as " + type + " " + edit.method + " count " +
                   Text(edit.count) + " interval " + Text(edit.interval);
    std::string typed;
    const int length = Stream().GetFwpWordLength(edit.fwp);
    edit.bitMask = EnteredMask(length, op.p[4], typed);
    std::vector<std::string> subframes;
    for (int w = 1; w < Words(); ++w)
        if (const SubframeDefinition* d = GetSubframeEntry(w); d != nullptr && d->hidden == 0)
            if (std::find(subframes.begin(), subframes.end(), d->name) == subframes.end())
                subframes.push_back(d->name);
    if (edit.method == "E" && (type == "MFSC" || type == "SFSC")) {
        // The panel's list starts with the edited cell; "Enter New FWP Location": a position number (from
        // 1), the list kept sorted; Delete takes one away.
        if (edit.everyLocation.empty())
            edit.everyLocation.push_back(type == "MFSC" ? edit.fwp : edit.first);
        for (const std::array<int, 5>& row : op.rows) {
            const int value = 1 + row[1] % std::max(1, type == "MFSC" ? Words() : CountSubframeOccurrences(GetSubframeEntry(edit.fwp) != nullptr ? GetSubframeEntry(edit.fwp)->name : std::string()) + 1);
            if ((row[0] & 1) != 0 && !edit.everyLocation.empty())
                edit.everyLocation.erase(edit.everyLocation.begin() + static_cast<std::ptrdiff_t>(row[2] % static_cast<int>(edit.everyLocation.size())));
            else
                edit.everyLocation.push_back(value);
            std::stable_sort(edit.everyLocation.begin(), edit.everyLocation.end());
        }
        record.title += " at";
        for (const int each : edit.everyLocation)
            record.title += " " + Text(each);
    } else if (type == "MFFR" && edit.method == "E") {
        std::vector<int> words;
        for (int w = 1; w < Words(); ++w)
            if (Stream().GetFwpType(w) == kFwpDataWord)
                words.push_back(w);
        if (edit.minorFragments.empty())
            edit.minorFragments.push_back({1, "D", edit.fwp, "FW"});
        for (const std::array<int, 5>& row : op.rows) {
            if (words.empty())
                break;
            static constexpr const char* kOrders[] = {"M", "L", "D"};
            MinorFrameFragmentRow fragment{1 + row[1] % kMaxFragments, kOrders[row[2] % 3],
                                           words[static_cast<size_t>(row[3] % static_cast<int>(words.size()))], "FW"};
            fragment.mask = EnteredMask(Stream().GetFwpWordLength(fragment.fwp), row[4], typed);
            PutRow(edit.minorFragments, fragment, row[0]);
        }
        record.title += " fragments";
        for (const MinorFrameFragmentRow& f : edit.minorFragments)
            record.title += " " + Text(f.fragment) + f.transferOrder + "@" + Text(f.fwp) + ":" + f.mask;
    } else if (type == "SFFR") {
        if (subframes.empty())
            return false;
        // The panel starts with the edited position.
        if (edit.subframeFragments.empty() && edit.first > 0 && GetSubframeEntry(edit.fwp) != nullptr)
            edit.subframeFragments.push_back({1, GetSubframeEntry(edit.fwp)->name, edit.first, "D", "FW"});
        for (const std::array<int, 5>& row : op.rows) {
            static constexpr const char* kOrders[] = {"M", "L", "D"};
            const std::string& subframe = subframes[static_cast<size_t>(row[2] % static_cast<int>(subframes.size()))];
            SubframeFragmentRow fragment{1 + row[1] % kMaxFragments, subframe,
                                         1 + (row[2] >> 2) % std::max(1, CountSubframeOccurrences(subframe)),
                                         kOrders[row[3] % 3], "FW"};
            fragment.mask = EnteredMask(Stream().GetFwpWordLength(PositionWord(subframe, fragment.position, edit.fwp)),
                                        row[4], typed);
            PutRow(edit.subframeFragments, fragment, row[0]);
        }
        record.title += " fragments";
        for (const SubframeFragmentRow& f : edit.subframeFragments)
            record.title += " " + Text(f.fragment) + f.transferOrder + "@" + f.subframe + "." + Text(f.position) + ":" + f.mask;
    }
    const bool done = CommitDataWord(&user, edit);
    if (done && !fresh && edit.name != edit.savedName)
        record.renamedFrom.insert(edit.savedName);
    return done;
}

// A subframe definition edited to every location listed (EL): its columns chosen among the words.
bool SubframeEveryLocation(SequenceUser& user, const Operation& op, StepRecord& record)
{
    std::vector<int> columns;
    for (int fwp = 1; fwp < Words(); ++fwp)
        if (const SubframeDefinition* subframe = GetSubframeEntry(fwp); subframe != nullptr && subframe->hidden == 0 && Edition() < 2011)
            columns.push_back(fwp);
    record.title = "subframe every location";
    if (columns.empty())
        return false;
    const int fwp = columns[static_cast<size_t>(op.p[0] % static_cast<int>(columns.size()))];
    const SubframeDefinition current = *GetSubframeEntry(fwp);
    SubframeDefinition edited = current;
    std::vector<int> every = SubframeColumns(fwp);
    if ((op.p[1] & 1) != 0 || every.size() < 2)
        every.push_back(1 + op.p[2] % std::max(1, Words() - 1));
    else
        every.erase(every.begin() + static_cast<std::ptrdiff_t>(op.p[2] % static_cast<int>(every.size())));
    std::sort(every.begin(), every.end());
    every.erase(std::unique(every.begin(), every.end()), every.end());
    edited.locationDefinition = "EL";
    edited.supercommutation = Text(static_cast<int>(every.size()));
    edited.locationInterval = "0";
    record.title = "subframe " + current.name + " every location at";
    for (const int w : every)
        record.title += " " + Text(w);
    if (every.size() < 2)
        return false;
    return ValidateAndSaveSubframe(&user, fwp, edited, current, &every);
}

// The database of a step's records: |records| (name, mask, orders, parity, root word), as the viewer and
// the update read it; its path.
std::string WriteStepDatabase(const std::vector<MeasurementRecord>& records)
{
    const std::string path = FuzzEnvironment::Get().InputFile("measurements.xml");
    MeasurementDb db(kDatabaseXml);
    if (!db.Open(nullptr, path) || !db.DeleteAll())
        return {};
    for (MeasurementRecord record : records)
        if (!db.Put(record))
            return {};
    return db.Save() ? path : std::string();
}

// A database record of |name| for a word of |width| bits, its fields from |b|.
MeasurementRecord DrawnRecord(const std::string& name, int width, int b)
{
    MeasurementRecord made;
    made[kSlotName] = name;
    made[kSlotWordLength] = Text(width);
    std::string typed;
    made[kSlotBitMask] = (b & 0x40) != 0 ? std::string() : EnteredMask(width, b, typed);
    static constexpr const char* kOrders[] = {"M", "L", "D", ""};
    static constexpr const char* kParities[] = {"EV", "OD", "NO", "DE", ""};
    made[kSlotTransferOrder] = kOrders[(b >> 2) % 4];
    made[kSlotParityTransferOrder] = (b & 0x80) != 0 ? "L" : "T";
    made[kSlotParity] = kParities[(b >> 4) % 5];
    return made;
}

// "Update All Measurements In Stream From Measurement Database": records for some of the stream's names
// (and one it does not hold), the location fields chosen (mask, transfer order, parity transfer order,
// parity) and a conversion field.
bool UpdateFromDatabase(SequenceUser& user, const Operation& op, StepRecord& record)
{
    const std::vector<std::string> names = MeasurementNames();
    record.title = "update from the database";
    if (names.empty())
        return false;
    std::vector<MeasurementRecord> records;
    for (int k = 0; k < 1 + op.p[0] % 3; ++k) {
        const std::string& name = names[static_cast<size_t>((op.p[1] + 3 * k) % static_cast<int>(names.size()))];
        int fwp = 0;
        int frame = 0;
        (void)FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0);
        records.push_back(DrawnRecord(name, Stream().GetFwpWordLength(fwp), op.p[2] + 41 * k));
        record.edited.insert(name);
        record.title += " " + name + " mask '" + records.back()[kSlotBitMask] + "'";
    }
    records.push_back(DrawnRecord("NOTINSTREAM", 16, op.p[2]));
    const std::string path = WriteStepDatabase(records);
    if (path.empty())
        return false;
    UpdateChoices choices{};
    for (size_t k = 0; k < 4; ++k)
        choices[k] = ((op.p[3] >> k) & 1) != 0;
    choices[15] = (op.p[3] & 0x10) != 0;  // the engineering units of the conversion
    record.local = true;
    return ApplyDatabaseToStream(&user, choices, kDatabaseXml, path).changed;
}

// The data word editor's "Root" and "Children" boxes after a new measurement: its root word and the
// records whose root word it is added from the database (their names drawn among the file's too).
bool RootAndChildren(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    const int fwp = 1 + op.p[0] % std::max(1, Words() - 1);
    const int frame = Stream().GetFwpType(fwp) == kFwpIdCounterWord ? 1 : 1 + op.p[1] % std::max(1, GetFwpDepth(fwp));
    record.title = "new measurement at " + Text(fwp) + "/" + Text(frame) + " with root and children";
    if (Stream().GetFwpType(fwp) == kFwpSyncPattern || (CountLocations(fwp, frame, false) != 0 && CountLocations(fwp, frame, true) == 0))
        return false;
    const std::vector<std::string> types = OfferedTypes(fwp);
    if (types.empty() || (types.front() != "MF" && types.front() != "SF" && types.front() != "WDFR"))
        return false;
    DataWordEdit edit = ReadDataWord(fwp, frame, nullptr);
    edit.name = "ROOTED" + Text(step);
    const std::string root = DrawnName(op.naming, "ROOT" + Text(step));
    const std::string child = DrawnName(op.p[2], "CHILD" + Text(step));
    record.title += " (root " + root + ", child " + child + ")";
    FillNewLocation(edit, types.front(), 0, 0);
    const int width = Stream().GetFwpWordLength(fwp);
    MeasurementRecord self = DrawnRecord(edit.name, width, op.p[3]);
    self[kSlotRootWord] = root;
    MeasurementRecord rootRecord = DrawnRecord(root, width, op.p[3] >> 1);
    MeasurementRecord childRecord = DrawnRecord(child, width, op.p[3] >> 2);
    childRecord[kSlotRootWord] = edit.name;
    const std::string path = WriteStepDatabase({self, rootRecord, childRecord});
    if (path.empty())
        return false;
    record.local = true;
    for (const std::string& name : {edit.name, root, child})
        if (!NamesAnother(name, ""))
            record.edited.insert(name);
    if (!CommitDataWord(&user, edit))
        return false;
    (void)AutoAddRootAndChildren(&user, edit.name, edit.locationType, edit.fwp, edit.frame, (op.p[4] & 1) != 0,
                                 (op.p[4] & 2) != 0, kDatabaseXml, path);
    return true;
}

// The display's "Measurement Section Comment Field": the D group's comment typed anew (the editor
// refuses a ';', so none is typed), one line or several, or emptied.
bool MeasurementComment(const Operation& op, StepRecord& record)
{
    static constexpr const char* kTexts[] = {"A MEASUREMENT COMMENT", "", "FIRST LINE\r\nSECOND LINE",
                                             "COMMENT, WITH A COMMA"};
    const std::string text = kTexts[op.p[0] % 4];
    record.title = "measurement comment '" + text + "'";
    record.sheetOnly = true;
    record.pCodes.insert("COM");
    return SaveMeasurementComment(WorkFilePath("%s", kWorkFileMeasurementComment), text);
}

// The display's "Duplicate Measurement Name Options": the same name in different streams allowed or not.
bool DuplicateNameOption(const Operation& op, StepRecord& record)
{
    const bool check = (op.p[0] & 1) != 0;
    record.title = std::string("duplicate names ") + (check ? "not allowed" : "allowed");
    SetCheckForDupMeasurements(check, true);
    return false;
}

// An operation of the second widening, chosen by |op.wide|: Wn of the reach table for n = 1 to 17.
bool RunWideOperation(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    constexpr int kKinds = 17;
    switch ((op.wide - 1) % kKinds) {
    case 0: return CommonWordLength(user, op, record);
    case 1: return EditMask(user, op, record);
    case 2: return EditAttributes(user, op, record);
    case 3: return TypeFormat(user, op, record);
    case 4: return IdCounterFields(user, op, record);
    case 5: return FrameSync(user, op, record);
    case 6: return SheetField(user, op, record);
    case 7: return DropFromDatabase(user, op, step, record);
    case 8: return TaggedData(user, op, step, record);
    case 9: return AsyncFormat(user, op, record);
    case 10: return EditLocations(user, op, step, record);
    case 11: return SubframeEveryLocation(user, op, record);
    case 12: return FilterOverwriteList(op, record);
    case 13: return UpdateFromDatabase(user, op, record);
    case 14: return RootAndChildren(user, op, step, record);
    case 15: return DuplicateNameOption(op, record);
    default: return MeasurementComment(op, record);
    }
}

// True when |op| is no control of a 1553 format's windows: "View/Edit Stream" opens the bus editor, not
// the grid, and the sheet disables the minor frames, orders, parity and sync fields.
bool OutsideBusFormat(const Operation& op)
{
    if (op.wide == 0)
        return op.code % kOperationKinds != 2;
    const int wide = (op.wide - 1) % 17 + 1;
    // SheetField's word transfer order, parity, parity transfer order, sync type and minor frame filtering.
    static constexpr int kDisabled[] = {7, 8, 9, 10, 18};
    return wide != 1 && wide != 4 && wide != 16 &&
           !(wide == 7 && std::find(std::begin(kDisabled), std::end(kDisabled), op.p[0] % 19) == std::end(kDisabled));
}

bool RunOperation(SequenceUser& user, const Operation& op, int step, StepRecord& record)
{
    if (Stream().is1553 && OutsideBusFormat(op)) {
        record.title = "(not offered for a 1553 format)";
        return false;
    }
    // A packet telemetry format's "View/Edit Stream" opens the packet editor: no grid command is offered,
    // while the whole attributes sheet is.
    if (IsPacketTypeFormat(Stream().typeFormat, Edition()) && OutsideBusFormat(op) &&
        !(op.wide != 0 && (op.wide - 1) % 17 + 1 == 7)) {
        record.title = "(not offered for a packet telemetry format)";
        return false;
    }
    if (op.wide != 0)
        return RunWideOperation(user, op, step, record);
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
    std::vector<std::string> attributes;  // EditorAttributes
    std::vector<std::string> masksOff;    // MasksNotOfTheirWord
};

Snapshot Take(const std::set<std::string>& kept)
{
    return {ShownGridLines(), EditorPlaces(), ShownPlaces(), EditorAttributes({}), MasksNotOfTheirWord(kept)};
}

struct Problem {
    std::string what;
    std::vector<std::string> details;
};

/// Thrown instead of the abort when a failure is not the one being minimised.
struct OtherFailure {};

/// The input being run, for KeepFinding.
std::string& CurrentInput()
{
    static std::string input;
    return input;
}

/// With PCM_SEQUENCE_FINDINGS naming a folder, the failing input is written there (by the hash of its
/// bytes, beside its report) before the abort: in a fuzzing run of several processes each finding is
/// kept, not only the first of each stack.
void KeepFinding(const std::string& report)
{
    const char* folder = std::getenv("PCM_SEQUENCE_FINDINGS");
    if (folder == nullptr || *folder == '\0')
        return;
    const std::string name = std::string(folder) + "/finding-" + Text(static_cast<int>(std::hash<std::string>{}(CurrentInput()) & 0x7fffffff));
    std::ofstream(name + ".bin", std::ios::binary) << CurrentInput();
    std::ofstream(name + ".txt", std::ios::binary) << report;
}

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
    log = WithoutDownCounterNotes(log);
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
        KeepFinding(report);
        std::abort();
    }

    /// Opens the recipe's file; false when the program cannot open it (no oracle applies then).
    bool Start(const std::string& input)
    {
        steps_.push_back({"open the stream, commit and save it unchanged", true, {}, {}, false, false, {}, {}, true, {}, false, {}, false});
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
            // The names a step may draw: the stream's, those kept as they stand, the tagged ones and the
            // other link's.
            NamePool& pool = CurrentNamePool();
            pool = {MeasurementNames()};
            for (const std::vector<std::string>* list : {&stream_.measurements, &stream_.tagged, &stream_.otherLinkNames})
                pool.names.insert(pool.names.end(), list->begin(), list->end());
            for (const TaggedMeasurement& t : ReadTaggedMeasurements())
                pool.names.push_back(t.name);
            pool.names.insert(pool.names.end(), kept_.begin(), kept_.end());
            std::sort(pool.names.begin(), pool.names.end());
            pool.names.erase(std::unique(pool.names.begin(), pool.names.end()), pool.names.end());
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
        Snapshot shown = Take(kept_);
        // A tagged measurement's conversion is keyed by its name too.
        for (const TaggedMeasurement& t : ReadTaggedMeasurements())
            knownNames_.insert(t.name);
        knownNames_.insert(stream_.tagged.begin(), stream_.tagged.end());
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
        Snapshot reopened = Take(kept_);
        // A 1553 or packet telemetry format has no grid: its windows are the bus and packet editors, and the
        // program reads no measurement of its D group into a grid (its commands are compared).
        const bool gridless = Stream().is1553 || IsPacketTypeFormat(Stream().typeFormat, Edition());
        // A measurement kept as the input stated it, written back so, may be placed when the file is read
        // again after a step made its places whole (frames lowered under its range, say): from then on
        // it is compared as any other; the cells it takes are left out of this step's grid comparisons.
        std::set<std::string> emerged;
        for (const std::string& name : kept_)
            if (reopened.places.count(name) != 0)
                emerged.insert(name);
        // Such a measurement follows its words: the parser kit reads it where the step put its words.
        KitReading kitReading = ReadWithKit(saved, Path("kit.log"), kLink);
        const std::string& kitLog = kitReading.log;
        const SequencePlaces& all = kitReading.places;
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
        // What the grid shows of each measurement beyond its cells (word lengths, each location's mask,
        // fragment and transfer orders, parity) against the reopen and the parser kit; the measurements
        // kept as they stand (or placed only now) are left out, as from the cells.
        std::set<std::string> unshown = kept_;
        unshown.insert(emerged.begin(), emerged.end());
        for (const auto& [name, cells] : keptKit_)
            unshown.insert(name);
        for (const auto& [name, cells] : KeptOnly(all))
            unshown.insert(name);
        keptKit_ = KeptOnly(all);
        const std::vector<std::string> attributesShown = WithoutNames(shown.attributes, unshown);
        if (auto d = LineDifferences(attributesShown, WithoutNames(reopened.attributes, unshown)); !d.empty() && !gridless)
            problems.push_back({"word lengths, masks, orders and parity the grid shows: before the save (-) and reopened (+)", d});
        if (auto d = LineDifferences(attributesShown, WithoutNames(kitReading.attributes, unshown)); !d.empty() && !gridless)
            problems.push_back({"word lengths, masks, orders and parity the grid shows (-) and the parser kit reads (+)", d});
        std::vector<std::string> lengths;
        for (const std::string& line : kitReading.lengthProblems)
            if (unshown.count(line.substr(0, line.find(':'))) == 0)
                lengths.push_back(line);
        if (!lengths.empty())
            problems.push_back({"a stored word length that is not the bits its fragments hold", lengths});
        if (!shown.masksOff.empty())
            problems.push_back({"a binary mask the grid holds that sets bits beyond its word (before the save)", shown.masksOff});

        if (!gridless) {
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
        }
        if (const std::string logged = NewLogLines(reopener.Logs()); !logged.empty())
            problems.push_back({"reading back the program's own file logged problems", {logged}});
        CompareLinkCommands(step, record, columnsBefore == ColumnKinds(), saved, problems);
        CompareConversions(step, record, reopened.places, saved, problems);
        record.messages.insert(record.messages.end(), reopener.Messages().begin(), reopener.Messages().end());

        knownNames_.merge(PlaceNames(before));
        knownNames_.insert(stream_.measurements.begin(), stream_.measurements.end());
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
        if (std::getenv("PCM_SEQUENCE_SHOW") != nullptr) {
            std::fprintf(stderr, "step %d: %s%s, measurements %zu -> %zu%s%s\n", step, record.title.c_str(),
                         record.changed ? " (done)" : " (refused)", before.size(), reopened.places.size(),
                         kitLog.empty() ? "" : "; kit log: ", OneLine(kitLog, 400).c_str());
            for (const std::string& m : record.messages)
                std::fprintf(stderr, "      [message] %s\n", OneLine(m, 300).c_str());
        }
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
        // A step on the sheet's own fields changes the commands of those fields alone.
        const bool untouched = step == 0 || !record.changed || (record.sheetOnly && sameColumns);
        const auto withoutFields = [&record](const std::multiset<std::string>& commands) {
            std::multiset<std::string> out;
            for (const std::string& c : commands) {
                const std::string code = c.substr(1, c.find_first_of(":-", 1) - 1);
                bool field = false;
                for (const std::string& each : record.pCodes)
                    field = field || (each.back() == '*' ? code.rfind(each.substr(0, each.size() - 1), 0) == 0 : code == each);
                if (!field)
                    out.insert(c);
            }
            return out;
        };
        // The ID counter the program made at open for a range of some frames is new in the first save.
        if ((untouched && !(step == 0 && counterMadeAtOpen_)) || (record.local && sameColumns))
            compare(withoutFields(previous_.p), withoutFields(now.p), "the link's P group");
        if (untouched)
            compare(withoutFields(previous_.d), withoutFields(now.d), "the link's D group outside its measurements");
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
            else if (keptAsRead && record.lengthsChanged)
                compare(WithoutLengths(commands), WithoutLengths(after), "measurement " + name + "'s commands");
            else
                compare(commands, after, "measurement " + name + "'s commands");
        }
        previous_ = now;
    }

    /// The conversion (C group) of every measurement the step did not edit, rename or delete after a
    /// question (one gone after a question that counts names it does not list included) is kept as the
    /// previous save wrote it. The first save is the baseline: the conversion writer states every
    /// attribute of its edition.
    void CompareConversions(int step, const StepRecord& record, const SequencePlaces& placed, const std::string& saved,
                            std::vector<Problem>& problems)
    {
        auto now = ConversionsOf(saved);
        if (step == 0) {
            previousConversions_ = std::move(now);
            return;
        }
        const bool counted = CountedBeyondTheNames(record.consented) > 0;
        std::set<std::string> gone;
        std::set<std::string> still;
        for (const auto& each : placed)
            still.insert(oracle_detail::Upper(each.first));
        for (const auto& each : previousConversions_)
            if (counted && still.count(each.first) == 0)
                gone.insert(each.first);
        std::set<std::string> touched = gone;
        for (const std::set<std::string>* names : {&record.edited, &record.renamedFrom})
            for (const std::string& name : *names)
                touched.insert(oracle_detail::Upper(name));
        // A conversion is keyed by its name without regard to case (the C groups here are named in upper
        // case): a question that named the measurement in another case asked for this conversion.
        std::vector<std::string> consented;
        for (const std::string& message : record.consented)
            consented.push_back(oracle_detail::Upper(message));
        std::vector<std::string> changed;
        for (const auto& [name, commands] : previousConversions_) {
            if (touched.count(name) != 0 || Named(consented, name))
                continue;
            const auto found = now.find(name);
            if (found == now.end() || found->second != commands)
                changed.push_back(name + (found == now.end() ? ": gone" : ": changed"));
        }
        if (!changed.empty())
            problems.push_back({"the conversion of a measurement the step did not touch", changed});
        previousConversions_ = std::move(now);
    }

    /// |commands| with the values of their masks and stored word lengths left out.
    [[nodiscard]] static std::multiset<std::string> WithoutLengths(const std::multiset<std::string>& commands)
    {
        static const char* const kCodes[] = {"MWL-", "FMF1-", "FSF1-", "MFM-", "MFS3-", "MFSM-", "FMF4-", "FMF7-",
                                             "SFM-",  "SFS4-", "SFS7-", "FSF6-", "FSF9-", "WFM-"};
        std::multiset<std::string> out;
        for (std::string command : commands) {
            for (const char* code : kCodes)
                if (command.rfind(code, 0) == 0)
                    command = command.substr(0, command.find(':') + 1) + "*;";
            out.insert(std::move(command));
        }
        return out;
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
    std::map<std::string, std::multiset<std::string>> previousConversions_;  // by measurement, as last saved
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
    op.wide = in.Extra(2);
    op.naming = in.Extra(2);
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

    CurrentInput().assign(reinterpret_cast<const char*>(data), size);
    InputBytes in(data, size);
    const SequenceStream stream = BuildSequenceStream(in, true);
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
