// src/pcm/pcm_p_reader.cpp: the P group reader (frame attributes, word lengths, ID counters, subframes).
#include <algorithm>
#include <strings.h>
#include <unordered_set>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/data_links.h"
#include "document/messages.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/p_group_keys.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_sheet_rules.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kCaptionIllegalValueFound = 86;
constexpr int kCaptionErrorReadingPcm = 88;
constexpr const char* kNewFormatNotice = "PCM format definition not found. Creating new PCM format definition.";
constexpr const char* k1553SyncBinary = "111 110 101 111 001 100 100 000";
constexpr const char* k1553SyncHex = "FA F320";
constexpr const char* kDefaultSyncPattern = "111 010 111 001 000 0";

// Reading state shared by the steps of one ReadPcmFormat.
struct PReading {
    PGroupKeys& keys;
    PcmStream& stream;
    int edition = 0;
    bool corrected = false;
    bool lengthsRepaired = false;  // a word or sync length differs from what the file described
    SubframeNaming naming;  // subframe names stored so far
};

[[nodiscard]] bool Cancelled(UserInteraction* owner) { return CancelRequested(owner); }

// The common word length of a new format: the setting PF1, 16 when it is not a length.
[[nodiscard]] int DefaultCommonWordLength()
{
    const int length = IniFile(Globals().iniPath).GetInt(kSectionVexa, "PF1", 16);
    return length >= 1 ? length : 16;
}

// Binary sync digits as shown: in threes from the right, or in hexadecimal fours with |hex|.
[[nodiscard]] std::string ShowSyncDigits(const std::string& digits, bool hex)
{
    const std::string hexDigits = hex ? BinaryToHex(digits) : std::string();
    return hexDigits.empty() ? GroupDigitsFromRight(digits, 3, kMaxSyncPatternText)
                             : GroupDigitsFromRight(hexDigits, 4, kMaxSyncPatternText);
}

void ReadText(PReading& r, const char* code, int limit, std::string& field)
{
    (void)r.keys.Text(code, limit, field);
}

// Steps D1 .. F4: link attributes and the word format, with the 1553 repairs.
void ReadLinkAttributes(PReading& r)
{
    PcmStream& s = r.stream;
    ReadText(r, "D1", 6, s.pcmCode);
    ReadText(r, "D2", kMaxBitRateText, s.bitRate);
    ReadText(r, "D3", 1, s.encrypted);
    ReadText(r, "D4", 1, s.polarity);
    ReadText(r, "D5", 1, s.autoPolarity);
    ReadText(r, "D6", 1, s.dataDirection);
    ReadText(r, "D7", 1, s.dataRandomized);
    ReadText(r, "D8", 3, s.randomizerLength);
    ReadText(r, "TF", 4, s.typeFormat);
    if (s.typeFormat.empty()) {
        r.keys.Log(165, kCaptionErrorReadingPcm);
        s.typeFormat = "ONE";
        r.corrected = true;
    }
    s.is1553 = s.typeFormat.rfind("1553", 0) == 0;
    // A word length of 0 describes no frame: a missing or zero F1 takes the new-format setting.
    if (!r.keys.Int("F1", 2, s.commonWordLength) || s.commonWordLength < 1) {
        s.commonWordLength = DefaultCommonWordLength();
        r.keys.Note(FormatText("%sF1 is missing or below 1; the common word length is set to %d.",
                               r.keys.Prefix().c_str(), s.commonWordLength));
        r.corrected = true;
    }
    ReadText(r, "F2", 1, s.wordTransferOrder);
    ReadText(r, "F3", 2, s.parity);
    ReadText(r, "F4", 1, s.parityTransferOrder);
    if (!s.is1553)
        return;
    const struct { std::string* field; const char* wanted; int message; bool onlyWhenSet; } kRepairs[] = {
        {&s.wordTransferOrder, "M", 166, true}, {&s.parity, "OD", 167, false}, {&s.parityTransferOrder, "L", 168, false}};
    for (const auto& repair : kRepairs) {
        if ((repair.onlyWhenSet && repair.field->empty()) || *repair.field == repair.wanted)
            continue;
        r.keys.Log(repair.message, kCaptionIllegalValueFound);
        *repair.field = repair.wanted;
        r.corrected = true;
    }
}

// Steps MF\N .. MF3: the frame sizes; false when the positions could not be made.
[[nodiscard]] bool ReadFrameSizes(PReading& r)
{
    PcmStream& s = r.stream;
    UserInteraction* owner = r.keys.Owner();
    int frames = 0;
    // A count below 1 cannot describe a format; it is taken as the one-frame default like a missing one.
    if (!r.keys.Int("MF\\N", 3, frames) || frames < 1)
        frames = 1;
    if (s.is1553 && frames != 1) {
        r.keys.Log(169, kCaptionIllegalValueFound);
        frames = 1;
        r.corrected = true;
    }
    (void)s.SetMinorFrameCount(owner, frames);
    int words = 0;
    if (!r.keys.Int("MF1", 4, words) || words < 1)
        words = 1;
    if (!s.SetWordsPerMinorFrame(owner, words, true))
        return false;
    for (FrameWordPosition& position : s.fwps)
        position.wordLength = s.commonWordLength;
    (void)r.keys.Int("MF2", 5, s.bitsPerMinorFrame);
    ReadText(r, "MF3", 3, s.syncType);
    if (s.is1553 && !s.syncType.empty() && s.syncType.compare(0, 3, "FPT") != 0) {
        r.keys.Log(170, kCaptionIllegalValueFound);
        s.syncType = "FPT";
        r.corrected = true;
    }
    return true;
}

// MF5 as shown: binary digits in threes from the right, or hexadecimal in fours with the flag.
// Answers the pattern's length: MF5 is binary in the file, so its length is its number of digits
// whatever the display (hexadecimal digits would hide leading zero bits).
[[nodiscard]] int ReadSyncPatternText(PReading& r)
{
    PcmStream& s = r.stream;
    s.syncPattern.clear();
    std::string value;
    if (!r.keys.Text("MF5", 0, value))
        return 0;
    // Blanks only group the digits: they are removed before the pattern's limit is applied.
    RemoveChar(value, ' ');
    if (value.size() > static_cast<size_t>(kMaxSyncPatternBits)) {
        r.keys.Note(FormatText("%sMF5 holds %zu digits; a frame sync pattern has at most %d, the first %d are kept.",
                               r.keys.Prefix().c_str(), value.size(), kMaxSyncPatternBits, kMaxSyncPatternBits));
        value.resize(static_cast<size_t>(kMaxSyncPatternBits));
        r.corrected = true;
    }
    if (!IsBinaryText(value)) {
        r.keys.Log(206, kCaptionIllegalValueFound, r.keys.Prefix(), value);
        return 0;
    }
    s.syncPattern = ShowSyncDigits(value, s.hexSyncFlag);
    return static_cast<int>(value.size());
}

// Steps MF4 .. SYNC4: the sync pattern and its length.
void ReadSyncPattern(PReading& r)
{
    PcmStream& s = r.stream;
    int length = 0;
    (void)r.keys.Int("MF4", 0, length);
    if (s.is1553 && length != 24) {
        r.keys.Log(171, kCaptionIllegalValueFound);
        length = 24;
        r.corrected = r.lengthsRepaired = true;
    }
    const int counted = ReadSyncPatternText(r);
    if (s.is1553) {
        const char* wanted = s.hexSyncFlag ? k1553SyncHex : k1553SyncBinary;
        if (s.syncPattern != wanted) {
            r.keys.Log(172, kCaptionIllegalValueFound);
            length = 24;
            s.syncPattern = wanted;
            r.corrected = r.lengthsRepaired = true;
        }
    } else if (counted != length) {
        r.keys.Log(198, kCaptionIllegalValueFound, length, counted);
        length = counted;
        r.corrected = r.lengthsRepaired = true;
    }
    s.syncPatternLength = length;
    // A recorder's unsynchronised stream gives MF4 alone: it is written back so.
    s.syncLengthOnly = r.keys.Has("MF4") && !r.keys.Has("MF5");
    s.SetFwpWordLength(0, length);
    s.SetFwpType(0, kFwpSyncPattern);
    for (int i = 0; i < 4; ++i)
        ReadText(r, FormatText("SYNC%d", i + 1).c_str(), 2, s.syncCriteria[static_cast<size_t>(i)]);
}

// The MFW1-k/MFW2-k pairs; false when cancelled.
[[nodiscard]] bool ReadWordLengths(PReading& r)
{
    PcmStream& s = r.stream;
    for (int k = 1;; ++k) {
        if (Cancelled(r.keys.Owner()))
            return false;
        int word = 0;
        if (!r.keys.Int(FormatText("MFW1-%d", k), 0, word))
            return true;
        int length = 0;
        const std::string lengthCode = FormatText("MFW2-%d", k);
        if (!r.keys.Int(lengthCode, 0, length)) {
            r.keys.Log(175, kCaptionErrorReadingTmats, word, lengthCode);
            r.corrected = r.lengthsRepaired = true;
        } else if (word < 1 || word >= s.wordsPerMinorFrame) {
            r.keys.Log(173, kCaptionErrorReadingPcm, word, s.wordsPerMinorFrame, s.wordsPerMinorFrame - 1);
        } else if (length < 1) {
            r.keys.Log(174, kCaptionErrorReadingPcm, word);
            r.corrected = r.lengthsRepaired = true;
        } else {
            s.SetFwpWordLength(word, length);
        }
    }
}

// IDC7 (start) or IDC9 (end) frame with its repairs; true when the frame was repaired.
bool ReadCounterFrame(PReading& r, IdCounterDefinition& counter, int n, bool start)
{
    const int frames = r.stream.minorFrameCount;
    const std::string code = FormatText(start ? "IDC7-%d" : "IDC9-%d", n);
    std::string& field = start ? counter.startFrame : counter.endFrame;
    const bool present = r.keys.Text(code, 3, field);
    const int value = TextToInt(field);
    const int low = start ? 1 : TextToInt(counter.startFrame);
    if (present && value >= low && value <= frames)
        return false;
    const std::string found = present ? field : std::string("<none>");
    const int fallback = start ? 1 : frames;
    r.keys.Log(201, kCaptionIllegalValueFound, counter.name, start ? "starting" : "ending", r.keys.Prefix(), code,
               found, start ? 1 : low, frames, fallback);
    field = std::to_string(fallback);
    r.corrected = true;
    return true;
}

// IDC2 .. IDC10 of ID counter n, with the end value worked out from the others.
void ReadCounterFields(PReading& r, IdCounterDefinition& counter, int n)
{
    PGroupKeys& keys = r.keys;
    (void)keys.Text(FormatText("IDC2-%d", n), 2, counter.wordLength);
    const std::string msbCode = FormatText("IDC3-%d", n);
    // Nothing in the model rests on the start bit: a value below 1 is reported and written back as
    // the file gave it.
    if (keys.Text(msbCode, 2, counter.msbStartBit) && TextToInt(counter.msbStartBit) < 1)
        keys.Note(FormatText("ID Counter '%s': the MSB Start Bit field (%s%s) is '%s'; it must be 1 or more. "
                             "The value is kept as read.",
                             counter.name.c_str(), keys.Prefix().c_str(), msbCode.c_str(),
                             counter.msbStartBit.c_str()));
    if (counter.msbStartBit.empty())
        counter.msbStartBit = "1";
    const std::string lengthCode = FormatText("IDC4-%d", n);
    if (!keys.Text(lengthCode, 2, counter.counterLength) && !counter.wordLength.empty()) {
        counter.counterLength = counter.wordLength;
        keys.Log(199, kCaptionErrorReadingPcm, keys.Prefix(), lengthCode, counter.wordLength);
    }
    (void)keys.Text(FormatText("IDC5-%d", n), 1, counter.transferOrder);
    if (!keys.Text(FormatText("IDC6-%d", n), 3, counter.initialValue))
        counter.initialValue = "1";
    bool framesRepaired = ReadCounterFrame(r, counter, n, true);
    (void)keys.Text(FormatText("IDC8-%d", n), 3, counter.endValue);
    framesRepaired = ReadCounterFrame(r, counter, n, false) || framesRepaired;
    if (!keys.Text(FormatText("IDC10-%d", n), 3, counter.countDirection))
        counter.countDirection = "INC";
    int result = 0;
    // No rule gives the end value of another direction; a value that agrees needs nothing.
    if (!IdCounterEndValue(counter, result) || (result == TextToInt(counter.endValue) && !counter.endValue.empty()))
        return;
    // The end value follows from the others: it is worked out when missing or when a frame it
    // rests on was repaired; a value that only disagrees is the file's own and is kept.
    const std::string code = FormatText("IDC8-%d", n);
    if (counter.endValue.empty() || framesRepaired) {
        keys.Log(209, kCaptionErrorReadingPcm, keys.Prefix(), code, counter.name, counter.endValue, result);
        counter.endValue = std::to_string(result);
        r.corrected = true;
    } else {
        keys.Note(FormatText("ID Counter '%s': the end value (%s%s) is %s, but initial value, frames and count "
                             "direction give %d. The value is kept as read.",
                             counter.name.c_str(), keys.Prefix().c_str(), code.c_str(), counter.endValue.c_str(),
                             result));
    }
}

// IDC1 of slot j: its word becomes the ID counter word. A word outside the frame, or one that
// already is an ID counter word or a subframe column, is refused with a log line; the counter is
// then kept without a word and the value read is written back unchanged.
void PlaceIdCounterWord(PReading& r, IdCounterDefinition& counter, int j)
{
    PcmStream& s = r.stream;
    PGroupKeys& keys = r.keys;
    const std::string code = FormatText("IDC1-%d", j + 1);
    const std::string* text = keys.Raw(code, 0);
    if (text == nullptr)
        return;
    const int word = TextToInt(*text);
    if (word < 1 || word >= s.wordsPerMinorFrame) {
        keys.Log(179, kCaptionErrorReadingPcm, counter.name, word, s.wordsPerMinorFrame, s.wordsPerMinorFrame - 1);
    } else if (s.GetFwpType(word) != kFwpDataWord) {
        keys.Note(FormatText("ID Counter '%s': %s%s names frame word position %d, which is already an ID counter "
                             "word or a subframe column. The ID counter is kept without its word.",
                             counter.name.c_str(), keys.Prefix().c_str(), code.c_str(), word));
    } else {
        s.SetFwpType(word, kFwpIdCounterWord);
        s.SetFwpIdCounterIndex(word, j);
        return;
    }
    counter.unplacedWord = *text;
    r.corrected = true;
}

// One ID counter slot j; false when cancelled or its subframes failed.
[[nodiscard]] bool ReadIdCounter(PReading& r, int j)
{
    PcmStream& s = r.stream;
    PGroupKeys& keys = r.keys;
    const int n = j + 1;
    const std::string nameCode = FormatText("ISF1-%d", n);
    std::string name;
    if (!keys.Text(nameCode, kMaxNameLength, name)) {
        name = MakeIdCounterName();
        keys.Log(202, kCaptionVexa, keys.Prefix(), nameCode, n, name);
    }
    if (IdCounterNameExists(name)) {
        keys.Log(204, kCaptionErrorReadingPcm, name, keys.Prefix(), nameCode);
        // Dropped whole with its subframes, as the log says: no part of it is written back alone.
        for (const char* base : {"ISF1", "ISF2", "SF\\N"})
            keys.MarkRead(FormatText("%s-%d", base, n));
        for (int i = 1; i <= 10; ++i)
            keys.MarkRead(FormatText("IDC%d-%d", i, n));
        for (int i = 1; i <= 6; ++i)
            keys.MarkRead(FormatText("SF%d-%d", i, n));
        return true;
    }
    IdCounterDefinition& counter = s.idCounters[static_cast<size_t>(j)];
    counter.name = name;
    const std::string typeCode = FormatText("ISF2-%d", n);
    if (!keys.Text(typeCode, 2, counter.type)) {
        counter.type = "ID";
        keys.Log(200, kCaptionErrorReadingPcm, keys.Prefix(), typeCode);
        r.corrected = true;
    }
    PlaceIdCounterWord(r, counter, j);
    ReadCounterFields(r, counter, n);
    if (HasFrameTriples(r.edition))
        return true;
    return LoadSubframes(keys, counter, j, r.corrected, &r.naming);
}

// The ID counter table; false when cancelled. The slots follow the ID counters the group holds:
// a larger ISF\N adds no counters of its own, and the counters beyond a smaller one are kept unread.
[[nodiscard]] bool ReadIdCounters(PReading& r)
{
    PcmStream& s = r.stream;
    int declared = 0;
    (void)r.keys.Int("ISF\\N", 0, declared);
    if (declared > kMaxIdCounters) {
        r.keys.Log(177, kCaptionVexaError, kMaxIdCounters);
        declared = kMaxIdCounters;
        r.corrected = true;
    }
    const int present = std::min(r.keys.HighestIndex({"ISF1", "ISF2", "IDC1", "IDC2", "IDC3", "IDC4", "IDC5", "IDC6",
                                                       "IDC7", "IDC8", "IDC9", "IDC10"}),
                                 kMaxIdCounters);
    // Counters beyond the count are not the stream's, as the parser kit reads it: their commands are
    // kept as the file has them, and a save gives the kit nothing it did not read before.
    const int slots = std::min(present, declared);
    if (present > declared)
        r.keys.Note(FormatText("%sISF\\N is %d, but the P group defines ID counters up to number %d; those beyond "
                               "the count are not read, and are written back as the file has them.",
                               r.keys.Prefix().c_str(), declared, present));
    SetProgress(r.keys.Owner(), 30);
    int read = 0;
    if (slots >= 1) {
        s.idCounters.assign(static_cast<size_t>(slots), IdCounterDefinition{});
        for (int j = 0; j < slots; ++j) {
            if (Cancelled(r.keys.Owner()))
                return false;
            if (!ReadIdCounter(r, j))
                return false;
            ++read;
        }
        if (HasFrameTriples(r.edition))
            ExpandWordFrameColumns(r.keys.Owner());
    }
    const int named = CountIdCounters();
    if (named != read || present < declared) {
        r.keys.Log(203, kCaptionErrorReadingPcm, declared, named);
        r.corrected = true;
    }
    return true;
}

// Marks a count key of a kept work file: "code:count", the count already read and bounded.
constexpr int kCountCode = -2;

// Copies the listed keys into a kept work file (always created); count keys as integers.
void WriteKeptFile(PGroupKeys& keys, const char* fileName, const std::vector<std::pair<std::string, int>>& codes)
{
    FileStream file = OpenWorkFile("%s", "w", fileName);
    if (!file)
        return;
    for (const auto& [code, limit] : codes) {
        if (limit == kCountCode) {
            const size_t colon = code.find(':');
            (void)WriteTmatsIntAttribute(file, keys.Prefix().c_str(), "%s", TextToInt(code.substr(colon + 1)),
                                         code.substr(0, colon).c_str());
            continue;
        }
        const std::string* value = keys.Raw(code, limit);
        if (value == nullptr)
            continue;
        (void)WriteTmatsAttribute(file, keys.Prefix().c_str(), "%s", value->c_str(), code.c_str());
    }
    (void)file.Close();
}

// The indexed codes base-1 .. base-count of a count key. A count beyond the entries the group
// holds is cut to them, with a line in the log: the count is written back as the entries kept.
void AddIndexed(PReading& r, std::vector<std::pair<std::string, int>>& codes, const char* countCode,
                std::initializer_list<std::pair<const char*, int>> bases)
{
    PGroupKeys& keys = r.keys;
    int count = 0;
    if (!keys.Int(countCode, 0, count))
        return;  // no count: no entries are looked for
    int held = 0;
    for (const auto& [base, limit] : bases)
        held = std::max(held, keys.HighestIndex(base));
    if (count > held) {
        keys.Note(FormatText("%s%s is %d, but the P group holds no more than %d of its entries; only %d are kept.",
                             keys.Prefix().c_str(), countCode, count, held, held));
        r.corrected = true;
        count = held;
    }
    codes.emplace_back(FormatText("%s:%d", countCode, count), kCountCode);
    for (int k = 1; k <= count; ++k)
        for (const auto& [base, limit] : bases)
            codes.emplace_back(FormatText("%s-%d", base, k), limit);
}

void WriteMinorFrameFilterFile(PReading& r)
{
    std::vector<std::pair<std::string, int>> codes{{"MFF\\FDT", -1}};
    AddIndexed(r, codes, "MFF\\N", {{"MFF\\MFN", -1}});
    WriteKeptFile(r.keys, kWorkFileMinorFrameFilter, codes);
}

void WriteFormatChangeFiles(PReading& r)
{
    PGroupKeys& keys = r.keys;
    std::vector<std::pair<std::string, int>> codes{{"FFI1", 4}, {"FFI2", 64}};
    AddIndexed(r, codes, "MLC\\N", {{"MLC1", 16}, {"MLC2", 32}});
    AddIndexed(r, codes, "FSC\\N", {{"FSC1", 16}, {"FSC2", 32}});
    WriteKeptFile(keys, kWorkFileFormatChange, codes);
    WriteKeptFile(keys, kWorkFileAlternateTag, {{"ALT\\N", 3}, {"ALT1", 2}, {"ALT2", 2}, {"ALT3", 2}, {"ALT4", 1}});
}

// Steps of the asynchronous formats: AEF, then the kept FFI/ALT files, then ADM.
void ReadAsyncFormats(PReading& r)
{
    PcmStream& s = r.stream;
    UserInteraction* owner = r.keys.Owner();
    SetStatusText(owner, 2, "Initializing Asynchronous Embedded PCM Formats");
    int embedded = 0;
    (void)r.keys.Int("AEF\\N", 0, embedded);
    int read = 0;
    if (embedded > kMaxAsyncFormats) {
        r.keys.Log(187, 99, kMaxAsyncFormats);
    } else {
        s.asyncFormatCount = embedded;
        for (int n = 1; n <= embedded; ++n)
            read += LoadAsyncEmbeddedFormats(r.keys, n, read + 1) ? 1 : 0;
        s.asyncFormatCount = read;
    }
    SetProgress(owner, 85);
    WriteFormatChangeFiles(r);
    SetProgress(owner, 90);
    SetStatusText(owner, 2, "Initializing Asynchronous Data Merge Formats");
    int merged = 0;
    (void)r.keys.Int("ADM\\N", 0, merged);
    if (read + merged > kMaxAsyncFormats) {
        r.keys.Log(215, 99, kMaxAsyncFormats);
        return;
    }
    s.asyncFormatCount = read + merged;
    int mergedRead = 0;
    for (int n = 1; n <= merged; ++n)
        mergedRead += LoadAsyncDataMerge(r.keys, n, read + mergedRead + 1) ? 1 : 0;
    s.asyncFormatCount = read + mergedRead;
}

// COM, with the non-standard PCM code taken out of the comment tag when D1 is "OTHER".
void ReadComment(PReading& r)
{
    PcmStream& s = r.stream;
    (void)r.keys.Text("COM", 0, s.comment);
    if (s.pcmCode != "OTHER") {
        s.nonStandardPcmCode.clear();  // no code of an earlier stream carries over
        return;
    }
    std::string tag;
    std::string text;
    SplitCommentTag(s.comment, tag, text);
    (void)GetCommentTagValue(tag, "D1", s.nonStandardPcmCode);
    SetCommentTagValue(tag, "D1", "");
    s.comment = tag + text;
}

// MF2 is the file's own count: with word lengths as the file describes them it is kept even where
// it differs from their sum (some files count the sync pattern as several words). It is worked out
// when missing, or when a repair changed a length.
void ReadBitsPerMinorFrame(PReading& r)
{
    PcmStream& s = r.stream;
    PGroupKeys& keys = r.keys;
    int asRead = 0;
    const bool present = keys.Int("MF2", 5, asRead) && asRead >= 1;
    long long sum = 0;
    for (const FrameWordPosition& position : s.fwps)
        sum += position.wordLength;
    if (present && !r.lengthsRepaired) {
        if (sum != asRead)
            keys.Note(FormatText("%sMF2 is %d, but the word lengths of the format add up to %lld bits. The value is "
                                 "kept as read.",
                                 keys.Prefix().c_str(), asRead, sum));
        return;
    }
    if (s.UpdateBitsPerMinorFrame()) {
        keys.Log(176, kCaptionErrorReadingPcm, asRead, s.bitsPerMinorFrame);
        r.corrected = true;
    }
}

// True when the group describes a format at all (not only its link name, say).
[[nodiscard]] bool HasFormatKeys(const PGroupKeys& keys)
{
    for (const char* code : {"TF", "F1", "MF\\N", "MF1", "MF2", "MF4", "MF5"})
        if (keys.Has(code))
            return true;
    return false;
}

// A group without a format gets a new one from the settings, as a missing group would; its other
// commands stay.
[[nodiscard]] int ReadEmptyPGroup(PReading& r)
{
    PcmStream& s = r.stream;
    r.keys.Note(FormatText("The P group of data link '%s' holds no format definition. A new format is made from "
                           "the settings.",
                           s.dataLinkName.c_str()));
    if (CreateDefaultPcmFormat(r.keys.Owner()) < 0)
        return -1;
    // The link attributes the group does give win over the settings.
    const std::pair<const char*, std::string*> texts[] = {
        {"D1", &s.pcmCode},          {"D3", &s.encrypted},        {"D4", &s.polarity},
        {"D5", &s.autoPolarity},     {"D6", &s.dataDirection},    {"D7", &s.dataRandomized},
        {"D8", &s.randomizerLength}, {"F2", &s.wordTransferOrder}, {"F3", &s.parity},
        {"F4", &s.parityTransferOrder}, {"MF3", &s.syncType},     {"SYNC1", &s.syncCriteria[0]},
        {"SYNC2", &s.syncCriteria[1]}, {"SYNC3", &s.syncCriteria[2]}, {"SYNC4", &s.syncCriteria[3]}};
    const int limits[] = {6, 1, 1, 1, 1, 1, 3, 1, 2, 1, 3, 2, 2, 2, 2};
    for (size_t i = 0; i < std::size(texts); ++i)
        if (r.keys.Has(texts[i].first))
            ReadText(r, texts[i].first, limits[i], *texts[i].second);
    if (r.keys.Has("D2")) {
        std::string bitRate;
        ReadText(r, "D2", kMaxBitRateText, bitRate);
        s.SetBitRate(bitRate);
    }
    ReadComment(r);
    s.keptPCommands = r.keys.UnreadCommands();
    return 1;
}

// What a 1553 format has none of: ID counters, the minor frame filter, the format switch and
// alternate tag files, and the asynchronous formats. False when cancelled.
[[nodiscard]] bool ReadFormatParts(PReading& r)
{
    PcmStream& s = r.stream;
    UserInteraction* owner = r.keys.Owner();
    if (!ReadIdCounters(r))
        return false;
    SetProgress(owner, 80);
    // Columns take their final depth now so that asynchronous formats can be placed in any row.
    for (int fwp = 0; fwp < s.wordsPerMinorFrame; ++fwp)
        (void)s.AllocateFwpRows(owner, fwp);
    if (HasMinorFrameFilter(r.edition)) {
        SetStatusText(owner, 2, "Initializing Minor Frame Filtering Commands");
        WriteMinorFrameFilterFile(r);
    }
    ReadAsyncFormats(r);
    return true;
}

[[nodiscard]] int ReadOpenPGroup(UserInteraction* owner, FileStream& file)
{
    PcmStream& s = ThePcmStream();
    PGroupKeys keys(owner, file, FormatText("P-%d\\", s.pGroupNumber));
    PReading r{keys, s, Globals().documentEdition, false, false, {}};
    if (!HasFormatKeys(keys))
        return ReadEmptyPGroup(r);
    ReadLinkAttributes(r);
    if (!ReadFrameSizes(r))
        return -1;
    SetProgress(owner, 20);
    if (Cancelled(owner))
        return -1;
    ReadSyncPattern(r);
    if (!ReadWordLengths(r))
        return -1;
    ReadBitsPerMinorFrame(r);
    s.asyncFormatCount = 0;
    s.formatPartsUnread = s.is1553;
    if (!s.is1553 && !ReadFormatParts(r))
        return -1;
    ReadComment(r);
    s.keptPCommands = keys.UnreadCommands();
    return r.corrected ? 1 : 0;
}

}  // namespace

int ReadPcmFormat(UserInteraction* owner)
{
    PcmStream& s = ThePcmStream();
    SetProgress(owner, 10);
    s.pGroupNumber = FindDataLink(owner, 'P', s.dataLinkName);
    FileStream file;
    if (s.pGroupNumber > 0)
        file = OpenWorkFile(kWorkFilePcmFormat, "r", s.pGroupNumber);
    if (!file) {
        (void)DisplayMessage(owner, kNewFormatNotice, kCaptionVexa, kIconInformation);
        s.pGroupNumber = std::abs(s.pGroupNumber);
        return CreateDefaultPcmFormat(owner);
    }
    const int result = ReadOpenPGroup(owner, file);
    (void)file.Close();
    return result;
}

int ReadUnreadPcmFormat(UserInteraction* owner)
{
    PcmStream& s = ThePcmStream();
    if (!s.formatPartsUnread || s.is1553)
        return 0;
    s.formatPartsUnread = false;
    // The P group work file holds the parts as read: a commit of the 1553 format wrote them back so.
    FileStream file = OpenWorkFile(kWorkFilePcmFormat, "r", s.pGroupNumber);
    if (!file)
        return 0;
    PGroupKeys keys(owner, file, FormatText("P-%d\\", s.pGroupNumber));
    PReading r{keys, s, Globals().documentEdition, false, false, {}};
    s.asyncFormatCount = 0;
    if (!ReadFormatParts(r))
        return -1;
    // What this reading took is the model's now; the rest stays kept.
    std::unordered_set<std::string> unread;
    for (const KeptCommand& command : keys.UnreadCommands())
        unread.insert(command.Code());
    std::erase_if(s.keptPCommands, [&unread](const KeptCommand& kept) { return unread.count(kept.Code()) == 0; });
    return r.corrected ? 1 : 0;
}

int CreateDefaultPcmFormat(UserInteraction* owner)
{
    PcmStream& s = ThePcmStream();
    // A new format starts without the comment or PCM code text of the stream loaded before it.
    s.comment.clear();
    s.nonStandardPcmCode.clear();
    IniFile ini(Globals().iniPath);
    const auto text = [&ini](const char* key, size_t limit, const char* fallback = "") {
        return ini.GetText(kSectionVexa, key, fallback, limit);
    };
    s.pcmCode = text("PD1", 6);
    s.SetBitRate(text("PD2", kMaxBitRateText));
    std::string* const dFields[] = {&s.encrypted, &s.polarity, &s.autoPolarity, &s.dataDirection, &s.dataRandomized};
    for (int i = 0; i < 5; ++i)
        *dFields[i] = text(FormatText("PD%d", i + 3).c_str(), 1);
    s.randomizerLength = text("PD8", 3);
    s.typeFormat = text("PTF", 4, "ONE");
    if (s.typeFormat.empty())
        s.typeFormat = "ONE";
    // Settings that describe no frame (a zero word length, no frame, no word) take the defaults.
    s.commonWordLength = DefaultCommonWordLength();
    s.wordTransferOrder = text("PF2", 1);
    s.parity = text("PF3", 2);
    s.parityTransferOrder = text("PF4", 1);
    s.minorFrameCount = std::max(ini.GetInt(kSectionVexa, "PMFN", 1), 1);
    (void)s.SetMinorFrameCount(owner, s.minorFrameCount);
    if (!s.SetWordsPerMinorFrame(owner, std::max(ini.GetInt(kSectionVexa, "PMF1", 1), 1), true))
        return -1;
    s.syncType = text("PMF3", 3);
    if (s.HasFormat()) {
        s.SetFwpWordLength(0, s.commonWordLength);
        s.SetFwpType(0, kFwpSyncPattern);
        // Blanks only group the digits: they go before the pattern's limit is applied.
        std::string digits = text("PMF5", kMaxSyncPatternText, kDefaultSyncPattern);
        RemoveChar(digits, ' ');
        digits = CutText(digits, kMaxSyncPatternBits);
        if (s.SetFrameSyncPattern(owner, ShowSyncDigits(digits, s.hexSyncFlag)) && s.hexSyncFlag &&
            IsBinaryText(digits)) {
            // The setting is binary: its length is its number of digits, leading zero bits included.
            s.syncPatternLength = static_cast<int>(digits.size());
            s.SetFwpWordLength(0, s.syncPatternLength);
            (void)s.UpdateBitsPerMinorFrame();
        }
    }
    for (int i = 0; i < 4; ++i)
        s.syncCriteria[static_cast<size_t>(i)] = text(FormatText("PSYNC%d", i + 1).c_str(), 2);
    return 0;
}

}  // namespace vexa
