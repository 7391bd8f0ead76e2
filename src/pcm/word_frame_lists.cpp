// src/pcm/word_frame_lists.cpp: the word/frame location table: entries, reading, checks and placement.
#include "pcm/word_frame_lists.h"

#include <algorithm>
#include <cctype>
#include <strings.h>
#include <tuple>

#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/progress_pacing.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/bit_mask_text.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kCaptionErrorReadingMeasurement = 89;

constexpr int kMsgColumnHoldsMeasurements = 231;
constexpr int kMsgIllegalFwp = 276;
constexpr int kMsgMissingCommand = 284;
constexpr int kMsgSupercomSubframe = 285;
constexpr int kMsgFramesOutsideColumn = 286;
constexpr int kMsgIdCounterWord = 287;
constexpr int kMsgFragmentPositions = 288;
constexpr int kMsgEndBeforeStart = 292;
constexpr int kMsgNoIncrement = 293;
constexpr int kMsgWordLengthWrong = 294;

constexpr const char* kNoName = "<no name defined>";

// Edition gates of word/frame locations.

[[nodiscard]] WordFrameLocation* GetLocation(int index, int location)
{
    WordFrameDefinition* entry = GetWordFrameDefinition(index);
    if (entry == nullptr || location < 1 || location > static_cast<int>(entry->locations.size()))
        return nullptr;
    return &entry->locations[static_cast<size_t>(location - 1)];
}

// The FWPs of a word range: start, start + interval, ... up to the end (the start only without a step).
template <typename Visit>
bool ForEachWord(const WordFrameFragment& ranges, Visit visit)
{
    if (ranges.wordInterval <= 0)
        return visit(ranges.startWord);
    for (long long fwp = ranges.startWord; fwp <= ranges.endWord; fwp += ranges.wordInterval)
        if (!visit(static_cast<int>(fwp)))
            return false;
    return true;
}

[[nodiscard]] bool IsSupercommutated(const SubframeDefinition* subframe)
{
    return subframe != nullptr && ::strcasecmp(subframe->supercommutation.c_str(), "NO") != 0;
}

// Makes a data word a hidden subframe column as deep as the major frame; true when it is a column
// afterwards. Its word/frame measurements of every frame are copied into the new rows; a word holding a
// minor frame measurement or an asynchronous format stays a plain word (neither can be stated in such a
// column: each would be left in its first frame).
[[nodiscard]] bool MakeSubframeColumn(UserInteraction* owner, int fwp, const std::string& name,
                                      const std::string& replaced = {})
{
    if (ThePcmStream().GetFwpType(fwp) == kFwpSubframeColumn)
        return true;
    if (HoldsEveryFrameContent(fwp, replaced.empty() ? name : replaced) ||
        !SelectIdCounter(owner, fwp, name.c_str(), -1, ThePcmStream().minorFrameCount, 1, 0) ||
        ThePcmStream().GetFwpType(fwp) != kFwpSubframeColumn)
        return false;
    SpreadEveryFrameMeasurements(owner, fwp);
    MadeColumnsRecord::Note(fwp);
    return true;
}

// The checks of one FWP of a fragment's word range (ValidateWordFrameLocation step 3).
[[nodiscard]] bool ValidateWord(UserInteraction* owner, const char* log, const std::string& shown,
                                const std::string& name, const WordFrameFragment& f, int fwp)
{
    const PcmStream& stream = ThePcmStream();
    if (fwp < 1 || fwp >= stream.wordsPerMinorFrame) {
        LogReadMessage(owner, log, kMsgIllegalFwp, kCaptionVexaError, shown, fwp, f.startFrame,
                       stream.wordsPerMinorFrame);
        return false;
    }
    const int type = stream.GetFwpType(fwp);
    if (type == kFwpSubframeColumn && IsSupercommutated(GetSubframeEntry(fwp))) {
        LogReadMessage(owner, log, kMsgSupercomSubframe, kCaptionVexaError, shown, fwp, GetSubframeEntry(fwp)->name);
        return false;
    }
    if (type == kFwpIdCounterWord && !(f.startFrame == 1 && f.frameInterval == 1 && f.wordInterval == 0)) {
        LogReadMessage(owner, log, kMsgIdCounterWord, kCaptionVexaError, shown, fwp);
        return false;
    }
    if (IsPartialFrameRange(f.startFrame, f.frameInterval, f.endFrame) && IsMadeColumnOnAKeptMinorFrameWord(fwp)) {
        if (log != nullptr)
            LogReaderNote(log, FormatText("Measurement '%s': minor frames %d to %d, interval %d, of word %d are not "
                                          "every minor frame, and a minor frame measurement kept as it stands lies "
                                          "on the word; the measurement is not placed.",
                                          shown.c_str(), f.startFrame, f.endFrame, f.frameInterval, fwp));
        return false;
    }
    if (type == kFwpDataWord && stream.createWdfrEntries &&
        IsPartialFrameRange(f.startFrame, f.frameInterval, f.endFrame) && !MakeSubframeColumn(owner, fwp, name)) {
        if (log != nullptr)
            LogReaderNote(log, FormatText("Measurement '%s': minor frames %d to %d, interval %d, of word %d are not "
                                          "every minor frame, and the word cannot be made a subframe column (%s); "
                                          "the measurement is not placed.",
                                          shown.c_str(), f.startFrame, f.endFrame, f.frameInterval, fwp,
                                          HoldsEveryFrameContent(fwp, name) ? "it holds a measurement of every frame"
                                                                            : "no ID counter counts its frames"));
        return false;
    }
    const int limit = type == kFwpSubframeColumn || stream.GetFwpType(fwp) == kFwpSubframeColumn ? GetFwpDepth(fwp)
                                                                                               : stream.minorFrameCount;
    if (f.startFrame < 1 || f.startFrame > f.endFrame || f.endFrame > limit) {
        LogReadMessage(owner, log, kMsgFramesOutsideColumn, kCaptionErrorReadingMeasurement, shown, fwp,
                       f.startFrame, limit);
        return false;
    }
    return true;
}

// True when a word of |f|'s range within the minor frame is a column of a supercommutated subframe.
[[nodiscard]] bool TakesSupercommutatedColumn(const WordFrameFragment& f)
{
    const PcmStream& stream = ThePcmStream();
    bool found = false;
    (void)ForEachWord(f, [&](int fwp) {
        if (fwp >= stream.wordsPerMinorFrame)
            return false;
        found = fwp >= 1 && stream.GetFwpType(fwp) == kFwpSubframeColumn && IsSupercommutated(GetSubframeEntry(fwp));
        return !found;
    });
    return found;
}

// ---- Reading one measurement ---------------------------------------------------------------------------

// One word/frame measurement being read.
struct WdfrRead {
    UserInteraction* owner;
    const char* log;
    FileStream& file;
    const std::string& prefix;
    MeasurementLocation& record;
    int n;
    int m;
    bool* problems;
    bool* abort;
    std::string commands;        // the commands read, for the log: the measurement's, then the location's
    size_t measurementCommands = 0;  // the length of the measurement's part
    std::string idCounterName;
    // A location the grid cannot show (minor frames that are no whole rows of a repeating column, a
    // fragment over such a column and other words): the measurement is kept as the file has it.
    bool leaveUnplaced = false;
    // Ranges read as several: (location, range) of each range after the first, which becomes a location
    // of its own after the location it was read with.
    std::vector<std::pair<int, WordFrameFragment>> parted;
    // (location, fragment) of each location whose fragment positions were renumbered: logged only once the
    // measurement is placed, as one kept as the file has it keeps the file's positions.
    std::vector<std::pair<int, int>> renumbered;
};

void SetFlag(bool* flag)
{
    if (flag != nullptr)
        *flag = true;
}

// The integer of |code|; recorded in the commands text when present.
[[nodiscard]] bool RecordedInt(WdfrRead& r, const std::string& code, int& value)
{
    value = 0;
    if (!FindMeasurementInt(r.owner, r.file, r.prefix, code, value))
        return false;
    r.commands += FormatText("%s%s:%d;", r.prefix.c_str(), code.c_str(), value);
    return true;
}

[[nodiscard]] bool Cancelled(WdfrRead& r)
{
    if (!CancelRequested(r.owner))
        return false;
    SetFlag(r.abort);
    return true;
}

// A count read from the file, kept within |limit| (a larger one is noted in the log).
[[nodiscard]] int BoundedCount(WdfrRead& r, const std::string& code, int count, int limit)
{
    if (count <= limit)
        return count;
    LogReaderNote(r.log, FormatText("Measurement '%s': %s%s is %d; only %d are read.", r.record.name.c_str(),
                                    r.prefix.c_str(), code.c_str(), count, limit));
    SetFlag(r.problems);
    return limit;
}

// A refused fragment leaves its whole measurement unplaced, kept as the file has it: placing the rest
// would write the measurement back without the refused part.
void RefuseFragment(WdfrRead& r)
{
    r.leaveUnplaced = true;
    ++ReadTally().problems;
    WriteLastCommandsToLog(r.log, r.commands.c_str());
    SetFlag(r.problems);
}

// WP .. EFP of fragment (i, f); false (logged) when a start is missing.
[[nodiscard]] bool ReadRanges(WdfrRead& r, int i, int f, WordFrameFragment& ranges)
{
    const PcmStream& stream = ThePcmStream();
    const std::string wordCode = FormatText("WP-%d-%d-%d-%d", r.n, r.m, i, f);
    const std::string frameCode = FormatText("FP-%d-%d-%d-%d", r.n, r.m, i, f);
    for (const auto& [code, what, value] : {std::tuple{wordCode, "Start Word", &ranges.startWord},
                                            std::tuple{frameCode, "Start Frame", &ranges.startFrame}}) {
        if (!FindMeasurementInt(r.owner, r.file, r.prefix, code, *value)) {
            LogReadMessage(r.owner, r.log, kMsgMissingCommand, kCaptionErrorReadingMeasurement, r.record.name, what,
                           r.prefix, code);
            RefuseFragment(r);
            return false;
        }
    }
    (void)FindMeasurementInt(r.owner, r.file, r.prefix, FormatText("WI-%d-%d-%d-%d", r.n, r.m, i, f),
                             ranges.wordInterval);
    (void)FindMeasurementInt(r.owner, r.file, r.prefix, FormatText("FI-%d-%d-%d-%d", r.n, r.m, i, f),
                             ranges.frameInterval);
    // Without an end the range runs to the last word of the minor frame (position 0 is the sync word).
    ranges.endWord = ranges.wordInterval > 0 ? stream.wordsPerMinorFrame - 1 : ranges.startWord;
    ranges.endFrame = ranges.frameInterval > 0 ? stream.minorFrameCount : ranges.startFrame;
    int end = 0;
    if (HasEndPositions(Globals().documentEdition) &&
        FindMeasurementInt(r.owner, r.file, r.prefix, FormatText("EWP-%d-%d-%d-%d", r.n, r.m, i, f), end))
        ranges.endWord = end;
    if (HasEndPositions(Globals().documentEdition) &&
        FindMeasurementInt(r.owner, r.file, r.prefix, FormatText("EFP-%d-%d-%d-%d", r.n, r.m, i, f), end))
        ranges.endFrame = end;
    return true;
}

[[nodiscard]] std::string SubframeNameOf(int fwp)
{
    const SubframeDefinition* subframe = GetSubframeEntry(fwp);
    return subframe != nullptr ? subframe->name : std::string();
}

// The file's frames of a range in a column whose rows repeat within the major frame are minor frames:
// the location is held as the rows they make. False (noted) when they are not whole rows.
[[nodiscard]] bool FramesAsRows(WdfrRead& r, WordFrameFragment& ranges)
{
    const int depth = RangeRepeatingDepth(ranges, Globals().documentEdition);
    // A range the checks refuse anyway (no interval, end before start, a mix of columns) is left to them.
    if (depth <= 0 || ranges.endFrame < ranges.startFrame ||
        (ranges.frameInterval <= 0 && ranges.endFrame != ranges.startFrame))
        return true;
    const int frames = ThePcmStream().minorFrameCount;
    if (MinorFramesToRows(ranges, depth, frames))
        return true;
    r.leaveUnplaced = true;
    ++ReadTally().problems;
    LogReaderNote(r.log, FormatText("Measurement '%s': minor frames %d to %d, interval %d, of word %d are not whole "
                                    "rows of subframe '%s', whose rows repeat every %d minor frames; the measurement "
                                    "is not placed.",
                                    r.record.name.c_str(), ranges.startFrame, ranges.endFrame, ranges.frameInterval,
                                    ranges.startWord, SubframeNameOf(ranges.startWord).c_str(), depth));
    return false;
}

// Fragment (i, f) stored as the next fragment of the location; false when it was refused. A range over
// words whose frames read differently (a subframe column that repeats its rows within the major frame
// beside other words) is read as one range per run of words read alike; the runs after the first become
// locations of their own. A fragment cannot be parted so: its measurement is left unplaced.
[[nodiscard]] bool ReadFragment(WdfrRead& r, int i, int f, int fragmentCount, int wordLength, int stored)
{
    WordFrameFragment ranges;
    if (!ReadRanges(r, i, f, ranges))
        return false;
    std::vector<WordFrameFragment> runs = SplitRangeByDepth(ranges, Globals().documentEdition);
    if (runs.size() > 1 && fragmentCount > 1) {
        r.leaveUnplaced = true;
        ++ReadTally().problems;
        LogReaderNote(r.log, FormatText("Measurement '%s': fragment %d of location %d takes words %d to %d, where a "
                                        "subframe column repeats its rows within the major frame beside other "
                                        "words; a fragment cannot be parted, so the measurement is not placed.",
                                        r.record.name.c_str(), f, i, ranges.startWord, ranges.endWord));
        RefuseFragment(r);
        return false;
    }
    for (WordFrameFragment& run : runs)
        if (!FramesAsRows(r, run) || !ValidateWordFrameLocation(r.owner, r.log, r.record.name, run)) {
            // Cells the parser kit reads but the grid cannot show (a run of a parted range, a supercommutated
            // subframe's column) leave the measurement as the file has it: written back from the grid, it
            // would lose them.
            if (runs.size() > 1 || TakesSupercommutatedColumn(ranges))
                r.leaveUnplaced = true;
            RefuseFragment(r);
            return false;
        }
    WordFrameFragment& first = runs.front();
    (void)FindMeasurementText(r.owner, r.file, r.prefix, FormatText("WFM-%d-%d-%d-%d", r.n, r.m, i, f),
                              kMaxMaskLength, first.bitMask);
    (void)FindMeasurementText(r.owner, r.file, r.prefix, FormatText("WFT-%d-%d-%d-%d", r.n, r.m, i, f), 1,
                              first.transferOrder);
    (void)FindMeasurementInt(r.owner, r.file, r.prefix, FormatText("WFP-%d-%d-%d-%d", r.n, r.m, i, f),
                             first.fragmentPosition);
    SetWordFrameFragment(r.record, i, fragmentCount, stored + 1, wordLength, first, r.idCounterName);
    // The later runs take the mask, order and position as the first was stored.
    const WordFrameFragment& held = GetLocation(r.record.wordFrameIndex, i)->fragments[static_cast<size_t>(stored)];
    for (size_t k = 1; k < runs.size(); ++k) {
        WordFrameFragment run = held;
        run.startWord = runs[k].startWord;
        run.wordInterval = runs[k].wordInterval;
        run.endWord = runs[k].endWord;
        run.startFrame = runs[k].startFrame;
        run.frameInterval = runs[k].frameInterval;
        run.endFrame = runs[k].endFrame;
        r.parted.emplace_back(i, run);
    }
    return true;
}

// Step 6: the word length of a fragmented location checked against its masks.
void CheckWordLength(WdfrRead& r, WordFrameLocation& location)
{
    if (location.fragments.size() < 2 || location.wordLength <= 0)
        return;
    int sum = 0;
    for (const WordFrameFragment& fragment : location.fragments)
        sum += MaskBitCount(fragment.startWord, fragment.bitMask, false);
    if (sum == location.wordLength)
        return;
    LogReadMessage(r.owner, r.log, kMsgWordLengthWrong, kCaptionErrorReadingMeasurement, r.record.name, sum);
    location.wordLength = sum;
    SetFlag(r.problems);
}

// Step 7: every word of a partial frame range must be a subframe column (the ranges parted from
// location i too).
[[nodiscard]] bool PartialRangesHaveColumns(WdfrRead& r, const WordFrameLocation& location, int i)
{
    for (const WordFrameFragment& fragment : location.fragments)
        if (!MakePartialRangeColumns(r.owner, r.record.name, fragment))
            return false;
    for (const auto& [from, run] : r.parted)
        if (from == i && !MakePartialRangeColumns(r.owner, r.record.name, run))
            return false;
    return true;
}

// Puts the fragments of |location| in position order, fragment |fragment|'s position raised to 1 first;
// positions that are not 1..n are renumbered. Answers the first fragment (from 1) whose position was not its
// place, 0 when none was.
[[nodiscard]] int RenumberFragmentPositions(WordFrameLocation& location, int fragment)
{
    std::vector<WordFrameFragment>& fragments = location.fragments;
    if (fragment < 0 || fragment >= static_cast<int>(fragments.size()))
        return 0;
    WordFrameFragment& given = fragments[static_cast<size_t>(fragment)];
    given.fragmentPosition = std::max(given.fragmentPosition, 1);
    std::stable_sort(fragments.begin(), fragments.end(), [](const WordFrameFragment& a, const WordFrameFragment& b) {
        return a.fragmentPosition < b.fragmentPosition;
    });
    for (size_t k = 0; k < fragments.size(); ++k) {
        if (fragments[k].fragmentPosition == static_cast<int>(k) + 1)
            continue;
        for (size_t j = 0; j < fragments.size(); ++j)
            fragments[j].fragmentPosition = static_cast<int>(j) + 1;
        return static_cast<int>(k) + 1;
    }
    return 0;
}

// Location i: its fragments read, checked and ordered; true when it is kept for placing.
[[nodiscard]] bool ReadLocation(WdfrRead& r, int i)
{
    const int index = r.record.wordFrameIndex;
    // The commands shown with a refusal are the measurement's and this location's only.
    r.commands.resize(r.measurementCommands);
    const std::string countCode = FormatText("MNF\\N-%d-%d-%d", r.n, r.m, i);
    int fragmentCount = 0;
    (void)RecordedInt(r, countCode, fragmentCount);
    fragmentCount = BoundedCount(r, countCode, std::max(fragmentCount, 1), kMaxFragments);
    int wordLength = 0;
    if (fragmentCount > 1)
        (void)RecordedInt(r, FormatText("MWL-%d-%d-%d", r.n, r.m, i), wordLength);
    if (OncePerSecond())
        SetStatusText(r.owner, 2, FormatText("Initializing PCM Measurements. List: #%d Measurement: #%d", r.n, r.m));
    AllocWordFrameFragments(index, i, fragmentCount);
    int stored = 0;
    for (int f = 1; f <= fragmentCount && !Cancelled(r); ++f)
        stored += ReadFragment(r, i, f, fragmentCount, wordLength, stored) ? 1 : 0;
    WordFrameLocation& location = *GetLocation(index, i);
    // Refused fragments leave no zeroed fragments behind: the location keeps what was stored.
    location.fragments.resize(static_cast<size_t>(stored));
    if (stored == 0 || (r.abort && *r.abort))
        return false;
    // A location short of a refused fragment is kept as the file has it, its word length too: the masks
    // of the fragments left say nothing of it.
    if (stored == fragmentCount)
        CheckWordLength(r, location);
    if (!PartialRangesHaveColumns(r, location, i)) {
        r.leaveUnplaced = true;
        return false;
    }
    for (int f = 0; f < stored; ++f)
        if (const int misplaced = RenumberFragmentPositions(location, f); misplaced > 0)
            r.renumbered.emplace_back(i, misplaced);
    return true;
}

}  // namespace

MadeColumnsRecord* MadeColumnsRecord::current_ = nullptr;

MadeColumnsRecord::MadeColumnsRecord() : previous_(current_) { current_ = this; }

MadeColumnsRecord::~MadeColumnsRecord() { current_ = previous_; }

void MadeColumnsRecord::Note(int fwp)
{
    if (current_ != nullptr)
        current_->columns_.push_back(fwp);
}

void MadeColumnsRecord::GiveBack(UserInteraction* owner)
{
    PcmStream& stream = ThePcmStream();
    const bool changed = stream.changed;
    for (auto fwp = columns_.rbegin(); fwp != columns_.rend(); ++fwp)
        (void)RemoveSubframeColumn(owner, *fwp, false);
    columns_.clear();
    stream.changed = changed;
}

WordFrameDefinition* GetWordFrameDefinition(int index)
{
    std::vector<WordFrameDefinition>& table = ThePcmStream().wordFrameDefinitions;
    if (index < 1 || index > static_cast<int>(table.size()))
        return nullptr;
    return &table[static_cast<size_t>(index - 1)];
}

int AllocWordFrameDefinition(int index, int locationCount)
{
    std::vector<WordFrameDefinition>& table = ThePcmStream().wordFrameDefinitions;
    if (locationCount < 1 || index > static_cast<int>(table.size()))
        return 0;
    if (index <= 0) {
        table.emplace_back();
        index = static_cast<int>(table.size());
    }
    WordFrameDefinition& entry = table[static_cast<size_t>(index - 1)];
    entry = WordFrameDefinition{};
    entry.locations.resize(static_cast<size_t>(locationCount));
    return index;
}

void AllocWordFrameFragments(int index, int location, int fragmentCount)
{
    WordFrameLocation* target = GetLocation(index, location);
    if (target != nullptr)
        target->fragments.assign(static_cast<size_t>(std::max(fragmentCount, 0)), WordFrameFragment{});
}

void FreeWordFrameDefinition(int index)
{
    if (WordFrameDefinition* entry = GetWordFrameDefinition(index))
        *entry = WordFrameDefinition{};
}

void SetWordFrameFragment(const MeasurementLocation& record, int location, int fragmentCount, int fragment,
                          int wordLength, const WordFrameFragment& values, const std::string& idCounterName)
{
    const PcmStream& stream = ThePcmStream();
    WordFrameFragment f = values;
    if (f.endWord < 0)
        f.endWord = stream.wordsPerMinorFrame - 1;
    if (f.endFrame < 0)
        f.endFrame = stream.minorFrameCount;
    WordFrameLocation* target = GetLocation(record.wordFrameIndex, location);
    if (target == nullptr || fragment < 1 || fragment > static_cast<int>(target->fragments.size()))
        return;
    if (!idCounterName.empty())
        GetWordFrameDefinition(record.wordFrameIndex)->idCounterName = idCounterName;
    f.bitMask = CutText(f.bitMask, kMaxMaskLength);
    if (fragmentCount > 1 && wordLength == 0)
        target->wordLength += MaskBitCount(f.startWord, f.bitMask, false);
    else
        target->wordLength = wordLength;
    const char order = f.transferOrder.empty() ? 'D' : static_cast<char>(std::toupper(
                                                           static_cast<unsigned char>(f.transferOrder[0])));
    f.transferOrder = std::string(1, order == 'M' || order == 'L' ? order : 'D');
    target->fragments[static_cast<size_t>(fragment - 1)] = f;
}

bool ValidateWordFrameLocation(UserInteraction* owner, const char* log, const std::string& name,
                               const WordFrameFragment& ranges)
{
    const std::string shown = name.empty() ? std::string(kNoName) : name;
    if (ranges.endWord < ranges.startWord) {
        LogReadMessage(owner, log, kMsgEndBeforeStart, kCaptionVexaError, shown, ranges.endWord, ranges.startWord);
        return false;
    }
    if (ranges.endWord > ranges.startWord && ranges.wordInterval < 1) {
        LogReadMessage(owner, log, kMsgNoIncrement, kCaptionVexaError, shown, "Word", "Word", "Word");
        return false;
    }
    if (ranges.endFrame > ranges.startFrame && ranges.frameInterval < 1) {
        LogReadMessage(owner, log, kMsgNoIncrement, kCaptionVexaError, shown, "Frame", "Frame", "Frame");
        return false;
    }
    // One range states one set of frames: its words must all show them the same way.
    if (RangeRepeatingDepth(ranges, Globals().documentEdition) < 0) {
        const std::string text = FormatText(
            "Unable to define measurement '%s' at frame word positions %d to %d. A subframe less deep than the "
            "major frame shows its rows again in each of its cycles: a word/frame range must hold such subframe "
            "columns of one depth only, or none. Define the words as separate locations.",
            shown.c_str(), ranges.startWord, ranges.endWord);
        if (log != nullptr) {
            ++ReadTally().problems;
            LogReaderNote(log, text);
        } else {
            (void)DisplayMessage(owner, "%s", kCaptionVexaError, kIconExclamation, text);
        }
        return false;
    }
    return ForEachWord(ranges, [&](int fwp) { return ValidateWord(owner, log, shown, name, ranges, fwp); });
}

bool LoadMeasurementLocations(UserInteraction* owner, const char* log, FileStream& file, const std::string& prefix,
                              MeasurementLocation& record, int list, int measurement, bool* problems, bool* abort)
{
    WdfrRead r{owner, log, file, prefix, record, list, measurement, problems, abort, {}, 0, {}, false, {}, {}};
    r.commands = FormatText("%sMN-%d-%d:%s;%sLT-%d-%d:%s;", prefix.c_str(), list, measurement, record.name.c_str(),
                            prefix.c_str(), list, measurement, record.locationType.c_str());
    if (HasOnlyWordFrame(Globals().documentEdition) && CountIdCounters() > 1) {
        const std::string code = FormatText("IDCN-%d-%d", list, measurement);
        if (FindMeasurementText(owner, file, prefix, code, kMaxNameLength, r.idCounterName))
            r.commands += prefix + code + ":" + r.idCounterName + ";";
    }
    const std::string countCode = FormatText("MML\\N-%d-%d", list, measurement);
    int count = 0;
    if (!RecordedInt(r, countCode, count))
        r.commands += prefix + countCode + ":0;";
    r.measurementCommands = r.commands.size();
    // Locations without a command of their own cannot outnumber the commands the measurement has. The
    // cells are no bound: locations may repeat them (a range a word move parted into one per word).
    const int limit = DescribedLocationLimit(file, list, measurement);
    count = BoundedCount(r, countCode, count, limit);
    if (count < 1)
        return false;
    record.wordFrameIndex = AllocWordFrameDefinition(0, count);
    if (record.wordFrameIndex == 0) {
        SetFlag(abort);
        return false;
    }
    MadeColumnsRecord made;
    std::vector<char> kept(static_cast<size_t>(count) + 1, 0);
    for (int i = 1; i <= count && !Cancelled(r); ++i)
        kept[static_cast<size_t>(i)] = ReadLocation(r, i) ? 1 : 0;
    // The ranges parted from a location follow it as locations of their own.
    std::vector<WordFrameLocation>& locations = GetWordFrameDefinition(record.wordFrameIndex)->locations;
    std::vector<WordFrameLocation> read;
    std::vector<char> toPlace;
    read.reserve(locations.size() + r.parted.size());
    auto parted = r.parted.begin();
    for (int i = 1; i <= count; ++i) {
        const char keep = kept[static_cast<size_t>(i)];
        read.push_back(std::move(locations[static_cast<size_t>(i - 1)]));
        toPlace.push_back(keep);
        for (; parted != r.parted.end() && parted->first == i; ++parted) {
            read.push_back(WordFrameLocation{read.back().wordLength, {parted->second}});
            toPlace.push_back(keep);
        }
    }
    locations = std::move(read);
    // A location the grid cannot show leaves the whole measurement unplaced, so that it is kept as the
    // file has it rather than written without that location.
    bool placed = false;
    for (size_t k = 0; k < toPlace.size() && !r.leaveUnplaced; ++k) {
        // Each fragment is copied: placing may change the stream's tables.
        const std::vector<WordFrameFragment> fragments = GetLocation(record.wordFrameIndex, static_cast<int>(k) + 1)->fragments;
        for (const WordFrameFragment& fragment : fragments)
            if (toPlace[k] != 0 && !(abort && *abort))
                placed = PlaceWordFrameFragment(owner, fragment, problems, abort, log, record) || placed;
    }
    // A measurement placed nowhere is kept as the file has it: the grid keeps no column made for it
    // (left empty, one would be filled and written as a subframe the file never had).
    if (!placed)
        made.GiveBack(owner);
    // A measurement left unplaced keeps no locations: nothing in the grid refers to them.
    if (r.leaveUnplaced) {
        FreeWordFrameDefinition(record.wordFrameIndex);
        return false;
    }
    // Locations whose every fragment was refused are not kept: they would be written out empty.
    std::erase_if(GetWordFrameDefinition(record.wordFrameIndex)->locations,
                  [](const WordFrameLocation& location) { return location.fragments.empty(); });
    if (placed)
        for (const auto& [location, fragment] : r.renumbered) {
            LogReadMessage(owner, log, kMsgFragmentPositions, kCaptionErrorReadingMeasurement, record.name, location,
                           fragment);
            SetFlag(problems);
        }
    return placed;
}

void NormalizeFragmentPositions(UserInteraction* owner, const char* log, const std::string& name, int entry,
                                int location, int fragment, bool* problems)
{
    WordFrameLocation* target = GetLocation(entry + 1, location + 1);
    if (target == nullptr)
        return;
    if (const int misplaced = RenumberFragmentPositions(*target, fragment); misplaced > 0) {
        LogReadMessage(owner, log, kMsgFragmentPositions, kCaptionErrorReadingMeasurement, name, location + 1,
                       misplaced);
        SetFlag(problems);
    }
}

bool IsPartialFrameRange(int startFrame, int frameInterval, int endFrame)
{
    const int frames = ThePcmStream().minorFrameCount;
    // A frame interval of 0 names the start frame alone, in every edition and also for frame 1: the
    // parser kit reads it so, and so does the data word editor when it saves one.
    if (startFrame > 1 || frameInterval > 1 || (frameInterval == 0 && frames > 1))
        return true;
    return HasEndPositions(Globals().documentEdition) && endFrame < frames;
}

bool IsMadeColumnOnAKeptMinorFrameWord(int fwp)
{
    // The program made the column for a location of one frame, which the parser kit makes no subframe of;
    // on a subframe of the file's own the kit refuses the kept measurement already.
    const SubframeDefinition* subframe =
        ThePcmStream().GetFwpType(fwp) == kFwpSubframeColumn ? GetSubframeEntry(fwp) : nullptr;
    return subframe != nullptr && subframe->hidden != 0 && ThePcmStream().KeepsMinorFrameWord(fwp);
}

void ReportWordHoldsMeasurements(UserInteraction* owner, int fwp)
{
    const std::string kept = ThePcmStream().KeptMinorFrameMeasurement(fwp);
    if (kept.empty()) {
        (void)DisplayErrorMessage(owner, kMsgColumnHoldsMeasurements, kCaptionVexaError, kIconExclamation);
        return;
    }
    // The grid shows the word empty: the user is told what holds it.
    (void)DisplayMessage(owner,
                         "Frame Word Position %d holds measurement '%s' in every minor frame. No cell of the grid "
                         "shows it: it is kept as it stands, as the file has it. Nothing can be placed in some minor "
                         "frames of this word alone.",
                         kCaptionVexaError, kIconExclamation, fwp, kept);
}

bool HoldsEveryFrameContent(int fwp, const std::string& except)
{
    if (ThePcmStream().GetFwpType(fwp) != kFwpDataWord)
        return IsMadeColumnOnAKeptMinorFrameWord(fwp);
    // A minor frame measurement kept as it stands is still read by the parser kit where the file puts it:
    // the kit refuses it once a range of some frames has made its word a subframe.
    if (ThePcmStream().KeepsMinorFrameWord(fwp))
        return true;
    for (const MeasurementLocation* record = GetCellByIndex(fwp, 1); record; record = record->next.get())
        if (record->asyncFormat != 0 || (!record->name.empty() && !EqualNoCase(record->locationType, "WDFR") &&
                                         (except.empty() || !EqualNoCase(record->name, except))))
            return true;
    return false;
}

bool MakePartialRangeColumns(UserInteraction* owner, const std::string& name, const WordFrameFragment& fragment,
                             const std::string& replaced)
{
    if (!IsPartialFrameRange(fragment.startFrame, fragment.frameInterval, fragment.endFrame))
        return true;
    return ForEachWord(fragment, [&](int fwp) { return MakeSubframeColumn(owner, fwp, name, replaced); });
}

int GetWordFrameCellKind(int fwp, int startFrame, int frameInterval, int endFrame)
{
    const PcmStream& stream = ThePcmStream();
    const int type = stream.GetFwpType(fwp);
    if ((type == kFwpDataWord || type == kFwpIdCounterWord) && startFrame == 1 && frameInterval == 1 &&
        endFrame == stream.minorFrameCount)
        return kPlaceMinorFrame;
    if (type == kFwpSubframeColumn)
        return kPlaceSubframe;
    return kPlaceAnyFwp;
}

bool PlaceWordFrameFragment(UserInteraction* owner, const WordFrameFragment& ranges, bool* problems, bool* abort,
                            const char* log, const MeasurementLocation& record)
{
    bool placed = false;
    (void)ForEachWord(ranges, [&](int fwp) {
        // A subframe column holds only its depth of rows.
        int endFrame = ranges.endFrame;
        if (ThePcmStream().GetFwpType(fwp) == kFwpSubframeColumn)
            endFrame = std::min(endFrame, GetFwpDepth(fwp));
        const int kind = GetWordFrameCellKind(fwp, ranges.startFrame, ranges.frameInterval, endFrame);
        const long long step = ranges.frameInterval > 0 ? ranges.frameInterval : endFrame + 1LL;
        for (long long frame = ranges.startFrame; frame <= endFrame; frame += step) {
            if (!PlaceLocationInCell(owner, fwp, static_cast<int>(frame), record, problems, abort, kind, log))
                break;
            placed = true;
        }
        return !(abort && *abort);
    });
    return placed;
}

int RepeatingColumnDepth(int fwp, int edition)
{
    const PcmStream& stream = ThePcmStream();
    if (!HasWordFrameLocations(edition) || HasOnlyWordFrame(edition) || stream.GetFwpType(fwp) != kFwpSubframeColumn)
        return 0;
    const int depth = GetFwpDepth(fwp);
    return depth < stream.minorFrameCount ? depth : 0;
}

int RangeRepeatingDepth(const WordFrameFragment& f, int edition)
{
    if (!HasWordFrameLocations(edition) || HasOnlyWordFrame(edition))
        return 0;
    const int words = ThePcmStream().wordsPerMinorFrame;
    int depth = -2;  // no word seen yet
    bool mixed = false;
    (void)ForEachWord(f, [&](int fwp) {
        if (fwp >= words)
            return false;
        const int d = fwp >= 1 ? RepeatingColumnDepth(fwp, edition) : 0;
        mixed = depth != -2 && d != depth;
        depth = d;
        return !mixed;
    });
    return mixed ? -1 : std::max(depth, 0);
}

bool MinorFramesToRows(WordFrameFragment& f, int depth, int frames)
{
    if (depth < 1 || depth > frames || f.startFrame < 1 || f.startFrame > frames)
        return false;
    const int end = f.frameInterval > 0 ? f.endFrame : f.startFrame;
    if (end < f.startFrame || end > frames)
        return false;
    std::vector<char> sampled(static_cast<size_t>(frames) + 1, 0);
    std::vector<char> rows(static_cast<size_t>(depth) + 1, 0);
    for (int frame = f.startFrame; frame <= end; frame += std::max(f.frameInterval, 1)) {
        sampled[static_cast<size_t>(frame)] = 1;
        rows[static_cast<size_t>((frame - 1) % depth + 1)] = 1;
    }
    // Every minor frame of a row the range samples must be sampled: the column shows the row in each.
    for (int frame = 1; frame <= frames; ++frame)
        if (rows[static_cast<size_t>((frame - 1) % depth + 1)] != 0 && sampled[static_cast<size_t>(frame)] == 0)
            return false;
    std::vector<int> list;
    for (int row = 1; row <= depth; ++row)
        if (rows[static_cast<size_t>(row)] != 0)
            list.push_back(row);
    const int interval = list.size() > 1 ? list[1] - list[0] : 0;
    for (size_t k = 1; k < list.size(); ++k)
        if (list[k] - list[k - 1] != interval)
            return false;
    f.startFrame = list.front();
    f.frameInterval = interval;
    f.endFrame = list.back();
    return true;
}

std::vector<WordFrameFragment> RowsToMinorFrames(const WordFrameFragment& f, int depth, int frames)
{
    std::vector<int> rows;
    const int end = std::min(f.frameInterval > 0 ? f.endFrame : f.startFrame, depth);
    for (int row = std::max(f.startFrame, 1); row <= end; row += std::max(f.frameInterval, 1)) {
        rows.push_back(row);
        if (f.frameInterval <= 0)
            break;
    }
    if (rows.empty() || depth < 1 || frames < 1)
        return {f};
    // Minor frames first, first + step, ... to the last the major frame holds.
    const auto stated = [&f, frames](int first, int step) {
        WordFrameFragment g = f;
        g.startFrame = first;
        const bool alone = first + step > frames;
        g.frameInterval = alone ? 0 : step;
        g.endFrame = alone ? first : first + (frames - first) / step * step;
        return g;
    };
    const int interval = f.frameInterval;
    // Rows first, first + interval, ... to the end of the column are every minor frame of that step
    // when the interval divides the depth.
    if (rows.size() > 1 && depth % interval == 0 && rows.front() <= interval && rows.back() + interval > depth)
        return {stated(rows.front(), interval)};
    std::vector<WordFrameFragment> out;
    out.reserve(rows.size());
    for (const int row : rows)
        out.push_back(stated(row, depth));
    return out;
}

std::vector<WordFrameFragment> SplitRangeByDepth(const WordFrameFragment& f, int edition)
{
    if (RangeRepeatingDepth(f, edition) >= 0)
        return {f};
    const int words = ThePcmStream().wordsPerMinorFrame;
    std::vector<WordFrameFragment> runs;
    std::vector<int> depths;
    (void)ForEachWord(f, [&](int fwp) {
        // Words beyond the minor frame stay with the last run, whose checks refuse them.
        if (fwp >= words) {
            runs.back().wordInterval = f.wordInterval;
            runs.back().endWord = f.endWord;
            return false;
        }
        const int depth = fwp >= 1 ? RepeatingColumnDepth(fwp, edition) : 0;
        if (!depths.empty() && depths.back() == depth) {
            runs.back().wordInterval = f.wordInterval;
            runs.back().endWord = fwp;
            return true;
        }
        WordFrameFragment run = f;
        run.startWord = run.endWord = fwp;
        run.wordInterval = 0;
        runs.push_back(run);
        depths.push_back(depth);
        return true;
    });
    if (HasEndPositions(edition))
        return runs;
    // Without end words a range with an interval runs to the last word: only the last run keeps one,
    // the others are stated a word at a time.
    std::vector<WordFrameFragment> stated;
    for (size_t k = 0; k < runs.size(); ++k) {
        const WordFrameFragment& run = runs[k];
        if (k + 1 == runs.size() || run.wordInterval <= 0) {
            stated.push_back(run);
            if (k + 1 == runs.size() && run.wordInterval > 0)
                stated.back().endWord = f.endWord;
            continue;
        }
        for (int fwp = run.startWord; fwp <= run.endWord; fwp += run.wordInterval) {
            WordFrameFragment word = run;
            word.startWord = word.endWord = fwp;
            word.wordInterval = 0;
            stated.push_back(word);
        }
    }
    return stated;
}

namespace {

// Each fragment of |location| as the file states it: the rows of a range in a repeating column as the
// minor frames they stand for (one range, or one per row where no one range says them); other ranges
// as held.
[[nodiscard]] std::vector<std::vector<WordFrameFragment>> StatedFragments(const WordFrameLocation& location,
                                                                          int edition, int* sharedDepth)
{
    const int frames = ThePcmStream().minorFrameCount;
    std::vector<std::vector<WordFrameFragment>> stated;
    int depth = -2;
    for (const WordFrameFragment& f : location.fragments) {
        const int d = RangeRepeatingDepth(f, edition);
        if (d < 0) {
            // Words of a repeating column beside others: each run of words drawn alike is stated apart,
            // the fragment needing more than one range.
            std::vector<WordFrameFragment> ranges;
            for (const WordFrameFragment& run : SplitRangeByDepth(f, edition)) {
                const int r = std::max(RangeRepeatingDepth(run, edition), 0);
                if (r == 0) {
                    ranges.push_back(run);
                    continue;
                }
                for (WordFrameFragment& g : RowsToMinorFrames(run, r, frames))
                    ranges.push_back(std::move(g));
            }
            stated.push_back(std::move(ranges));
            depth = -1;
            continue;
        }
        stated.push_back(d > 0 ? RowsToMinorFrames(f, d, frames) : std::vector<WordFrameFragment>{f});
        depth = depth == -2 || depth == d ? d : -1;
    }
    *sharedDepth = depth;
    return stated;
}

[[nodiscard]] bool EachInOneRange(const std::vector<std::vector<WordFrameFragment>>& stated)
{
    return std::all_of(stated.begin(), stated.end(),
                       [](const std::vector<WordFrameFragment>& ranges) { return ranges.size() == 1; });
}

// Appends |location| as the file states it to |out|.
void StateLocation(const WordFrameLocation& location, int edition, std::vector<WordFrameLocation>& out)
{
    int depth = 0;
    const std::vector<std::vector<WordFrameFragment>> stated = StatedFragments(location, edition, &depth);
    if (EachInOneRange(stated)) {
        WordFrameLocation one = location;
        for (size_t k = 0; k < stated.size(); ++k)
            one.fragments[k] = stated[k].front();
        out.push_back(std::move(one));
        return;
    }
    // The data word editor takes no location whose rows need several ranges beside fragments of another
    // kind (CanStateWordFrameLocation); one that became so is written as held.
    if (depth <= 0) {
        out.push_back(location);
        return;
    }
    // One location per row, each with the fragments that sample that row.
    std::vector<WordFrameLocation> byRow(static_cast<size_t>(depth) + 1, WordFrameLocation{location.wordLength, {}});
    for (const std::vector<WordFrameFragment>& ranges : stated)
        for (const WordFrameFragment& g : ranges)
            byRow[static_cast<size_t>((g.startFrame - 1) % depth + 1)].fragments.push_back(g);
    for (WordFrameLocation& row : byRow)
        if (!row.fragments.empty())
            out.push_back(std::move(row));
}

}  // namespace

bool CanStateWordFrameLocation(const WordFrameLocation& location, int edition)
{
    // A location of one fragment is stated as several locations where its range needs it.
    if (location.fragments.size() == 1)
        return true;
    int depth = 0;
    return EachInOneRange(StatedFragments(location, edition, &depth)) || depth > 0;
}

std::vector<WordFrameLocation> StatedWordFrameLocations(const std::vector<WordFrameLocation>& locations, int edition)
{
    std::vector<WordFrameLocation> out;
    out.reserve(locations.size());
    for (const WordFrameLocation& location : locations) {
        // A range whose words came to draw its frames differently (a column that now repeats its rows
        // within the major frame beside other words) is stated as one range per run of words drawn alike.
        if (location.fragments.size() == 1 && RangeRepeatingDepth(location.fragments.front(), edition) < 0) {
            for (const WordFrameFragment& run : SplitRangeByDepth(location.fragments.front(), edition))
                StateLocation(WordFrameLocation{location.wordLength, {run}}, edition, out);
            continue;
        }
        StateLocation(location, edition, out);
    }
    return out;
}

void DetectWordFrameOnlyStream(UserInteraction* owner)
{
    PcmStream& stream = ThePcmStream();
    if (!HasWordFrameLocations(Globals().documentEdition))
        return;
    const int p = std::abs(FindDataLink(owner, 'P', stream.dataLinkName));
    FileStream format = OpenWorkFile(kWorkFilePcmFormat, "r", p);
    const std::string pPrefix = FormatText("P-%d\\", p);
    int counters = 0;
    (void)FindMeasurementInt(nullptr, format, pPrefix, "ISF\\N", counters);
    for (int k = 1; k <= std::min(counters, kMaxIdCounters); ++k) {
        int subframes = 0;
        if (FindMeasurementInt(nullptr, format, pPrefix, FormatText("SF\\N-%d", k), subframes) && subframes > 0)
            return;
    }
    FileStream group = OpenWorkFile(kWorkFilePcmMeasurement, "r", std::abs(FindDataLink(owner, 'D', stream.dataLinkName)));
    int wordFrame = 0;
    int other = 0;
    for (std::string command; group && !(command = Reader().ReadCommand(group)).empty();) {
        // The code and the value as SplitCommand gives them, without copying them out.
        if (!MatchesWithoutSemicolons(CommandCodeView(command), "LT-", false))
            continue;
        const size_t colon = command.find(':');
        const std::string_view value =
            colon == std::string::npos ? std::string_view() : std::string_view(command).substr(colon + 1);
        ++(MatchesWithoutSemicolons(value, "WDFR", true) ? wordFrame : other);
    }
    if (wordFrame > 0 && other == 0)
        stream.createWdfrEntries = true;
}

}  // namespace vexa
