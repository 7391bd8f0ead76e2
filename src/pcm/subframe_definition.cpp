// src/pcm/subframe_definition.cpp: the checks of an edited subframe definition and how it is applied.
#include "pcm/subframe_definition.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "document/messages.h"
#include "pcm/bit_mask_text.h"
#include "pcm/grid_name_index.h"
#include "pcm/id_counters.h"
#include "pcm/lost_locations.h"
#include "pcm/measurement_location.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

constexpr int kMsgNeedsMeasurementFreeWord = 341;
constexpr int kMsgNoFirstSubframe = 342;
constexpr int kMsgIdCounterWord = 211;
constexpr int kMsgBeyondLastWord = 343;
constexpr int kMsgOtherSubframe = 344;
constexpr int kMsgEveryLocationRange = 346;
constexpr int kMsgEveryLocationOtherSubframe = 347;
constexpr int kMsgOwnWordNotListed = 348;
constexpr int kMsgDepthBelowOne = 349;
constexpr int kMsgDepthAboveFrames = 350;
constexpr int kMsgDepthNotDivisor = 351;
constexpr int kMsgNameMissing = 353;
constexpr int kMsgNameInUse = 354;
constexpr int kMsgWordFrameInSupercom = 285;
constexpr int kMsgNumberBetween = 160;
constexpr int kCaptionAborted = 102;
constexpr int kMaxSupercomLocations = 99;
constexpr int kMaxLocationInterval = 9999;

bool IsSupercommutated(const SubframeDefinition& record)
{
    return !record.supercommutation.empty() && !EqualNoCase(record.supercommutation, "NO");
}

// A measurement or an asynchronous format (which goes with the word's rows) in row 1.
bool HoldsMeasurementInRowOne(int fwp)
{
    for (const MeasurementLocation* record = GetCellByIndex(fwp, 1); record; record = record->next.get())
        if (!record->name.empty() || record->asyncFormat != 0)
            return true;
    return false;
}

// A location of the new definition must be a word of the frame that is this subframe's column or a
// plain word without measurements; never an ID counter word, which would be saved without its word.
bool CheckLocation(UserInteraction* owner, int f, const SubframeDefinition& edited, const SubframeDefinition& current,
                   int otherSubframeMessage)
{
    const PcmStream& stream = ThePcmStream();
    if (stream.GetFwpType(f) == kFwpIdCounterWord) {
        (void)DisplayErrorMessage(owner, kMsgIdCounterWord, kCaptionIllegalValueEntered, kIconExclamation,
                                  edited.name.c_str(), f);
        return false;
    }
    if (stream.GetFwpType(f) == kFwpSubframeColumn) {
        const SubframeDefinition* there = GetSubframeEntry(f);
        if (there == nullptr || there->name != current.name) {
            (void)DisplayErrorMessage(owner, otherSubframeMessage, kCaptionIllegalValueEntered, kIconExclamation, f);
            return false;
        }
    } else if (stream.GetFwpType(f) == kFwpDataWord && HoldsMeasurementInRowOne(f)) {
        (void)DisplayErrorMessage(owner, kMsgNeedsMeasurementFreeWord, kCaptionIllegalValueEntered, kIconStop, f);
        return false;
    }
    return true;
}

// The positions of a supercommutated definition at |p|; empty after a refusal (told to |owner|).
bool CollectLocations(UserInteraction* owner, int p, const SubframeDefinition& edited,
                      const SubframeDefinition& current, const std::vector<int>* everyLocation,
                      std::vector<int>& locations)
{
    const int last = ThePcmStream().wordsPerMinorFrame - 1;
    if (!EqualNoCase(edited.locationDefinition, "FI")) {
        if (everyLocation == nullptr)
            return false;
        for (int f : *everyLocation) {
            if (f < 1 || f > last) {
                (void)DisplayErrorMessage(owner, kMsgEveryLocationRange, kCaptionIllegalValueEntered, kIconExclamation,
                                          last);
                return false;
            }
            if (!CheckLocation(owner, f, edited, current, kMsgEveryLocationOtherSubframe))
                return false;
        }
        if (std::find(everyLocation->begin(), everyLocation->end(), p) == everyLocation->end()) {
            (void)DisplayErrorMessage(owner, kMsgOwnWordNotListed, kCaptionIllegalValueEntered, kIconExclamation, p);
            return false;
        }
        locations = *everyLocation;
        return true;
    }
    const int count = TextToInt(edited.supercommutation);
    if (count < 1 || count > kMaxSupercomLocations) {
        (void)DisplayErrorMessage(owner, kMsgNumberBetween, kCaptionIllegalValueEntered, kIconInformation, 1,
                                  kMaxSupercomLocations);
        return false;
    }
    const int interval = TextToInt(edited.locationInterval);
    if (interval < 1 || interval > kMaxLocationInterval) {
        (void)DisplayErrorMessage(owner, kMsgNumberBetween, kCaptionIllegalValueEntered, kIconExclamation, 1,
                                  kMaxLocationInterval);
        return false;
    }
    // The locations run from the subframe's first column, whichever column the definition was opened
    // on: from a later one they would move the subframe (a rename alone would take other words).
    const int first = FindSubframeFwp(current.name, 1);
    if (first < 1) {
        (void)DisplayErrorMessage(owner, kMsgNoFirstSubframe, kCaptionAborted, kIconStop);
        return false;
    }
    for (int k = 0, f = first; k < count; ++k, f += interval) {
        if (f > last) {
            (void)DisplayErrorMessage(owner, kMsgBeyondLastWord, kCaptionIllegalValueEntered, kIconExclamation, f);
            return false;
        }
        if (!CheckLocation(owner, f, edited, current, kMsgOtherSubframe))
            return false;
        locations.push_back(f);
    }
    // As for a list of every location, the column the definition is edited from must stay one.
    if (std::find(locations.begin(), locations.end(), p) == locations.end()) {
        (void)DisplayErrorMessage(owner, kMsgOwnWordNotListed, kCaptionIllegalValueEntered, kIconExclamation, p);
        locations.clear();
        return false;
    }
    return true;
}

bool CheckDepth(UserInteraction* owner, int p, const SubframeDefinition& edited)
{
    const int depth = TextToInt(edited.depth);
    const int frames = ThePcmStream().minorFrameCount;
    if (depth < 1) {
        (void)DisplayErrorMessage(owner, kMsgDepthBelowOne, kCaptionIllegalValueEntered, kIconExclamation);
        return false;
    }
    if (depth > frames) {
        (void)DisplayErrorMessage(owner, kMsgDepthAboveFrames, kCaptionIllegalValueEntered, kIconExclamation, frames);
        return false;
    }
    if (const IdCounterDefinition* counter = GetIdCounterDefinition(p)) {
        const int counterDepth = TextToInt(counter->endFrame) - TextToInt(counter->startFrame) + 1;
        if (counterDepth < 1 || counterDepth % depth != 0) {
            (void)DisplayErrorMessage(owner, kMsgDepthNotDivisor, kCaptionIllegalValueEntered, kIconExclamation,
                                      counter->name.c_str(), counterDepth);
            return false;
        }
    }
    return true;
}

// The first subframe fragmented measurement that would hold two fragment numbers in column |p| of a
// subframe that is not supercommutated, while keeping every fragment number outside the cells |lost|
// (a measurement that loses one goes whole): its fragments would lie in different minor frames of one
// word, which the file cannot state and its readers refuse. Empty when none.
std::string SplitFragmentsLeft(int p, const std::vector<GridCellRef>& lost)
{
    std::set<std::pair<int, int>> gone;
    for (const GridCellRef& cell : lost)
        gone.emplace(cell.fwp, cell.row);
    GridIndex index;
    index.Build(ThePcmStream());
    for (const NameRecord& first : index.firsts) {
        if (!EqualNoCase(first.record->locationType, "SFFR"))
            continue;
        std::set<int> numbers;
        std::set<int> kept;
        std::set<int> inColumn;
        for (const NameRecord& r : index.Records(first.record->name)) {
            numbers.insert(r.record->fragmentPosition);
            if (gone.count({r.fwp, r.row}) != 0)
                continue;
            kept.insert(r.record->fragmentPosition);
            if (r.fwp == p)
                inColumn.insert(r.record->fragmentPosition);
        }
        if (kept == numbers && inColumn.size() > 1)
            return first.record->name;
    }
    return {};
}

// A copy of the measurement |record| in a word of |toLength| bits from one of |fromLength|: its binary
// mask keeps its bits counted from the least significant one (RefitMaskToWordLength). False when it
// cannot: a set bit would be cut, or the mask is binary where one statement serves both words: the
// positions of a subframe supercom measurement by first and interval, or a subframe fragment, whose
// copy states the same fragment number again (a second mask of another text for it is repaired by the
// readers).
bool FitsWordOfLength(const MeasurementLocation& record, int fromLength, int toLength)
{
    if (fromLength == toLength || record.name.empty())
        return true;
    std::string mask = record.bitMask;
    const bool binary = !mask.empty() && mask.find_first_not_of("01") == std::string::npos;
    if (binary && ((EqualNoCase(record.locationType, "SFSC") && record.locationDefinition == "I") ||
                   EqualNoCase(record.locationType, "SFFR")))
        return false;
    return RefitMaskToWordLength(mask, fromLength, toLength);
}

// The first measurement of rows 1..|depth| of column |p| whose copy into a column new to the subframe,
// |added|, would not keep its mask (FitsWordOfLength), with that column. Empty when none.
std::pair<std::string, int> UnfitCopy(int p, const std::vector<int>& added, int depth)
{
    const PcmStream& stream = ThePcmStream();
    const int fromLength = stream.GetFwpWordLength(p);
    for (int f : added) {
        const int toLength = stream.GetFwpWordLength(f);
        for (int row = 1; row <= depth && fromLength != toLength; ++row)
            for (const MeasurementLocation* record = GetCellByIndex(p, row); record; record = record->next.get())
                if (!FitsWordOfLength(*record, fromLength, toLength))
                    return {record->name, f};
    }
    return {};
}

// The first word/frame measurement in rows 1..|depth| of the columns |staying| (a supercommutated
// subframe's columns that keep their cells), with its column: the file cannot place a word/frame
// location in a supercommutated subframe, and both readers refuse it. Empty when none.
std::pair<std::string, int> WordFrameInColumns(const std::vector<int>& staying, int depth)
{
    for (int fwp : staying)
        for (int row = 1; row <= depth; ++row)
            for (const MeasurementLocation* record = GetCellByIndex(fwp, row); record; record = record->next.get())
                if (record->wordFrameIndex > 0 && !record->name.empty())
                    return {record->name, fwp};
    return {};
}

}  // namespace

void CopySupercomCells(UserInteraction* owner, int source, int target, int locations)
{
    (void)owner;  // records are made with new, which reports no shortage here
    const int depth = GetFwpDepth(target);
    const int fromLength = ThePcmStream().GetFwpWordLength(source);
    const int toLength = ThePcmStream().GetFwpWordLength(target);
    for (int row = 1; row <= depth; ++row) {
        MeasurementLocation* from = GetCellByIndex(source, row);
        MeasurementLocation* to = GetCellByIndex(target, row);
        if (from == nullptr || to == nullptr)
            continue;
        // Every measurement of the cell, not its head alone, now stands at a position in each column.
        for (MeasurementLocation* record = from; record; record = record->next.get())
            if (EqualNoCase(record->locationType, "SF") && (record == from || !record->name.empty())) {
                record->locationType = "SFSC";
                record->locationDefinition = "E";
                record->locationCount = locations;
            }
        from->CopyTo(*to);
        const bool chain = !to->next && from->next;
        MeasurementLocation* tail = to;
        for (const MeasurementLocation* more = chain ? from->next.get() : nullptr; more; more = more->next.get()) {
            tail->next = std::make_unique<MeasurementLocation>();
            more->CopyTo(*tail->next);
            tail = tail->next.get();
        }
        // The copies' masks take the target word's length (ValidateAndSaveSubframe checked they can).
        (void)RefitMaskToWordLength(to->bitMask, fromLength, toLength);
        for (MeasurementLocation* copy = chain ? to->next.get() : nullptr; copy; copy = copy->next.get())
            (void)RefitMaskToWordLength(copy->bitMask, fromLength, toLength);
    }
}

bool MoveSubframeToIdCounter(UserInteraction* owner, int p, const SubframeDefinition& record, int counterIndex)
{
    PcmStream& stream = ThePcmStream();
    if (p < 1 || p >= stream.wordsPerMinorFrame || stream.GetFwpType(p) != kFwpSubframeColumn)
        return false;
    const int oldCounterIndex = stream.GetFwpIdCounterIndex(p);
    const int oldSlot = stream.GetFwpSubframeIndex(p);
    IdCounterDefinition* target = stream.GetIdCounter(counterIndex);
    if (target == nullptr || target->name.empty() || counterIndex == oldCounterIndex)
        return false;
    const SubframeDefinition moved = record;  // |record| may live in the slot that is cleared below
    const int slot = AllocateSubframeSlot(owner, *target);
    if (slot < 0)
        return false;
    // The columns of this subframe are those that share p's slot; names are unique, so this is the
    // same set as the columns carrying the record's name, and it holds for an unnamed record too.
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
        if (stream.GetFwpType(fwp) == kFwpSubframeColumn && stream.GetFwpIdCounterIndex(fwp) == oldCounterIndex &&
            stream.GetFwpSubframeIndex(fwp) == oldSlot) {
            stream.SetFwpIdCounterIndex(fwp, counterIndex);
            stream.SetFwpSubframeIndex(fwp, slot);
        }
    target->subframes[static_cast<size_t>(slot)] = moved;
    if (IdCounterDefinition* old = stream.GetIdCounter(oldCounterIndex);
        old != nullptr && oldSlot >= 0 && oldSlot < static_cast<int>(old->subframes.size()))
        old->subframes[static_cast<size_t>(oldSlot)] = SubframeDefinition();
    return true;
}

bool ValidateAndSaveSubframe(UserInteraction* owner, int p, const SubframeDefinition& edited,
                             const SubframeDefinition& current, const std::vector<int>* everyLocation)
{
    if (edited.name.empty()) {
        (void)DisplayErrorMessage(owner, kMsgNameMissing, kCaptionIllegalValueEntered, kIconInformation);
        return false;
    }
    if (edited.name != current.name && IsSubframeNameInUse(edited.name)) {
        (void)DisplayErrorMessage(owner, kMsgNameInUse, kCaptionIllegalValueEntered, kIconInformation);
        return false;
    }
    const bool supercom = IsSupercommutated(edited);
    // |current| may be the stored definition itself, which is replaced below.
    const bool wasSupercom = IsSupercommutated(current);
    std::vector<int> locations;
    if (supercom && !CollectLocations(owner, p, edited, current, everyLocation, locations))
        return false;
    if (!CheckDepth(owner, p, edited))
        return false;

    PcmStream& stream = ThePcmStream();
    const int counterIndex = stream.GetFwpIdCounterIndex(p);
    const int slot = stream.GetFwpSubframeIndex(p);
    IdCounterDefinition* counter = stream.GetIdCounter(counterIndex);
    if (counter == nullptr || slot < 0 || slot >= static_cast<int>(counter->subframes.size()))
        return false;
    // Columns that stay keep their cells; the cells of columns that leave and of rows beyond the new
    // depth go, after the user agreed to what the measurements there lose.
    std::vector<int> columns;
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
        if (stream.GetFwpType(fwp) == kFwpSubframeColumn && stream.GetFwpIdCounterIndex(fwp) == counterIndex &&
            stream.GetFwpSubframeIndex(fwp) == slot)
            columns.push_back(fwp);
    const auto staying = [&](int fwp) {
        return fwp == p || (supercom && std::find(locations.begin(), locations.end(), fwp) != locations.end());
    };
    const int depth = TextToInt(edited.depth);
    std::vector<GridCellRef> lost;
    for (int fwp : columns) {
        const int rows = static_cast<int>(stream.fwps[static_cast<size_t>(fwp)].rows.size());
        for (int row = staying(fwp) ? depth + 1 : 1; row <= rows; ++row)
            lost.push_back({fwp, row});
    }
    if (!supercom)
        if (const std::string name = SplitFragmentsLeft(p, lost); !name.empty()) {
            (void)DisplayMessage(owner,
                                 "Subframe '%s' can not take this definition: measurement '%s' would have more than "
                                 "one fragment in different frames of frame word position %d. Each fragment of a "
                                 "measurement should be contained within the same minor frame.\n\nThe subframe "
                                 "definition was not changed.",
                                 kCaptionIllegalValueEntered, kIconExclamation, current.name, name, p);
            return false;
        }
    if (supercom) {
        std::vector<int> kept;
        for (int fwp : columns)
            if (staying(fwp))
                kept.push_back(fwp);
        if (std::find(kept.begin(), kept.end(), p) == kept.end())
            kept.push_back(p);
        if (const auto [name, fwp] = WordFrameInColumns(kept, depth); !name.empty()) {
            (void)DisplayErrorMessage(owner, kMsgWordFrameInSupercom, kCaptionIllegalValueEntered, kIconExclamation,
                                      name, fwp, edited.name);
            return false;
        }
        std::vector<int> added;
        for (int f : locations)
            if (std::find(columns.begin(), columns.end(), f) == columns.end())
                added.push_back(f);
        if (const auto [name, f] = UnfitCopy(p, added, depth); !name.empty()) {
            (void)DisplayMessage(owner,
                                 "Subframe '%s' can not take this definition: the bit mask of measurement '%s', in a "
                                 "word of %d bits at frame word position %d, does not fit the word of %d bits at "
                                 "frame word position %d.\n\nChange the bit mask first. The subframe definition was "
                                 "not changed.",
                                 kCaptionIllegalValueEntered, kIconExclamation, current.name, name,
                                 stream.GetFwpWordLength(p), p, stream.GetFwpWordLength(f), f);
            return false;
        }
    }
    const std::string reason = FormatText("The new definition of subframe '%s'", current.name.c_str());
    if (!ConfirmLostLocations(owner, reason, MeasurementsInCells(lost, true)))
        return false;
    std::vector<std::string> touched = DropCellRecords(owner, lost, true);
    for (int fwp : columns)
        if (!staying(fwp) && !ReleaseSubframeFwp(owner, fwp, true))
            return false;

    counter->subframes[static_cast<size_t>(slot)] = edited;
    for (int fwp : columns) {
        if (!staying(fwp))
            continue;
        const int oldRows = static_cast<int>(stream.fwps[static_cast<size_t>(fwp)].rows.size());
        if (!stream.AllocateFwpRows(owner, fwp))
            return false;
        std::vector<MeasurementLocation>& rows = stream.fwps[static_cast<size_t>(fwp)].rows;
        for (size_t row = static_cast<size_t>(std::max(oldRows, 0)); row < rows.size(); ++row)
            rows[row].locationType = supercom ? "MFSC" : "SF";
    }
    std::vector<MeasurementLocation>& rows = stream.fwps[static_cast<size_t>(p)].rows;
    if (!supercom) {
        // A subframe that was not supercommutated keeps its measurements as they are: one held at several
        // places of the subframe stays a subframe supercom measurement. One that was spread over the
        // columns now holds the rows of column p alone: a single row makes it a plain subframe
        // measurement, several keep it supercommutated over the rows, counted anew.
        if (!wasSupercom) {
            ReconcileLocationCounts(touched);
            return true;
        }
        std::map<std::string, std::set<size_t>> heldRows;
        for (size_t row = 0; row < rows.size(); ++row)
            for (const MeasurementLocation* record = &rows[row]; record; record = record->next.get())
                if (EqualNoCase(record->locationType, "SFSC") && !record->name.empty())
                    heldRows[FoldMeasurementName(record->name)].insert(row);
        for (MeasurementLocation& head : rows)
            for (MeasurementLocation* record = &head; record; record = record->next.get())
                if (EqualNoCase(record->locationType, "SFSC")) {
                    const auto held = heldRows.find(FoldMeasurementName(record->name));
                    if (held != heldRows.end() && held->second.size() > 1) {
                        touched.push_back(record->name);
                        continue;
                    }
                    record->locationType = "SF";
                    record->locationCount = 0;
                }
        ReconcileLocationCounts(touched);
        return true;
    }
    // Only columns new to the subframe take a copy of column p.
    for (int f : locations) {
        if (std::find(columns.begin(), columns.end(), f) != columns.end())
            continue;
        stream.SetFwpType(f, kFwpSubframeColumn);
        stream.SetFwpIdCounterIndex(f, counterIndex);
        stream.SetFwpSubframeIndex(f, slot);
        if (!stream.AllocateFwpRows(owner, f))
            return false;
        CopySupercomCells(owner, p, f, static_cast<int>(locations.size()));
    }
    // The supercommutated measurements of the subframe count the cells they now hold.
    for (int f : locations)
        for (int row = 1; row <= GetFwpDepth(f); ++row)
            for (const MeasurementLocation* record = GetCellByIndex(f, row); record; record = record->next.get())
                if (!record->name.empty() && record->asyncFormat == 0)
                    touched.push_back(record->name);
    ReconcileLocationCounts(touched);
    return true;
}

}  // namespace vexa
