// src/parserkit/sdk_locations.cpp: placing each measurement of the current stream into the major-frame
// cell map by its location type (main frame, supercommutated, word/frame, tagged data).
#include <algorithm>

#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"

namespace vexa {

// Reads where each measurement sits from its TMATS commands and enters it into the cells of the
// major frame, keeping the matching fields in the measurement's record. Control enters through
// InitMeasurementLocationsFromTmats, which picks a placing method by location type; those methods
// look up their commands, check the word positions, read the bit mask and add cell entries.
// Results of 1, 0 and -1 travel back to the caller unchanged. The cell map, the measurement
// records and the word position marks are shared state, and some steps read what earlier ones
// wrote, such as the word interval derived from cells already filled.
bool TranslatorSdk::AddCellLocation(int w, int f, int reference, int fragment)
{
    // A position with no cell gives false and changes nothing; the caller decides whether to skip
    // it or to stop.
    SdkFrameCell* cell = GetFrameCell(w, f);
    if (cell == nullptr)
        return false;
    cell->entries.push_back({static_cast<uint32_t>(reference), static_cast<uint32_t>(fragment)});
    // The map has just changed, so the flag is cleared on each entry added, whichever method adds
    // it.
    cellsByMeasurementValid_ = false;
    return true;
}

// Puts one word position into each minor frame, as main frame measurements need. A frame whose
// cell cannot be had is skipped without failing the rest.
void TranslatorSdk::AddLocationAllFrames(int w, int reference, int locationNumber, int fragment)
{
    for (int f = 1; f <= minorFramesPerMajorFrame_; ++f) {
        if (AddCellLocation(w, f, reference, fragment)) {
            // AddCellLocation reports only success, so the cell is looked up again; its last entry
            // is the one just added.
            SdkFrameCell* cell = GetFrameCell(w, f);
            cell->locationNumber = locationNumber;
            // Each measurement's own: another measurement placed in the cell later sets the cell's.
            cell->entries.back().location = locationNumber;
        }
    }
}

// A value of -1 means "leave this field as it is", so a caller can set the frame fields alone.
// Zero is a real value and is stored.
void TranslatorSdk::SetLocationFields(int n, int startWord, int wordInterval, int endWord, int startFrame,
                                      int frameInterval, int endFrame)
{
    SdkMeasurementInfo& r = measurements_[static_cast<size_t>(n - 1)];
    for (auto [field, value] : {std::pair{&r.startWord, startWord}, {&r.wordInterval, wordInterval},
                                {&r.endWord, endWord}, {&r.startFrame, startFrame},
                                {&r.frameInterval, frameInterval}, {&r.endFrame, endFrame}}) {
        if (value != -1)
            *field = value;
    }
}

bool TranslatorSdk::IsMinorFrameWord(const std::string& dataLinkName, int w, bool idCounterAllowed,
                                     const std::string& message)
{
    // The mark is 0 for a minor word, -1 for an ID counter, and a positive k for the subframe held
    // at index k - 1 of subframes_.
    const int mark = GetWordPositionSubframe(w);
    if (mark == 0 || (idCounterAllowed && mark == -1))
        return true;
    // Without a log the answer is the same, and the work of building the message is saved.
    if (log_ == nullptr)
        return false;
    std::string text = "Error: ";
    if (!message.empty())
        text += message + "\n";
    if (!dataLinkName.empty())
        text += FormatText("Stream '%s'. ", dataLinkName.c_str());
    text += FormatText("Frame Word Position #%d is not defined as a minor word.", w);
    if (mark == -1)
        text += "\nThis word is defined as an ID Counter";
    else if (mark > 0 && mark <= static_cast<int>(subframes_.size()))
        text += "\nThis word belongs to subframe " + subframes_[static_cast<size_t>(mark - 1)].name;
    Log("%s\n\n", text.c_str());
    return false;
}

bool TranslatorSdk::CheckFragmentNumber(const std::string& name, const std::string& prefix, const std::string& code,
                                        int fragments, int position)
{
    if (position >= 1 && position <= fragments)
        return true;
    Log("ERROR: Unable to completely define measurement '%s'.\nAn error was found with TMATS command: '%s%s'.\nInvalid "
        "fragment number found (%d). This number must be between 1 and %d.\n",
        name.c_str(), prefix.c_str(), code.c_str(), position, fragments);
    return false;
}

// Reads a mask command into a 64-bit mask split over two words and returns the number of bits set.
// An invalid measurement number returns 0 before any output is written, so callers must not count
// on fresh values then.
int TranslatorSdk::ReadBitMask(const SdkCommandFile* file, const std::string& prefix, const std::string& code, int n,
                               int wordPositionOrLength, int& wordLength, uint32_t& maskHigh, uint32_t& maskLow,
                               bool* fullWord)
{
    if (!IsValidMeasurementNumber(n))
        return 0;
    maskHigh = 0;
    maskLow = 0;
    // The argument is either a word position or a word length with its sign reversed. When no
    // length of at least 1 is found for it as a position, it is negated: -16 then means 16 bits.
    const int positionLength = GetWordLength(wordPositionOrLength);
    wordLength = positionLength >= 1 ? positionLength : -wordPositionOrLength;
    // The mask is read at once: a view of it, without a copy.
    const std::string_view value = FindView(file, prefix, code, 64).value_or("FW");
    if (fullWord != nullptr)
        *fullWord = value == "FW";
    uint64_t mask = 0;
    // Positions count from the top, so 63 is the lowest bit and 0 the highest. They must stay
    // within 0 to 63 for the shift to be defined.
    const auto set = [&mask](int position) { mask |= uint64_t{1} << (63 - position); };
    if (value == "FW") {
        // A full word sets the lowest wordLength bits: a length of 12 gives 0xFFF. The bounds turn
        // a negative length into no bits and stop at 64.
        for (int i = 0; i < std::min(std::max(wordLength, 0), 64); ++i)
            set(63 - i);
    } else if (value.substr(0, 2) == "0x") {
        // Digits are taken from the right, four positions each. For "0x1C", C sets positions 61
        // and 60, the next digit starts at 56, and 1 sets position 59, which gives 0x1C and a
        // count of 3. A character that is not a hex digit counts as 0 but still uses up its four
        // positions.
        int position = 60;
        for (size_t i = value.size(); i > 2; --i) {
            const char c = value[i - 1];
            const int digit = (c >= '0' && c <= '9') ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : 0;
            for (int bit = 0; bit < 4; ++bit) {
                if (digit & (1 << bit))
                    set(position + 3 - bit);
            }
            // Stopping at 0 keeps the shift in range when the text has more than 16 digits.
            position = std::max(position - 4, 0);
        }
    } else {
        // Here one character is one bit, again from the right: "0110" sets positions 62 and 61,
        // which makes the mask 6. A character other than '1' leaves its bit clear.
        int position = 63;
        for (size_t i = value.size(); i > 0; --i) {
            if (value[i - 1] == '1')
                set(position);
            position = std::max(position - 1, 0);
        }
    }
    maskHigh = static_cast<uint32_t>(mask >> 32);
    maskLow = static_cast<uint32_t>(mask);
    return __builtin_popcountll(mask);
}

// Finds the step between a measurement's words from the cells, so it has to run after they are
// placed. Looking at frame 1 is enough for its caller, which puts each word into the minor frames
// alike.
void TranslatorSdk::DeriveWordInterval(int n)
{
    std::vector<int> positions;
    for (int w = 1; w <= wordsPerMinorFrame_; ++w) {
        if (CellHasMeasurement(n, w, 1, 0))
            positions.push_back(w);
    }
    if (positions.empty())
        return;
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(n - 1)];
    if (positions.size() == 1) {
        record.wordInterval = 0;
        return;
    }
    // The first gap is the candidate and the others must equal it. Words 3, 13 and 23 give 10;
    // with 3, 13 and 24 the method returns and the record keeps the interval it had.
    const int interval = positions[1] - positions[0];
    for (size_t i = 2; i < positions.size(); ++i) {
        if (positions[i] - positions[i - 1] != interval)
            return;
    }
    record.wordInterval = interval;
}

// Hands the given result straight back, so a caller can log the problem and leave in a single
// return statement.
int TranslatorSdk::MissingCommand(const std::string& prefix, const std::string& code, const std::string& name,
                                  int result)
{
    Log("ERROR: Could not locate '%s%s' command in TMATS file.\nMeasurement '%s' will not be processed.\n\n",
        prefix.c_str(), code.c_str(), name.c_str());
    return result;
}

// Places a measurement that has one word position, the same in each minor frame.
int TranslatorSdk::PlaceMainFrame(const Placement& p)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    const std::string code = IndexedCode("MF", {p.list, p.n});
    int w = 0;
    if (!FindInt(p.file, p.prefix, code, w)) {
        Log("ERROR: Unable to convert measurement '%s'\nCould not find measurement location definition (%s%s) command "
            "in TMATS file.\n\n",
            record.name.c_str(), p.prefix.c_str(), code.c_str());
        return -1;
    }
    // The position is checked against the frame first; only then is its mark looked up. Both tests
    // come before the record or the map is changed.
    if (!CheckFrameWordPosition(p.prefix, code, w, "measurement", record.name) ||
        !IsMinorFrameWord(p.dataLinkName, w, true,
                          FormatText("Error reading TMATS measurement definition for measurement '%s'.",
                                     record.name.c_str())))
        return -1;
    // One word means a word interval of 0 with equal start and end, while the frames run from 1 to
    // the last in steps of 1.
    SetLocationFields(p.n, w, 0, w, 1, 1, minorFramesPerMajorFrame_);
    AddLocationAllFrames(w, p.reference, 1, 0);
    ReadBitMask(p.file, p.prefix, IndexedCode("MFM", {p.list, p.n}), p.n, w, record.wordLength, record.maskHigh,
                record.maskLow, &record.fullWord);
    return 1;
}

// Places count words that start at one position and follow at a fixed interval. The mask is read
// once, at the first position, and serves them all.
int TranslatorSdk::PlaceSupercommutatedByInterval(const Placement& p, int count)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    const std::string firstCode = IndexedCode("MFS2", {p.list, p.n});
    int first = 0;
    if (!FindInt(p.file, p.prefix, firstCode, first))
        return MissingCommand(p.prefix, firstCode, record.name, -1);
    if (!CheckFrameWordPosition(p.prefix, firstCode, first, "measurement", record.name))
        return -1;
    ReadBitMask(p.file, p.prefix, IndexedCode("MFS3", {p.list, p.n}), p.n, first, record.wordLength,
                record.maskHigh, record.maskLow, &record.fullWord);
    const std::string intervalCode = IndexedCode("MFS4", {p.list, p.n});
    int interval = 0;
    if (!FindInt(p.file, p.prefix, intervalCode, interval))
        return MissingCommand(p.prefix, intervalCode, record.name, -1);
    const std::string message = FormatText("Unable to convert measurement '%s'.", record.name.c_str());
    // The whole series is tested before the first cell is filled, so a bad position leaves the map
    // as it was. The loop variable is long so that the product is computed in the wider type.
    for (long i = 1; i <= count; ++i) {
        const long w = first + (i - 1) * interval;
        if (w > wordsPerMinorFrame_ || !IsMinorFrameWord(p.dataLinkName, static_cast<int>(w), true, message))
            return 0;
    }
    // First word 5, interval 20 and count 3 place words 5, 25 and 45, so 45 is stored as the end
    // word.
    SetLocationFields(p.n, first, interval, first + (count - 1) * interval, 1, 1, minorFramesPerMajorFrame_);
    for (int i = 1; i <= count; ++i) {
        // Cancelling takes effect between positions, and the entries already added stay in the
        // map.
        if (PlacementCancelled())
            return -1;
        AddLocationAllFrames(first + (i - 1) * interval, p.reference, i, 0);
    }
    return 1;
}

// Places words that each have a position command of their own. The commands are read in full
// before placing begins, so a missing or out-of-range position returns without adding cells.
int TranslatorSdk::PlaceSupercommutatedEvery(const Placement& p, int count)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    std::vector<int> kept;
    std::vector<int> keptIndex;  // the command index of each kept position
    for (int i = 1; i <= count; ++i) {
        if (PlacementCancelled())
            return -1;
        const std::string code = IndexedCode("MFSW", {p.list, p.n, i});
        int w = 0;
        if (!FindInt(p.file, p.prefix, code, w))
            return MissingCommand(p.prefix, code, record.name, 0);
        if (!CheckFrameWordPosition(p.prefix, code, w, "measurement", record.name))
            return 0;
        // A word that is not a minor word is logged and left out, and the remaining ones are still
        // placed.
        if (IsMinorFrameWord(p.dataLinkName, w, true,
                             FormatText("Unable to convert MFSC measurement '%s' at frame word position #%d.",
                                        record.name.c_str(), w))) {
            kept.push_back(w);
            keptIndex.push_back(i);
        }
    }
    // Only the frame fields are known at this point; the -1 arguments leave the word fields to the
    // loop and to DeriveWordInterval.
    SetLocationFields(p.n, -1, -1, -1, 1, 1, minorFramesPerMajorFrame_);
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i == 0)
            record.startWord = kept[i];
        if (static_cast<int>(i) + 1 == count)
            record.endWord = kept[i];
        AddLocationAllFrames(kept[i], p.reference, static_cast<int>(i) + 1, 0);
        ReadBitMask(p.file, p.prefix, FormatText("MFSM-%d-%d-1", p.list, p.n), p.n, record.startWord,
                    record.wordLength, record.maskHigh, record.maskLow, &record.fullWord);
    }
    // Each location keeps its own mask too, so that no mask of the file is lost.
    for (size_t i = 0; i < kept.size(); ++i) {
        int length = 0;
        uint32_t high = 0;
        uint32_t low = 0;
        bool fullWord = false;
        // The mask belongs to the command index and not to the place in the list. If the second of
        // four positions was left out, keptIndex is 1, 3, 4, and location 2 reads mask command 3.
        ReadBitMask(p.file, p.prefix, IndexedCode("MFSM", {p.list, p.n, keptIndex[i]}), p.n, kept[i], length,
                    high, low, &fullWord);
        record.locationMasks.emplace_back(static_cast<int>(i) + 1, (uint64_t{high} << 32) | low);
        if (fullWord)
            record.fullWordLocations.push_back(static_cast<int>(i) + 1);
    }
    // This reads the cells filled above, so it cannot move ahead of the placing loop.
    DeriveWordInterval(p.n);
    return 1;
}

// Reads the number of positions and the method, then hands over: "I" for a first position with an
// interval, "E" for a list of positions. Another method text places nothing and returns 1.
int TranslatorSdk::PlaceSupercommutated(const Placement& p)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    const std::string countCode = IndexedCode("MFS\\N", {p.list, p.n});
    int count = 0;
    if (!FindInt(p.file, p.prefix, countCode, count))
        return MissingCommand(p.prefix, countCode, record.name, -1);
    // Each position is a word of the minor frame: more positions than words cannot be placed.
    count = std::min(count, wordsPerMinorFrame_);
    const std::string methodCode = IndexedCode("MFS1", {p.list, p.n});
    const std::string* method = FindText(p.file, p.prefix, methodCode, 1);
    if (method == nullptr)
        return MissingCommand(p.prefix, methodCode, record.name, -1);
    if (*method == "I")
        return PlaceSupercommutatedByInterval(p, count);
    if (*method == "E")
        return PlaceSupercommutatedEvery(p, count);
    return 1;
}

// Reads fragment e of location m, both counted from 1, and fills its words, frames, mask, order
// and position. A result other than 1 stops the measurement.
int TranslatorSdk::ReadWordFrameFragment(const Placement& p, int m, int e, int fragments, SdkWordFrameLocation& location)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    SdkWordFrameFragment& fragment = location.fragments[static_cast<size_t>(e - 1)];
    const auto code = [&](const char* name) { return IndexedCode(name, {p.list, p.n, m, e}); };
    if (!FindInt(p.file, p.prefix, code("WP"), fragment.startWord))
        return MissingCommand(p.prefix, code("WP"), record.name, -1);
    if (!CheckFrameWordPosition(p.prefix, code("WP"), fragment.startWord, "measurement", record.name))
        return -1;
    (void)FindInt(p.file, p.prefix, code("WI"), fragment.wordInterval);
    // The end defaults to the last word of the frame. A stated end is looked up only when the year
    // is 2009 or later.
    fragment.endWord = wordsPerMinorFrame_;
    int value = 0;
    if (irigYear_ >= 2009 && FindInt(p.file, p.prefix, code("EWP"), value))
        fragment.endWord = value;
    // An interval of 0 means a single word, so the end is pulled back to the start; otherwise the
    // default end would suggest a range. The frames are treated alike below.
    if (fragment.wordInterval == 0 && fragment.startWord < fragment.endWord)
        fragment.endWord = fragment.startWord;
    if (!FindInt(p.file, p.prefix, code("FP"), fragment.startFrame))
        return MissingCommand(p.prefix, code("FP"), record.name, -1);
    (void)FindInt(p.file, p.prefix, code("FI"), fragment.frameInterval);
    fragment.endFrame = minorFramesPerMajorFrame_;
    if (irigYear_ >= 2009 && FindInt(p.file, p.prefix, code("EFP"), value))
        fragment.endFrame = value;
    if (fragment.frameInterval == 0 && fragment.startFrame < fragment.endFrame)
        fragment.endFrame = fragment.startFrame;
    fragment.wordLength = GetWordLength(fragment.startWord);
    // Without a stated length, the location takes that of its first fragment's word. It has to be
    // set before the mask is read, because a full word mask is built from it.
    if (location.wordLength == 0)
        location.wordLength = fragment.wordLength;
    int maskLength = 0;
    // The length is passed negated, which ReadBitMask takes as a length and not as a position. The
    // length it reports goes into a local and is dropped.
    ReadBitMask(p.file, p.prefix, code("WFM"), p.n, -location.wordLength, maskLength, fragment.maskHigh,
                fragment.maskLow, &fragment.fullWord);
    if (location.wordLength == 0)
        location.wordLength = GetWordLength(fragment.startWord);
    // A lone fragment gets position 0, the value ComputeMeasurementIntervals looks for when asked
    // for the whole measurement. It takes the measurement's own transfer order, and an order given
    // for the fragment is kept separately.
    if (fragments == 1) {
        fragment.transferOrder = record.measurementTransferOrder;
        fragment.fragmentPosition = 0;
        if (const std::string* order = FindText(p.file, p.prefix, code("WFT"), 1))
            fragment.statedTransferOrder = (*order)[0];
    } else {
        const std::string* order = FindText(p.file, p.prefix, code("WFT"), 1);
        // A fragment without a stated order gets 'D'. Its position has no default, since the
        // fragments could not be told apart without it.
        fragment.transferOrder = order != nullptr ? (*order)[0] : 'D';
        const std::string* position = FindText(p.file, p.prefix, code("WFP"), 1);
        if (position == nullptr)
            return MissingCommand(p.prefix, code("WFP"), record.name, -1);
        fragment.fragmentPosition = SdkDecimal(*position);
        if (!CheckFragmentNumber(record.name, p.prefix, code("WFP"), fragments, fragment.fragmentPosition))
            return -1;
    }
    // A fragment that starts after frame 1 or skips frames does not fill its word in each minor
    // frame, so that word must belong to a subframe. Words already in one keep it.
    if (fragment.startFrame > 1 || fragment.frameInterval > 1) {
        // For an interval of 0 the step is longer than the frame, so only the start word is
        // visited.
        const int step = fragment.wordInterval > 0 ? fragment.wordInterval : wordsPerMinorFrame_ + 1;
        for (long w = fragment.startWord; w <= fragment.endWord; w += step) {
            if (w < 1 || w > wordsPerMinorFrame_ || wordPositions_[static_cast<size_t>(w)].subframe > 0)
                continue;
            if (!AddSubframeDefinition(nullptr, fragment.endFrame))
                return -1;
            // The new definition has to be added first: the mark is its number counted from 1,
            // which equals the size of the list after the addition.
            wordPositions_[static_cast<size_t>(w)].subframe = static_cast<int>(subframes_.size());
        }
    }
    return 1;
}

// Places a measurement given as locations, each made of one or more fragments. The locations are
// stored in the record first, and the cells are filled from there.
int TranslatorSdk::PlaceWordFrame(const Placement& p)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    if (irigYear_ >= 2011) {
        // The ID counter name is kept whole (names of ID counters have up to 32 characters).
        if (const std::string* name = FindText(p.file, p.prefix, IndexedCode("IDCN", {p.list, p.n}), kSdkMaxNameLength))
            record.idCounterName = *name;
    }
    const std::string countCode = IndexedCode("MML\\N", {p.list, p.n});
    int count = 0;
    if (!FindInt(p.file, p.prefix, countCode, count))
        return MissingCommand(p.prefix, countCode, record.name, 0);
    if (count < 1) {
        Log("ERROR: An invalid '%s%s' field was found in the TMATS file for measurement '%s'\nValue found: %d\nThis "
            "value must be a number greater than or equal to 1.\n\n",
            p.prefix.c_str(), countCode.c_str(), record.name.c_str(), count);
        return 0;
    }
    // Each location needs its own commands: the measurement file bounds the count.
    count = std::min(count, static_cast<int>(p.file->CommandCount()));
    // Both vectors are sized before references into them are taken, because resizing afterwards
    // would leave those references dangling.
    record.locations.assign(static_cast<size_t>(count), SdkWordFrameLocation{});
    bool wordLengthGiven = false;
    for (int m = 1; m <= count; ++m) {
        if (PlacementCancelled())
            return -1;
        SdkWordFrameLocation& location = record.locations[static_cast<size_t>(m - 1)];
        const std::string fragmentsCode = IndexedCode("MNF\\N", {p.list, p.n, m});
        // A location without a fragment count has one fragment, whereas a stated count below 1 is
        // an error.
        int fragments = 1;
        if (int stated = 0; FindInt(p.file, p.prefix, fragmentsCode, stated))
            fragments = stated;
        if (fragments < 1) {
            Log("ERROR: An invalid '%s%s' field was found in the TMATS file for measurement '%s'\nValue found: %d\n"
                "This value must be a number greater than or equal to 1.\n\n",
                p.prefix.c_str(), fragmentsCode.c_str(), record.name.c_str(), fragments);
            return 0;
        }
        fragments = std::min(fragments, kSdkMaxFragments);
        if (fragments > 1 && FindInt(p.file, p.prefix, IndexedCode("MWL", {p.list, p.n, m}), location.wordLength) &&
            location.wordLength > 0)
            wordLengthGiven = true;
        location.fragments.assign(static_cast<size_t>(fragments), SdkWordFrameFragment{});
        for (int e = 1; e <= fragments; ++e) {
            if (PlacementCancelled())
                return -1;
            if (const int result = ReadWordFrameFragment(p, m, e, fragments, location); result != 1)
                return result;
        }
        // With several fragments and no stated length, the word is as long as the bits its
        // fragments contribute: masks of 8 and 4 bits make 12. This needs the masks of all the
        // location's fragments, so it follows the loop.
        if (fragments > 1 && !wordLengthGiven) {
            int bits = 0;
            for (const SdkWordFrameFragment& fragment : location.fragments)
                bits += __builtin_popcount(fragment.maskHigh) + __builtin_popcount(fragment.maskLow);
            location.wordLength = bits;
        }
    }
    // Cells are filled only after the last location has been read, so an error in a later command
    // leaves none from this measurement.
    return ApplyWordFrameLocations(p.n - 1, p.reference) ? 1 : -1;
}

// Enters each combination of a fragment's words and frames into the map. Words 4 to 30 in steps of
// 10 and frames 2 to 16 in steps of 4 give 4, 14, 24 and 2, 6, 10, 14, which is 12 cells. The
// first cell that cannot be added ends the work, and earlier entries remain.
bool TranslatorSdk::ApplyWordFrameLocations(int index, int reference)
{
    const SdkMeasurementInfo& record = measurements_[static_cast<size_t>(index)];
    for (const SdkWordFrameLocation& location : record.locations) {
        for (const SdkWordFrameFragment& fragment : location.fragments) {
            for (long w = fragment.startWord; w <= fragment.endWord;
                 w += fragment.wordInterval >= 1 ? fragment.wordInterval : fragment.endWord + 1) {
                // As with the words, an interval below 1 moves f past the end, so one frame is
                // entered.
                for (long f = fragment.startFrame; f <= fragment.endFrame;
                     f += fragment.frameInterval >= 1 ? fragment.frameInterval : fragment.endFrame + 1) {
                    if (!AddCellLocation(static_cast<int>(w), static_cast<int>(f), reference, 0))
                        return false;
                }
            }
        }
    }
    return true;
}

// Stores tag numbers, masks and transfer orders in the record without touching the cell map. A
// measurement without a tag count is accepted as it is.
int TranslatorSdk::PlaceTaggedData(const Placement& p)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    int count = 0;
    if (!FindInt(p.file, p.prefix, IndexedCode("TD\\N", {p.list, p.n}), count))
        return 1;
    count = std::min(count, static_cast<int>(p.file->CommandCount()));
    record.tagNumbers.assign(static_cast<size_t>(count), 0);
    record.tagMasks.assign(static_cast<size_t>(count), "");
    record.tagTransferOrders.assign(static_cast<size_t>(count), "");
    if (const std::string* length = FindText(p.file, p.prefix, IndexedCode("TD1", {p.list, p.n}), 0))
        record.wordLength = SdkDecimal(*length);
    for (int t = 1; t <= count; ++t) {
        const auto code = [&](int k) { return FormatText("TD%d-%d-%d-%d", k, p.list, p.n, t); };
        int tag = 0;
        if (!FindInt(p.file, p.prefix, code(2), tag)) {
            // A faulty tag is logged and passed over, so its slot may keep the 0 and empty strings
            // assigned above while the others are still read.
            Log("Error defining measurement '%s'. 'Tag number' command (%s%s) not found.\n\n", record.name.c_str(),
                p.prefix.c_str(), code(2).c_str());
            continue;
        }
        const std::string mask = FindString(p.file, p.prefix, code(3), 0);
        const std::string order = FindString(p.file, p.prefix, code(4), 0);
        int k = 0;
        if (!FindInt(p.file, p.prefix, code(5), k)) {
            Log("Error defining measurement '%s'. 'Fragment position' command (%s%s) not found.\n\n",
                record.name.c_str(), p.prefix.c_str(), code(5).c_str());
            continue;
        }
        if (k < 1 || k > count) {
            Log("Error defining measurement '%s'. Invalid 'fragment position' command (%s%s:%d;).\nThis command must "
                "be a value between 1 and %d\n\n",
                record.name.c_str(), p.prefix.c_str(), code(5).c_str(), k, count);
            continue;
        }
        // Slots follow the fragment position and not the command order: if the first tag states
        // position 2, it goes to index 1. Of two tags with the same position, the later one
        // remains.
        record.tagNumbers[static_cast<size_t>(k - 1)] = static_cast<uint16_t>(tag);
        record.tagMasks[static_cast<size_t>(k - 1)] = mask;
        record.tagTransferOrders[static_cast<size_t>(k - 1)] = order;
    }
    return 1;
}

// Checks the call and then sends the measurement to the method for its location type. It refuses
// to run once the measurements are marked as initialised.
int TranslatorSdk::InitMeasurementLocationsFromTmats(const std::string& dataLinkName, const std::string& prefix,
                                                      int list, int n, int reference)
{
    if (measurementsInitialised_) {
        Log("ERROR: An invalid call to the function InitMeasurementLocationsFromTmats() was made.\nThis function was "
            "internally called by the InitMeasurementNamesFromTmats() function.\n\n");
        Progress("ERROR: Invalid function call made.\nSee log file for details");
        return -1;
    }
    if (!IsValidMeasurementNumber(n)) {
        Log("ERROR: Invalid measurement number passed to InitMeasurementLocationsFromTmats()\n");
        Progress("ERROR: Invalid measurement number passed to InitMeasurementLocationsFromTmats()\n");
        return -1;
    }
    const SdkMeasurementInfo& record = measurements_[static_cast<size_t>(n - 1)];
    // An unnamed measurement has nothing to place and counts as done.
    if (record.name.empty())
        return 1;
    if (PlacementCancelled())
        return -1;
    // The commands are looked up in the bucket selected for this measurement; without one, placing
    // cannot start.
    const Placement p{dataLinkName, prefix, list, n, reference, SelectMeasurementBucket(n)};
    if (p.file == nullptr)
        return -1;
    switch (record.locationType) {
    case kSdkLocationMF: return PlaceMainFrame(p);
    case kSdkLocationMFSC: return PlaceSupercommutated(p);
    case kSdkLocationWDFR: return PlaceWordFrame(p);
    case kSdkLocationTD: return PlaceTaggedData(p);
    case kSdkLocationSF: return PlaceSubframe(p);
    case kSdkLocationSFSC: return PlaceSubframeSupercommutated(p);
    case kSdkLocationMFFR: return PlaceMainFrameFragments(p);
    case kSdkLocationSFFR: return PlaceSubframeFragments(p);
    default:
        // Without a location type it reads, the measurement stays, placed nowhere.
        Log("Unable to determine measurement type in TMATS file\nfor measurement #%d '%s'.\n\n", n, record.name.c_str());
        return 1;
    }
}

}  // namespace vexa
