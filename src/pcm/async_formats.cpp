// src/pcm/async_formats.cpp: reading the asynchronous embedded (AEF) and data merge (ADM) formats of a P group.
#include <algorithm>
#include <strings.h>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "pcm/bit_mask_text.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/p_group_keys.h"
#include "pcm/pcm_p_group.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kCaptionAsyncFormat = 99;

// The key names and texts that differ between the two kinds.
struct AsyncKeys {
    bool embedded;
    const char* name;       // AEF\DLN / ADM\DMN
    const char* base;       // AEF / ADM
    const char* defaultName;
    const char* kindText;   // message 191
    const char* lowerKind;  // messages 192, 194
    const char* upperKind;  // messages 193, 195, 196, 197
    const char* triples[4]; // subcommutation, start, interval, end
};

constexpr AsyncKeys kEmbeddedKeys{true, "AEF\\DLN", "AEF", "AsyncDataLink", "Embdedded PCM Stream", "embedded",
                                  "Embedded", {"AEF7", "AEF8", "AEF9", "AEF10"}};
constexpr AsyncKeys kDataMergeKeys{false, "ADM\\DMN", "ADM", "AsyncDataMerge", "Data Merge", "data merge",
                                   "Data Merge", {"ADM8", "ADM9", "ADM10", "ADM11"}};

struct AsyncReading {
    PGroupKeys& keys;
    PcmStream& stream;
    const AsyncKeys& kind;
    int n = 0;  // number in the file
    int r = 0;  // record
    std::string name;
};

[[nodiscard]] std::string Code(const AsyncReading& a, int number)
{
    return FormatText("%s%d-%d", a.kind.base, number, a.n);
}

// The FWP of location w; 0 after message 194.
[[nodiscard]] int ReadLocationWord(AsyncReading& a, int w)
{
    const std::string code = FormatText("%s3-%d-%d", a.kind.base, a.n, w);
    int word = 0;
    if (!a.keys.Int(code, 0, word)) {
        a.keys.Log(194, kCaptionAsyncFormat, a.keys.Prefix(), code, a.kind.lowerKind, a.n, a.name);
        return 0;
    }
    return word;
}

// True (after message 195 or 196) when |word| cannot hold the format.
[[nodiscard]] bool RefuseLocationWord(AsyncReading& a, int word)
{
    if (word < 1 || word >= a.stream.wordsPerMinorFrame) {
        a.keys.Log(195, kCaptionAsyncFormat, a.kind.upperKind, word, a.n, a.name);
        return true;
    }
    if (!HasFrameTriples(Globals().documentEdition) && a.stream.GetFwpType(word) != kFwpDataWord) {
        a.keys.Log(196, kCaptionAsyncFormat, a.kind.upperKind, word, a.n, a.name);
        return true;
    }
    return false;
}

// One embedded triple value checked against the frames; message 214 when it is changed.
void CheckTripleValue(AsyncReading& a, const std::string& code, int& value, bool bad, int replacement,
                      const char* reason)
{
    if (!bad)
        return;
    a.keys.Log(214, kCaptionAsyncFormat, a.name, reason, a.keys.Prefix(), code, value, replacement);
    value = replacement;
}

// The frame triples of location w (IRIG 106-11 on); one triple over every frame otherwise.
[[nodiscard]] std::vector<FrameTriple> ReadTriples(AsyncReading& a, int w)
{
    const int frames = a.stream.minorFrameCount;
    std::vector<FrameTriple> triples;
    std::string count;
    if (HasFrameTriples(Globals().documentEdition) && a.keys.Text(FormatText("%s-%d-%d", a.kind.triples[0], a.n, w), 0, count) &&
        ::strcasecmp(count.c_str(), "NO") != 0) {
        const int total = std::clamp(TextToInt(count), 0, kMaxMinorFrames);
        // Triples the group does not hold are all the default one: it is read once, not once each.
        const std::string stem = FormatText("-%d-%d", a.n, w);
        const int held = a.keys.HighestIndex({a.kind.triples[1] + stem, a.kind.triples[2] + stem,
                                              a.kind.triples[3] + stem});
        for (int e = 1; e <= std::min(total, held); ++e) {
            const std::string startCode = FormatText("%s-%d-%d-%d", a.kind.triples[1], a.n, w, e);
            const std::string intervalCode = FormatText("%s-%d-%d-%d", a.kind.triples[2], a.n, w, e);
            const std::string endCode = FormatText("%s-%d-%d-%d", a.kind.triples[3], a.n, w, e);
            FrameTriple t{1, 1, frames};
            // Read with their sign, so that the checks below see (and report) a negative value.
            if (!a.keys.SignedInt(startCode, t.start))
                t.start = 1;
            if (!a.keys.SignedInt(intervalCode, t.interval))
                t.interval = 1;
            if (!a.keys.SignedInt(endCode, t.end))
                t.end = frames;
            const FrameTriple read = t;
            if (a.kind.embedded) {
                CheckTripleValue(a, startCode, t.start, t.start < 1 || t.start > frames, 1,
                                 "Start frame can not be less than 1, or greater than the number of frames in this format");
                CheckTripleValue(a, intervalCode, t.interval, t.interval < 0, 1, "Frame interval can not be less than 0");
                CheckTripleValue(a, endCode, t.end, t.end < t.start, t.start, "End frame can not be less than start frame");
                CheckTripleValue(a, endCode, t.end, t.end > frames, frames,
                                 "End frame can not be greater than the number of frames in this format");
            }
            // A triple the checks changed is the program's: written by its own rule.
            t.stated = t.start == read.start && t.interval == read.interval && t.end == read.end;
            triples.push_back(t);
        }
        if (total > held)
            triples.push_back(FrameTriple{1, 1, frames, true});
    }
    if (triples.empty())
        triples.push_back(FrameTriple{1, 1, frames});
    return triples;
}

// Word length and mask of an embedded location: AEF5 and AEF6 with their defaults.
[[nodiscard]] std::string ReadEmbeddedMask(AsyncReading& a, int word, int w)
{
    const int fwpLength = a.stream.GetFwpWordLength(word);
    const std::string lengthCode = FormatText("AEF5-%d-%d", a.n, w);
    int length = 0;
    if (!a.keys.Int(lengthCode, 0, length)) {
        length = fwpLength;
    } else if (length < 1 || length > fwpLength) {
        a.keys.Log(207, kCaptionAsyncFormat, a.keys.Prefix(), lengthCode, length, fwpLength);
        length = fwpLength;
    }
    std::string mask;
    (void)a.keys.Text(FormatText("AEF6-%d-%d", a.n, w), kMaxMaskLength, mask);
    RemoveChar(mask, ' ');
    if (!mask.empty() && ::strcasecmp(mask.c_str(), "FW") != 0) {
        if (ValidateMaskString(nullptr, mask, false))
            return mask;
        // Cells keep masks in binary; a hexadecimal mask is taken in its binary form.
        if (ValidateMaskString(nullptr, mask, true))
            return CutText(HexToBinary(mask), kMaxMaskLength);
    }
    return std::string(static_cast<size_t>(std::max(length, 0)), '1');
}

// Reads, stores and places one location; false after message 197.
[[nodiscard]] bool LoadLocation(AsyncReading& a, int word, int w)
{
    const std::string mask = a.kind.embedded ? ReadEmbeddedMask(a, word, w) : std::string();
    const std::vector<FrameTriple> triples = ReadTriples(a, w);
    a.stream.SetAsyncFrameTriples(a.r, word, triples);
    if (PlaceAsyncFormatLocations(nullptr, a.r, word, triples, mask))
        return true;
    a.keys.Log(197, kCaptionAsyncFormat, a.kind.upperKind, word, triples[0].start, triples[0].interval, triples[0].end);
    return false;
}

// The name (a default one when missing) and, for data merge formats from 106-11, the six patterns.
void ReadNameAndPatterns(AsyncReading& a)
{
    PGroupKeys& keys = a.keys;
    const std::string nameCode = FormatText("%s-%d", a.kind.name, a.n);
    if (!keys.Text(nameCode, kMaxNameLength, a.name)) {
        keys.Log(191, kCaptionAsyncFormat, a.kind.kindText, keys.Prefix(), nameCode);
        a.name = FormatText("%s%d", a.kind.defaultName, a.r + 1);
    }
    a.stream.SetAsyncName(a.r, a.name);
    if (a.kind.embedded || !HasFrameTriples(Globals().documentEdition))
        return;
    AsyncFormatRecord& record = a.stream.asyncFormats[static_cast<size_t>(a.r - 1)];
    const std::pair<const char*, std::string*> patterns[] = {
        {"ADM\\MP", &record.maskAndPattern},    {"ADM\\OHM", &record.overheadMask},
        {"ADM\\FDP", &record.freshDataPattern}, {"ADM\\DOP", &record.dataOverflowPattern},
        {"ADM\\SDP", &record.staleDataPattern}, {"ADM\\UDP", &record.userDefinedPattern}};
    for (const auto& [base, field] : patterns) {
        std::string value;
        if (keys.Text(FormatText("%s-%d", base, a.n), 0, value))
            *field = value;
    }
}

// Supercommutation and location definition; the number of locations, 0 after message 192.
[[nodiscard]] int ReadLocationDefinition(AsyncReading& a, std::string& definition)
{
    std::string supercom;
    const int number = (a.keys.Text(Code(a, 1), 3, supercom) && supercom != "NO") ? TextToInt(supercom) : 0;
    a.stream.SetAsyncSupercom(a.r, std::max(number, 0));
    definition = "NA";
    if (number > 0 && !a.keys.Text(Code(a, 2), 2, definition))
        definition = "NA";
    a.stream.SetAsyncLocationType(a.r, definition);
    definition = a.stream.GetAsyncLocationType(a.r);
    if (number > 0 && definition == "NA") {
        a.keys.Log(192, kCaptionAsyncFormat, a.kind.lowerKind, a.n, a.name, a.keys.Prefix(), Code(a, 2));
        return 0;
    }
    return std::max(number, 1);
}

// Locations 2 .. |locations| after |word|; false when one fails to load.
[[nodiscard]] bool ReadFurtherLocations(AsyncReading& a, int word, int locations, const std::string& definition,
                                        int interval)
{
    int kept = 1;
    bool gap = false;
    for (int w = 2; w <= locations; ++w) {
        if (definition == "EL") {
            word = ReadLocationWord(a, w);
            if (word == 0)
                return false;
        } else {
            word += interval;
        }
        if (RefuseLocationWord(a, word)) {
            gap = true;
            continue;
        }
        // After a refused interval location the next ones are no longer first + k x interval.
        if (gap && definition != "EL")
            continue;
        if (!LoadLocation(a, word, w))
            return false;
        ++kept;
    }
    // The count follows the locations kept, so that the format can be written back as it now stands.
    if (kept != locations)
        a.stream.SetAsyncSupercom(a.r, kept == 1 ? 0 : kept);
    return true;
}

// Steps 2 to 9 of one format; false when the format is rejected.
[[nodiscard]] bool ReadFormat(AsyncReading& a)
{
    ReadNameAndPatterns(a);
    std::string definition;
    const int locations = ReadLocationDefinition(a, definition);
    if (locations == 0)
        return false;
    const int word = ReadLocationWord(a, 1);
    if (RefuseLocationWord(a, word))
        return false;
    int interval = 1;
    if (definition == "FI" && !a.keys.Int(Code(a, 4), 0, interval)) {
        a.keys.Log(193, kCaptionAsyncFormat, a.kind.upperKind, a.n, a.name, a.keys.Prefix(), Code(a, 4));
        return false;
    }
    a.stream.SetAsyncInterval(a.r, interval);
    return LoadLocation(a, word, 1) && ReadFurtherLocations(a, word, locations, definition, interval);
}

void ReadDataMergeFields(AsyncReading& a)
{
    int value = 0;
    if (a.keys.Int(Code(a, 5), 0, value))
        a.stream.SetAsyncDataBits(a.r, value);
    if (a.keys.Int(Code(a, 6), 0, value))
        a.stream.SetAsyncMsbBit(a.r, value);
    std::string parity;
    (void)a.keys.Text(Code(a, 7), 0, parity);
    a.stream.SetAsyncParity(a.r, parity);
}

[[nodiscard]] bool LoadFormat(PGroupKeys& keys, int n, int r, const AsyncKeys& kind)
{
    PcmStream& stream = ThePcmStream();
    if (!stream.IsAsyncFormatIndex(r))
        return false;
    stream.ClearAsyncFormat(r);
    AsyncReading a{keys, stream, kind, n, r, {}};
    bool accepted = ReadFormat(a);
    if (accepted && !kind.embedded) {
        ReadDataMergeFields(a);
        stream.SetAsyncKind(r, kAsyncDataMerge);
    }
    if (accepted)
        return true;
    // Only the columns the format was placed in can hold it; no later record exists yet, so nothing
    // is renumbered and formats sharing a cell with it stay.
    for (const auto& [fwp, triples] : stream.asyncFormats[static_cast<size_t>(r - 1)].locations)
        ClearAsyncFormatInColumn(r, fwp);
    stream.ClearAsyncFormat(r);
    // The rejected format is dropped whole (logged): none of its commands is written back alone,
    // where the formats after it, numbered anew, would take them for their own.
    keys.MarkRead(FormatText("%s-%d", kind.name, n));
    for (int i = 1; i <= 11; ++i)
        keys.MarkRead(FormatText("%s%d-%d", kind.base, i, n));
    for (const char* pattern : {"\\MP", "\\OHM", "\\FDP", "\\DOP", "\\SDP", "\\UDP"})
        keys.MarkRead(FormatText("%s%s-%d", kind.base, pattern, n));
    return false;
}

}  // namespace

bool LoadAsyncEmbeddedFormats(PGroupKeys& keys, int n, int r) { return LoadFormat(keys, n, r, kEmbeddedKeys); }

bool LoadAsyncDataMerge(PGroupKeys& keys, int n, int r) { return LoadFormat(keys, n, r, kDataMergeKeys); }

}  // namespace vexa
