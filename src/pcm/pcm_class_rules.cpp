// src/pcm/pcm_class_rules.cpp: Class I limits, the word-length check and the frame size rules.
#include "pcm/pcm_class_rules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "pcm/grid_name_index.h"
#include "pcm/id_counters.h"
#include "pcm/lost_locations.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_stream.h"
#include "pcm/word_frame_lists.h"
#include "pcm/word_lengths.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr const char* kIllegalWordLength = "Illegal Word Length";

[[nodiscard]] bool IsClassOne(const PcmStream& s) { return s.typeFormat.compare(0, 3, "ONE") == 0; }
[[nodiscard]] bool Is1553(const PcmStream& s) { return s.typeFormat.compare(0, 4, "1553") == 0; }
[[nodiscard]] int ClassOneWordLimit() { return HasWideClassOne(Globals().documentEdition) ? 32 : 16; }

[[nodiscard]] bool HasFragments(const PcmStream& s)
{
    for (const FrameWordPosition& position : s.fwps)
        for (const MeasurementLocation& row : position.rows)
            for (const MeasurementLocation* record = &row; record; record = record->next.get())
                if (record->locationType.compare(0, 4, "MFFR") == 0 || record->locationType.compare(0, 4, "SFFR") == 0)
                    return true;
    return false;
}

// A word/frame measurement whose fragments a new number of minor frames changes.
struct WordFrameTrim {
    std::string name;
    int index = 0;                    // its word/frame entry
    WordFrameDefinition trimmed;      // the locations as they stay (ends cut, or run to the new last frame)
    MeasurementLocation attributes;   // what its cells carry
    bool lostLocation = false;
};

// Calls |visit| with the subframe of each word of fragment |f|'s range that is a subframe column.
template <typename Visit>
void ForEachRangeColumn(const WordFrameFragment& f, Visit visit)
{
    const PcmStream& s = ThePcmStream();
    const auto column = [&](int fwp) {
        if (const SubframeDefinition* subframe = s.GetFwpType(fwp) == kFwpSubframeColumn ? GetSubframeEntry(fwp)
                                                                                           : nullptr)
            visit(*subframe);
    };
    if (f.wordInterval <= 0)
        column(f.startWord);
    else
        for (long long fwp = std::max(f.startWord, 1); fwp <= f.endWord && fwp < s.wordsPerMinorFrame;
             fwp += f.wordInterval)
            column(static_cast<int>(fwp));
}

// The last frame fragment |f| can reach with |count| minor frames: a subframe column reaches its
// depth at most.
[[nodiscard]] int FrameLimit(const WordFrameFragment& f, int count)
{
    int limit = count;
    ForEachRangeColumn(f, [&](const SubframeDefinition& subframe) {
        limit = std::min(limit, std::max(std::min(TextToInt(subframe.depth), count), 1));
    });
    return limit;
}

// Whether fragment |f|, which samples every one of |old| minor frames, samples every one of |count|
// once they are raised: a plain word does (its cells are those of every frame), and so does a subframe
// column whose every row it takes (the rows repeat over the new frames) or one as deep as |count|.
[[nodiscard]] bool EveryFrameAfterRaise(const WordFrameFragment& f, int old, int count)
{
    bool every = true;
    ForEachRangeColumn(f, [&](const SubframeDefinition& subframe) {
        const int depth = TextToInt(subframe.depth);
        every = every && (depth <= old || depth >= count);
    });
    return every;
}

// The word/frame measurements of the grid whose entry |change|(entry, plan) changes: it fills the
// plan's locations (and lost flag) and answers whether anything changed.
template <typename Change>
[[nodiscard]] std::vector<WordFrameTrim> PlanWordFrameChanges(Change change)
{
    std::vector<WordFrameTrim> trims;
    GridIndex index;
    index.Build(ThePcmStream());
    for (const NameRecord& first : index.firsts) {
        const WordFrameDefinition* definition = EqualNoCase(first.record->locationType, "WDFR")
                                                    ? GetWordFrameDefinition(first.record->wordFrameIndex)
                                                    : nullptr;
        WordFrameTrim trim;
        if (definition == nullptr || !change(*definition, trim))
            continue;
        trim.name = first.record->name;
        trim.index = first.record->wordFrameIndex;
        first.record->CopyTo(trim.attributes);
        trims.push_back(std::move(trim));
    }
    return trims;
}

// The word/frame measurements that |count| minor frames change: a location with a fragment that
// starts beyond its frames is lost, the others end at the last frame they can reach.
[[nodiscard]] std::vector<WordFrameTrim> PlanWordFrameTrims(int count)
{
    return PlanWordFrameChanges([count](const WordFrameDefinition& definition, WordFrameTrim& trim) {
        trim.trimmed.idCounterName = definition.idCounterName;
        bool changed = false;
        for (const WordFrameLocation& location : definition.locations) {
            WordFrameLocation kept = location;
            bool reached = true;
            for (WordFrameFragment& f : kept.fragments) {
                const int limit = FrameLimit(f, count);
                reached = reached && f.startFrame <= limit;
                if (f.endFrame > limit) {
                    f.endFrame = limit;
                    changed = true;
                }
            }
            if (reached)
                trim.trimmed.locations.push_back(std::move(kept));
            else
                trim.lostLocation = changed = true;
        }
        return changed;
    });
}

// The word/frame measurements with a fragment that sampled every one of |old| minor frames, where
// every one of |count| frames is now sampled (EveryFrameAfterRaise): such a fragment runs to the new
// last frame, so that the file says what the grid shows. Without end frames in the file (before IRIG
// 106-09) a range with an interval has no end of its own: it runs to the last frame of the major
// frame, the new one too.
// Any other fragment stays as it is.
[[nodiscard]] std::vector<WordFrameTrim> PlanWordFrameSpreads(int old, int count)
{
    const bool endsWritten = HasEndPositions(Globals().documentEdition);
    return PlanWordFrameChanges([old, count, endsWritten](const WordFrameDefinition& definition,
                                                          WordFrameTrim& spread) {
        spread.trimmed = definition;
        bool changed = false;
        for (WordFrameLocation& location : spread.trimmed.locations)
            for (WordFrameFragment& f : location.fragments) {
                if (f.startFrame == 1 && f.endFrame == old && (f.frameInterval == 1 || old == 1) &&
                    EveryFrameAfterRaise(f, old, count)) {
                    f.frameInterval = 1;
                    f.endFrame = count;
                    changed = true;
                } else if (!endsWritten && f.frameInterval > 0 && f.endFrame == old) {
                    f.endFrame = count;
                    changed = true;
                }
            }
        return changed;
    });
}

// True when |names| holds |name| (without regard to case).
[[nodiscard]] bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(), [&name](const std::string& n) { return EqualNoCase(n, name); });
}

// The number of words of fragment |f|'s word range, and how many of them lie before word |count|.
[[nodiscard]] std::pair<int, int> RangeWordsBefore(const WordFrameFragment& f, int count)
{
    if (f.wordInterval <= 0 || f.endWord <= f.startWord)
        return {1, f.startWord < count ? 1 : 0};
    const int words = (f.endWord - f.startWord) / f.wordInterval + 1;
    const int before = f.startWord < count ? std::min(words, (count - 1 - f.startWord) / f.wordInterval + 1) : 0;
    return {words, before};
}

// The word/frame measurements |names| (those with a cell in the words from |count| on) as |count| words
// per minor frame leave them. The k-th words of the fragments' ranges are read together: the samples
// whose every word stays are kept, the ranges ending at the last of them; a location left without a
// sample (a fragment of one word cut) is lost.
[[nodiscard]] std::vector<WordFrameTrim> PlanWordFrameWordCuts(int count, const std::vector<std::string>& names)
{
    std::vector<WordFrameTrim> trims =
        PlanWordFrameChanges([count](const WordFrameDefinition& definition, WordFrameTrim& trim) {
            trim.trimmed.idCounterName = definition.idCounterName;
            bool changed = false;
            for (const WordFrameLocation& location : definition.locations) {
                int samples = INT_MAX;
                for (const WordFrameFragment& f : location.fragments) {
                    const auto [words, before] = RangeWordsBefore(f, count);
                    samples = std::min(samples, words == 1 && before == 1 ? samples : before);
                }
                if (samples == 0) {
                    trim.lostLocation = changed = true;
                    continue;
                }
                WordFrameLocation kept = location;
                for (WordFrameFragment& f : kept.fragments)
                    if (const auto [words, before] = RangeWordsBefore(f, count); words > 1 && samples < words) {
                        f.endWord = f.startWord + (samples - 1) * f.wordInterval;
                        changed = true;
                    }
                trim.trimmed.locations.push_back(std::move(kept));
            }
            return changed;
        });
    std::erase_if(trims, [&names](const WordFrameTrim& trim) { return !Listed(names, trim.name); });
    return trims;
}

// What lowering the words per minor frame to |count| takes away: the words from |count| on go with
// what they hold; a subframe with a column among them and an ID counter whose word is among them go
// too, and the columns they leave below |count| become plain data words (the program's own columns
// follow an ID counter that stays, when there is one).
struct WordCut {
    std::vector<GridCellRef> cells;     // every row of the words cut
    std::vector<int> freed;             // columns below |count| that become plain data words
    std::vector<std::string> names;     // the measurements that lose locations
    std::vector<std::string> formats;   // the asynchronous formats deleted
    std::vector<std::string> kept;      // the measurements kept as they stand that go (see KeptOnWords)
};

[[nodiscard]] WordCut PlanWordCut(int count)
{
    const PcmStream& s = ThePcmStream();
    WordCut cut;
    std::set<int> freed;
    bool counterStays = false;
    for (int fwp = 1; fwp < count; ++fwp)
        counterStays = counterStays || s.GetFwpType(fwp) == kFwpIdCounterWord;
    std::vector<int> words;
    for (int fwp = count; fwp < s.wordsPerMinorFrame; ++fwp) {
        words.push_back(fwp);
        const int rows = static_cast<int>(s.fwps[static_cast<size_t>(fwp)].rows.size());
        for (int row = 1; row <= rows; ++row)
            cut.cells.push_back({fwp, row});
        if (s.GetFwpType(fwp) == kFwpSubframeColumn)
            for (const int column : SubframeColumns(fwp))
                if (column < count)
                    freed.insert(column);
        if (s.GetFwpType(fwp) != kFwpIdCounterWord)
            continue;
        for (int column = 1; column < count; ++column) {
            const SubframeDefinition* subframe = GetSubframeEntry(column);
            if (s.GetFwpIdCounterIndex(column) == s.GetFwpIdCounterIndex(fwp) && subframe != nullptr &&
                (subframe->hidden == 0 || !counterStays))
                freed.insert(column);
        }
    }
    cut.freed.assign(freed.begin(), freed.end());
    cut.names = MeasurementsInCells(cut.cells, true);
    std::vector<std::string> formats;
    for (std::string& name : HeldInColumns(words))
        if (!Listed(cut.names, name))
            formats.push_back(std::move(name));
    for (std::string& name : LostWithColumns(cut.freed, &formats))
        if (!Listed(cut.names, name))
            cut.names.push_back(std::move(name));
    for (std::string& name : formats)
        if (!Listed(cut.formats, name))
            cut.formats.push_back(std::move(name));
    // A measurement kept as it stands that names a word cut goes whole.
    cut.kept = KeptOnWords(count, kMaxWordsPerMinorFrame);
    for (const std::string& name : cut.kept)
        if (!Listed(cut.names, name))
            cut.names.push_back(name);
    return cut;
}

// Empties what |cut| takes away before the words go: the columns freed of what a plain data word does
// not hold, the asynchronous formats of the words cut (with all their placements), and the words' cells.
// A fragmented measurement that loses a fragment goes whole; a word/frame one keeps the words it has
// left (|trims|, placed again once the words are gone). Answers the measurements that lost cells but
// keep others, for ReconcileLocationCounts.
[[nodiscard]] std::vector<std::string> EmptyCutWords(UserInteraction* owner, const WordCut& cut, int count,
                                                     std::vector<WordFrameTrim>& trims)
{
    EmptyColumnsForDataWords(owner, cut.freed);
    for (const GridCellRef& cell : cut.cells)
        (void)DeleteAsyncFormats(nullptr, nullptr, cell.fwp, cell.row);
    const std::vector<std::string> held = MeasurementsInCells(cut.cells, true);
    if (held.empty())
        return {};  // a word emptied before (Delete FWPs) leaves nothing to do
    trims = PlanWordFrameWordCuts(count, held);
    std::vector<std::string> kept = DropCellRecords(owner, cut.cells, false);
    for (const GridCellRef& cell : cut.cells)
        for (MeasurementLocation* record = GetCellByIndex(cell.fwp, cell.row); record; record = record->next.get())
            if (record->asyncFormat == 0 && !record->name.empty())
                record->ClearKeepLinks();
    return kept;
}

// The asynchronous formats placed by frames (from IRIG 106-11) that |count| minor frames leave without
// a frame: each data link name with a cell that holds the format.
[[nodiscard]] std::vector<std::pair<std::string, GridCellRef>> AsyncFormatsBeyondFrames(int count)
{
    const PcmStream& s = ThePcmStream();
    std::vector<std::pair<std::string, GridCellRef>> gone;
    for (int n = 1; n <= s.asyncFormatCount; ++n) {
        const AsyncFormatRecord* format = s.AsyncFormat(n);
        if (format == nullptr)
            continue;
        bool left = false;
        GridCellRef cell{0, 0};
        for (const auto& [fwp, triples] : format->locations)
            for (const FrameTriple& triple : triples) {
                left = left || triple.start <= count;
                if (cell.fwp == 0)
                    cell = {fwp, triple.start};
            }
        if (!left && cell.fwp != 0)
            gone.push_back({format->dataLinkName, cell});
    }
    return gone;
}

// Every frame triple of an asynchronous format ends at frame |count| at most; one that starts beyond it goes.
void EndAsyncFramesAt(int count)
{
    PcmStream& s = ThePcmStream();
    for (int n = 1; n <= s.asyncFormatCount; ++n) {
        AsyncFormatRecord* format = s.AsyncFormat(n);
        if (format == nullptr)
            continue;
        for (auto& [fwp, triples] : format->locations) {
            std::erase_if(triples, [count](const FrameTriple& triple) { return triple.start > count; });
            for (FrameTriple& triple : triples)
                triple.end = std::min(triple.end, count);
        }
        std::erase_if(format->locations, [](const auto& entry) { return entry.second.empty(); });
    }
}

// The locations of asynchronous formats over every minor frame that the file did not state frame by
// frame ("NO", or frames the editor gave): after a raise they are over every minor frame still, as the
// save writes them ("NO"). Found before the raise, ended at the new number after it.
[[nodiscard]] std::vector<std::pair<int, int>> AsyncLocationsOfEveryFrame()
{
    std::vector<std::pair<int, int>> every;
    PcmStream& s = ThePcmStream();
    for (int n = 1; n <= s.asyncFormatCount; ++n) {
        const AsyncFormatRecord* format = s.AsyncFormat(n);
        if (format == nullptr)
            continue;
        for (const auto& [fwp, triples] : format->locations)
            if (!triples.empty() && !HasUncoveredMinorFrame(triples) &&
                std::none_of(triples.begin(), triples.end(), [](const FrameTriple& t) { return t.stated; }))
                every.emplace_back(n, fwp);
    }
    return every;
}

// Called after the columns were deepened: the new rows of a column take the format as well.
void SpreadAsyncLocationsOver(UserInteraction* owner, const std::vector<std::pair<int, int>>& every, int count)
{
    PcmStream& s = ThePcmStream();
    for (const auto& [n, fwp] : every) {
        AsyncFormatRecord* format = s.AsyncFormat(n);
        if (format == nullptr)
            continue;
        const std::vector<FrameTriple> triples{FrameTriple{1, 1, count}};
        format->locations[fwp] = triples;
        const MeasurementLocation* placed = FindAsyncFormatCell(fwp, 1, n);
        if (placed != nullptr)
            (void)PlaceAsyncFormatLocations(owner, n, fwp, triples, placed->bitMask);
    }
}

// The columns the program makes for word/frame ranges (and, from IRIG 106-11, for every data word)
// are as deep as the major frame (the reader makes them so): they follow a higher number of minor
// frames, their new rows empty.
[[nodiscard]] bool DeepenHiddenColumns(UserInteraction* owner, int old, int count)
{
    PcmStream& s = ThePcmStream();
    bool deepened = false;
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
        SubframeDefinition* subframe = GetSubframeEntry(fwp);
        if (subframe == nullptr || subframe->hidden == 0 || TextToInt(subframe->depth) != old)
            continue;
        subframe->depth = std::to_string(count);
        (void)s.AllocateFwpRows(owner, fwp);
        deepened = true;
    }
    return deepened;
}

// The first placed word/frame measurement with a location of several fragments that the file could not
// state once the minor frames are raised from |old| to |count|: a subframe column less deep than the new
// major frame repeats its rows, each standing for several minor frames, which no one range of a fragment
// also over other words states. A location written as held (its rows no one range says, beside
// fragments of another kind) says other frames once there are more of them. Empty when there is none.
[[nodiscard]] std::string UnstatedAfterFrameRaise(int old, int count)
{
    PcmStream& s = ThePcmStream();
    const int edition = Globals().documentEdition;
    std::vector<const WordFrameLocation*> fragmented;
    std::vector<std::string> names;
    GridIndex index;
    index.Build(s);
    for (const NameRecord& first : index.firsts) {
        const WordFrameDefinition* definition = EqualNoCase(first.record->locationType, "WDFR")
                                                    ? GetWordFrameDefinition(first.record->wordFrameIndex)
                                                    : nullptr;
        if (definition == nullptr)
            continue;
        for (const WordFrameLocation& location : definition->locations)
            if (location.fragments.size() > 1) {
                fragmented.push_back(&location);
                names.push_back(first.record->name);
            }
    }
    if (fragmented.empty())
        return {};
    // The format as the raise leaves it, for the check alone: the new count, the program's columns
    // deepened with it (DeepenHiddenColumns).
    std::vector<std::pair<SubframeDefinition*, std::string>> deepened;
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
        SubframeDefinition* subframe = GetSubframeEntry(fwp);
        if (subframe != nullptr && subframe->hidden != 0 && TextToInt(subframe->depth) == old) {
            deepened.emplace_back(subframe, subframe->depth);
            subframe->depth = std::to_string(count);
        }
    }
    s.minorFrameCount = count;
    std::string unstated;
    for (size_t k = 0; k < fragmented.size() && unstated.empty(); ++k)
        if (!CanStateWordFrameLocation(*fragmented[k], edition))
            unstated = names[k];
    s.minorFrameCount = old;
    for (auto& [subframe, depth] : deepened)
        subframe->depth = std::move(depth);
    return unstated;
}

// Stores the changed entries and places their cells anew; a measurement left without locations is let go.
void ApplyWordFrameTrims(UserInteraction* owner, std::vector<WordFrameTrim>& trims)
{
    for (WordFrameTrim& trim : trims) {
        DeleteMeasurementLocations(trim.name);
        if (trim.trimmed.locations.empty()) {
            ReleaseMeasurementName(owner, trim.name, trim.index);
            continue;
        }
        if (WordFrameDefinition* definition = GetWordFrameDefinition(trim.index))
            *definition = trim.trimmed;
        bool problems = false;
        bool abort = false;
        for (const WordFrameLocation& location : trim.trimmed.locations)
            for (const WordFrameFragment& fragment : location.fragments)
                if (!abort)
                    (void)PlaceWordFrameFragment(owner, fragment, &problems, &abort, nullptr, trim.attributes);
    }
    if (!trims.empty())
        SortCellChains();
}

}  // namespace

const char* CheckClassOneLimits()
{
    const PcmStream& s = ThePcmStream();
    if (!IsClassOne(s))
        return nullptr;
    const bool narrow = !HasWideClassOne(Globals().documentEdition);
    const double bitRate = CTextToDouble(s.bitRate.c_str());
    if (bitRate > (narrow ? 5000000.0 : 10000000.0))
        return narrow ? "a bitrate greater than 5,000,000" : "a bitrate greater than 10,000,000";
    if (s.bitsPerMinorFrame > 8192)
        return "more than 8192 bits per minor frame";
    if (s.wordsPerMinorFrame > 1024)
        return "more than 1024 words per minor frame";
    if (s.asyncFormatCount > 0)
        return "Async Embedded Formats";
    if (HasFragments(s))
        return "measurements defined as fragments";
    const int limit = ClassOneWordLimit();
    if (s.commonWordLength > limit)
        return narrow ? "a common word length greater than 16" : "a common word length greater than 32";
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        if (s.GetFwpWordLength(fwp) > limit)
            return narrow ? "word lengths greater than 16" : "word lengths greater than 32";
    return nullptr;
}

bool ReviewClassOneType(UserInteraction* owner)
{
    const char* reason = CheckClassOneLimits();
    if (reason == nullptr)
        return false;
    PcmStream& s = ThePcmStream();
    (void)DisplayErrorMessage(owner, 221, kCaptionVexa, kIconInformation, s.dataLinkName, reason);
    s.typeFormat = HasTypeFormatTwo(Globals().documentEdition) ? "TWO" : "OTHR";
    s.changed = true;
    return true;
}

bool CheckWordLength(UserInteraction* owner, int length)
{
    const PcmStream& s = ThePcmStream();
    if (s.typeFormat.empty()) {
        (void)DisplayErrorMessage(owner, 218, kCaptionInternalError, kIconStop);
        return false;
    }
    if (IsClassOne(s)) {
        const int limit = ClassOneWordLimit();
        if (length >= 4 && length <= limit)
            return true;
        (void)DisplayErrorMessageCaption(owner, -219, kIllegalWordLength, kIconInformation, limit);
        return false;
    }
    if (Is1553(s) && length != 24) {
        (void)DisplayErrorMessageCaption(owner, -220, kIllegalWordLength, kIconInformation);
        return false;
    }
    // A word of no bits describes no frame (it is read back as the new-format length), and a bit mask
    // holds at most 64 bits (a longer mask is cut at reading).
    if (length < 1 || length > kMaxMaskLength) {
        (void)ShowMessage(owner, kIllegalWordLength,
                          FormatText("You have selected an illegal word length. Word lengths must be between 1 and "
                                     "%d bits.",
                                     kMaxMaskLength),
                          kIconInformation);
        return false;
    }
    return true;
}

void SetCommonWordLength(int length)
{
    PcmStream& s = ThePcmStream();
    ApplyWordLengths(WordLengthsWithCommonLength(length));
    s.commonWordLength = length;
}

bool CheckMasksFitCommonWordLength(UserInteraction* owner, const std::string& change, int length)
{
    return length == ThePcmStream().commonWordLength ||
           CheckMasksFitWordLengths(owner, change, WordLengthsWithCommonLength(length));
}

bool ApplyCommonWordLength(UserInteraction* owner, int length)
{
    if (!CheckWordLength(owner, length) ||
        !CheckMasksFitCommonWordLength(owner, FormatText("A common word length of %d bits", length), length))
        return false;
    PcmStream& s = ThePcmStream();
    SetCommonWordLength(length);
    (void)s.UpdateBitsPerMinorFrame();
    s.recalcSampleRates = true;
    s.changed = true;
    return true;
}

const IdCounterDefinition* IdCounterShortOfFrames(int count)
{
    // An ID counter counts from its start frame to a later one: a count that leaves it a single frame,
    // or none, would be written with equal start and end, or an end before its start. A counter the
    // file gives no word of the frame counts nothing the grid shows: it is written back as read.
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
        const IdCounterDefinition* counter = s.GetFwpType(fwp) == kFwpIdCounterWord ? GetIdCounterDefinition(fwp) : nullptr;
        if (counter != nullptr && !counter->name.empty() && count <= std::max(TextToInt(counter->startFrame), 1))
            return counter;
    }
    return nullptr;
}

bool ApplyMinorFrameCount(UserInteraction* owner, int count)
{
    if (count < 1 || count > kMaxMinorFrames) {
        (void)DisplayErrorMessage(owner, 216, kCaptionIllegalValueEntered, kIconInformation);
        return false;
    }
    PcmStream& s = ThePcmStream();
    const int old = s.minorFrameCount;
    if (count > old) {
        if (const std::string name = UnstatedAfterFrameRaise(old, count); !name.empty()) {
            (void)DisplayMessage(owner,
                                 "The number of minor frames can not be raised to %d: a fragment of measurement '%s' "
                                 "takes words of a subframe that would repeat its rows within the major frame beside "
                                 "other words, and a fragment cannot be parted into ranges of its own.\n\nThe "
                                 "number of minor frames was not changed.",
                                 kCaptionIllegalValueEntered, kIconInformation, count, name);
            return false;
        }
        const std::vector<std::pair<int, int>> everyFrame = AsyncLocationsOfEveryFrame();
        (void)s.SetMinorFrameCount(owner, count);
        const bool deepened = DeepenHiddenColumns(owner, old, s.minorFrameCount);
        SpreadAsyncLocationsOver(owner, everyFrame, s.minorFrameCount);
        std::vector<WordFrameTrim> spreads = PlanWordFrameSpreads(old, s.minorFrameCount);
        ApplyWordFrameTrims(owner, spreads);
        if (deepened || !spreads.empty() || !everyFrame.empty())
            s.changed = true;
    } else if (count < old) {
        if (const IdCounterDefinition* counter = IdCounterShortOfFrames(count)) {
            (void)DisplayMessage(owner,
                                 "ID counter '%s' needs at least %d minor frames to count.\n\nDelete the ID counter "
                                 "before lowering the number of minor frames to %d.",
                                 kCaptionIllegalValueEntered, kIconInformation, counter->name,
                                 TextToInt(counter->startFrame) + 1, count);
            return false;
        }
        // What the cut takes away is named first; a No leaves the format as it was.
        std::vector<GridCellRef> lost;
        for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
            const SubframeDefinition* subframe = GetSubframeEntry(fwp);
            if (subframe == nullptr || TextToInt(subframe->depth) <= count)
                continue;
            const int rows = static_cast<int>(s.fwps[static_cast<size_t>(fwp)].rows.size());
            for (int row = count + 1; row <= rows; ++row)
                lost.push_back({fwp, row});
        }
        std::vector<WordFrameTrim> trims = PlanWordFrameTrims(count);
        // A measurement kept as it stands loses its locations and frames in the frames cut (the last of
        // its locations goes whole). The grid does not show it, so it is named first: a long list would
        // otherwise leave it among the ones only counted.
        const std::vector<std::string> keptBeyond = KeptBeyondFrames(count);
        std::vector<std::string> names = keptBeyond;
        for (const std::string& name : MeasurementsInCells(lost, false))
            if (!Listed(names, name))
                names.push_back(name);
        for (const WordFrameTrim& trim : trims)
            if (trim.lostLocation && !Listed(names, trim.name))
                names.push_back(trim.name);
        const std::vector<std::pair<std::string, GridCellRef>> goneFormats = AsyncFormatsBeyondFrames(count);
        std::vector<std::string> formats;
        for (const auto& [name, cell] : goneFormats)
            formats.push_back(name);
        if (!ConfirmLostLocations(owner, FormatText("Lowering the number of minor frames to %d", count), names,
                                  formats))
            return false;
        for (const auto& [name, cell] : goneFormats)
            (void)DeleteAsyncFormats(nullptr, name.c_str(), cell.fwp, cell.row);
        EndKeptMeasurementsAt(owner, count);
        const std::vector<std::string> kept = DropCellRecords(owner, lost, false);
        for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
            IdCounterDefinition* counter = s.GetFwpType(fwp) == kFwpIdCounterWord ? GetIdCounterDefinition(fwp) : nullptr;
            if (counter != nullptr && TextToInt(counter->endFrame) > count) {
                counter->endFrame = std::to_string(count);
                UpdateIdCounterEndValue(*counter);  // it follows from the end frame
            }
            SubframeDefinition* subframe = GetSubframeEntry(fwp);
            if (subframe != nullptr && TextToInt(subframe->depth) > count)
                subframe->depth = std::to_string(count);
        }
        s.minorFrameCount = count;
        s.changed = true;
        EndAsyncFramesAt(count);
        ApplyWordFrameTrims(owner, trims);
        ReconcileLocationCounts(kept);
    }
    if (count != old)
        s.recalcSampleRates = true;
    return true;
}

bool ApplyWordsPerMinorFrame(UserInteraction* owner, int count, bool dropRows)
{
    PcmStream& s = ThePcmStream();
    // A minor frame of the sync pattern alone holds nothing the parser kit reads as a stream.
    if (count < 2) {
        (void)DisplayErrorMessage(owner, 161, kCaptionIllegalValueEntered, kIconExclamation, 1);
        return false;
    }
    if (s.is1553 ? (count < 128 || count > 256) : (IsClassOne(s) && count > 1024)) {
        (void)DisplayErrorMessage(owner, s.is1553 ? 222 : 223, kCaptionIllegalValueEntered, kIconExclamation);
        return false;
    }
    std::vector<WordFrameTrim> trims;
    std::vector<std::string> kept;
    if (count < s.wordsPerMinorFrame) {
        // What the cut takes away is named first; a No leaves the format as it was.
        const WordCut cut = PlanWordCut(count);
        if (!ConfirmLostLocations(owner, FormatText("Lowering the number of words per minor frame to %d", count),
                                  cut.names, cut.formats))
            return false;
        DropKeptMeasurements(owner, cut.kept);
        kept = EmptyCutWords(owner, cut, count, trims);
        for (int fwp = count; fwp < s.wordsPerMinorFrame; ++fwp)
            if (s.GetFwpType(fwp) == kFwpSubframeColumn)
                (void)DeleteSubframeDefinition(nullptr, fwp, dropRows);
        for (int fwp = count; fwp < s.wordsPerMinorFrame; ++fwp)
            if (s.GetFwpType(fwp) == kFwpIdCounterWord)
                (void)DeleteIdCounter(nullptr, fwp);
    }
    const int old = s.wordsPerMinorFrame;
    if (count != s.wordsPerMinorFrame && !s.SetWordsPerMinorFrame(owner, count, dropRows))
        return false;
    // A counter whose word lay beyond the frame takes it now that the frame holds it, as the reader
    // will place it when the file is read again.
    if (count > old)
        PlaceIdCountersOnNewWords(old, count - 1);
    ApplyWordFrameTrims(owner, trims);
    ReconcileLocationCounts(kept);
    s.changed = true;
    (void)s.UpdateBitsPerMinorFrame();
    s.recalcSampleRates = true;
    return true;
}

}  // namespace vexa
