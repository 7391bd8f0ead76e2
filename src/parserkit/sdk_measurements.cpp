// src/parserkit/sdk_measurements.cpp: the measurement records of the current stream: names, attributes,
// the set-up of a stream's measurements and the cell and record queries.
#include <algorithm>

#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"
#include "toolkit/progress_pacing.h"

namespace vexa {

namespace {

// Insert, Erase and Find on measurementByName_ must be given the same hash for the same name, so
// all three callers take it from here. The cast keeps the low 32 bits, so two names may share a
// hash, and the map is also handed a way to read the names themselves.
uint32_t MeasurementNameHash(std::string_view name)
{
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
}

}  // namespace

// Index is zero-based, while measurement numbers elsewhere start at 1. An empty name takes the
// record out of the name lookup and leaves the record itself in place.
void TranslatorSdk::SetMeasurementName(int index, std::string_view name)
{
    // The map works with record positions and reads each name back from measurements_, so a
    // record's name and its map entry must change together.
    const auto nameAt = [this](uint32_t position) -> std::string_view { return measurements_[position].name; };
    std::string& stored = measurements_[static_cast<size_t>(index)].name;
    // The old name must leave the map while the record still holds it: after the assignment below,
    // the position would read back as the new name and the old entry could no longer be matched.
    if (!stored.empty())
        measurementByName_.Erase(stored, MeasurementNameHash(stored), nameAt);
    stored = name;
    if (!name.empty())  // a name held already keeps its record
        (void)measurementByName_.Insert(name, MeasurementNameHash(name), static_cast<uint32_t>(index), nameAt);
}

// Leaves count emptied records and an empty name map. A count of zero or less is no failure: the
// stream then simply has no measurements.
bool TranslatorSdk::AllocateMeasurements(int count)
{
    measurements_.clear();
    measurementByName_.Clear();
    measurementCount_ = 0;
    if (count <= 0)
        return true;
    // The last stream's records are taken again, each emptied; its name and location list keep their room.
    if (!spareMeasurements_.empty()) {
        measurements_ = std::move(spareMeasurements_);
        spareMeasurements_.clear();
    }
    // Only records taken over from the spare list carry old values. With 50 spare records and a
    // count of 80, kept is 50 and the other 30 are made fresh by the resize; with a count of 20
    // the surplus 30 are dropped.
    const size_t kept = std::min(measurements_.size(), static_cast<size_t>(count));
    measurements_.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < kept; ++i) {
        SdkMeasurementInfo& record = measurements_[i];
        // Both buffers are moved out before the record is overwritten with a default one, then
        // moved back empty. That resets every other field, including those added to the struct
        // later, without giving up the allocated memory.
        std::string name = std::move(record.name);
        std::vector<SdkWordFrameLocation> locations = std::move(record.locations);
        name.clear();
        locations.clear();
        record = SdkMeasurementInfo{};
        record.name = std::move(name);
        record.locations = std::move(locations);
    }
    measurementByName_.Reserve(static_cast<size_t>(count));
    measurementCount_ = count;
    return true;
}

// Stores 2 for EV, 3 for OD and 1 for NO, in either letter case. Missing text and any other text
// both give 4.
void TranslatorSdk::SetParityCode(std::optional<std::string_view> text, int index)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(index)];
    record.parityCode = 4;
    if (!text)
        return;
    const std::string upper = UpperAscii(*text);
    if (upper == "EV")
        record.parityCode = 2;
    else if (upper == "OD")
        record.parityCode = 3;
    else if (upper == "NO")
        record.parityCode = 1;
}

// The record keeps only an exact capital O or F, and N stands for everything else. The caller gets
// the text as written, or null if the command is absent: a lower-case "o" leaves N in the record
// but is still returned.
const std::string* TranslatorSdk::ReadFilterOverwriteTag(const SdkCommandFile* file, int index,
                                                         const std::string& prefix, const std::string& code)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(index)];
    record.filterTag = 'N';
    const std::string* value = FindText(file, prefix, code, 0);
    if (value != nullptr && (*value == "O" || *value == "F"))
        record.filterTag = (*value)[0];
    return value;
}

// The selected measurements in the edition's form: 106-09 and 106-10 list them under each measurement
// list (SMF\N-y, SMF\SMN-y-i), later editions once for the group, each with its filter/overwrite tag
// (SMF\N, SMF\SMN-i, SMF\MFOT-i). A file that gives only the other edition's form is read in that
// form, so that its list is not lost.
void TranslatorSdk::ReadFilteredNames(const std::string& prefix, int list)
{
    filteredMeasurementNames_.clear();
    filteredMeasurementTags_.clear();
    // Editions before 2009 are not searched for selected measurements; both lists just stay empty.
    if (irigYear_ < 2009)
        return;
    const SdkCommandFile* file = SelectMeasurementBucket(1);
    const bool newest = irigYear_ >= 2011;
    const std::string groupCount = "SMF\\N";
    const std::string listCount = IndexedCode("SMF\\N", {list});
    bool groupForm = newest;
    int count = 0;
    // The edition's own form is tried first, then the other one. If neither gives a count,
    // groupForm goes back to the edition's form, and the loop below has nothing to read unless
    // count was set.
    if (!FindInt(file, prefix, groupForm ? groupCount : listCount, count)) {
        groupForm = !groupForm;
        if (!FindInt(file, prefix, groupForm ? groupCount : listCount, count))
            groupForm = newest;
    }
    // Each name needs its own command: the D group's size bounds the count.
    count = static_cast<int>(std::min<long>(count, dCommandCount_));
    // A zero or negative count skips the loop. Names and tags are pushed together, so entry k of
    // one list belongs to entry k of the other; an index without a name adds to neither.
    for (int i = 1; i <= count; ++i) {
        // A name of a list is numbered like a measurement, and so kept with the measurements of its number.
        const SdkCommandFile* names = groupForm ? file : SelectMeasurementBucket(i);
        // For list 2 and i = 3 the list form asks for SMF\SMN-2-3, the group form for SMF\SMN-3.
        const std::string code = groupForm ? IndexedCode("SMF\\SMN", {i}) : IndexedCode("SMF\\SMN", {list, i});
        const std::string* tag = nullptr;
        // This branch also writes the tag into record i - 1, hence the bound against
        // measurementCount_. Past it, or when an older edition is read in the group form, the tag
        // is only looked up for the list.
        if (groupForm && newest && i <= measurementCount_)
            tag = ReadFilterOverwriteTag(file, i - 1, prefix, IndexedCode("SMF\\MFOT", {i}));
        else if (groupForm)
            tag = FindText(file, prefix, IndexedCode("SMF\\MFOT", {i}), 0);
        // Stays without a value when there is no tag command, which keeps that case apart from a
        // tag given as empty text.
        std::optional<std::string> given;
        if (tag != nullptr)
            given = *tag;
        if (const std::string* name = FindText(names, prefix, code, 0)) {
            filteredMeasurementNames_.push_back(*name);
            filteredMeasurementTags_.push_back(std::move(given));
        }
    }
}

// Gives the location type of measurement n, or kSdkLocationNone when the command is missing,
// unknown or too new for the edition. The measurement's name should be set before the call, since
// the WDFR message prints it.
uint8_t TranslatorSdk::ReadLocationType(const SdkCommandFile* file, const std::string& prefix, int list, int n)
{
    const std::optional<std::string_view> text = FindView(file, prefix, IndexedCode("LT", {list, n}), 4);
    if (!text)
        return kSdkLocationNone;
    const std::string type = UpperAscii(*text);
    // The order of this table is the code: MF gives 1 and SFFR gives 6. It has to stay in step
    // with the kSdkLocation constants that the other methods compare against.
    static const char* const kTypes[] = {"MF", "SF", "MFSC", "SFSC", "MFFR", "SFFR"};
    for (uint8_t i = 0; i < 6; ++i) {
        if (type == kTypes[i])
            return static_cast<uint8_t>(i + 1);
    }
    if (type == "WDFR") {
        if (irigYear_ >= 2004)
            return kSdkLocationWDFR;
        Log("ERROR: Unable to convert measurement %s.\nInvalid measurement location type found. Measurements can "
            "not\nbe defined using the \"Word/Frame\" definition in the TMATS D section.\nThe \"WDFR\" measurement "
            "location type was introduced in IRIG 106-04.\nThis TMATS file is being processed as an IRIG %s "
            "file.\n\n",
            measurements_[static_cast<size_t>(n - 1)].name.c_str(), FormatIrigVersion().c_str());
    }
    if (type == "TD" && irigYear_ >= 2011)
        return kSdkLocationTD;
    // WDFR and TD arrive here only when the edition is too old for them. They are known types, so
    // they are not recorded as unknown. Anything else is kept in full, not just the four
    // characters compared above.
    if (type != "WDFR" && type != "TD") {
        const std::optional<std::string_view> whole = FindView(file, prefix, IndexedCode("LT", {list, n}), 0);
        measurements_[static_cast<size_t>(n - 1)].unknownLocationType = std::string(whole.value_or(*text));
    }
    return kSdkLocationNone;
}

// Reads the attributes of measurement |n| of list |list|; false when the measurement has no usable name.
bool TranslatorSdk::ReadMeasurementRecord(const std::string& prefix, int list, int n)
{
    const SdkCommandFile* file = SelectMeasurementBucket(n);
    const std::string code = IndexedCode("MN", {list, n});
    // Each value is read at once: views of them, without keeping copies in the file.
    const std::optional<std::string_view> name = FindView(file, prefix, code, kSdkMaxNameLength);
    // Without a name the record stays unnamed, and the caller goes on with the next number.
    if (!name) {
        Log("ERROR: Unable to locate TMATS record '%s%s'.\nUnable to find measurement name.\n\n", prefix.c_str(),
            code.c_str());
        return false;
    }
    int existing = 0;
    // The first measurement of a name keeps it. The later one is only marked as repeated and is
    // never entered in the map, so a lookup by name still leads to the first.
    if (FindMeasurementByName(*name, existing)) {
        Log("WARNING:  Error reading TMATS file line: '%s%s'\nMeasurement '%s' was previously defined.\nThis "
            "definition will be ignored.\n\n",
            prefix.c_str(), code.c_str(), std::string(*name).c_str());
        measurements_[static_cast<size_t>(n - 1)].nameRepeated = true;
        // A name that only its cut makes equal to an earlier one: the measurement is named whole.
        if (const std::optional<std::string_view> whole = FindView(file, prefix, code, 0);
            whole && whole->size() > static_cast<size_t>(kSdkMaxNameLength)) {
            measurements_[static_cast<size_t>(n - 1)].wholeName = std::string(*whole);
            Log("ERROR: Measurement '%s' is left out: cut to %d characters, its name is that of measurement '%s' "
                "before it.\n\n",
                std::string(*whole).c_str(), kSdkMaxNameLength, std::string(*name).c_str());
        }
        return false;
    }
    // From here on the measurement can be found by name, which is what lets the check above catch
    // a repeat further down the list.
    SetMeasurementName(n - 1, *name);
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(n - 1)];
    const std::string_view whole = FindView(file, prefix, code, 0).value_or(std::string_view());
    // The name was read cut to kSdkMaxNameLength; the second, uncut reading shows whether anything
    // was lost. The whole name is stored only in that case.
    record.nameCut = whole.size() > static_cast<size_t>(kSdkMaxNameLength);
    if (record.nameCut)
        record.wholeName = std::string(whole);
    SetParityCode(FindView(file, prefix, IndexedCode("MN1", {list, n}), 2), n - 1);
    const std::optional<std::string_view> parityOrder = FindView(file, prefix, IndexedCode("MN2", {list, n}), 2);
    record.parityTransferOrder = parityOrder && !parityOrder->empty() ? std::string(*parityOrder) : "D";
    const std::optional<std::string_view> order = FindView(file, prefix, IndexedCode("MN3", {list, n}), 1);
    // A command that is present but empty gives a null character here, as indexing a std::string
    // at its size is allowed. Like D or any other letter it is neither M nor L, so the stream's
    // order applies if there is one; otherwise the record keeps its default.
    const char upper = order ? UpperAscii(*order)[0] : 'D';
    if (upper == 'M' || upper == 'L')
        record.measurementTransferOrder = upper;
    else if (streamTransferOrder_ != 0)
        record.measurementTransferOrder = streamTransferOrder_;
    // In the 2009 and 2010 editions the tag belongs to each measurement of the list. From 2011 on
    // ReadFilteredNames has already set it, and reading it here would put it back to N.
    if (irigYear_ >= 2009 && irigYear_ < 2011) {
        if (const std::string* tag = ReadFilterOverwriteTag(file, n - 1, prefix, IndexedCode("MFOT", {list, n})))
            record.filterTagGiven = *tag;
    }
    record.locationType = ReadLocationType(file, prefix, list, n);
    return true;
}

// Finds the measurement list of the data link and reads each measurement's name and attributes,
// but not its cells. Returns false with count still 0 if the stream is already set up, no list is
// found or the user cancels.
bool TranslatorSdk::InitMeasurementNamesFromTmats(const std::string& dataLinkName, std::string& prefix, int& list,
                                                  std::string* comment, int& count)
{
    count = 0;
    if (comment != nullptr)
        comment->clear();
    if (measurementsInitialised_)
        return false;
    int measurements = 0;
    list = SelectMeasurementList(dataLinkName, prefix, measurements);
    if (list == 0)
        return false;
    // Every measurement needs its MN command: the D-group commands bound the count.
    measurements = std::min<long>(measurements, dCommandCount_);
    if (!AllocateMeasurements(measurements))
        return false;
    // The records must exist by now, because this call may write filter tags into them.
    ReadFilteredNames(prefix, list);
    for (int n = 1; n <= measurementCount_; ++n) {
        if (CancelRequested(owner_))
            return false;
        if (OncePerSecond())
            Progress("Initializing measurements in TMATS file. (%.0f%%)",
                     static_cast<double>(n) / measurementCount_ * 100.0);
        (void)ReadMeasurementRecord(prefix, list, n);
    }
    // Set only after the whole loop, so a cancelled reading reports no measurements to place.
    // Records without a usable name are counted too, since numbers follow the position in the
    // list.
    count = measurementCount_;
    if (comment != nullptr) {
        if (const std::string* text = FindText(SelectMeasurementBucket(0), prefix, "COM", 0))
            *comment = *text;
    }
    return true;
}

// Sets up the measurements of a stream once: names first, then the cells of each measurement in
// order. Returns -1 on failure, on cancel or when called again while the stream is set up;
// otherwise the result of the bus set-up or of the last measurement placed, or 1 if the list was
// empty.
int TranslatorSdk::InitMeasurements(const std::string& dataLinkName, std::string* prefixOut, std::string* comment,
                                    int* countOut)
{
    if (comment != nullptr)
        comment->clear();
    int result = 1;
    int count = 0;
    if (measurementsInitialised_) {
        result = -1;
    } else {
        CopyParseMessagesToLog(nullptr);
        // Cleared for each stream, so that a cancel noted earlier does not stop this one.
        placementCancelled_ = false;
        if (stream1553_) {
            result = InitBusMeasurements(dataLinkName, count);
            locatedMeasurements_ = result != -1 ? count : 0;
        } else {
            std::string prefix;
            int list = 0;
            if (!InitMeasurementNamesFromTmats(dataLinkName, prefix, list, comment, count))
                result = -1;
            for (int n = 1; result != -1 && n <= count; ++n) {
                if (PlacementCancelled()) {
                    result = -1;
                    break;
                }
                if (OncePerSecond())
                    Progress("Converting measurement #%d of %d (%.0f%%)", n, count,
                             static_cast<double>(n) / count * 100.0);
                // The same number is passed as first and last, so each measurement is placed on
                // its own and its result concerns it alone.
                result = InitMeasurementLocationsFromTmats(dataLinkName, prefix, list, n, n);
                // A measurement whose own commands cannot be placed is left out, and the next one is
                // placed: only a cancel stops the stream.
                if (result == -1 && !placementCancelled_)
                    result = 0;
                if (result == 0) {
                    // The name is saved before the next line clears it. Entries are added in
                    // rising order of n, which the binary search in RefusedMeasurementName depends
                    // on.
                    refusedMeasurements_.emplace_back(n, measurements_[static_cast<size_t>(n - 1)].name);
                    SetMeasurementName(n - 1, "");
                }
                // Refused measurements count as dealt with, so this is the highest number reached,
                // not the number of measurements placed.
                if (result != -1)
                    locatedMeasurements_ = n;
            }
            if (prefixOut != nullptr)
                *prefixOut = prefix;
        }
        CopyParseMessagesToLog(log_);
    }
    // Set after a failure or cancel as well: a half-built stream is not set up a second time on
    // top of what is there.
    measurementsInitialised_ = true;
    if (countOut != nullptr)
        *countOut = result == -1 && count == 0 ? 0 : count;
    // The names may have been read, and the comment filled in, before placing was cancelled; a
    // failed call hands back no comment.
    if (result == -1 && comment != nullptr)
        comment->clear();
    return result;
}

// Once a cancel is seen it is remembered and the owner is not asked again. InitMeasurements reads
// the flag directly to tell a cancel from a measurement that merely could not be placed, as both
// give -1.
bool TranslatorSdk::PlacementCancelled()
{
    if (!placementCancelled_ && CancelRequested(owner_))
        placementCancelled_ = true;
    return placementCancelled_;
}

// Returns the name a refused measurement had before it was cleared, or null if m was not refused.
// The pointer leads into refusedMeasurements_ and holds only until that list changes.
const std::string* TranslatorSdk::RefusedMeasurementName(int m) const
{
    const auto found = std::lower_bound(refusedMeasurements_.begin(), refusedMeasurements_.end(), m,
                                        [](const std::pair<int, std::string>& r, int n) { return r.first < n; });
    return found != refusedMeasurements_.end() && found->first == m ? &found->second : nullptr;
}

// ---- Queries over cells and records ----

int TranslatorSdk::GetCellMeasurementCount(int w, int f) const
{
    const SdkFrameCell* cell = GetFrameCell(w, f);
    return cell != nullptr ? static_cast<int>(cell->entries.size()) : 0;
}

// Here k counts from 0 while the measurement returned counts from 1, so -1 cannot be mistaken for
// one.
int TranslatorSdk::GetCellMeasurement(int w, int f, int k) const
{
    const SdkFrameCell* cell = GetFrameCell(w, f);
    if (cell == nullptr || k < 0 || k >= static_cast<int>(cell->entries.size()))
        return -1;
    return static_cast<int>(cell->entries[static_cast<size_t>(k)].measurement);
}

// Fragment 0 asks for the measurement in any fragment; another value must match the entry's own
// fragment number.
bool TranslatorSdk::CellHasMeasurement(int m, int w, int f, int fragment) const
{
    const SdkFrameCell* cell = GetFrameCell(w, f);
    if (cell == nullptr)
        return false;
    return std::any_of(cell->entries.begin(), cell->entries.end(), [&](const SdkFrameCell::Entry& e) {
        return static_cast<int>(e.measurement) == m && (fragment == 0 || static_cast<int>(e.fragment) == fragment);
    });
}

// One pass over the cell map lists the cells of every measurement, so that asking for the cells of
// each measurement in turn costs the map once, not once per measurement.
std::span<const uint32_t> TranslatorSdk::CellsOfMeasurement(int m) const
{
    // The lists are built at the first call and reused until the flag is cleared, so whatever
    // changes cells_ or the measurement count must clear it. The returned span points into the
    // shared list and ends with the next rebuild.
    if (!cellsByMeasurementValid_) {
        const auto count = static_cast<size_t>(std::max(measurementCount_, 0));
        // Counted first, then placed: one list for all of them instead of one per measurement.
        cellsStart_.assign(count + 2, 0);
        std::vector<size_t> last(count + 1, SIZE_MAX);  // the last cell taken for each measurement
        const auto eachEntry = [&](const auto& take) {
            for (size_t i = 0; i < cells_.size(); ++i) {
                for (const SdkFrameCell::Entry& entry : cells_[i].entries) {
                    // Skips numbers outside 1 to count, and a cell already taken for this
                    // measurement. Two fragments of one measurement in the same cell therefore
                    // list that cell once; remembering just the last cell is enough because cells
                    // are visited in order.
                    if (entry.measurement < 1 || entry.measurement > count || last[entry.measurement] == i)
                        continue;
                    last[entry.measurement] = i;
                    take(entry.measurement, i);
                }
            }
        };
        // Counts go one place ahead so that the running sum turns them into starts. With two
        // measurements, cell 0 holding 1 and cell 1 holding 1 and 2, the counts are 0, 0, 2, 1 and
        // the sums 0, 0, 2, 3: measurement 1 owns slots 0 and 1, measurement 2 owns slot 2.
        eachEntry([&](uint32_t measurement, size_t) { ++cellsStart_[measurement + 1]; });
        for (size_t k = 1; k < cellsStart_.size(); ++k)
            cellsStart_[k] += cellsStart_[k - 1];
        cellsByMeasurement_.resize(cellsStart_.back());
        // A write position for each measurement, moved on as its cells are placed; cellsStart_
        // itself must stay unchanged for the lookups.
        std::vector<size_t> next(cellsStart_.begin(), cellsStart_.end() - 1);
        // The second pass must skip exactly what the first one skipped. With the old marks left in
        // place, a measurement with a single cell would lose it.
        std::fill(last.begin(), last.end(), SIZE_MAX);
        eachEntry([&](uint32_t measurement, size_t i) { cellsByMeasurement_[next[measurement]++] = static_cast<uint32_t>(i); });
        cellsByMeasurementValid_ = true;
    }
    // The end of a range is read from the next element, so m + 1 must exist too. Number 0 passes
    // but has an empty range, as no entry is counted for it.
    if (m < 0 || static_cast<size_t>(m) + 1 >= cellsStart_.size())
        return {};
    return {cellsByMeasurement_.data() + cellsStart_[static_cast<size_t>(m)],
            cellsStart_[static_cast<size_t>(m) + 1] - cellsStart_[static_cast<size_t>(m)]};
}

// Returns the number of cells, and fills whichever of the two lists is given, with matching
// positions. An invalid number returns 0 before either list is touched.
int TranslatorSdk::ListMeasurementCells(int m, std::vector<int>* words, std::vector<int>* frames) const
{
    if (!IsValidMeasurementNumber(m))
        return 0;
    if (words != nullptr)
        words->clear();
    if (frames != nullptr)
        frames->clear();
    const std::span<const uint32_t> cells = CellsOfMeasurement(m);
    const auto w = static_cast<uint32_t>(wordsPerMinorFrame_);
    for (const uint32_t cell : cells) {
        // Cells are numbered frame by frame from 0. With 10 words per minor frame, cell 23 is word
        // 4 of frame 3.
        if (words != nullptr)
            words->push_back(static_cast<int>(cell % w) + 1);
        if (frames != nullptr)
            frames->push_back(static_cast<int>(cell / w) + 1);
    }
    return static_cast<int>(cells.size());
}

bool TranslatorSdk::FindMeasurementByName(std::string_view name, int& number) const
{
    // On failure number is left at 1, so the return value alone tells whether the name was found.
    number = 1;
    if (name.empty())
        return false;
    const uint32_t found = measurementByName_.Find(name, MeasurementNameHash(name), [this](uint32_t position) {
        return std::string_view(measurements_[position].name);
    });
    if (found == kNoPosition)
        return false;
    number = static_cast<int>(found) + 1;
    return true;
}

// An empty result means either an invalid number or a record without a name, such as one refused
// during placing.
std::string TranslatorSdk::GetMeasurementNameByNumber(int m) const
{
    return IsValidMeasurementNumber(m) ? measurements_[static_cast<size_t>(m - 1)].name : std::string();
}

// The pointer is into measurements_ and does not outlive the next AllocateMeasurements.
const SdkMeasurementInfo* TranslatorSdk::GetMeasurementRecord(int m) const
{
    return IsValidMeasurementNumber(m) ? &measurements_[static_cast<size_t>(m - 1)] : nullptr;
}

int TranslatorSdk::GetMeasurementWordLength(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (record == nullptr)
        return 0;
    // WDFR measurements carry a length for each location, so the longest one stands for the
    // measurement, or 0 if it has no locations. Other types have a single length in the record.
    if (record->locationType != kSdkLocationWDFR)
        return record->wordLength;
    int longest = 0;
    for (const SdkWordFrameLocation& location : record->locations)
        longest = std::max(longest, location.wordLength);
    return longest;
}

// Looks for the mask from the most specific source to the most general: the entry's fragment, the
// word/frame definition, the mask of the location, and last the mask of the whole measurement.
// False means that m is not in the cell or, for WDFR, that no definition reaches it.
bool TranslatorSdk::GetCellBitMask(int m, int w, int f, uint64_t& mask) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    const SdkFrameCell* cell = GetFrameCell(w, f);
    if (record == nullptr || cell == nullptr)
        return false;
    // The first entry of m decides. If several fragments of m share the cell, the mask is that of
    // the first.
    const auto entry = std::find_if(cell->entries.begin(), cell->entries.end(),
                                    [m](const SdkFrameCell::Entry& e) { return static_cast<int>(e.measurement) == m; });
    if (entry == cell->entries.end())
        return false;
    const auto join = [](uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; };
    // A mask stated "FW" is every bit of the cell's word: the words of one measurement may be of other
    // lengths than the one its mask was read by.
    const int cellLength = GetWordLength(w);
    // A shift by 64 is undefined in C++, so long words take all ones directly. A length of 10
    // gives 0x3FF; zero or less gives an empty mask.
    const uint64_t fullWord = cellLength >= 64 ? ~uint64_t{0} : (uint64_t{1} << std::max(cellLength, 0)) - 1;
    // Fragment numbers start at 1. An entry whose number has no fragment in the record falls
    // through to the location and measurement masks below.
    if ((record->locationType == kSdkLocationMFFR || record->locationType == kSdkLocationSFFR) && entry->fragment >= 1 &&
        entry->fragment <= record->fragments.size()) {
        const SdkFragmentInfo& fragment = record->fragments[entry->fragment - 1];
        mask = fragment.fullWord ? fullWord : join(fragment.maskHigh, fragment.maskLow);
        return true;
    }
    if (record->locationType == kSdkLocationWDFR) {
        // Start 5, interval 10 and end 25 reach 5, 15 and 25 but not 20. An interval below 1 means
        // the start alone, and the test comes first so that the remainder is never taken by zero.
        const auto reaches = [](int value, int start, int interval, int end) {
            return value >= start && value <= end && (interval < 1 ? value == start : (value - start) % interval == 0);
        };
        for (const SdkWordFrameLocation& location : record->locations) {
            for (const SdkWordFrameFragment& fragment : location.fragments) {
                // Word and frame must both be reached, and the first fragment that fits supplies
                // the mask, so the order of locations and fragments matters where they overlap.
                if (reaches(w, fragment.startWord, fragment.wordInterval, fragment.endWord) &&
                    reaches(f, fragment.startFrame, fragment.frameInterval, fragment.endFrame)) {
                    // The mask was read against the location's length (a fragment of a longer
                    // measurement): in the cell only the bits of its own word count.
                    mask = fragment.fullWord ? fullWord : join(fragment.maskHigh, fragment.maskLow);
                    const int bits = GetWordLength(w);
                    // A mask of 0xFFF0 in a 12-bit word becomes 0xFF0. Lengths of 64 and more need
                    // no cut.
                    if (bits >= 1 && bits < 64)
                        mask &= (uint64_t{1} << bits) - 1;
                    return true;
                }
            }
        }
        // There is no fallback to the measurement's own mask here, because WDFR masks are stated
        // for each fragment.
        return false;
    }
    // The entry's own location number comes first; the cell's number serves entries that carry
    // none.
    const int cellLocation = entry->location > 0 ? entry->location : cell->locationNumber;
    for (const auto& [locationNumber, locationMask] : record->locationMasks) {
        if (locationNumber == cellLocation) {
            const auto& stated = record->fullWordLocations;
            // A location stated as full word takes the length of this cell's word instead of the
            // mask stored for it.
            mask = std::find(stated.begin(), stated.end(), locationNumber) != stated.end() ? fullWord : locationMask;
            return true;
        }
    }
    // Reached when no mask is listed for this location; the mask of the whole measurement then
    // applies.
    mask = record->fullWord ? fullWord : join(record->maskHigh, record->maskLow);
    return true;
}

}  // namespace vexa
