// src/pcm/lost_locations.cpp: measurements that lose grid cells to an edit of the format: the question, the
// removal, and the counts of what remains.
#include "pcm/lost_locations.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "pcm/grid_name_index.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "pcm/word_frame_lists.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Works out which measurements and asynchronous formats lose grid cells to an edit of the stream,
// words the question put to the owner, and takes the records out. The query functions only read
// the grid and return names, so a caller can ask first and then call a function that removes.
// Removal clears records in place and keeps their links, so chains and index pointers can still be
// walked; names left without locations end in ReleaseMeasurementName. The last functions do the
// same for the stream's kept placements, which are held in keptPlacements and not in grid cells.
constexpr size_t kNamedAtMost = 10;
constexpr int kCaptionDeleteEntry = 83;

// An empty cell fails on its name, a cell of an asynchronous format on its format number.
[[nodiscard]] bool IsMeasurement(const MeasurementLocation& record)
{
    return !record.name.empty() && record.asyncFormat == 0;
}

[[nodiscard]] bool IsWordFrame(const MeasurementLocation& record) { return EqualNoCase(record.locationType, "WDFR"); }

[[nodiscard]] bool IsFragmented(const MeasurementLocation& record)
{
    return EqualNoCase(record.locationType, "MFFR") || EqualNoCase(record.locationType, "SFFR");
}

// MeasurementsInCells and DropCellRecords share this test, so the names collected and the records
// cleared follow the same rule. Without |withWordFrame|, word/frame records are neither named nor
// removed.
[[nodiscard]] bool Counts(const MeasurementLocation& record, bool withWordFrame)
{
    return IsMeasurement(record) && (withWordFrame || !IsWordFrame(record));
}

// What a plain data word holds as well: a measurement placed by word (MF, MFSC, MFFR), a word/frame
// measurement of every minor frame, and an asynchronous format whose frames at |fwp| are every minor frame.
[[nodiscard]] bool StaysOnDataWord(const MeasurementLocation& record, int fwp)
{
    const PcmStream& stream = ThePcmStream();
    if (record.asyncFormat > 0) {
        // Each condition must hold for the format to stay: an edition that has frame triples,
        // triples found for this word, at least one of them, and no minor frame left out. With
        // frames 1..4, triples that miss frame 3 make the format count as lost.
        std::vector<FrameTriple> triples;
        return HasFrameTriples(Globals().documentEdition) &&
               stream.GetAsyncFrameTriples(record.asyncFormat, fwp, triples) && !triples.empty() &&
               !HasUncoveredMinorFrame(triples);
    }
    // Types not listed here, such as SFSC and SFFR, stay only when CoversEveryMinorFrame says so.
    return EqualNoCase(record.locationType, "MF") || EqualNoCase(record.locationType, "MFSC") ||
           EqualNoCase(record.locationType, "MFFR") || CoversEveryMinorFrame(&record);
}

// Each entry is stored twice: in |names|, and in the list of its own kind.
struct ColumnContents {
    std::vector<std::string> names;                // measurements and formats, in grid order
    std::vector<std::string> measurements;
    // The cell is the first one found with the format; EmptyColumnsForDataWords hands it to
    // DeleteAsyncFormats to say which format is meant.
    std::vector<std::pair<std::string, GridCellRef>> formats;  // data link name and a cell holding it
};

// What the cells of |columns| hold (every row), each name once; with |lostOnly| only what a plain data
// word does not hold.
[[nodiscard]] ColumnContents CollectColumnContents(const std::vector<int>& columns, bool lostOnly)
{
    const PcmStream& stream = ThePcmStream();
    ColumnContents contents;
    std::unordered_set<std::string> seen;
    for (const int fwp : columns) {
        // Positions outside the stream are passed over, so callers need not filter |columns|.
        if (!stream.IsFwpIndex(fwp))
            continue;
        const std::vector<MeasurementLocation>& rows = stream.fwps[static_cast<size_t>(fwp)].rows;
        for (size_t row = 0; row < rows.size(); ++row)
            for (const MeasurementLocation* record = &rows[row]; record; record = record->next.get()) {
                const bool format = record->asyncFormat > 0;
                const std::string name = format ? stream.GetAsyncName(record->asyncFormat) : record->name;
                // The order of the tests matters: a record that stays is skipped before its name
                // enters |seen|. If a name has an MF record in row 1 and an SFSC record in row 3,
                // the first is passed over and the second still reports the name as lost.
                if (name.empty() || (lostOnly && StaysOnDataWord(*record, fwp)) ||
                    !seen.insert(FoldMeasurementName(name)).second)
                    continue;
                contents.names.push_back(name);
                // Grid rows count from 1 and the vector from 0, hence the row plus one.
                if (format)
                    contents.formats.push_back({name, {fwp, static_cast<int>(row) + 1}});
                else
                    contents.measurements.push_back(name);
            }
    }
    return contents;
}

}  // namespace

// Names come back in cell order, spelled as first met; spellings that fold to the same name count
// once. A cell without a record adds nothing.
std::vector<std::string> MeasurementsInCells(const std::vector<GridCellRef>& cells, bool withWordFrame)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const GridCellRef& cell : cells)
        for (const MeasurementLocation* record = GetCellByIndex(cell.fwp, cell.row); record; record = record->next.get())
            if (Counts(*record, withWordFrame) && seen.insert(FoldMeasurementName(record->name)).second)
                names.push_back(record->name);
    return names;
}

// With nothing to lose there is no question and the answer is true; any answer but Yes is false.
bool ConfirmLostLocations(UserInteraction* owner, const std::string& reason, const std::vector<std::string>& names,
                          const std::vector<std::string>& formats)
{
    if (names.empty() && formats.empty())
        return true;
    // Twelve items give ten lines and then "and 2 more", which keeps the message box to a bounded
    // height.
    const auto listed = [](const std::vector<std::string>& items) {
        std::string list;
        for (size_t i = 0; i < items.size() && i < kNamedAtMost; ++i)
            list += "\n    " + items[i];
        if (items.size() > kNamedAtMost)
            list += "\n    and " + std::to_string(items.size() - kNamedAtMost) + " more";
        return list;
    };
    constexpr MessageStyle kStyle = kButtonsYesNo | kIconQuestion;
    // Three wordings, so that the message never shows a heading above an empty list.
    if (formats.empty())
        return DisplayMessage(owner,
                              "%s takes locations away from these measurements:\n%s\n\nA measurement left without any "
                              "location is deleted. Continue?",
                              kCaptionVexaWarning, kStyle, reason, listed(names)) == Answer::Yes;
    if (names.empty())
        return DisplayMessage(owner, "%s deletes these asynchronous formats with all their locations:\n%s\n\nContinue?",
                              kCaptionVexaWarning, kStyle, reason, listed(formats)) == Answer::Yes;
    return DisplayMessage(owner,
                          "%s takes locations away from these measurements:\n%s\n\nA measurement left without any "
                          "location is deleted. It deletes these asynchronous formats with all their locations:\n%s\n\n"
                          "Continue?",
                          kCaptionVexaWarning, kStyle, reason, listed(names), listed(formats)) == Answer::Yes;
}

// Unlike LostWithColumns, this also names what a plain data word would go on holding, formats
// included.
std::vector<std::string> HeldInColumns(const std::vector<int>& columns)
{
    return CollectColumnContents(columns, false).names;
}

// The count in the question is the full number even when the list is cut: 12 names show as 12,
// with ten spelled out and " and 2 more".
bool ConfirmDeletion(UserInteraction* owner, const std::string& what, const std::vector<std::string>& names)
{
    if (names.empty())
        return true;
    std::string list;
    for (size_t i = 0; i < names.size() && i < kNamedAtMost; ++i)
        list += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kNamedAtMost)
        list += FormatText(" and %zu more", names.size() - kNamedAtMost);
    return DisplayMessage(owner, "%s and the %d measurement(s) it holds: %s?", kCaptionDeleteEntry,
                          kButtonsYesNo | kIconQuestion, what.c_str(), static_cast<int>(names.size()),
                          list.c_str()) == Answer::Yes;
}

// Without |formats| the result mixes measurements and formats in grid order. With it, format names
// are appended to what the vector already holds and only measurements are returned.
std::vector<std::string> LostWithColumns(const std::vector<int>& columns, std::vector<std::string>* formats)
{
    ColumnContents lost = CollectColumnContents(columns, true);
    if (formats == nullptr)
        return lost.names;
    for (auto& [name, cell] : lost.formats)
        formats->push_back(std::move(name));
    return lost.measurements;
}

// A measurement that loses even one cell here is removed from the whole stream, wherever else the
// index finds it. DropCellRecords, in contrast, normally takes only the given cells.
void EmptyColumnsForDataWords(UserInteraction* owner, const std::vector<int>& columns)
{
    const ColumnContents lost = CollectColumnContents(columns, true);
    if (lost.names.empty())
        return;
    // Formats go before the index is built, because the index points into the grid and must
    // describe it as it stands after these deletions.
    for (const auto& [name, cell] : lost.formats)
        (void)DeleteAsyncFormats(nullptr, name.c_str(), cell.fwp, cell.row);
    GridIndex index;
    index.Build(ThePcmStream());
    std::unordered_set<std::string> gone;
    for (const std::string& name : lost.measurements) {
        gone.insert(FoldMeasurementName(name));
        int wordFrameIndex = 0;
        for (const NameRecord& r : index.Records(name)) {
            // Taken before the record is cleared, since ReleaseMeasurementName needs the number to
            // free the word/frame definition.
            wordFrameIndex = std::max(wordFrameIndex, r.record->wordFrameIndex);
            r.record->ClearKeepLinks();
        }
        ReleaseMeasurementName(owner, name, wordFrameIndex);
    }
    // Records of rows that the index does not reach (beyond a column's depth) go too.
    PcmStream& stream = ThePcmStream();
    // Only names collected in |gone| are cleared, so records that a data word can hold stay where
    // they are.
    for (const int fwp : columns)
        if (stream.IsFwpIndex(fwp))
            for (MeasurementLocation& head : stream.fwps[static_cast<size_t>(fwp)].rows)
                for (MeasurementLocation* record = &head; record; record = record->next.get())
                    if (IsMeasurement(*record) && gone.contains(FoldMeasurementName(record->name)))
                        record->ClearKeepLinks();
    stream.changed = true;
}

// Returns the names that still have locations. Their stored location counts are not adjusted here;
// ReconcileLocationCounts does that.
std::vector<std::string> DropCellRecords(UserInteraction* owner, const std::vector<GridCellRef>& cells,
                                         bool withWordFrame)
{
    // Collected before anything is cleared, because the names are read from the very records that
    // go.
    const std::vector<std::string> names = MeasurementsInCells(cells, withWordFrame);
    if (names.empty())
        return {};
    // Records are recognised by address, which works because clearing in place neither moves nor
    // frees them.
    std::unordered_set<const MeasurementLocation*> dropped;
    for (const GridCellRef& cell : cells)
        for (const MeasurementLocation* record = GetCellByIndex(cell.fwp, cell.row); record; record = record->next.get())
            if (Counts(*record, withWordFrame))
                dropped.insert(record);
    GridIndex index;
    index.Build(ThePcmStream());
    std::vector<std::string> kept;
    for (const std::string& name : names) {
        const std::vector<NameRecord>& records = index.Records(name);
        // A fragment number that only the dropped cells held leaves the measurement incomplete.
        bool whole = false;
        // If the locations hold fragments 1 and 2 and the dropped cells hold the only 2, |all| is
        // {1, 2} and |left| is {1}, so the whole measurement goes. If another location still has a
        // 2, the sets are equal and only the dropped cells are cleared.
        if (!records.empty() && IsFragmented(*records.front().record)) {
            std::set<int> all;
            std::set<int> left;
            for (const NameRecord& r : records) {
                all.insert(r.record->fragmentPosition);
                if (!dropped.contains(r.record))
                    left.insert(r.record->fragmentPosition);
            }
            whole = left != all;
        }
        // Stays 0 as well when the index has no record of the name, so a measurement found only in
        // rows beyond the index is released too.
        int remaining = 0;
        int wordFrameIndex = 0;
        for (const NameRecord& r : records) {
            wordFrameIndex = std::max(wordFrameIndex, r.record->wordFrameIndex);
            // With |whole| set, records outside the given cells are cleared as well.
            if (whole || dropped.contains(r.record))
                r.record->ClearKeepLinks();
            else
                ++remaining;
        }
        if (remaining > 0)
            kept.push_back(name);
        else
            ReleaseMeasurementName(owner, name, wordFrameIndex);
    }
    // Records of rows that the index does not reach (beyond a column's depth) go too.
    for (const GridCellRef& cell : cells)
        for (MeasurementLocation* record = GetCellByIndex(cell.fwp, cell.row); record; record = record->next.get())
            if (Counts(*record, withWordFrame))
                record->ClearKeepLinks();
    ThePcmStream().changed = true;
    return kept;
}

// Does not touch grid records; callers clear those themselves. The answer of
// ConfirmSharedNameChange decides only about the conversion: the word/frame definition and the
// registration are handled either way.
void ReleaseMeasurementName(UserInteraction* owner, const std::string& name, int wordFrameIndex)
{
    PcmStream& stream = ThePcmStream();
    if (ConfirmSharedNameChange(owner, name, true, stream.pGroupNumber))
        DeleteConversion(name);
    // 0 means there is no definition to free, as for kept measurements.
    if (wordFrameIndex > 0)
        FreeWordFrameDefinition(wordFrameIndex);
    // A name another link registered first stays registered for it.
    if (MeasurementNameLinkNumber(name) == stream.pGroupNumber)
        (void)UnregisterMeasurementName(name.c_str());
    stream.changed = true;
}

// Brings the location count, and if needed the location definition, of each named measurement in
// line with the records left in the grid. Names without records, and types other than MFSC and
// SFSC, are left alone.
void ReconcileLocationCounts(const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    GridIndex index;
    index.Build(ThePcmStream());
    std::unordered_set<std::string> done;
    for (const std::string& name : names) {
        if (!done.insert(FoldMeasurementName(name)).second)
            continue;
        const std::vector<NameRecord>& records = index.Records(name);
        if (records.empty())
            continue;
        // The first record speaks for the whole name: its type, interval, definition and subframe
        // are the ones compared below.
        const MeasurementLocation& lead = *records.front().record;
        const bool minorFrame = EqualNoCase(lead.locationType, "MFSC");
        if (!minorFrame && !EqualNoCase(lead.locationType, "SFSC"))
            continue;
        // Positions as the writer numbers them: the word for "MFSC", the place in the subframe for "SFSC".
        const std::string subframe = records.front().subframe ? records.front().subframe->name : std::string();
        std::vector<int> positions;
        for (const NameRecord& r : records) {
            if (minorFrame) {
                positions.push_back(r.fwp);
                continue;
            }
            // A record in another subframe gives no position, yet it still receives the common
            // count below.
            if (r.subframe == nullptr || FoldMeasurementName(r.subframe->name) != FoldMeasurementName(subframe))
                continue;
            if (const int position = index.Position(subframe, r.fwp, r.row); position > 0)
                positions.push_back(position);
        }
        // One word may hold the measurement in several rows and so give the same position
        // repeatedly; the differences below need sorted, distinct positions.
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        const int count = static_cast<int>(positions.size());
        // With interval 4, positions 3, 7, 11 follow. Losing 11 leaves 3, 7, which still follow
        // with count 2; losing 7 leaves 3, 11, whose difference of 8 breaks the rule. A single
        // position always follows.
        bool follows = true;
        for (size_t i = 1; i < positions.size() && follows; ++i)
            follows = positions[i] - positions[i - 1] == lead.interval;
        // Decided before the loop, which rewrites the definition of the lead record too. The
        // change goes one way: "E" is not turned back into "I" when the positions happen to
        // follow.
        const bool toEvery = lead.locationDefinition == "I" && !follows;
        bool changed = false;
        for (const NameRecord& r : records) {
            // Compared before the count is overwritten, so a stream whose values already agree is
            // not marked changed.
            changed = changed || toEvery || r.record->locationCount != count;
            if (toEvery)
                r.record->locationDefinition = "E";
            r.record->locationCount = count;
        }
        if (changed)
            ThePcmStream().changed = true;
    }
}

namespace {

// Adds |name| to |names| unless listed (without regard to case).
void AddOnce(std::vector<std::string>& names, const std::string& name)
{
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return EqualNoCase(n, name); }))
        names.push_back(name);
}

}  // namespace

// Kept placements store words as they were read, so each is translated to its present position
// before the range test. If the map sends word 5 to 7, the range 7..9 finds it.
std::vector<std::string> KeptOnWords(int first, int last)
{
    const PcmStream& stream = ThePcmStream();
    const auto now = [&stream](int word) {
        const std::vector<int>& map = stream.keptWordNow;
        // A word outside the map stands for itself, which also covers an empty map.
        return word >= 0 && word < static_cast<int>(map.size()) ? map[static_cast<size_t>(word)] : word;
    };
    std::vector<std::string> names;
    for (const KeptPlacement& placement : stream.keptPlacements) {
        if (placement.dropped)
            continue;
        for (const KeptFragment& f : placement.fragments)
            for (const int word : KeptFragmentWords(f, stream.keptLastWord))
                if (const int at = now(word); at >= first && at <= last) {
                    // Ends the search in this fragment only; a later fragment of the placement may
                    // match again, which AddOnce absorbs.
                    AddOnce(names, placement.name);
                    break;
                }
    }
    return names;
}

// A fragment whose last frame equals |count| still fits; only one that reaches further is named.
std::vector<std::string> KeptBeyondFrames(int count)
{
    std::vector<std::string> names;
    for (const KeptPlacement& placement : ThePcmStream().keptPlacements)
        if (!placement.dropped)
            for (const KeptFragment& f : placement.fragments)
                if (KeptFragmentLastFrame(f) > count)
                    AddOnce(names, placement.name);
    return names;
}

// Shortens kept placements to |count| frames: locations reaching beyond it are removed, and a
// placement left with none is dropped with its name.
void EndKeptMeasurementsAt(UserInteraction* owner, int count)
{
    std::vector<std::string> gone;
    for (KeptPlacement& placement : ThePcmStream().keptPlacements) {
        if (placement.dropped || std::none_of(placement.fragments.begin(), placement.fragments.end(),
                                              [count](const KeptFragment& f) { return KeptFragmentLastFrame(f) > count; }))
            continue;
        const std::set<int> beyond = KeptLocationsBeyond(placement.fragments, count);
        // Removes by location number, so every fragment of an affected location goes, including
        // those that would still fit, and no location is left with part of its fragments.
        std::erase_if(placement.fragments, [&beyond](const KeptFragment& f) { return beyond.contains(f.location); });
        if (placement.fragments.empty()) {
            AddOnce(gone, placement.name);
            continue;
        }
        // The end frame can lie above |count| although the last frame sampled does not, so it is
        // cut as well: 64 becomes 32 for a count of 32.
        for (KeptFragment& f : placement.fragments)
            f.endFrame = std::min(f.endFrame, count);
        // A last frame of 0 or less sets no limit to compare with and is replaced by |count|.
        placement.lastFrame = placement.lastFrame > 0 ? std::min(placement.lastFrame, count) : count;
    }
    DropKeptMeasurements(owner, gone);
    ThePcmStream().changed = true;
}

// Matches without regard to case and drops each placement of the name that is still live. The name
// is released once, and only if something was dropped, so an unmatched name keeps its conversion
// and registration.
void DropKeptMeasurements(UserInteraction* owner, const std::vector<std::string>& names)
{
    PcmStream& stream = ThePcmStream();
    for (const std::string& name : names) {
        bool dropped = false;
        for (KeptPlacement& placement : stream.keptPlacements)
            if (!placement.dropped && EqualNoCase(placement.name, name)) {
                stream.DropKeptPlacement(placement);
                dropped = true;
            }
        if (dropped)
            ReleaseMeasurementName(owner, name, 0);
    }
}

}  // namespace vexa
