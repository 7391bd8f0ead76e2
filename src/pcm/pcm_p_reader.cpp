// src/pcm/pcm_p_reader.cpp: the P group reader (frame attributes, word lengths, ID counters, subframes).
#include <algorithm>
#include <strings.h>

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
    SubframeNaming naming;  // subframe names stored so far
};

[[nodiscard]] bool Cancelled(UserInteraction* owner) { return CancelRequested(owner); }

// |digits| written in groups of |group| counted from the right, single blanks between groups.
[[nodiscard]] std::string GroupDigitsFromRight(const std::string& digits, size_t group, size_t maxLength)
{
    std::string grouped;
    const size_t head = digits.size() % group;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - head) % group == 0 && i >= head)
            grouped += ' ';
        grouped += digits[i];
    }
    return CutText(grouped, static_cast<int>(maxLength));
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
    (void)r.keys.Int("F1", 2, s.commonWordLength);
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

// MF5 as stored: binary digits in threes from the right, or hexadecimal in fours with the flag.
void ReadSyncPatternText(PReading& r)
{
    PcmStream& s = r.stream;
    s.syncPattern.clear();
    std::string value;
    if (!r.keys.Text("MF5", kMaxSyncPatternBits, value))
        return;
    RemoveChar(value, ' ');
    if (!IsBinaryText(value)) {
        r.keys.Log(206, kCaptionIllegalValueFound, r.keys.Prefix(), value);
        return;
    }
    if (s.hexSyncFlag) {
        const std::string hex = BinaryToHex(value);
        if (!hex.empty())
            s.syncPattern = GroupDigitsFromRight(hex, 4, kMaxSyncPatternText);
    } else {
        s.syncPattern = GroupDigitsFromRight(value, 3, kMaxSyncPatternText);
    }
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
        r.corrected = true;
    }
    ReadSyncPatternText(r);
    if (s.is1553) {
        const char* wanted = s.hexSyncFlag ? k1553SyncHex : k1553SyncBinary;
        if (s.syncPattern != wanted) {
            r.keys.Log(172, kCaptionIllegalValueFound);
            length = 24;
            s.syncPattern = wanted;
            r.corrected = true;
        }
    } else {
        std::string digits = s.syncPattern;
        RemoveChar(digits, ' ');
        const int counted = s.hexSyncFlag ? HexSignificantBits(digits) : static_cast<int>(digits.size());
        if (counted != length) {
            r.keys.Log(198, kCaptionIllegalValueFound, length, counted);
            length = counted;
            r.corrected = true;
        }
    }
    s.syncPatternLength = length;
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
            r.corrected = true;
        } else if (word < 1 || word >= s.wordsPerMinorFrame) {
            r.keys.Log(173, kCaptionErrorReadingPcm, word, s.wordsPerMinorFrame, s.wordsPerMinorFrame - 1);
        } else if (length < 1) {
            r.keys.Log(174, kCaptionErrorReadingPcm, word);
            r.corrected = true;
        } else {
            s.SetFwpWordLength(word, length);
        }
    }
}

// IDC7 (start) or IDC9 (end) frame with its repairs.
void ReadCounterFrame(PReading& r, IdCounterDefinition& counter, int n, bool start)
{
    const int frames = r.stream.minorFrameCount;
    const std::string code = FormatText(start ? "IDC7-%d" : "IDC9-%d", n);
    std::string& field = start ? counter.startFrame : counter.endFrame;
    const bool present = r.keys.Text(code, 3, field);
    const int value = TextToInt(field);
    const int low = start ? 1 : TextToInt(counter.startFrame);
    if (present && value >= low && value <= frames)
        return;
    const std::string found = present ? field : std::string("<none>");
    const int fallback = start ? 1 : frames;
    r.keys.Log(201, kCaptionIllegalValueFound, counter.name, start ? "starting" : "ending", r.keys.Prefix(), code,
               found, start ? 1 : low, frames, fallback);
    field = std::to_string(fallback);
    r.corrected = true;
}

// IDC2 .. IDC10 of ID counter n, with the end value worked out from the others.
void ReadCounterFields(PReading& r, IdCounterDefinition& counter, int n)
{
    PGroupKeys& keys = r.keys;
    (void)keys.Text(FormatText("IDC2-%d", n), 2, counter.wordLength);
    const std::string msbCode = FormatText("IDC3-%d", n);
    if (keys.Text(msbCode, 2, counter.msbStartBit) && TextToInt(counter.msbStartBit) < 1) {
        keys.Log(210, kCaptionIllegalValueFound, counter.name, keys.Prefix(), msbCode, counter.msbStartBit);
        r.corrected = true;
        counter.msbStartBit = "1";
    }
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
    ReadCounterFrame(r, counter, n, true);
    (void)keys.Text(FormatText("IDC8-%d", n), 3, counter.endValue);
    ReadCounterFrame(r, counter, n, false);
    if (!keys.Text(FormatText("IDC10-%d", n), 3, counter.countDirection))
        counter.countDirection = "INC";
    const bool increasing = ::strcasecmp(counter.countDirection.c_str(), "INC") == 0;
    const bool decreasing = ::strcasecmp(counter.countDirection.c_str(), "DEC") == 0;
    if (!increasing && !decreasing)
        return;  // no rule gives the end value of another direction
    const int span = TextToInt(counter.endFrame) - TextToInt(counter.startFrame);
    int result = TextToInt(counter.initialValue) + (increasing ? span : -span);
    if (result == TextToInt(counter.endValue) && !counter.endValue.empty())
        return;
    result = std::max(result, 1);
    keys.Log(209, kCaptionErrorReadingPcm, keys.Prefix(), FormatText("IDC8-%d", n), counter.name, counter.endValue,
             result);
    counter.endValue = std::to_string(result);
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
    int word = 0;
    if (keys.Int(FormatText("IDC1-%d", n), 0, word)) {
        if (word < 1 || word >= s.wordsPerMinorFrame) {
            keys.Log(179, kCaptionErrorReadingPcm, name, word, s.wordsPerMinorFrame, s.wordsPerMinorFrame - 1);
            r.corrected = true;
            return true;
        }
        s.SetFwpType(word, kFwpIdCounterWord);
        s.SetFwpIdCounterIndex(word, j);
    }
    ReadCounterFields(r, counter, n);
    if (HasFrameTriples(r.edition))
        return true;
    return LoadSubframes(keys, counter, j, r.corrected, &r.naming);
}

// The ID counter table; false when cancelled.
[[nodiscard]] bool ReadIdCounters(PReading& r)
{
    PcmStream& s = r.stream;
    int slots = 0;
    (void)r.keys.Int("ISF\\N", 0, slots);
    if (slots > kMaxIdCounters) {
        r.keys.Log(177, kCaptionVexaError, kMaxIdCounters);
        slots = kMaxIdCounters;
        r.corrected = true;
    }
    SetProgress(r.keys.Owner(), 30);
    if (slots >= 1) {
        s.idCounters.assign(static_cast<size_t>(slots), IdCounterDefinition{});
        for (int j = 0; j < slots; ++j) {
            if (Cancelled(r.keys.Owner()) || !ReadIdCounter(r, j))
                return false;
        }
        if (HasFrameTriples(r.edition))
            ExpandWordFrameColumns(r.keys.Owner());
    }
    const int named = CountIdCounters();
    if (named != slots) {
        r.keys.Log(203, kCaptionErrorReadingPcm, slots, named);
        r.corrected = true;
    }
    return true;
}

// Copies the listed keys into a kept work file (always created); count keys as integers.
void WriteKeptFile(PGroupKeys& keys, const char* fileName, const std::vector<std::pair<std::string, int>>& codes)
{
    FileStream file = OpenWorkFile("%s", "w", fileName);
    if (!file)
        return;
    for (const auto& [code, limit] : codes) {
        const std::string* value = keys.Raw(code, limit);
        if (value == nullptr)
            continue;
        if (code.find("\\N") != std::string::npos && limit == 0)
            (void)WriteTmatsIntAttribute(file, keys.Prefix().c_str(), "%s", std::max(TextToInt(*value), 0),
                                         code.c_str());
        else
            (void)WriteTmatsAttribute(file, keys.Prefix().c_str(), "%s", value->c_str(), code.c_str());
    }
    (void)file.Close();
}

// The indexed codes base-1 .. base-count of a count key.
void AddIndexed(PGroupKeys& keys, std::vector<std::pair<std::string, int>>& codes, const char* countCode,
                std::initializer_list<std::pair<const char*, int>> bases)
{
    codes.emplace_back(countCode, 0);
    int count = 0;
    (void)keys.Int(countCode, 0, count);
    for (int k = 1; k <= count; ++k)
        for (const auto& [base, limit] : bases)
            codes.emplace_back(FormatText("%s-%d", base, k), limit);
}

void WriteMinorFrameFilterFile(PGroupKeys& keys)
{
    std::vector<std::pair<std::string, int>> codes{{"MFF\\FDT", -1}};
    AddIndexed(keys, codes, "MFF\\N", {{"MFF\\MFN", -1}});
    WriteKeptFile(keys, kWorkFileMinorFrameFilter, codes);
}

void WriteFormatChangeFiles(PGroupKeys& keys)
{
    std::vector<std::pair<std::string, int>> codes{{"FFI1", 4}, {"FFI2", 64}};
    AddIndexed(keys, codes, "MLC\\N", {{"MLC1", 16}, {"MLC2", 32}});
    AddIndexed(keys, codes, "FSC\\N", {{"FSC1", 16}, {"FSC2", 32}});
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
    WriteFormatChangeFiles(r.keys);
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
    if (s.pcmCode != "OTHER")
        return;
    std::string tag;
    std::string text;
    SplitCommentTag(s.comment, tag, text);
    (void)GetCommentTagValue(tag, "D1", s.nonStandardPcmCode);
    SetCommentTagValue(tag, "D1", "");
    s.comment = tag + text;
}

[[nodiscard]] int ReadOpenPGroup(UserInteraction* owner, FileStream& file)
{
    PcmStream& s = ThePcmStream();
    PGroupKeys keys(owner, file, FormatText("P-%d\\", s.pGroupNumber));
    PReading r{keys, s, Globals().documentEdition, false, {}};
    ReadLinkAttributes(r);
    if (!ReadFrameSizes(r))
        return -1;
    SetProgress(owner, 20);
    if (Cancelled(owner))
        return -1;
    ReadSyncPattern(r);
    if (!ReadWordLengths(r))
        return -1;
    if (s.UpdateBitsPerMinorFrame()) {
        int asRead = 0;
        (void)keys.Int("MF2", 5, asRead);
        keys.Log(176, kCaptionErrorReadingPcm, asRead, s.bitsPerMinorFrame);
        r.corrected = true;
    }
    if (!s.is1553 && !ReadIdCounters(r))
        return -1;
    SetProgress(owner, 80);
    s.asyncFormatCount = 0;
    if (!s.is1553) {
        // Columns take their final depth now so that asynchronous formats can be placed in any row.
        for (int fwp = 0; fwp < s.wordsPerMinorFrame; ++fwp)
            (void)s.AllocateFwpRows(owner, fwp);
        if (HasMinorFrameFilter(r.edition)) {
            SetStatusText(owner, 2, "Initializing Minor Frame Filtering Commands");
            WriteMinorFrameFilterFile(keys);
        }
        ReadAsyncFormats(r);
    }
    ReadComment(r);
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

int CreateDefaultPcmFormat(UserInteraction* owner)
{
    PcmStream& s = ThePcmStream();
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
    s.commonWordLength = ini.GetInt(kSectionVexa, "PF1", 16);
    s.wordTransferOrder = text("PF2", 1);
    s.parity = text("PF3", 2);
    s.parityTransferOrder = text("PF4", 1);
    s.minorFrameCount = ini.GetInt(kSectionVexa, "PMFN", 1);
    (void)s.SetMinorFrameCount(owner, s.minorFrameCount);
    if (!s.SetWordsPerMinorFrame(owner, ini.GetInt(kSectionVexa, "PMF1", 1), true))
        return -1;
    s.syncType = text("PMF3", 3);
    if (s.HasFormat()) {
        s.SetFwpWordLength(0, s.commonWordLength);
        s.SetFwpType(0, kFwpSyncPattern);
        std::string digits = text("PMF5", kMaxSyncPatternBits, kDefaultSyncPattern);
        RemoveChar(digits, ' ');
        std::string hex = s.hexSyncFlag ? BinaryToHex(digits) : std::string();
        const std::string shown = s.hexSyncFlag && !hex.empty() ? GroupDigitsFromRight(hex, 4, kMaxSyncPatternText)
                                                                : GroupDigitsFromRight(digits, 3, kMaxSyncPatternText);
        (void)s.SetFrameSyncPattern(owner, shown);
    }
    for (int i = 0; i < 4; ++i)
        s.syncCriteria[static_cast<size_t>(i)] = text(FormatText("PSYNC%d", i + 1).c_str(), 2);
    return 0;
}

}  // namespace vexa
