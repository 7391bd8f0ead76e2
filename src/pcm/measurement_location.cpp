// src/pcm/measurement_location.cpp: grid cell lookups and asynchronous format placements.
#include "pcm/measurement_location.h"

#include <algorithm>
#include <strings.h>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "pcm/id_counters.h"

namespace vexa {

namespace {

// Looks up what stands in a cell of the format grid and places, clears and deletes asynchronous
// formats there. A cell is a chain of records, each holding a measurement, an asynchronous format
// number or nothing. Lookups by minor frame pass through GetCell, which turns the frame into a row
// and leaves the remaining checks to GetCellByIndex; operations over several cells pass through
// WalkAsyncRange, which counts rows. The stream is shared, and the pointers handed out lead into
// its own data, so they hold only until the columns, rows or chains they point into are changed.
constexpr int kMsgNoMemoryForRows = 267;
constexpr int kMsgDeleteAsyncFormat = -137;
constexpr int kCaptionDeleteAsyncFormat = 138;

[[nodiscard]] bool SameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The two kinds of record are told apart here: a format number above or below 0 rules out a
// measurement, even if the record has a name.
[[nodiscard]] bool HoldsMeasurement(const MeasurementLocation& record)
{
    return !record.name.empty() && record.asyncFormat == 0;
}

// Calls |visit|(fwp, record) for every record of every cell of the range, FWPs ascending, rows
// ascending within each; stops when |visit| answers true and answers that record.
template <typename Visit>
MeasurementLocation* WalkAsyncRange(int fwp, int frame, Visit visit)
{
    PcmStream& stream = ThePcmStream();
    if (!stream.HasFormat())
        return nullptr;
    // A negative fwp means every column from 1 on; column 0 is visited only when asked for by
    // number.
    const int first = fwp < 0 ? 1 : fwp;
    const int last = fwp < 0 ? stream.wordsPerMinorFrame - 1 : fwp;
    // The second bound stops a single requested column that lies beyond the minor frame.
    for (int column = first; column <= last && column < stream.wordsPerMinorFrame; ++column) {
        FrameWordPosition& position = stream.fwps[static_cast<size_t>(column)];
        if (position.type == kFwpSyncPattern)
            continue;
        // Rows are taken straight from the column: the depth is worked out once per column.
        const int depth = position.type == kFwpIdCounterWord ? 1 : stream.FwpDepth(column);
        const int rows = std::min(depth, static_cast<int>(position.rows.size()));
        // A negative frame means every row; otherwise it counts from 1. A frame beyond the depth
        // is cut to the last row, not folded as in GetCell: with depth 4, frame 7 gives row 4 here
        // but row 3 there.
        const int firstRow = frame < 0 ? 1 : std::min(frame, depth);
        // A column may hold fewer rows than its depth; the walk ends at the rows that exist.
        const int lastRow = std::min(frame < 0 ? depth : firstRow, rows);
        for (int row = firstRow; row <= lastRow; ++row) {
            // The visitor may change a record's contents but must leave the chain intact, as the
            // next link is read after the call.
            for (MeasurementLocation* record = &position.rows[static_cast<size_t>(row - 1)]; record;
                 record = record->next.get())
                if (visit(column, *record))
                    return record;
        }
    }
    return nullptr;
}

}  // namespace

// The column names its counter and its place in that counter's subframe list. Both are checked, so
// a stale index gives null. The pointer leads into that list and does not outlast a change of its
// size.
SubframeDefinition* GetSubframeEntry(int fwp)
{
    PcmStream& stream = ThePcmStream();
    if (stream.GetFwpType(fwp) != kFwpSubframeColumn)
        return nullptr;
    IdCounterDefinition* counter = stream.GetIdCounter(stream.GetFwpIdCounterIndex(fwp));
    const int index = stream.GetFwpSubframeIndex(fwp);
    if (counter == nullptr || index < 0 || index >= static_cast<int>(counter->subframes.size()))
        return nullptr;
    return &counter->subframes[static_cast<size_t>(index)];
}

// An ID counter word and the subframe columns that follow it lead to the same definition, so a
// change through one is seen through the others.
IdCounterDefinition* GetIdCounterDefinition(int fwp)
{
    PcmStream& stream = ThePcmStream();
    const int type = stream.GetFwpType(fwp);
    if (type != kFwpIdCounterWord && type != kFwpSubframeColumn)
        return nullptr;
    return stream.GetIdCounter(stream.GetFwpIdCounterIndex(fwp));
}

int GetIdCounterWordOfSubframe(int fwp)
{
    PcmStream& stream = ThePcmStream();
    const IdCounterDefinition* counter = stream.GetFwpType(fwp) == kFwpSubframeColumn ? GetIdCounterDefinition(fwp)
                                                                                        : nullptr;
    if (counter == nullptr)
        return -1;
    // The word is found by comparing counter names without regard to case; the first match wins,
    // and -1 means that no word carries the counter.
    for (int word = 0; word < stream.wordsPerMinorFrame; ++word) {
        const IdCounterDefinition* other = stream.GetFwpType(word) == kFwpIdCounterWord ? GetIdCounterDefinition(word)
                                                                                          : nullptr;
        if (other != nullptr && SameNoCase(other->name, counter->name))
            return word;
    }
    return -1;
}

int GetFwpDepth(int fwp) { return ThePcmStream().FwpDepth(fwp); }

MeasurementLocation* GetCellByIndex(int fwp, int row)
{
    PcmStream& stream = ThePcmStream();
    // Word 0 is refused, so callers that start a scan there simply get null for it.
    if (fwp < 1 || fwp >= stream.wordsPerMinorFrame || !stream.IsFwpIndex(fwp) || row < 1)
        return nullptr;
    FrameWordPosition& position = stream.fwps[static_cast<size_t>(fwp)];
    // An ID counter word has a single row here, whatever depth the stream reports for it.
    if (position.type == kFwpIdCounterWord && row > 1)
        return nullptr;
    // Depth and stored rows can differ, so the row must lie within both before it is used as an
    // index.
    if (row > stream.FwpDepth(fwp) || row > static_cast<int>(position.rows.size()))
        return nullptr;
    return &position.rows[static_cast<size_t>(row - 1)];
}

MeasurementLocation* GetCell(int fwp, int frame)
{
    PcmStream& stream = ThePcmStream();
    if (fwp < 1 || fwp >= stream.wordsPerMinorFrame || frame < 1 || frame > stream.minorFrameCount)
        return nullptr;
    const int type = stream.GetFwpType(fwp);
    if (type == kFwpSyncPattern)
        return nullptr;
    // A column that is not a subframe holds the same cell in every minor frame, so each frame
    // leads to row 1.
    if (type != kFwpSubframeColumn)
        return GetCellByIndex(fwp, 1);
    const int depth = stream.FwpDepth(fwp);
    // A subframe repeats after its depth: with depth 4, frame 6 gives (6 - 1) % 4 + 1 = row 2.
    return GetCellByIndex(fwp, (frame - 1) % depth + 1);
}

MeasurementLocation* AddLocationToCell(UserInteraction* owner, int fwp, int frame)
{
    MeasurementLocation* record = GetCell(fwp, frame);
    if (record == nullptr)
        return nullptr;
    for (;; record = record->next.get()) {
        // Clearing a format leaves its empty record in the chain, so such a record is reused
        // before a new one is appended. The caller must fill the record, or the next call hands
        // out the same one.
        if (record->name.empty() && record->asyncFormat == 0)
            return record;
        if (!record->next)
            break;
    }
    record->next = std::make_unique<MeasurementLocation>();
    if (!record->next) {
        (void)DisplayErrorMessage(owner, kMsgNoMemoryForRows, kCaptionVexaError, kIconStop);
        return nullptr;
    }
    return record->next.get();
}

MeasurementLocation* GetNthLocation(int fwp, int frame, int n, bool measurementsOnly)
{
    if (n < 1)
        return nullptr;
    for (MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get()) {
        // Empty records are passed over without using up n: in a chain of empty, measurement,
        // format, n = 2 gives the format, or null with measurementsOnly.
        const bool counts = HoldsMeasurement(*record) || (!measurementsOnly && record->asyncFormat > 0);
        if (counts && --n == 0)
            return record;
    }
    return nullptr;
}

// Uses the same test as GetNthLocation, so with the same measurementsOnly, n from 1 to this count
// finds a record.
int CountLocations(int fwp, int frame, bool measurementsOnly)
{
    int count = 0;
    for (MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get())
        if (HoldsMeasurement(*record) || (!measurementsOnly && record->asyncFormat > 0))
            ++count;
    return count;
}

MeasurementLocation* FindLocationInCell(int fwp, int frame, const std::string& name)
{
    for (MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get())
        if (HoldsMeasurement(*record) && SameNoCase(record->name, name))
            return record;
    return nullptr;
}

int FindSubframeFwp(const std::string& name, int start)
{
    // An empty name would otherwise match the first unnamed subframe.
    if (name.empty())
        return -1;
    const PcmStream& stream = ThePcmStream();
    // To look for a further column of the same name, pass the last answer plus 1.
    for (int fwp = std::max(start, 0); fwp < stream.wordsPerMinorFrame; ++fwp) {
        const SubframeDefinition* subframe = GetSubframeEntry(fwp);
        if (subframe != nullptr && SameNoCase(subframe->name, name))
            return fwp;
    }
    return -1;
}

MeasurementLocation* FindNextLocation(const char* name, const char* subframeName, int* fwpOut, int* frameOut,
                                      int fragment)
{
    // The search position outlives the call: a name starts a new search, null continues the last
    // one. There is one position for the whole program, so a search started inside another
    // replaces it.
    static std::string wanted;
    static int cursorFwp = 0;
    static int cursorFrame = 1;
    if (name != nullptr) {
        wanted = CutText(name, kMaxNameLength);
        cursorFwp = 0;
        cursorFrame = 1;
    }
    const PcmStream& stream = ThePcmStream();
    // Frames are the outer loop, so answers come in order of time. A cell is met once per minor
    // frame it serves: with 8 minor frames, row 1 of a subframe of depth 4 is found at frames 1
    // and 5.
    for (; cursorFrame <= stream.minorFrameCount; ++cursorFrame, cursorFwp = 0) {
        for (; cursorFwp < stream.wordsPerMinorFrame; ++cursorFwp) {
            if (subframeName != nullptr) {
                const SubframeDefinition* subframe = GetSubframeEntry(cursorFwp);
                // A subframe without a name passes for whatever name is wanted; columns that are
                // no subframes are skipped.
                if (subframe == nullptr || (!subframe->name.empty() && !SameNoCase(subframe->name, subframeName)))
                    continue;
            }
            for (MeasurementLocation* record = GetCell(cursorFwp, cursorFrame); record; record = record->next.get()) {
                if (!HoldsMeasurement(*record) || !SameNoCase(record->name, wanted))
                    continue;
                if (fragment >= 1 && record->fragmentPosition != fragment)
                    continue;
                if (fwpOut != nullptr)
                    *fwpOut = cursorFwp;
                if (frameOut != nullptr)
                    *frameOut = cursorFrame;
                // Stepping on before returning lets the next call resume at the following word;
                // further matches in this cell are not reported.
                ++cursorFwp;
                return record;
            }
        }
    }
    // After the end the position is reset but the name is kept, so another call with null begins
    // the same search again.
    cursorFrame = 1;
    cursorFwp = 0;
    return nullptr;
}

bool CoversEveryMinorFrame(const MeasurementLocation* record)
{
    const PcmStream& stream = ThePcmStream();
    // The word/frame index counts from 1, and 0 or a number beyond the list gives false.
    if (record == nullptr || record->locationType != "WDFR" || record->wordFrameIndex < 1 ||
        record->wordFrameIndex > static_cast<int>(stream.wordFrameDefinitions.size()))
        return false;
    // A definition without fragments must not count as covering every frame merely because nothing
    // contradicted it.
    bool anyFragment = false;
    for (const WordFrameLocation& location : stream.wordFrameDefinitions[record->wordFrameIndex - 1].locations) {
        for (const WordFrameFragment& fragment : location.fragments) {
            anyFragment = true;
            // With 16 minor frames a fragment has to run from 1 to 16 in steps of 1; one that
            // differs makes the whole answer false.
            if (fragment.startFrame != 1 || fragment.frameInterval != 1 || fragment.endFrame != stream.minorFrameCount)
                return false;
        }
    }
    return anyFragment;
}

// ---- Asynchronous format placements ------------------------------------------------------------------

int FindAsyncFormatInRange(int fwp, int frame, int number)
{
    const MeasurementLocation* record = FindAsyncFormatCell(fwp, frame, number);
    return record ? record->asyncFormat : 0;
}

MeasurementLocation* FindAsyncFormatCell(int fwp, int frame, int number)
{
    return WalkAsyncRange(fwp, frame, [number](int, const MeasurementLocation& record) {
        // A number of 0 or less accepts whichever format comes first.
        return record.asyncFormat > 0 && (number <= 0 || record.asyncFormat == number);
    });
}

int CollectAsyncFormatsInRange(int fwp, int frame, std::vector<int>& numbers)
{
    numbers.clear();
    WalkAsyncRange(fwp, frame, [&numbers](int, const MeasurementLocation& record) {
        if (record.asyncFormat > 0 && std::find(numbers.begin(), numbers.end(), record.asyncFormat) == numbers.end())
            numbers.push_back(record.asyncFormat);
        // Answering false keeps the walk going to its end, so the numbers are gathered in the
        // order met, each once.
        return false;
    });
    return static_cast<int>(numbers.size());
}

int FindAsyncFormatByName(const char* name, int fwp, int frame)
{
    if (name == nullptr)
        return 0;
    const PcmStream& stream = ThePcmStream();
    // Looks in one cell through GetCell, so negative values do not mean a range here, and the name
    // must match in case.
    for (const MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get())
        if (record->asyncFormat > 0 && stream.GetAsyncName(record->asyncFormat) == name)
            return record->asyncFormat;
    return 0;
}

void ClearAsyncFormatInColumn(int number, int fwp)
{
    WalkAsyncRange(fwp, -1, [number](int, MeasurementLocation& record) {
        // The number must be 1 or more: measurement records carry 0 and would lose their mask and
        // count. Only placements go; the format's definition and its number stay.
        if (record.asyncFormat == number) {
            record.asyncFormat = 0;
            record.bitMask.clear();
            record.locationCount = 0;
        }
        return false;
    });
}

void ClearAsyncFormatLocations(int number, bool renumber)
{
    // Every placement of a higher number is lowered, not only the first of a cell: a cell may hold
    // several formats.
    WalkAsyncRange(-1, -1, [number, renumber](int, MeasurementLocation& record) {
        if (record.asyncFormat == number) {
            record.asyncFormat = 0;
            record.bitMask.clear();
            record.locationCount = 0;
        } else if (renumber && record.asyncFormat > number) {
            // Closes the gap in the numbering: when format 2 goes, placements of 3 become 2. This
            // must go with moving the definitions down, as DeleteAsyncFormats does.
            --record.asyncFormat;
        }
        return false;
    });
}

bool DeleteAsyncFormats(UserInteraction* owner, const char* name, int fwp, int frame)
{
    // Without an owner the deletion goes ahead unasked.
    if (owner != nullptr &&
        DisplayErrorMessage(owner, kMsgDeleteAsyncFormat, kCaptionDeleteAsyncFormat, kButtonsYesNo | kIconQuestion) !=
            Answer::Yes)
        return false;
    PcmStream& stream = ThePcmStream();
    for (;;) {
        // Searched anew on each pass, because a deletion renumbers the formats behind it and an
        // earlier number would mean another format. Without a name, negative values reach across
        // columns or rows.
        const int n = name != nullptr ? FindAsyncFormatByName(name, fwp, frame) : FindAsyncFormatInRange(fwp, frame, 0);
        if (n < 1)
            break;
        ClearAsyncFormatLocations(n, true);
        stream.ClearAsyncFormat(n);
        // The definitions move down in step with the placements: of 4 formats, deleting 2 moves 3
        // to 2 and 4 to 3, clears slot 4 and leaves a count of 3.
        for (int i = n; i < stream.asyncFormatCount; ++i)
            stream.CopyAsyncFormat(i, i + 1);
        stream.ClearAsyncFormat(stream.asyncFormatCount);
        --stream.asyncFormatCount;
    }
    return true;
}

bool PlaceAsyncFormatLocations(UserInteraction* owner, int number, int fwp, const std::vector<FrameTriple>& triples,
                               const std::string& mask)
{
    PcmStream& stream = ThePcmStream();
    // A column sampled in some frames only follows an ID counter, as deep as the major frame whose
    // frames the triples count; without one the format stays in the plain column rather than being lost.
    if (HasFrameTriples(Globals().documentEdition) && HasUncoveredMinorFrame(triples) &&
        stream.GetFwpType(fwp) == kFwpDataWord)
        (void)SelectIdCounter(owner, fwp, nullptr, 1, stream.minorFrameCount, 1, 0);
    // Read after the counter is chosen, since that can change the column's type and with it the
    // depth.
    const int depth = stream.FwpDepth(fwp);
    for (const FrameTriple& triple : triples) {
        // Frames beyond the column's depth are dropped: start 2, interval 4, end 16 at depth 8
        // gives frames 2 and 6. At depth 1 a triple comes down to a single pass on row 1.
        const int last = std::min(triple.end, depth);
        // Counted wide: an interval as large as the file may give must not overflow the frame.
        for (long long frame = std::clamp(triple.start, 1, std::max(depth, 1)); frame <= std::max(last, 1);
             frame += triple.interval) {
            // Overlapping triples, or a format already placed here, do not give a second record in
            // the same cell.
            if (FindAsyncFormatCell(fwp, static_cast<int>(frame), number) == nullptr) {
                MeasurementLocation* record = AddLocationToCell(owner, fwp, static_cast<int>(frame));
                // Placements made before a failure stay in the grid; false does not mean that
                // nothing changed.
                if (record == nullptr)
                    return false;
                record->bitMask = CutText(mask, kMaxMaskLength);
                record->asyncFormat = number;
            }
            // Without a positive interval the frame would not advance, so the triple stands for
            // its start alone.
            if (triple.interval <= 0)
                break;
        }
    }
    return true;
}

}  // namespace vexa
