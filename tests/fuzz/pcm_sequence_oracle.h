// tests/fuzz/pcm_sequence_oracle.h: what the sequence fuzz target compares after each saved step: the grid
// as the display shows it, the cells the editor and the parser kit place each measurement in, the
// attributes both read (word lengths, each location's mask, fragment and transfer orders, parity), and
// the commands of a saved file outside the edited data link.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/tmats_reader.h"
#include "parserkit/translator_sdk.h"
#include "pcm/data_word_edit.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_grid.h"
#include "pcm/pcm_stream.h"
#include "pcm/tagged_data.h"
#include "pcm/word_frame_lists.h"
#include "platform/file_stream.h"

namespace vexa::fuzz {

/// Measurement name -> every (word, minor frame) it is placed in.
using SequencePlaces = std::map<std::string, std::set<std::pair<int, int>>>;

/// The text of a measurement cell as a reading of the file shows it: a cell's records are read in the
/// order of their names (without regard to case), and the cell shows the first (the records added to a cell by a database drop
/// or its root word and children stand in the order they came until then).
inline std::string InNameOrder(const GridCellLook& look, int fwp, int frame)
{
    const PcmStream& s = ThePcmStream();
    if (look.async)
        return look.text;
    const MeasurementLocation* head = s.GetFwpType(fwp) == kFwpIdCounterWord ? GetCellByIndex(fwp, 1) : GetCell(fwp, frame);
    const MeasurementLocation* shown = nullptr;
    const MeasurementLocation* first = nullptr;
    for (const MeasurementLocation* r = head; r != nullptr; r = r->next.get()) {
        if (r->asyncFormat != 0 || r->name.empty())
            continue;
        shown = shown == nullptr ? r : shown;
        const auto lower = [](std::string text) {
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        if (first == nullptr || lower(r->name) < lower(first->name))
            first = r;
    }
    if (shown == nullptr || look.text.rfind(shown->name, 0) != 0)
        return look.text;
    return first->name + look.text.substr(shown->name.size());
}

/// The grid as the display draws it with "show all cells": the format's size, the label row with
/// each column's word length, the text of every cell of every minor frame, and every row the cell's
/// list of contents shows (each measurement and asynchronous format with its type, mask, parity and
/// transfer orders), not only the one the cell's text names.
inline std::vector<std::string> ShownGridLines()
{
    const PcmStream& s = ThePcmStream();
    std::vector<std::string> lines{"words " + std::to_string(s.wordsPerMinorFrame) + ", frames " +
                                   std::to_string(s.minorFrameCount)};
    GridViewOptions all;
    all.showAll = true;
    for (int fwp = 0; fwp < s.wordsPerMinorFrame; ++fwp) {
        lines.push_back("label " + std::to_string(fwp) + " '" + GetLabelCell(fwp).text + "' length " +
                        std::to_string(s.GetFwpWordLength(fwp)));
        for (int frame = 1; frame <= s.minorFrameCount; ++frame) {
            GridCellLook look;
            if (GetGridCell(fwp, frame, all, look) && !look.text.empty())
                lines.push_back("cell " + std::to_string(fwp) + "/" + std::to_string(frame) + " '" +
                                InNameOrder(look, fwp, frame) + "'");
            if (fwp == 0)
                continue;
            // A parity or order the record does not state is shown as the default it is read back as.
            const auto stated = [](const std::string& text) { return text.empty() ? std::string("Default") : text; };
            for (const CellContentRow& row : ListCellContents(fwp, frame))
                lines.push_back("holds " + std::to_string(fwp) + "/" + std::to_string(frame) + " '" + row.name + "' " +
                                row.locationType + " mask " + row.bitMask + " parity " + stated(row.parity) + " " +
                                stated(row.parityTransferOrder) + " order " + stated(row.measurementTransferOrder) +
                                (row.async ? " async" : ""));
        }
    }
    return lines;
}

/// Every measurement the grid's cells hold, each with the frames it is drawn in (show all cells).
inline SequencePlaces ShownPlaces()
{
    SequencePlaces shown;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        for (int frame = 1; frame <= s.minorFrameCount; ++frame) {
            const MeasurementLocation* head =
                s.GetFwpType(fwp) == kFwpIdCounterWord ? GetCellByIndex(fwp, 1) : GetCell(fwp, frame);
            for (const MeasurementLocation* r = head; r != nullptr; r = r->next.get())
                if (r->asyncFormat == 0 && !r->name.empty())
                    shown[r->name].insert({fwp, frame});
        }
    return shown;
}

/// Every measurement held in a cell, each with the places the editor's iterator gives it.
inline SequencePlaces EditorPlaces()
{
    std::set<std::string> names;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= GetFwpDepth(fwp); ++row)
            for (const MeasurementLocation* r = GetCellByIndex(fwp, row); r != nullptr; r = r->next.get())
                if (r->asyncFormat == 0 && !r->name.empty())
                    names.insert(r->name);
    SequencePlaces places;
    for (const std::string& name : names) {
        int fwp = 0;
        int frame = 0;
        auto& into = places[name];
        for (const MeasurementLocation* r = FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0); r != nullptr;
             r = FindNextLocation(nullptr, nullptr, &fwp, &frame, 0))
            into.insert({fwp, frame});
    }
    return places;
}

namespace oracle_detail {

/// The bits of a word of |length| bits that |value| takes: "FW" for every bit, else its binary digits.
inline std::string WordBits(uint64_t value, int length)
{
    if (length < 1 || length > 64)
        return "?" + std::to_string(value);
    const uint64_t all = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    value &= all;
    if (value == all)
        return "FW";
    std::string bits(static_cast<size_t>(length), '0');
    for (int k = 0; k < length; ++k)
        if (((value >> (length - 1 - k)) & 1) != 0)
            bits[static_cast<size_t>(k)] = '1';
    return bits;
}

/// A mask text as the bits of a word of |length| bits it takes: "FW" in any case is every bit; binary
/// digits are read as both readers fit them to the word (a longer text keeps its last digits, a
/// shorter one has zeros before it).
inline std::string MaskTextBits(const std::string& text, int length)
{
    if (text.empty() || text == "FW" || text == "fw" || text == "Fw" || text == "fW")
        return "FW";
    uint64_t value = 0;
    const size_t from = text.size() > 64 ? text.size() - 64 : 0;
    for (size_t k = from; k < text.size(); ++k) {
        if (text[k] != '0' && text[k] != '1')
            return "?" + text;
        value = (value << 1) | static_cast<uint64_t>(text[k] - '0');
    }
    return WordBits(value, length);
}

/// The data bits of a mask of a word of |length| bits.
inline int MaskTextCount(const std::string& text, int length)
{
    const std::string bits = MaskTextBits(text, length);
    return bits == "FW" ? length : static_cast<int>(std::count(bits.begin(), bits.end(), '1'));
}

/// A one-letter order or parity order: its first letter, upper case; "D" when none.
inline std::string Letter(const std::string& text)
{
    return text.empty() || text[0] == '\0' ? "D" : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
}

inline std::string ParityText(const std::string& text)
{
    std::string upper;
    for (const char c : text.substr(0, 2))
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "EV" || upper == "OD" || upper == "NO" ? upper : "DE";
}

inline bool IsFragmented(const std::string& type)
{
    return type.compare(0, 4, "MFFR") == 0 || type.compare(0, 4, "SFFR") == 0;
}

}  // namespace oracle_detail

/// What the grid shows of each measurement beyond its cells, one line per fact, in the form the parser
/// kit's reading is put (KitReading): each word's length; each measurement's parity, parity transfer
/// order and transfer order, and a fragmented one's reconstructed word length; each cell's mask (the
/// bits of its word) and a fragment's number and transfer order; a word/frame measurement's fragments
/// (mask, transfer order, number) and its locations' word lengths; a tagged measurement's tags. The
/// measurements of |leftOut| are left out.
inline std::vector<std::string> EditorAttributes(const std::set<std::string>& leftOut)
{
    using namespace oracle_detail;
    const PcmStream& s = ThePcmStream();
    std::set<std::string> lines;
    std::set<std::string> seen;
    // A measurement's default transfer order is the stream's word transfer order, where it has one.
    const auto order = [&s](const std::string& text) {
        const std::string letter = Letter(text);
        const std::string stream = Letter(s.wordTransferOrder);
        return letter == "M" || letter == "L" ? letter : stream == "M" || stream == "L" ? stream : std::string("D");
    };
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp) {
        const int length = s.GetFwpWordLength(fwp);
        lines.insert("length " + std::to_string(fwp) + " " + std::to_string(length));
        for (int frame = 1; frame <= s.minorFrameCount; ++frame) {
            const MeasurementLocation* head =
                s.GetFwpType(fwp) == kFwpIdCounterWord ? GetCellByIndex(fwp, 1) : GetCell(fwp, frame);
            for (const MeasurementLocation* r = head; r != nullptr; r = r->next.get()) {
                if (r->asyncFormat != 0 || r->name.empty() || leftOut.count(r->name) != 0)
                    continue;
                const std::string type = r->locationType.substr(0, 4);
                if (seen.insert(r->name).second) {
                    std::string line = "measurement " + r->name + " parity " + ParityText(r->parity) + " " +
                                       Letter(r->parityTransferOrder) + " order " + order(r->measurementTransferOrder);
                    if (IsFragmented(type))
                        line += " length " + std::to_string(r->wordLength);
                    lines.insert(line);
                    if (type == "WDFR")
                        if (const WordFrameDefinition* d = GetWordFrameDefinition(r->wordFrameIndex))
                            for (const WordFrameLocation& location : d->locations) {
                                if (location.fragments.size() > 1)
                                    lines.insert("location " + r->name + " length " + std::to_string(location.wordLength));
                                for (const WordFrameFragment& f : location.fragments)
                                    lines.insert("fragment " + r->name + " mask " +
                                                 MaskTextBits(f.bitMask, s.GetFwpWordLength(f.startWord)) + " order " +
                                                 Letter(f.transferOrder) +
                                                 (location.fragments.size() > 1 ? " number " + std::to_string(f.fragmentPosition) : ""));
                            }
                }
                if (type == "WDFR")
                    continue;
                std::string line = "cell " + std::to_string(fwp) + "/" + std::to_string(frame) + " " + r->name + " mask " +
                                   MaskTextBits(r->bitMask, length);
                if (IsFragmented(type))
                    line += " fragment " + std::to_string(r->fragmentPosition) + " order " + Letter(r->fragmentTransferOrder);
                lines.insert(line);
            }
        }
    }
    for (const TaggedMeasurement& t : ReadTaggedMeasurements()) {
        if (leftOut.count(t.name) != 0)
            continue;
        std::string line = "tagged " + t.name + " parity " + ParityText(t.parity) + " " + Letter(t.parityTransferOrder) +
                           " order " + order(t.measurementTransferOrder) + " tags";
        for (const TagDefinition& tag : t.tags)
            line += " " + tag.tagNumber + ":" + MaskTextBits(tag.bitMask, 64) + ":" + Letter(tag.transferOrder);
        lines.insert(line);
    }
    return {lines.begin(), lines.end()};
}

/// Every binary mask of the grid (of a location, a word/frame fragment or an asynchronous format's
/// placement) that sets bits beyond its word, one line each: both readers take a mask's last digits as
/// the word's bits, so the user's bits before them are lost (leading zeros, as a hexadecimal mask of a
/// word not of whole digits has, lose nothing). The measurements of |leftOut| are left out.
inline std::vector<std::string> MasksNotOfTheirWord(const std::set<std::string>& leftOut)
{
    const PcmStream& s = ThePcmStream();
    std::set<std::string> lines;
    const auto check = [&lines](const std::string& what, const std::string& mask, int length) {
        if (!mask.empty() && mask.find_first_not_of("01") == std::string::npos && length >= 0 &&
            mask.size() > static_cast<size_t>(length) &&
            mask.find('1') < mask.size() - static_cast<size_t>(length))
            lines.insert(what + " mask " + mask + " on a word of " + std::to_string(length) + " bits");
    };
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        for (int row = 1; row <= GetFwpDepth(fwp); ++row)
            for (const MeasurementLocation* r = GetCellByIndex(fwp, row); r != nullptr; r = r->next.get()) {
                if (r->asyncFormat != 0) {
                    check("asynchronous format " + s.GetAsyncName(r->asyncFormat) + " at " + std::to_string(fwp), r->bitMask,
                          s.GetFwpWordLength(fwp));
                    continue;
                }
                if (r->name.empty() || leftOut.count(r->name) != 0)
                    continue;
                if (r->locationType.compare(0, 4, "WDFR") != 0) {
                    check(r->name + " at " + std::to_string(fwp) + "/" + std::to_string(row), r->bitMask, s.GetFwpWordLength(fwp));
                    continue;
                }
                if (const WordFrameDefinition* d = GetWordFrameDefinition(r->wordFrameIndex))
                    for (const WordFrameLocation& location : d->locations)
                        for (const WordFrameFragment& f : location.fragments) {
                            // One mask serves every word a range covers: each must hold its set bits.
                            const int step = f.wordInterval > 0 ? f.wordInterval : s.wordsPerMinorFrame;
                            for (int word = f.startWord; word == f.startWord || (word <= f.endWord && word < s.wordsPerMinorFrame);
                                 word += step)
                                check(r->name + " fragment at " + std::to_string(f.startWord) + " in word " +
                                          std::to_string(word),
                                      f.bitMask, s.GetFwpWordLength(word));
                        }
            }
    return {lines.begin(), lines.end()};
}

/// The parser kit's reading of a data link: where it places each measurement, what it reads of them
/// (in the form of EditorAttributes), the stated lengths that are not the bits their fragments hold,
/// and what it logged.
struct KitReading {
    SequencePlaces places;
    std::vector<std::string> attributes;
    std::vector<std::string> lengthProblems;
    std::string log;
};

/// The parser kit's reading of data link |link| of the file |path|, through a log file at |logPath|
/// (removed again); the kit's files are gone when this returns.
inline KitReading ReadWithKit(const std::string& path, const std::string& logPath, const std::string& link)
{
    using namespace oracle_detail;
    KitReading out;
    {
        TranslatorSdk kit(7);
        FileStream logFile = FileStream::Open(logPath, "w");
        PcmFormatInfo info;
        const int stream = kit.ParseTmatsFile(nullptr, &logFile, path) ? kit.GetDataLinkNumber(link) : 0;
        if (stream < 1 || !kit.ParseTmatsPcmFormatInfo(stream, &info)) {
            out.log = "the kit read no stream " + link;
            return out;
        }
        int count = 0;
        // A 1553 stream's measurements are its bus set's: a link without a B group has none to read.
        if (kit.InitMeasurements(link, nullptr, nullptr, &count) != 1 && !kit.IsCurrentStream1553())
            out.log = "the kit left measurements out; ";
        std::set<std::string> lines;
        std::set<int> measured;
        const int words = kit.GetWordsPerMinorFrame();
        for (int word = 1; word <= words; ++word)
            lines.insert("length " + std::to_string(word) + " " + std::to_string(kit.GetWordLength(word)));
        for (int frame = 1; frame <= kit.GetMinorFramesPerMajorFrame(); ++frame)
            for (int word = 1; word <= words; ++word) {
                const SdkFrameCell* cell = kit.GetFrameCell(word, frame);
                for (int k = 0; k < kit.GetCellMeasurementCount(word, frame); ++k) {
                    const int m = kit.GetCellMeasurement(word, frame, k);
                    const std::string name = kit.GetMeasurementNameByNumber(m);
                    const SdkMeasurementInfo* record = kit.GetMeasurementRecord(m);
                    if (name.empty() || record == nullptr)
                        continue;
                    out.places[name].insert({word, frame});
                    measured.insert(m);
                    if (record->locationType == kSdkLocationWDFR)
                        continue;
                    uint64_t mask = 0;
                    std::string line = "cell " + std::to_string(word) + "/" + std::to_string(frame) + " " + name + " mask " +
                                       (kit.GetCellBitMask(m, word, frame, mask) ? WordBits(mask, kit.GetWordLength(word)) : "?");
                    if (record->locationType == kSdkLocationMFFR || record->locationType == kSdkLocationSFFR) {
                        int fragment = 0;
                        for (const SdkFrameCell::Entry& e : cell->entries)
                            if (static_cast<int>(e.measurement) == m) {
                                fragment = static_cast<int>(e.fragment);
                                break;
                            }
                        const bool known = fragment >= 1 && fragment <= static_cast<int>(record->fragments.size());
                        line += " fragment " + std::to_string(fragment) + " order " +
                                Letter(known ? std::string(1, record->fragments[static_cast<size_t>(fragment - 1)].transferOrder) : "");
                    }
                    lines.insert(line);
                }
            }
        for (const int m : measured) {
            const SdkMeasurementInfo& r = *kit.GetMeasurementRecord(m);
            const bool fragmented = r.locationType == kSdkLocationMFFR || r.locationType == kSdkLocationSFFR;
            const std::string parity = r.parityCode == 1 ? "NO" : r.parityCode == 2 ? "EV" : r.parityCode == 3 ? "OD" : "DE";
            std::string line = "measurement " + r.name + " parity " + parity + " " + Letter(r.parityTransferOrder) + " order " +
                               Letter(std::string(1, r.measurementTransferOrder));
            if (fragmented) {
                line += " length " + std::to_string(r.wordLength);
                int bits = 0;
                for (int k = 0; k < r.fragmentCount && k < static_cast<int>(r.fragments.size()); ++k) {
                    const SdkFragmentInfo& f = r.fragments[static_cast<size_t>(k)];
                    bits += f.fullWord && f.wordPosition >= 1 ? kit.GetWordLength(f.wordPosition)
                                                              : __builtin_popcount(f.maskHigh) + __builtin_popcount(f.maskLow);
                }
                if (bits != r.wordLength)
                    out.lengthProblems.push_back(r.name + ": reconstructed word length " + std::to_string(r.wordLength) +
                                                 ", its fragments hold " + std::to_string(bits) + " bits");
            }
            lines.insert(line);
            for (const SdkWordFrameLocation& location : r.locations) {
                int bits = 0;
                for (const SdkWordFrameFragment& f : location.fragments) {
                    const int length = kit.GetWordLength(f.startWord);
                    const uint64_t value = (uint64_t{f.maskHigh} << 32) | f.maskLow;
                    const char order = location.fragments.size() > 1 ? f.transferOrder : f.statedTransferOrder;
                    lines.insert("fragment " + r.name + " mask " + WordBits(value, length) + " order " +
                                 Letter(std::string(1, order)) +
                                 (location.fragments.size() > 1 ? " number " + std::to_string(f.fragmentPosition) : ""));
                    bits += MaskTextCount(WordBits(value, length), length);
                }
                if (location.fragments.size() > 1) {
                    lines.insert("location " + r.name + " length " + std::to_string(location.wordLength));
                    if (bits != location.wordLength)
                        out.lengthProblems.push_back(r.name + ": location word length " + std::to_string(location.wordLength) +
                                                     ", its fragments hold " + std::to_string(bits) + " bits");
                }
            }
        }
        for (const int m : kit.GetTaggedDataMeasurements()) {
            const SdkMeasurementInfo* r = kit.GetMeasurementRecord(m);
            if (r == nullptr)
                continue;
            const std::string parity = r->parityCode == 1 ? "NO" : r->parityCode == 2 ? "EV" : r->parityCode == 3 ? "OD" : "DE";
            std::string line = "tagged " + r->name + " parity " + parity + " " + Letter(r->parityTransferOrder) + " order " +
                               Letter(std::string(1, r->measurementTransferOrder)) + " tags";
            for (size_t k = 0; k < r->tagNumbers.size(); ++k)
                line += " " + std::to_string(r->tagNumbers[k]) + ":" +
                        MaskTextBits(k < r->tagMasks.size() ? r->tagMasks[k] : "", 64) + ":" +
                        Letter(k < r->tagTransferOrders.size() ? r->tagTransferOrders[k] : "");
            lines.insert(line);
        }
        out.attributes.assign(lines.begin(), lines.end());
    }
    std::ifstream in(logPath, std::ios::binary);
    out.log += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::error_code ignored;
    std::filesystem::remove(logPath, ignored);
    return out;
}

/// The parser kit's reading of data link |link| of the file |path|: where it places each measurement;
/// |log| gets what the kit logged.
inline SequencePlaces KitPlaces(const std::string& path, const std::string& logPath, const std::string& link,
                                std::string& log)
{
    KitReading reading = ReadWithKit(path, logPath, link);
    log = std::move(reading.log);
    return std::move(reading.places);
}

/// |lines| without those on a measurement of |names| (the name is the line's second word).
inline std::vector<std::string> WithoutNames(std::vector<std::string> lines, const std::set<std::string>& names)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&names](const std::string& line) {
                                   const size_t at = line.find(' ');
                                   if (line.rfind("cell ", 0) == 0) {
                                       const size_t from = line.find(' ', at + 1) + 1;
                                       return names.count(line.substr(from, line.find(' ', from) - from)) != 0;
                                   }
                                   return names.count(line.substr(at + 1, line.find(' ', at + 1) - at - 1)) != 0;
                               }),
                lines.end());
    return lines;
}

/// |log| without the parser kit's note on a counter that counts down ("Illegal ID Counter interval
/// calculated" with an end value below the start value): the kit works an interval out as if every
/// counter counted up, and goes on with 1.
inline std::string WithoutDownCounterNotes(std::string log)
{
    static const std::string kNote = "Illegal ID Counter interval calculated.";
    for (size_t at = log.find(kNote); at != std::string::npos; at = log.find(kNote, at)) {
        const size_t end = log.find("Interval set to 1.", at);
        if (end == std::string::npos)
            break;
        int start = 0, startFrame = 0, last = 0, lastFrame = 0, interval = 0;
        const std::string entry = log.substr(at, end - at);
        const size_t values = entry.find("Start value:");
        const bool parsed = values != std::string::npos &&
                            std::sscanf(entry.c_str() + values, "Start value: %d Start FN: %d End Value: %d End FN: %d Interval: %d",
                                        &start, &startFrame, &last, &lastFrame, &interval) == 5;
        if (!parsed || last >= start) {
            at = end;
            continue;
        }
        size_t stop = end + std::string("Interval set to 1.").size();
        while (stop < log.size() && (log[stop] == '\n' || log[stop] == '\r'))
            ++stop;
        log.erase(at, stop - at);
    }
    return log;
}

/// The names of |places|.
inline std::set<std::string> PlaceNames(const SequencePlaces& places)
{
    std::set<std::string> names;
    for (const auto& [name, cells] : places)
        names.insert(name);
    return names;
}

inline std::string CellList(const std::set<std::pair<int, int>>& cells)
{
    std::string text;
    int n = 0;
    for (const auto& [word, frame] : cells) {
        if (++n > 16) {
            text += " ... (" + std::to_string(cells.size()) + " cells)";
            break;
        }
        text += " " + std::to_string(word) + "/" + std::to_string(frame);
    }
    return text.empty() ? " none" : text;
}

/// One line per measurement whose cells differ: "NAME: <first> word/frame ... | <second> ...".
inline std::vector<std::string> PlaceDifferences(const SequencePlaces& first, const char* firstTitle,
                                                 const SequencePlaces& second, const char* secondTitle)
{
    std::vector<std::string> out;
    std::set<std::string> names = PlaceNames(first);
    names.merge(PlaceNames(second));
    const std::set<std::pair<int, int>> none;
    for (const std::string& name : names) {
        const auto a = first.find(name);
        const auto b = second.find(name);
        const auto& x = a == first.end() ? none : a->second;
        const auto& y = b == second.end() ? none : b->second;
        if (x != y)
            out.push_back(name + ": " + firstTitle + CellList(x) + " | " + secondTitle + CellList(y));
    }
    return out;
}

/// Lines of |before| missing from |after| ("- ") and lines new in |after| ("+ "), as multisets.
inline std::vector<std::string> LineDifferences(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    const std::multiset<std::string> x(before.begin(), before.end());
    const std::multiset<std::string> y(after.begin(), after.end());
    std::vector<std::string> gone;
    std::vector<std::string> added;
    std::set_difference(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(gone));
    std::set_difference(y.begin(), y.end(), x.begin(), x.end(), std::back_inserter(added));
    std::vector<std::string> out;
    for (const std::string& line : gone)
        out.push_back("- " + line);
    for (const std::string& line : added)
        out.push_back("+ " + line);
    return out;
}

namespace oracle_detail {

inline std::string GroupOf(const std::string& command)
{
    const size_t slash = command.find('\\');
    return slash == std::string::npos ? std::string() : command.substr(0, slash);
}

inline std::string ValueOf(const std::string& command)
{
    const size_t colon = command.find(':');
    std::string value = colon == std::string::npos ? std::string() : command.substr(colon + 1);
    if (!value.empty() && value.back() == ';')
        value.pop_back();
    return value;
}

inline std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace oracle_detail

/// The commands of data link |link| in a TMATS file: its P group's, and its D group's, those of each
/// measurement under the measurement's name (its list and number written "#", as they change when
/// others come and go) and the others (the lists, their counts).
struct LinkCommands {
    std::multiset<std::string> p;
    std::map<std::string, std::multiset<std::string>> measurements;
    std::multiset<std::string> d;
};

namespace oracle_detail {

/// The commands of the file |path|, each without its line end.
inline std::vector<std::string> FileCommands(const std::string& path)
{
    std::vector<std::string> commands;
    FileStream file = FileStream::Open(path, "rb");
    if (!file)
        return commands;
    TmatsReader reader;
    std::string command;
    while (reader.NextCommand(file, command)) {
        while (!command.empty() && (command.back() == '\r' || command.back() == '\n'))
            command.pop_back();
        commands.push_back(command);
    }
    return commands;
}

}  // namespace oracle_detail

inline LinkCommands ReadLinkCommands(const std::string& path, const std::string& link)
{
    using namespace oracle_detail;
    const std::vector<std::string> commands = FileCommands(path);
    std::set<std::string> pGroups;
    std::set<std::string> dGroups;
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (group.size() > 1 && Upper(c.substr(group.size())) == "\\DLN:" + Upper(link) + ";")
            (group[0] == 'P' ? pGroups : dGroups).insert(group);
    }
    LinkCommands out;
    // A measurement command: CODE-list-number[-...]; MN-list-number names the measurement.
    const auto split = [](const std::string& c, size_t from, std::string& code, std::string& key, std::string& rest) {
        const size_t colon = c.find(':', from);
        const std::string head = c.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        const size_t dash = head.find('-');
        if (dash == std::string::npos)
            return false;
        const size_t second = head.find('-', dash + 1);
        if (second == std::string::npos)
            return false;
        const size_t third = head.find('-', second + 1);
        code = head.substr(0, dash);
        key = head.substr(dash, third == std::string::npos ? std::string::npos : third - dash);
        rest = (third == std::string::npos ? std::string() : head.substr(third)) +
               (colon == std::string::npos ? std::string() : c.substr(colon));
        return true;
    };
    std::map<std::string, std::string> names;  // group + key -> name
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        std::string code, key, rest;
        if (dGroups.count(group) != 0 && split(c, group.size() + 1, code, key, rest) && Upper(code) == "MN")
            names[group + key] = ValueOf(c);
    }
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (pGroups.count(group) != 0) {
            out.p.insert(c.substr(group.size()));
            continue;
        }
        if (dGroups.count(group) == 0)
            continue;
        std::string code, key, rest;
        // The selected measurements (SMF) are numbered as the measurements are, but are none of theirs.
        const auto named = split(c, group.size() + 1, code, key, rest) && Upper(code).rfind("SMF", 0) != 0
                               ? names.find(group + key)
                               : names.end();
        if (named != names.end())
            out.measurements[named->second].insert(code + "-#" + rest);
        else
            out.d.insert(c.substr(group.size()));
    }
    return out;
}

/// The commands of the TMATS file |path| outside the P and D groups of data link |link| and outside the
/// C groups of the measurements |names| (a C group is keyed by its measurement, as its number may
/// change); the file name command is left out too. A multiset: order is not compared.
inline std::multiset<std::string> CommandsOutsideLink(const std::string& path, const std::string& link,
                                                      const std::set<std::string>& names)
{
    using namespace oracle_detail;
    const std::vector<std::string> commands = FileCommands(path);
    std::set<std::string> linkGroups;
    std::map<std::string, std::string> conversionOf;
    std::set<std::string> folded;
    for (const std::string& name : names)
        folded.insert(Upper(name));
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (group.size() > 1 && (group[0] == 'P' || group[0] == 'D') && Upper(c.substr(group.size())) == "\\DLN:" + Upper(link) + ";")
            linkGroups.insert(group);
        if (group.size() > 1 && group[0] == 'C' && Upper(c.substr(group.size(), 5)) == "\\DCN:")
            conversionOf[group] = Upper(ValueOf(c));
    }
    std::multiset<std::string> out;
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (linkGroups.count(group) != 0 || Upper(c).rfind("G\\FN:", 0) == 0)
            continue;
        if (group.size() > 1 && group[0] == 'C') {
            const auto it = conversionOf.find(group);
            const std::string name = it == conversionOf.end() ? std::string("?") : it->second;
            if (folded.count(name) == 0)
                out.insert("C[" + name + "]" + c.substr(group.size()));
            continue;
        }
        out.insert(c);
    }
    return out;
}

/// The C groups of the TMATS file |path| by their measurement (DCN, upper case): each group's commands
/// without its group number and without the DCN command.
inline std::map<std::string, std::multiset<std::string>> ConversionsOf(const std::string& path)
{
    using namespace oracle_detail;
    const std::vector<std::string> commands = FileCommands(path);
    std::map<std::string, std::string> nameOf;
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        if (group.size() > 1 && group[0] == 'C' && Upper(c.substr(group.size(), 5)) == "\\DCN:")
            nameOf[group] = Upper(ValueOf(c));
    }
    std::map<std::string, std::multiset<std::string>> out;
    for (const std::string& c : commands) {
        const std::string group = GroupOf(c);
        const auto named = nameOf.find(group);
        if (named != nameOf.end() && Upper(c.substr(group.size(), 5)) != "\\DCN:")
            out[named->second].insert(c.substr(group.size()));
    }
    return out;
}

}  // namespace vexa::fuzz
