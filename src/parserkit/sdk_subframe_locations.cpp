// src/parserkit/sdk_subframe_locations.cpp: placing fragmented and subframe measurements (SF, SFSC,
// MFFR, SFFR) into the cell map, and the subframe queries they rely on.
#include <algorithm>

#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"

namespace vexa {

// ---- Subframe queries ----

int TranslatorSdk::SubframeNumber(std::string_view name) const
{
    for (size_t i = 0; i < subframes_.size(); ++i) {
        if (subframes_[i].name == name)
            return static_cast<int>(i + 1);
    }
    return 0;
}

int TranslatorSdk::FindSubframeWordPosition(std::string_view name, int first) const
{
    if (!IsValidWordPosition(first))
        return -1;
    const int number = SubframeNumber(name);
    if (number == 0)
        return -1;
    for (int w = first; w <= wordsPerMinorFrame_; ++w) {
        if (wordPositions_[static_cast<size_t>(w)].subframe == number)
            return w;
    }
    return -1;
}

bool TranslatorSdk::IsSubframeSupercommutated(std::string_view name) const
{
    const int first = FindSubframeWordPosition(name, 1);
    return first > 0 && FindSubframeWordPosition(name, first + 1) > 0;
}

bool TranslatorSdk::GetSubframeNameOfWord(std::string& name, int w) const
{
    if (!IsValidWordPosition(w))
        return false;
    const int mark = wordPositions_[static_cast<size_t>(w)].subframe;
    if (mark >= 1 && mark <= static_cast<int>(subframes_.size())) {
        name = subframes_[static_cast<size_t>(mark - 1)].name;
        return true;
    }
    name.clear();
    return false;
}

int TranslatorSdk::GetSubframeDepth(std::string_view name) const
{
    if (FindSubframeWordPosition(name, 1) < 1)
        return 0;
    return subframes_[static_cast<size_t>(SubframeNumber(name) - 1)].depth;
}

int TranslatorSdk::GetSubframeLocationCount(std::string_view name) const
{
    if (name.empty())
        return 0;
    int words = 0;
    for (int w = FindSubframeWordPosition(name, 1); w > 0; w = FindSubframeWordPosition(name, w + 1))
        ++words;
    return words * GetSubframeDepth(name);
}

std::vector<int> TranslatorSdk::WordsOfSubframe(int number) const
{
    std::vector<int> words;
    for (int w = 1; w <= wordsPerMinorFrame_; ++w) {
        if (wordPositions_[static_cast<size_t>(w)].subframe == number)
            words.push_back(w);
    }
    return words;
}

bool TranslatorSdk::FindSubframeCell(std::string_view name, int location, int firstFrame, int& wordOut,
                                     int& frameOut) const
{
    const int first = FindSubframeWordPosition(name, 1);
    if (first < 1)
        return false;
    const std::vector<int> words = WordsOfSubframe(wordPositions_[static_cast<size_t>(first)].subframe);
    int start = 1;
    if (GetSubframeDepth(name) != minorFramesPerMajorFrame_ && firstFrame >= 1)
        start = std::min(firstFrame, minorFramesPerMajorFrame_);
    for (int f = start; f <= minorFramesPerMajorFrame_; ++f) {
        for (const int w : words) {
            if (GetFrameCell(w, f)->locationNumber == location) {
                wordOut = w;
                frameOut = f;
                return true;
            }
        }
    }
    return false;
}

// ---- Placement helpers ----

int TranslatorSdk::SubframeNotDefined(const Placement& p, const std::string& subframe)
{
    Log("ERROR: Unable to process measurement '%s' in stream '%s'.\nSubframe '%s' not defined.\n\n",
        measurements_[static_cast<size_t>(p.n - 1)].name.c_str(), p.dataLinkName.c_str(), subframe.c_str());
    return 0;
}

void TranslatorSdk::SetSubframeLocationFields(int n, int w, int location, int depth)
{
    const int frames = minorFramesPerMajorFrame_;
    if (depth >= 1 && depth < frames)
        SetLocationFields(n, w, 0, w, location, depth, location + depth * ((frames - 1) / depth));
    else
        SetLocationFields(n, w, 0, w, location, 0, location);
}

bool TranslatorSdk::CheckSubframeFrameNumber(const std::string& name, const std::string& prefix,
                                             const std::string& code, const std::string& subframe, int depth,
                                             int location)
{
    if (location >= 1 && location <= depth)
        return true;
    if (!prefix.empty() && !code.empty()) {
        std::string text = FormatText("ERROR Converting Measurement '%s':\nIllegal subframe frame number (%s%s:%d)\n"
                                      "definition found in TMATS file. ",
                                      name.c_str(), prefix.c_str(), code.c_str(), location);
        // A supercommutated subframe is checked against its number of locations, which is not its depth.
        const int rows = subframe.empty() ? depth : GetSubframeDepth(subframe);
        if (!subframe.empty() && rows != depth)
            text += FormatText("This value must be a number between\n1 and %d. Subframe '%s' has a depth of %d and "
                               "%d locations.\n\n",
                               depth, subframe.c_str(), rows, depth);
        else if (!subframe.empty())
            text += FormatText("This value must be a number between\n1 and %d. Subframe '%s' has a depth of %d.\n\n",
                               depth, subframe.c_str(), depth);
        else
            text += "This is not a subframe word position. The only allowable value is '1'\n\n";
        Log("%s", text.c_str());
    } else if (!subframe.empty()) {
        Log("Unable to add measurement '%s' to frame #%d of subframe '%s.\nFrame Number must be a value between 1 and "
            "%d.\n\n",
            name.c_str(), location, subframe.c_str(), depth);
    } else {
        Log("Unable to add measurement '%s' to frame #%d. This word position is not defined as a subframe location.",
            name.c_str(), location);
    }
    return false;
}

bool TranslatorSdk::AddAtSubframeLocation(int subframe, int location, int reference, int fragment, int& wordOut,
                                          int& frameOut)
{
    bool any = false;
    const std::vector<int> words = WordsOfSubframe(subframe);
    for (int f = 1; f <= minorFramesPerMajorFrame_; ++f) {
        for (const int w : words) {
            if (GetFrameCell(w, f)->locationNumber != location)
                continue;
            if (AddCellLocation(w, f, reference, fragment)) {
                any = true;
                wordOut = w;
                frameOut = f;
            }
        }
    }
    return any;
}

std::string TranslatorSdk::MeasurementLabel(int n) const
{
    const std::string& name = measurements_[static_cast<size_t>(n - 1)].name;
    return name.empty() ? FormatText("#%d", n) : FormatText("'%s'", name.c_str());
}

bool TranslatorSdk::AddSubframeIntervalLocations(const std::string& subframe, int n, int count, int firstWord,
                                                 int firstLocation, int interval, int reference)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(n - 1)];
    if (!IsSubframeSupercommutated(subframe))
        record.wordInterval = 0;
    const int number = wordPositions_[static_cast<size_t>(firstWord)].subframe;
    long location = firstLocation;
    for (int k = 1; k <= count; ++k) {
        int w = 0;
        int f = 0;
        if (!AddAtSubframeLocation(number, static_cast<int>(location), reference, 0, w, f)) {
            Log("ERROR: Unable to read INTERVAL definition for measurement %s.\nUnable to locate measurement location "
                "#%ld in SFSC subframe '%s'.\nThere are %d locations in this subframe.\n\n",
                MeasurementLabel(n).c_str(), location, subframe.c_str(), count);
            return false;
        }
        if (k == 1) {
            int word = 0;
            int frame = 0;
            if (!FindSubframeCell(subframe, static_cast<int>(location), 1, word, frame))
                return false;
            record.startWord = word;
            record.startFrame = frame;
            if (count == 1) {
                record.endWord = word;
                record.endFrame = frame;
            }
        }
        if (k == count && count > 1) {
            record.endWord = w;
            record.endFrame = f;
        }
        location += interval;
    }
    return true;
}

bool TranslatorSdk::AddSubframeEveryLocation(const std::string& subframe, int w, int location, int reference,
                                             int fragment, int n, int k, int count)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(n - 1)];
    if (!IsSubframeSupercommutated(subframe))
        record.wordInterval = 0;
    int lastWord = 0;
    int lastFrame = 0;
    bool result = AddAtSubframeLocation(GetWordPositionSubframe(w), location, reference, fragment, lastWord, lastFrame);
    if (!result)
        Log("ERROR: Unable to read EVERY LOCATION definition for measurement %s.\nUnable to locate measurement location "
            "#%d in SFSC subframe '%s'.\n\n",
            MeasurementLabel(n).c_str(), location, subframe.c_str());
    if (k == 1) {
        int word = 0;
        int frame = 0;
        if (!FindSubframeCell(subframe, location, 1, word, frame))
            return false;
        record.startWord = word;
        record.startFrame = frame;
        if (count == 1) {
            record.endWord = word;
            record.endFrame = frame;
        }
    }
    if (k == count && count > 1 && result) {
        record.endWord = lastWord;
        record.endFrame = lastFrame;
    }
    return result;
}

// ---- SF, SFSC ----

bool TranslatorSdk::AddSubframeMeasurement(const std::string& prefix, const std::string& code, const std::string& name,
                                           const std::string& subframe, int location, int n, int reference)
{
    int w = FindSubframeWordPosition(subframe, 1);
    if (w < 1)
        return false;
    const int depth = GetSubframeDepth(subframe);
    // A supercommutated subframe numbers its locations across its word positions, row by row (as the
    // editor writes them): the location lies in the word position whose cells carry its number.
    const bool supercommutated = IsSubframeSupercommutated(subframe);
    if (!CheckSubframeFrameNumber(name, prefix, code, subframe,
                                  supercommutated ? GetSubframeLocationCount(subframe) : depth, location))
        return false;
    int row = location;
    if (supercommutated && !FindSubframeCell(subframe, location, 1, w, row))
        return false;
    SetSubframeLocationFields(n, w, row, depth);
    for (int f = 1; f <= minorFramesPerMajorFrame_; ++f) {
        if (PlacementCancelled())
            return false;
        if (GetFrameCell(w, f)->locationNumber == location && !AddCellLocation(w, f, reference, 0))
            return false;
    }
    return true;
}

int TranslatorSdk::PlaceSubframe(const Placement& p)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    const std::string nameCode = IndexedCode("SF1", {p.list, p.n});
    const std::string* subframe = FindText(p.file, p.prefix, nameCode, kSdkMaxNameLength);
    if (subframe == nullptr)
        return MissingCommand(p.prefix, nameCode, record.name, -1);
    const std::string subframeName = *subframe;
    const int w = FindSubframeWordPosition(subframeName, 1);
    if (w < 1)
        return SubframeNotDefined(p, subframeName);
    const std::string code = IndexedCode("SF2", {p.list, p.n});
    int location = 0;
    if (!FindInt(p.file, p.prefix, code, location))
        return MissingCommand(p.prefix, code, record.name, -1);
    if (!AddSubframeMeasurement(p.prefix, code, record.name, subframeName, location, p.n, p.reference))
        return -1;
    ReadBitMask(p.file, p.prefix, IndexedCode("SFM", {p.list, p.n}), p.n, w, record.wordLength, record.maskHigh,
                record.maskLow, &record.fullWord);
    return 1;
}

int TranslatorSdk::PlaceSubframeSupercommutated(const Placement& p)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    const auto code = [&](const char* name) { return IndexedCode(name, {p.list, p.n}); };
    const std::string* subframe = FindText(p.file, p.prefix, code("SFS1"), kSdkMaxNameLength);
    if (subframe == nullptr)
        return MissingCommand(p.prefix, code("SFS1"), record.name, -1);
    const std::string subframeName = *subframe;
    const int first = FindSubframeWordPosition(subframeName, 1);
    if (first < 1)
        return SubframeNotDefined(p, subframeName);
    int count = 0;
    if (!FindInt(p.file, p.prefix, code("SFS\\N"), count))
        return MissingCommand(p.prefix, code("SFS\\N"), record.name, -1);
    // Each location is one of the subframe's: there cannot be more than it has.
    count = std::min(count, GetSubframeLocationCount(subframeName));
    const std::string* methodText = FindText(p.file, p.prefix, code("SFS2"), 1);
    if (methodText == nullptr)
        return MissingCommand(p.prefix, code("SFS2"), record.name, -1);
    const std::string method = *methodText;
    if (method == "I") {
        int location = 0;
        if (!FindInt(p.file, p.prefix, code("SFS3"), location))
            return MissingCommand(p.prefix, code("SFS3"), record.name, -1);
        ReadBitMask(p.file, p.prefix, code("SFS4"), p.n, first, record.wordLength, record.maskHigh, record.maskLow,
                    &record.fullWord);
        int interval = 0;
        if (!FindInt(p.file, p.prefix, code("SFS5"), interval))
            return MissingCommand(p.prefix, code("SFS5"), record.name, -1);
        return AddSubframeIntervalLocations(subframeName, p.n, count, first, location, interval, p.reference) ? 1 : -1;
    }
    if (method == "E") {
        for (int k = 1; k <= count; ++k) {
            if (PlacementCancelled())
                return -1;
            const std::string locationCode = IndexedCode("SFS6", {p.list, p.n, k});
            int location = 0;
            if (!FindInt(p.file, p.prefix, locationCode, location))
                return MissingCommand(p.prefix, locationCode, record.name, -1);
            ReadBitMask(p.file, p.prefix, FormatText("SFS7-%d-%d-1", p.list, p.n), p.n, first, record.wordLength,
                        record.maskHigh, record.maskLow, &record.fullWord);
            if (!AddSubframeEveryLocation(subframeName, first, location, p.reference, 0, p.n, k, count))
                return -1;
            // Each location keeps its own mask too, so that no mask of the file is lost.
            int length = 0;
            uint32_t high = 0;
            uint32_t low = 0;
            bool fullWord = false;
            ReadBitMask(p.file, p.prefix, IndexedCode("SFS7", {p.list, p.n, k}), p.n, first, length, high, low,
                        &fullWord);
            record.locationMasks.emplace_back(location, (uint64_t{high} << 32) | low);
            if (fullWord)
                record.fullWordLocations.push_back(location);
        }
    }
    return 1;
}

// ---- MFFR, SFFR ----

bool TranslatorSdk::DefineFragment(const std::string& prefix, const std::string& code, int k, int n,
                                   const SdkFragmentInfo& entry, const std::string& subframe)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(n - 1)];
    const char* kind = record.locationType == kSdkLocationSFFR ? "SFFR" : "MFFR";
    if (k < 1 || k > kSdkMaxFragments) {
        Log("ERROR: An invalid '%s%s' field found in TMATS file for %s measurement\n'%s'. Value found: %d\nThis value "
            "must be a number between 1 and %d\n\n",
            prefix.c_str(), code.c_str(), kind, record.name.c_str(), k, kSdkMaxFragments);
        return false;
    }
    SdkFragmentInfo& target = record.fragments[static_cast<size_t>(k - 1)];
    if (target.wordPosition == -1 && target.frame == -1) {
        if (subframe.empty() || !IsSubframeSupercommutated(subframe)) {
            for (const SdkFragmentInfo& other : record.fragments) {
                if (&other != &target && other.wordPosition == entry.wordPosition) {
                    Log("ERROR: Unable to completely define %s measurement '%s'.\nA different fragment for this "
                        "measurement was already defined\nin the same frame word position, but in a different "
                        "frame.\nThis is in violation of IRIG 106, chapter 4 standards.\n\n",
                        kind, record.name.c_str());
                    return false;
                }
            }
        }
        const int interval = target.frameInterval;
        target = entry;
        target.frameInterval = interval;
        return true;
    }
    if (target.wordLength == entry.wordLength && target.maskHigh == entry.maskHigh &&
        target.maskLow == entry.maskLow && target.transferOrder == entry.transferOrder)
        return true;
    Log("ERROR: Unable to add %s measurement '%s'.\nFragment #%d was previously defined, with different "
        "attributes.\n\n",
        kind, record.name.c_str(), k);
    return false;
}

int TranslatorSdk::ReadFragmentCount(const Placement& p, const char* group, int& count)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    record.fragments.assign(static_cast<size_t>(kSdkMaxFragments), SdkFragmentInfo{});
    const std::string countCode = FormatText("%s\\N-%d-%d", group, p.list, p.n);
    const bool found = FindInt(p.file, p.prefix, countCode, count);
    if (!found && record.locationType == kSdkLocationSFFR)
        return MissingCommand(p.prefix, countCode, record.name, -1);
    if (count < 1 || count > kSdkMaxFragments) {
        Log("ERROR: An invalid '%s%s' field was found in the TMATS file for measurement '%s'\nValue found: %d\nThis "
            "value must be a number between 1 and %d.\n\n",
            p.prefix.c_str(), countCode.c_str(), record.name.c_str(), count, kSdkMaxFragments);
        return -1;
    }
    record.fragmentCount = count;
    const std::string lengthCode = FormatText("%s1-%d-%d", group, p.list, p.n);
    if (!FindInt(p.file, p.prefix, lengthCode, record.wordLength))
        return MissingCommand(p.prefix, lengthCode, record.name, -1);
    if (record.wordLength < 1) {
        Log("ERROR: An invalid '%s%s' field was found in the TMATS file for measurement '%s'\nValue found: %d\n\n",
            p.prefix.c_str(), lengthCode.c_str(), record.name.c_str(), record.wordLength);
        return -1;
    }
    return 1;
}

int TranslatorSdk::PlaceMainFrameFragmentsEvery(const Placement& p, int count, std::vector<bool>& defined)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    for (int i = 1; i <= count; ++i) {
        const auto code = [&](int k) { return FormatText("FMF%d-%d-%d-%d", k, p.list, p.n, i); };
        int w = 0;
        if (!FindInt(p.file, p.prefix, code(6), w))
            return MissingCommand(p.prefix, code(6), record.name, -1);
        if (!CheckFrameWordPosition(p.prefix, code(6), w, "measurement", record.name))
            return -1;
        if (!IsMinorFrameWord(p.dataLinkName, w, true,
                              FormatText("Unable to convert MFFR measurement '%s' at frame word position #%d.",
                                         record.name.c_str(), w)))
            continue;
        SdkFragmentInfo entry;
        entry.wordPosition = w;
        entry.frame = 1;
        ReadBitMask(p.file, p.prefix, code(7), p.n, w, entry.wordLength, entry.maskHigh, entry.maskLow, &entry.fullWord);
        const std::string* order = FindText(p.file, p.prefix, code(8), 1);
        entry.transferOrder = order != nullptr ? (*order)[0] : 'D';
        int k = 0;
        if (!FindInt(p.file, p.prefix, code(9), k))
            return MissingCommand(p.prefix, code(9), record.name, -1);
        if (!CheckFragmentNumber(record.name, p.prefix, code(9), count, k))
            return -1;
        defined[static_cast<size_t>(k - 1)] = true;
        if (!DefineFragment(p.prefix, code(9), k, p.n, entry, ""))
            return 0;
        AddLocationAllFrames(w, p.reference, 1, k);
    }
    return 1;
}

int TranslatorSdk::PlaceMainFrameFragmentsByInterval(const Placement& p, int count, std::vector<bool>& defined)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    const auto code = [&](int k) { return FormatText("FMF%d-%d-%d", k, p.list, p.n); };
    int first = 0;
    if (!FindInt(p.file, p.prefix, code(3), first))
        return MissingCommand(p.prefix, code(3), record.name, -1);
    if (!CheckFrameWordPosition(p.prefix, code(3), first, "measurement", record.name))
        return -1;
    SdkFragmentInfo& head = record.fragments[0];
    ReadBitMask(p.file, p.prefix, code(4), p.n, first, head.wordLength, head.maskHigh, head.maskLow, &head.fullWord);
    int interval = 0;
    if (!FindInt(p.file, p.prefix, code(5), interval))
        return MissingCommand(p.prefix, code(5), record.name, -1);
    const std::string message = FormatText("Unable to convert measurement '%s'.", record.name.c_str());
    for (long i = 1; i <= count; ++i) {
        const long w = first + (i - 1) * interval;
        if (w > wordsPerMinorFrame_ || !IsMinorFrameWord(p.dataLinkName, static_cast<int>(w), true, message))
            return 0;
    }
    for (int i = 1; i <= count; ++i) {
        SdkFragmentInfo& entry = record.fragments[static_cast<size_t>(i - 1)];
        entry.wordPosition = first + (i - 1) * interval;
        entry.frame = 1;
        entry.maskHigh = head.maskHigh;
        entry.maskLow = head.maskLow;
        entry.fullWord = head.fullWord;
        AddLocationAllFrames(entry.wordPosition, p.reference, 1, i);
        defined[static_cast<size_t>(i - 1)] = true;
    }
    return 1;
}

int TranslatorSdk::PlaceMainFrameFragments(const Placement& p)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    int count = 0;
    if (const int result = ReadFragmentCount(p, "FMF", count); result != 1)
        return result;
    const std::string methodCode = IndexedCode("FMF2", {p.list, p.n});
    const std::string* methodText = FindText(p.file, p.prefix, methodCode, 1);
    if (methodText == nullptr)
        return MissingCommand(p.prefix, methodCode, record.name, -1);
    const std::string method = UpperAscii(*methodText);
    std::vector<bool> defined(static_cast<size_t>(count), false);
    int result = 0;
    if (method == "E") {
        result = PlaceMainFrameFragmentsEvery(p, count, defined);
    } else if (method == "I") {
        result = PlaceMainFrameFragmentsByInterval(p, count, defined);
    } else {
        Log("ERROR: An invalid '%s%s' field found in TMATS file for measurement '%s'\nValue found: %s\n\n",
            p.prefix.c_str(), methodCode.c_str(), record.name.c_str(), methodText->c_str());
        return -1;
    }
    if (result != 1)
        return result;
    std::string missing;
    for (size_t i = 0; i < defined.size(); ++i) {
        if (!defined[i])
            missing += FormatText("%d ", static_cast<int>(i + 1));
    }
    if (!missing.empty())
        Log("ERROR: Measurement '%s' is defined as a fragmented measurement, but not every fragment was defined.\nThe "
            "following fragments were not defined: %s\nThis measurement may not be converted properly.\n",
            record.name.c_str(), missing.c_str());
    return 1;
}

int TranslatorSdk::PlaceSubframeFragmentLocations(const Placement& p, int s, int count, const std::string& subframe,
                                                  int& word)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    const bool supercommutated = IsSubframeSupercommutated(subframe);
    const int locations = GetSubframeLocationCount(subframe);
    int frame = 0;
    // Each location needs its own command: the measurement file bounds the walk.
    const int most = static_cast<int>(p.file->CommandCount());
    for (int k = 1; k <= most; ++k) {
        const auto code = [&](int c) { return FormatText("FSF%d-%d-%d-%d-%d", c, p.list, p.n, s, k); };
        const std::string* locationText = FindText(p.file, p.prefix, code(8), 4);
        if (locationText == nullptr)
            break;
        const int location = SdkDecimal(*locationText);
        if (!CheckSubframeFrameNumber(record.name, p.prefix, code(8), subframe, locations, location))
            return -1;
        SdkFragmentInfo entry;
        ReadBitMask(p.file, p.prefix, code(9), p.n, word, entry.wordLength, entry.maskHigh, entry.maskLow, &entry.fullWord);
        const std::string* order = FindText(p.file, p.prefix, code(10), 1);
        entry.transferOrder = order != nullptr ? (*order)[0] : 'D';
        const std::string* positionText = FindText(p.file, p.prefix, code(11), 1);
        if (positionText == nullptr)
            return MissingCommand(p.prefix, code(11), record.name, -1);
        const int q = SdkDecimal(*positionText);
        if (!CheckFragmentNumber(record.name, p.prefix, code(11), count, q))
            return -1;
        if (!supercommutated) {
            frame = location;
        } else {
            int w = 0;
            int f = 0;
            if (FindSubframeCell(subframe, location, 1, w, f)) {
                word = w;
                frame = f;
            }
        }
        entry.wordPosition = word;
        entry.frame = frame;
        if (!DefineFragment(p.prefix, code(11), q, p.n, entry, subframe))
            return 0;
        if (!supercommutated) {
            for (int f = 1; f <= minorFramesPerMajorFrame_; ++f) {
                if (GetFrameCell(word, f)->locationNumber == location && !AddCellLocation(word, f, p.reference, q))
                    return -1;
            }
        } else if (!AddSubframeEveryLocation(subframe, word, location, p.reference, q, p.n, k, 0)) {
            return -1;
        }
    }
    return 1;
}

int TranslatorSdk::PlaceSubframeFragments(const Placement& p)
{
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(p.n - 1)];
    int count = 0;
    if (const int result = ReadFragmentCount(p, "FSF", count); result != 1)
        return result;
    const std::string groupsCode = IndexedCode("FSF2\\N", {p.list, p.n});
    int groups = 0;
    if (!FindInt(p.file, p.prefix, groupsCode, groups))
        return MissingCommand(p.prefix, groupsCode, record.name, -1);
    if (groups < 1 || groups > 9) {
        Log("ERROR: An invalid '%s%s' field was found in the TMATS file for measurement '%s'\nValue found: %d\nThis "
            "value must be a number between 1 and 9.\n\n",
            p.prefix.c_str(), groupsCode.c_str(), record.name.c_str(), groups);
        return -1;
    }
    for (int s = 1; s <= groups; ++s) {
        const std::string nameCode = IndexedCode("FSF3", {p.list, p.n, s});
        const std::string* subframeText = FindText(p.file, p.prefix, nameCode, kSdkMaxNameLength);
        if (subframeText == nullptr)
            return MissingCommand(p.prefix, nameCode, record.name, -1);
        const std::string subframe = *subframeText;
        int word = FindSubframeWordPosition(subframe, 1);
        if (word < 1)
            return SubframeNotDefined(p, subframe);
        const std::string methodCode = IndexedCode("FSF4", {p.list, p.n, s});
        const std::string* methodText = FindText(p.file, p.prefix, methodCode, 1);
        if (methodText == nullptr)
            return MissingCommand(p.prefix, methodCode, record.name, -1);
        const std::string method = UpperAscii(*methodText);
        if (method == "I") {
            Log("ERROR: Cannot process measurement '%s'\nThis version of the SDK does not support INTERVAL definitions "
                "for Subframe Fragments.\n\n",
                record.name.c_str());
            return -1;
        }
        if (method != "E") {
            Log("ERROR: An invalid '%s%s' field found in TMATS file for measurement '%s'\nValue found: %s\n\n",
                p.prefix.c_str(), methodCode.c_str(), record.name.c_str(), methodText->c_str());
            return -1;
        }
        if (const int result = PlaceSubframeFragmentLocations(p, s, count, subframe, word); result != 1)
            return result;
    }
    return 1;
}

}  // namespace vexa
