// src/parserkit/sdk_queries.cpp: queries about the measurements of the current stream: argument check,
// bit-mask texts, fragments, occurrences in the major frame, cell runs, user values and attributes.
#include <algorithm>
#include <utility>

#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"

namespace vexa {

bool TranslatorSdk::CheckMeasurementArguments(int m, int& fragment, const char* operation)
{
    if (!IsValidMeasurementNumber(m)) {
        Log("ERROR: Invalid measurement index (%u) passed to %s()\n\n", static_cast<unsigned>(m), operation);
        return false;
    }
    if (fragment < 0 || fragment > (stream1553_ ? 8 : kSdkMaxFragments)) {
        Log("ERROR: Invalid Fragment Number (%d) passed to %s()\n\n", fragment, operation);
        return false;
    }
    if (stream1553_)
        return true;
    if (GetNumberOfFragments(m) > 0) {
        if (fragment == 0) {
            Log("ERROR in %s():\n\tMeasurement %s %s a fragment.\n\tInvalid 'Fragment Number' argument (%d) passed "
                "to this function.\n\n",
                operation, GetMeasurementNameByNumber(m).c_str(), "is", fragment);
            return false;
        }
        return true;
    }
    fragment = 0;
    return true;
}

std::string TranslatorSdk::FormatBitMask(int wordLength, uint32_t maskHigh, uint32_t maskLow, bool hexadecimal)
{
    if (hexadecimal) {
        if (wordLength <= 0)
            return {};
        const std::string digits = FormatText("%8.8X%8.8X", maskHigh, maskLow);
        if (wordLength > 64)
            return digits;
        return digits.substr(16 - static_cast<size_t>((wordLength + 3) / 4));
    }
    const uint64_t mask = (uint64_t{maskHigh} << 32) | maskLow;
    std::string bits(64, '0');
    for (int i = 0; i < 64; ++i) {
        if (mask & (uint64_t{1} << (63 - i)))
            bits[static_cast<size_t>(i)] = '1';
    }
    if (wordLength < 1 || wordLength > 64)
        return bits;
    return bits.substr(64 - static_cast<size_t>(wordLength));
}

int TranslatorSdk::GetNumberOfFragments(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (record == nullptr)
        return 0;
    if (stream1553_)
        return record->busMeasurement ? record->busMeasurement->locationCount : 0;
    if (!record->locations.empty()) {
        int highest = 0;
        for (const SdkWordFrameLocation& location : record->locations) {
            for (const SdkWordFrameFragment& fragment : location.fragments)
                highest = std::max(highest, fragment.fragmentPosition);
        }
        return highest == 1 ? 0 : highest;
    }
    return static_cast<int>(std::count_if(record->fragments.begin(), record->fragments.end(),
                                          [](const SdkFragmentInfo& f) { return f.wordPosition != -1; }));
}

int TranslatorSdk::GetFragmentAtCell(int w, int f, int m) const
{
    const SdkFrameCell* cell = GetFrameCell(w, f);
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (cell == nullptr || record == nullptr)
        return 0;
    const auto entry = std::find_if(cell->entries.begin(), cell->entries.end(),
                                    [m](const SdkFrameCell::Entry& e) { return static_cast<int>(e.measurement) == m; });
    if (entry == cell->entries.end())
        return 0;
    if (record->locationType != kSdkLocationWDFR)
        return static_cast<int>(entry->fragment);
    int found = 0;
    const auto reaches = [](int value, int start, int interval, int last) {
        return value >= start && value <= last && (interval < 1 ? value == start : (value - start) % interval == 0);
    };
    for (const SdkWordFrameLocation& location : record->locations) {
        for (const SdkWordFrameFragment& fragment : location.fragments) {
            if (fragment.fragmentPosition > 0 &&
                reaches(w, fragment.startWord, fragment.wordInterval, wordsPerMinorFrame_) &&
                reaches(f, fragment.startFrame, fragment.frameInterval, minorFramesPerMajorFrame_))
                found = fragment.fragmentPosition;
        }
    }
    return found;
}

bool TranslatorSdk::GetMeasurementBitMask(int m, int fragment, std::string& text, bool hexadecimal)
{
    if (!CheckMeasurementArguments(m, fragment, "GetMeasurementBitMask"))
        return false;
    const SdkMeasurementInfo& record = measurements_[static_cast<size_t>(m - 1)];
    text.clear();
    if (stream1553_) {
        // The location's mask as the B group gives it, whatever the hexadecimal flag says.
        if (record.busMeasurement)
            text = record.busMeasurement->locations[static_cast<size_t>(fragment)].bitMask.substr(0, 64);
        return true;
    }
    if (record.locationType == kSdkLocationWDFR) {
        for (const SdkWordFrameLocation& location : record.locations) {
            for (const SdkWordFrameFragment& f : location.fragments) {
                if (f.fragmentPosition == fragment) {
                    text = FormatBitMask(f.wordLength, f.maskHigh, f.maskLow, hexadecimal);
                    return true;
                }
            }
        }
        return true;
    }
    if (fragment >= 1 && static_cast<size_t>(fragment) <= record.fragments.size()) {
        const SdkFragmentInfo& f = record.fragments[static_cast<size_t>(fragment - 1)];
        text = FormatBitMask(f.wordLength, f.maskHigh, f.maskLow, hexadecimal);
        return true;
    }
    text = FormatBitMask(record.wordLength, record.maskHigh, record.maskLow, hexadecimal);
    return true;
}

bool TranslatorSdk::IsMeasurementBitMaskAFullWord(int m, int fragment, bool report)
{
    if (!report)
        SuspendLog(false);
    std::string text;
    const bool ok = GetMeasurementBitMask(m, fragment, text, true);
    if (!report)
        SuspendLog(true);
    return ok && !text.empty() && text.find_first_not_of(stream1553_ ? '1' : 'F') == std::string::npos;
}

int TranslatorSdk::GetMeasurementBitMaskBitLocations(int m, int fragment, int& high, int& low, bool fromMostSignificant)
{
    high = 0;
    low = 0;
    std::string text;
    if (!GetMeasurementBitMask(m, fragment, text, false))
        return 0;
    const int ones = static_cast<int>(std::count(text.begin(), text.end(), '1'));
    const size_t first = text.find('1');
    const size_t last = text.rfind('1');
    if (fromMostSignificant) {
        high = first == std::string::npos ? 1 : static_cast<int>(first) + 1;
        low = last == std::string::npos ? static_cast<int>(text.size()) : static_cast<int>(last) + 1;
        return ones;
    }
    if (last == std::string::npos)
        return ones;
    // Bits counted from 0 at the least significant end: the lowest '1' and the top of its unbroken run.
    low = static_cast<int>(text.size() - 1 - last);
    size_t top = last;
    while (top > 0 && text[top - 1] == '1')
        --top;
    high = static_cast<int>(text.size() - 1 - top);
    return ones;
}

int TranslatorSdk::CountMeasurementOccurrences(int m, int w, int f, int* ordinal, int* interval, int* position) const
{
    if (m < 1) {
        if (interval != nullptr)
            *interval = 0;
        return 0;
    }
    if (ordinal != nullptr)
        *ordinal = 0;
    if (position != nullptr)
        *position = 0;
    int fragment = 0;
    if (w != 0 && f != 0) {
        fragment = CellHasMeasurement(m, w, f, 0) ? GetFragmentAtCell(w, f, m) : 0;
    } else {
        for (int frame = 1; frame <= minorFramesPerMajorFrame_; ++frame) {
            for (int word = 1; word <= wordsPerMinorFrame_; ++word) {
                if (CellHasMeasurement(m, word, frame, 0)) {
                    fragment = GetFragmentAtCell(word, frame, m);
                    break;
                }
            }
        }
    }
    std::vector<long> serial;
    long p = 0;
    for (int frame = 1; frame <= minorFramesPerMajorFrame_; ++frame) {
        p += frameSyncWords_;
        for (int word = 1; word <= wordsPerMinorFrame_; ++word) {
            ++p;
            if (!CellHasMeasurement(m, word, frame, 0))
                continue;
            if (fragment >= 1 && GetFragmentAtCell(word, frame, m) != fragment)
                continue;
            serial.push_back(p);
            if (w != 0 && f != 0 && word == w && frame == f) {
                if (ordinal != nullptr)
                    *ordinal = static_cast<int>(serial.size());
                if (position != nullptr)
                    *position = static_cast<int>(p);
            }
        }
    }
    const int count = static_cast<int>(serial.size());
    if (interval != nullptr) {
        *interval = 0;
        if (serial.size() == 1) {
            *interval = static_cast<int>(p);
        } else if (serial.size() > 1) {
            serial.push_back(serial.front() + p);
            *interval = static_cast<int>(serial[1] - serial[0]);
            for (size_t i = 2; i < serial.size(); ++i) {
                if (serial[i] - serial[i - 1] != *interval) {
                    *interval = 0;
                    break;
                }
            }
        }
    }
    return count;
}

void TranslatorSdk::CompressCellRuns(std::vector<int>& words, std::vector<int>& frames, std::vector<int>& intervals,
                                     std::vector<int>& lastFrames) const
{
    std::vector<int> rowWords;
    std::vector<int> rowFrames;
    for (size_t start = 0; start < words.size();) {
        size_t end = start;
        while (end < words.size() && words[end] == words[start])
            ++end;
        int step = 0;
        bool regular = true;
        for (size_t i = start + 1; i < end && regular; ++i) {
            const int difference = frames[i] - frames[i - 1];
            if (i == start + 1)
                step = difference;
            else if (difference != step)
                regular = false;
        }
        if (regular) {
            rowWords.push_back(words[start]);
            rowFrames.push_back(frames[start]);
            intervals.push_back(end - start == 1 && minorFramesPerMajorFrame_ == 1 ? 1 : step);
            lastFrames.push_back(frames[end - 1]);
        } else {
            for (size_t i = start; i < end; ++i) {
                rowWords.push_back(words[i]);
                rowFrames.push_back(frames[i]);
                intervals.push_back(0);
                lastFrames.push_back(frames[i]);
            }
        }
        start = end;
    }
    if (!rowWords.empty()) {
        words = std::move(rowWords);
        frames = std::move(rowFrames);
    }
}

int TranslatorSdk::GetMeasurementCells(int m, std::vector<int>* words, std::vector<int>* firstFrames,
                                       std::vector<int>* intervals, std::vector<int>* lastFrames) const
{
    if (!IsValidMeasurementNumber(m) || GetNumberOfFragments(m) > 0)
        return 0;
    // Word positions in the outer order, frames in the inner one.
    std::vector<std::pair<int, int>> cells;
    const int w = wordsPerMinorFrame_;
    for (const uint32_t cell : CellsOfMeasurement(m))
        cells.emplace_back(static_cast<int>(cell % static_cast<uint32_t>(w)) + 1,
                           static_cast<int>(cell / static_cast<uint32_t>(w)) + 1);
    std::sort(cells.begin(), cells.end());
    if (words == nullptr && firstFrames == nullptr && intervals == nullptr && lastFrames == nullptr)
        return static_cast<int>(cells.size());
    std::vector<int> cellWords;
    std::vector<int> cellFrames;
    for (const auto& [word, frame] : cells) {
        cellWords.push_back(word);
        cellFrames.push_back(frame);
    }
    std::vector<int> rowIntervals;
    std::vector<int> rowLast;
    CompressCellRuns(cellWords, cellFrames, rowIntervals, rowLast);
    for (auto [list, values] : {std::pair{words, &cellWords}, {firstFrames, &cellFrames}, {intervals, &rowIntervals},
                                {lastFrames, &rowLast}}) {
        if (list != nullptr)
            *list = *values;
    }
    return static_cast<int>(rowIntervals.size());
}

int TranslatorSdk::GetCellUserValue(int w, int f) const
{
    const SdkFrameCell* cell = GetFrameCell(w, f);
    return cell != nullptr ? cell->userValue : 0;
}

int TranslatorSdk::SetCellUserValue(int w, int f, int value)
{
    SdkFrameCell* cell = GetFrameCell(w, f);
    if (cell == nullptr)
        return 0;
    return std::exchange(cell->userValue, value);
}

int TranslatorSdk::GetMeasurementParity(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    return record != nullptr && record->parityCode != 0 ? record->parityCode : 4;
}

char TranslatorSdk::GetMeasurementFilterTag(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    return record != nullptr && record->filterTag != 0 ? record->filterTag : 'N';
}

int TranslatorSdk::GetMeasurementUserValue(int m, int k) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (record == nullptr)
        return 0;
    return k == 1 ? record->userValue1 : k == 2 ? record->userValue2 : 0;
}

int TranslatorSdk::SetMeasurementUserValue(int m, int k, int value)
{
    if (m == -1) {
        for (SdkMeasurementInfo& record : measurements_) {
            if (k == 1 || k == -1)
                record.userValue1 = value;
            if (k == 2 || k == -1)
                record.userValue2 = value;
        }
        return 0;
    }
    if (!IsValidMeasurementNumber(m) || (k != 1 && k != 2))
        return 0;
    SdkMeasurementInfo& record = measurements_[static_cast<size_t>(m - 1)];
    return std::exchange(k == 1 ? record.userValue1 : record.userValue2, value);
}

int TranslatorSdk::GetMeasurementLocationType(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    return record != nullptr ? record->locationType : 0;
}

char TranslatorSdk::GetMeasurementTransferOrder(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (record == nullptr)
        return 0;
    if (!stream1553_)
        return record->measurementTransferOrder;
    if (!record->busMeasurement)
        return 0;
    const std::string& order = record->busMeasurement->locations[0].transferOrder;
    return !order.empty() && (order[0] == 'L' || order[0] == 'M') ? order[0] : 'D';
}

char TranslatorSdk::GetParityTransferOrder(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (record == nullptr)
        return 0;
    if (!stream1553_)
        return record->parityTransferOrder.empty() ? 'D' : record->parityTransferOrder[0];
    if (!record->busMeasurement)
        return 0;
    const std::string& order = record->busMeasurement->parityTransferOrder;
    return !order.empty() && (order[0] == 'L' || order[0] == 'T') ? order[0] : 'D';
}

std::string TranslatorSdk::GetParityTransferOrderText(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (record != nullptr && !stream1553_)
        return record->parityTransferOrder.empty() ? std::string("D") : record->parityTransferOrder;
    const char order = GetParityTransferOrder(m);
    return order == 0 ? std::string() : std::string(1, order);
}

bool TranslatorSdk::AreFragmentsAdjacent(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (record == nullptr || GetNumberOfFragments(m) == 0)
        return false;
    if (stream1553_) {
        const BusMeasurement1553& bus = *record->busMeasurement;
        for (int l = 1; l < std::min(bus.locationCount, kMaxBusLocations); ++l) {
            if (bus.locations[static_cast<size_t>(l)].wordNumber != bus.locations[static_cast<size_t>(l - 1)].wordNumber + 1)
                return false;
        }
        return true;
    }
    const SdkFragmentInfo* previous = nullptr;
    for (const SdkFragmentInfo& fragment : record->fragments) {
        if (fragment.wordPosition == -1)
            continue;
        if (previous != nullptr &&
            (fragment.frame != record->fragments.front().frame || fragment.wordPosition != previous->wordPosition + 1))
            return false;
        previous = &fragment;
    }
    return true;
}

std::string TranslatorSdk::GetMeasurementIdCounterName(int m) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    return record != nullptr ? record->idCounterName : std::string();
}

std::vector<int> TranslatorSdk::GetTaggedDataMeasurements() const
{
    std::vector<int> numbers;
    for (size_t i = 0; i < measurements_.size(); ++i) {
        if (measurements_[i].locationType == kSdkLocationTD)
            numbers.push_back(static_cast<int>(i + 1));
    }
    return numbers;
}

void TranslatorSdk::GetTaggedDataFragments(int m, std::vector<uint16_t>* tags, std::vector<std::string>* masks,
                                           std::vector<std::string>* transferOrders) const
{
    const SdkMeasurementInfo* record = GetMeasurementRecord(m);
    if (record == nullptr || record->locationType != kSdkLocationTD)
        return;
    if (tags != nullptr)
        *tags = record->tagNumbers;
    if (masks != nullptr)
        *masks = record->tagMasks;
    if (transferOrders != nullptr)
        *transferOrders = record->tagTransferOrders;
}

bool TranslatorSdk::GetMeasurementBitMask(int m, int fragment, char* buffer, size_t size, bool hexadecimal)
{
    std::string text;
    if (buffer == nullptr || !GetMeasurementBitMask(m, fragment, text, hexadecimal))
        return false;
    if (text.size() + 1 > size) {
        Log("ERROR: Buffer size too small to hold bitmask for measurement '%s'\n\n", GetMeasurementNameByNumber(m).c_str());
        return false;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return true;
}

}  // namespace vexa
