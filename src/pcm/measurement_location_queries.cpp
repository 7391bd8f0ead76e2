// src/pcm/measurement_location_queries.cpp: whole-grid queries: subframe positions, samples and names in use.
#include <algorithm>
#include <strings.h>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/grid_name_index.h"
#include "pcm/measurement_location.h"

namespace vexa {

namespace {

constexpr int kMsgNameInUseInGrid = 334;
constexpr int kMsgNameInUseInTaggedData = 339;
constexpr int kCaptionUnableToSaveMeasurement = 119;
// The precision in %2.2d pads the data group number with a zero, so group 3 opens a name ending in
// D03.
constexpr const char* kWorkFileTaggedData = "[vexa]DTAG0000.D%2.2d";
constexpr const char* kNameInUseByKeptText =
    "This measurement name already in use by measurement '%s', which no cell of the grid shows: it is kept as it "
    "stands, as the file has it.\n\nPlease select another name.";

// The lengths are compared first because strncasecmp looks only at the first a.size() characters:
// without that test "TEMP" would match "TEMP1".
[[nodiscard]] bool SameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The columns of a subframe in FWP order.
[[nodiscard]] std::vector<int> SubframeColumns(const std::string& name)
{
    std::vector<int> columns;
    if (name.empty())
        return columns;
    // Each search resumes one past the last hit. That keeps the columns in ascending order without
    // duplicates; resuming at the hit itself would find the same column forever.
    for (int fwp = FindSubframeFwp(name, 0); fwp >= 0; fwp = FindSubframeFwp(name, fwp + 1))
        columns.push_back(fwp);
    return columns;
}

// Calls |visit| with each measurement name of the tagged data work file until it answers true;
// true when it did.
template <typename Visit>
bool AnyTaggedDataName(Visit visit)
{
    // A work file that cannot be opened counts as holding no names, so callers see the same false
    // as after a search without a hit.
    FileStream file = OpenWorkFile(kWorkFileTaggedData, "r", ThePcmStream().dGroupNumber);
    if (!file)
        return false;
    std::string command;
    std::string code;
    std::string value;
    while (Reader().NextCommand(file, command)) {
        TmatsReader::SplitCommand(command, nullptr, &code, &value);
        // The visitor runs only for codes that begin with MN-, and its true ends the reading at
        // once.
        if (::strncasecmp(code.c_str(), "MN-", 3) == 0 && visit(value))
            return true;
    }
    return false;
}

[[nodiscard]] bool TaggedDataHasName(const std::string& name)
{
    return AnyTaggedDataName([&name](const std::string& value) { return SameNoCase(value, name); });
}

}  // namespace

bool HasEveryFrameMeasurement(int fwp)
{
    const MeasurementLocation* head = GetCellByIndex(fwp, 1);
    // The edition picks the rule: with frame triples one record must span all minor frames by
    // itself, before that a measurement in row 1 of a data word is enough.
    if (HasFrameTriples(Globals().documentEdition)) {
        for (const MeasurementLocation* record = head; record; record = record->next.get())
            if (CoversEveryMinorFrame(record))
                return true;
        return false;
    }
    if (ThePcmStream().GetFwpType(fwp) != kFwpDataWord)
        return false;
    // The chain can also hold free records and asynchronous placements, so a record counts only
    // with a name and without a format number.
    for (const MeasurementLocation* record = head; record; record = record->next.get())
        if (!record->name.empty() && record->asyncFormat == 0)
            return true;
    return false;
}

bool IsSubframeInUse(int fwp)
{
    const SubframeDefinition* subframe = GetSubframeEntry(fwp);
    return subframe != nullptr && subframe->hidden != 0;
}

int ListLocationPositions(const std::string& name, std::vector<int>* fwps, std::vector<int>* frames, int fragment)
{
    // The outputs are emptied before the name is tested, so a caller that reuses its vectors finds
    // no old positions after an empty name.
    if (fwps)
        fwps->clear();
    if (frames)
        frames->clear();
    if (name.empty())
        return 0;
    int count = 0;
    int fwp = 0;
    int frame = 0;
    // The first call passes the name and restarts the iterator, the later ones pass null to go on.
    // The iterator keeps a single walk, so a caller in the middle of its own FindNextLocation walk
    // loses its place here.
    for (MeasurementLocation* r = FindNextLocation(name.c_str(), nullptr, &fwp, &frame, fragment); r;
         r = FindNextLocation(nullptr, nullptr, &fwp, &frame, fragment)) {
        ++count;
        if (fwps)
            fwps->push_back(fwp);
        if (frames)
            frames->push_back(frame);
    }
    return count;
}

int CountSubframeOccurrences(const std::string& subframeName)
{
    const std::vector<int> columns = SubframeColumns(subframeName);
    return columns.empty() ? 0 : static_cast<int>(columns.size()) * GetFwpDepth(columns.front());
}

int GetSubframeOccurrence(const std::string& subframeName, int n, int* fwpOut, int* rowOut)
{
    // This is answered before the columns are looked up, so a 1 for n below 1 does not tell that
    // the subframe exists.
    if (n < 1)
        return (fwpOut != nullptr && rowOut != nullptr) ? 0 : 1;
    const std::vector<int> columns = SubframeColumns(subframeName);
    if (columns.empty())
        return 0;
    const int width = static_cast<int>(columns.size());
    const int total = width * GetFwpDepth(columns.front());
    // The negative total tells the caller how many positions there are: with 3 columns of depth 8,
    // n = 25 gives -24.
    if (n > total)
        return -total;
    // Positions run across the columns first, then down the rows. With 3 columns, n = 5 gives
    // column index 4 % 3 = 1, the second column, and row 4 / 3 + 1 = 2.
    if (fwpOut)
        *fwpOut = columns[static_cast<size_t>((n - 1) % width)];
    if (rowOut)
        *rowOut = (n - 1) / width + 1;
    return 1;
}

// The inverse of GetSubframeOccurrence: with 3 columns, row 2 of the second column gives 1 * 3 + 1
// + 1 = 5. The depth of the first column limits the row for all of them.
int FindOccurrenceByPosition(const std::string& subframeName, int fwp, int row)
{
    const std::vector<int> columns = SubframeColumns(subframeName);
    const auto column = std::find(columns.begin(), columns.end(), fwp);
    if (column == columns.end() || row < 1 || row > GetFwpDepth(columns.front()))
        return 0;
    return (row - 1) * static_cast<int>(columns.size()) + static_cast<int>(column - columns.begin()) + 1;
}

MeasurementLocation* FindNextSubframeLocation(const char* subframeName, const std::string& measurementName,
                                              int* positionOut)
{
    // The walk lives in these statics, so only one can run at a time. Columns and depth are taken
    // at the restart and not refreshed, while measurementName is read anew at each call.
    static std::vector<int> columns;
    static int depth = 0;
    static int position = 0;
    if (subframeName != nullptr) {
        columns = SubframeColumns(subframeName);
        depth = columns.empty() ? 0 : GetFwpDepth(columns.front());
        position = 0;
    }
    // Without columns the total is 0 and the loop is not entered, which also keeps the modulo and
    // division below from dividing by zero.
    const int total = static_cast<int>(columns.size()) * depth;
    while (position < total) {
        const int fwp = columns[static_cast<size_t>(position % static_cast<int>(columns.size()))];
        const int row = position / static_cast<int>(columns.size()) + 1;
        // Advancing before the chain is scanned makes the reported position count from 1 and lets
        // the next call resume at the following cell. A second record of the same name in one cell
        // is therefore not reported.
        ++position;
        for (MeasurementLocation* record = GetCellByIndex(fwp, row); record; record = record->next.get()) {
            if (!record->name.empty() && record->asyncFormat == 0 && SameNoCase(record->name, measurementName)) {
                if (positionOut)
                    *positionOut = position;
                return record;
            }
        }
    }
    return nullptr;
}

int CountMeasurementSamples(const std::string& name)
{
    const PcmStream& stream = ThePcmStream();
    int count = 0;
    // The loop asks for frames, not rows, so a row that several minor frames map to is counted
    // once for each of them.
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp)
        for (int frame = 1; frame <= stream.minorFrameCount; ++frame)
            for (const MeasurementLocation* r = GetCell(fwp, frame); r; r = r->next.get())
                if (!r->name.empty() && r->asyncFormat == 0 && SameNoCase(r->name, name))
                    ++count;
    if (count < 1)
        return count;
    // This restarts the shared iterator. The first record alone decides how the whole measurement
    // is divided.
    const MeasurementLocation* first = FindNextLocation(name.c_str(), nullptr, nullptr, nullptr, 0);
    int divisor = 0;
    if (first != nullptr && (first->locationType == "MFFR" || first->locationType == "SFFR")) {
        divisor = first->locationCount;
    } else if (first != nullptr && first->locationType == "WDFR" && first->wordFrameIndex >= 1 &&
               first->wordFrameIndex <= static_cast<int>(stream.wordFrameDefinitions.size())) {
        // The index counts from 1. The location with the most fragments sets the divisor; an index
        // out of range leaves it 0.
        for (const WordFrameLocation& location : stream.wordFrameDefinitions[first->wordFrameIndex - 1].locations)
            divisor = std::max(divisor, static_cast<int>(location.fragments.size()));
    }
    // For example, 24 cells with 3 fragments make 8 samples. The division drops a remainder, and a
    // divisor of 0 leaves the cell count as it is.
    return divisor >= 1 ? count / divisor : count;
}

bool IsMeasurementNameInUse(UserInteraction* owner, const std::string& name)
{
    int fwp = 0;
    int frame = 0;
    // The sources are tried in turn and the first hit returns, so at most one message appears. The
    // position found here goes into the message.
    if (FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0) != nullptr) {
        if (owner != nullptr)
            (void)DisplayErrorMessage(owner, kMsgNameInUseInGrid, kCaptionUnableToSaveMeasurement, kIconExclamation,
                                      fwp, frame);
        return true;
    }
    if (HasFrameTriples(Globals().documentEdition) && TaggedDataHasName(name)) {
        if (owner != nullptr)
            (void)DisplayErrorMessage(owner, kMsgNameInUseInTaggedData, kCaptionUnableToSaveMeasurement,
                                      kIconExclamation);
        return true;
    }
    // A measurement kept as it stands is in no cell, but the save writes it: a second of its name would
    // hide it from the parser kit and be refused at the next reading.
    if (const std::string* kept = ThePcmStream().KeptMeasurementName(name)) {
        if (owner != nullptr)
            (void)DisplayMessage(owner, kNameInUseByKeptText, kCaptionUnableToSaveMeasurement, kIconExclamation,
                                 *kept);
        return true;
    }
    return false;
}

std::unordered_set<std::string> CollectNamesInUse()
{
    std::unordered_set<std::string> names;
    const PcmStream& stream = ThePcmStream();
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp) {
        if (!stream.fwps[static_cast<size_t>(fwp)].hasRows)
            continue;
        // The rows are read directly, each once, instead of through FindNextLocation, so a walk in
        // progress is not disturbed.
        for (const MeasurementLocation& head : stream.fwps[static_cast<size_t>(fwp)].rows)
            for (const MeasurementLocation* record = &head; record; record = record->next.get())
                if (!record->name.empty())
                    names.insert(FoldMeasurementName(record->name));
    }
    if (HasFrameTriples(Globals().documentEdition))
        (void)AnyTaggedDataName([&names](const std::string& value) {
            // Answering false keeps the reading going to the end of the file, so that all names
            // are gathered.
            names.insert(FoldMeasurementName(value));
            return false;
        });
    // Dropped names are gathered first, folded like the kept ones so that case does not matter.
    // They only hold back kept names: a name also found in the grid or the tagged data stays in
    // the result.
    std::unordered_set<std::string> dropped;
    for (const KeptPlacement& placement : stream.keptPlacements)
        if (placement.dropped)
            dropped.insert(FoldMeasurementName(placement.name));
    for (const std::string& kept : stream.keptNames)
        if (std::string folded = FoldMeasurementName(kept); dropped.count(folded) == 0)
            names.insert(std::move(folded));
    return names;
}

}  // namespace vexa
