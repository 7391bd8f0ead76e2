// src/conversion/conversion_writer.cpp: the C group writer, the engineering-unit update file, fitted coefficients.
#include "conversion/conversion_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "conversion/conversion_codes.h"
#include "conversion/conversion_store.h"
#include "conversion/sample_rates.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "document/progress_pacing.h"
#include "document/tmats_attributes.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "platform/wildcard.h"
#include "resources/string_table.h"
#include "toolkit/guarded_file.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

constexpr int kMsgUnableTo = 313;
constexpr int kMsgUnableToReadWorkFile = 407;  // "Unable to read '%s' temporary file (%s)."
constexpr std::size_t kOutputChunk = 1 << 20;  // bytes gathered before they go to the output file
constexpr int kMaxUpdateCoefficient = 10;     // the update file lists CO-10 down to CO-1

// The keys an entry is read for. Plain keys first, then the codes of indexed keys ("PS3" of "PS3-n").
enum Slot : uint8_t {
    kTrd1, kTrd2, kTrd3, kTrd4, kTrd5, kTrd6, kTrd7, kPoc1, kPoc2, kPoc3, kPoc4, kMn1, kMn2, kMn3, kMn4,
    kMna, kBfm, kFpf, kBwtCount, kMcCount, kMaCount, kMa1, kMa2, kMa3, kMot1, kMot2, kMot3, kMot4, kMot5,
    kMot6, kSr, kCrt, kDct, kPsCount, kPs1, kPs2, kCoCount, kCo1, kCo, kNpcCount, kNpc1, kNpc, kDpat, kDpa,
    kDptm, kDpno, kDpCount, kDpcCount, kDicCount, kDiciCount, kBtm, kPtm, kVoiE, kVoiD, kVidE, kVidD, kOth,
    kCom, kEuTemplate, kChg, kVexaCmd, kDcn, kPlainCount
};
enum IndexedSlot : uint8_t {
    kBwtb, kBwtv, kMc1i, kMc2i, kMc3i, kMa1i, kMa2i, kMa3i, kPs3, kPs4, kCoi, kNpci, kDpi, kDpci, kDicc, kDicp,
    kIndexedCount
};

// The codes of the slots as written in C groups (upper case, as the lookup compares them).
constexpr std::array<std::string_view, kPlainCount> kPlainCodes{
    "TRD1", "TRD2", "TRD3", "TRD4", "TRD5", "TRD6", "TRD7", "POC1", "POC2", "POC3", "POC4", "MN1", "MN2",
    "MN3", "MN4", "MNA", "BFM", "FPF", "BWT\\N", "MC\\N", "MA\\N", "MA1", "MA2", "MA3", "MOT1", "MOT2", "MOT3",
    "MOT4", "MOT5", "MOT6", "SR", "CRT", "DCT", "PS\\N", "PS1", "PS2", "CO\\N", "CO1", "CO", "NPC\\N", "NPC1",
    "NPC", "DPAT", "DPA", "DPTM", "DPNO", "DP\\N", "DPC\\N", "DIC\\N", "DICI\\N", "BTM", "PTM", "VOI\\E",
    "VOI\\D", "VID\\E", "VID\\D", "OTH", "COM", "EUTEMPLATE", "CHG", "VEXACMD", "DCN"};
constexpr std::array<std::string_view, kIndexedCount> kIndexedCodes{
    "BWTB", "BWTV", "MC1", "MC2", "MC3", "MA1", "MA2", "MA3", "PS3", "PS4", "CO", "NPC", "DP", "DPC", "DICC",
    "DICP"};

// A code of up to 16 bytes, upper-cased, as two numbers: every key of every entry is looked up, so the
// lookup compares integers and allocates nothing.
struct PackedCode {
    uint64_t high = 0;
    uint64_t low = 0;
    auto operator<=>(const PackedCode&) const = default;
};

bool PackCode(std::string_view code, PackedCode& packed)
{
    if (code.size() > 16)
        return false;
    char upper[16] = {};
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
    }
    packed = {};
    for (std::size_t i = 0; i < 8; ++i) {
        packed.high = (packed.high << 8) | static_cast<unsigned char>(upper[i]);
        packed.low = (packed.low << 8) | static_cast<unsigned char>(upper[i + 8]);
    }
    return true;
}

// The slot of each code, sorted by packed code.
template <std::size_t N>
std::vector<std::pair<PackedCode, uint8_t>> SlotTable(const std::array<std::string_view, N>& codes)
{
    std::vector<std::pair<PackedCode, uint8_t>> table;
    for (std::size_t i = 0; i < N; ++i) {
        PackedCode packed;
        (void)PackCode(codes[i], packed);
        table.emplace_back(packed, static_cast<uint8_t>(i));
    }
    std::sort(table.begin(), table.end());
    return table;
}

// The slot of |code| in |table|, or -1.
int FindSlot(const std::vector<std::pair<PackedCode, uint8_t>>& table, std::string_view code)
{
    PackedCode packed;
    if (!PackCode(code, packed))
        return -1;
    const auto found = std::lower_bound(table.begin(), table.end(), packed,
                                        [](const std::pair<PackedCode, uint8_t>& a, const PackedCode& b) {
                                            return a.first < b;
                                        });
    return found != table.end() && found->first == packed ? found->second : -1;
}

int PlainSlot(std::string_view code)
{
    static const auto table = SlotTable(kPlainCodes);
    return FindSlot(table, code);
}

int IndexedSlotOf(std::string_view code)
{
    static const auto table = SlotTable(kIndexedCodes);
    return FindSlot(table, code);
}

struct IndexedValue {
    uint8_t slot = 0;
    int index = 0;
    uint32_t order = 0;
    std::string_view text;
};

// A key that no slot takes: a code this program does not know, written back as read.
struct OtherKey {
    std::string_view key;
    std::string_view value;
};

// One section of a store file as the INI functions read it: the first of repeated keys counts.
struct StoreEntry {
    std::string_view name;
    std::array<std::string_view, kPlainCount> plain{};
    std::array<bool, kPlainCount> present{};
    std::vector<IndexedValue> indexed;  // sorted by slot, index and file order
    std::vector<OtherKey> others;       // in file order
    std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> otherNames;

    [[nodiscard]] std::string_view Get(Slot slot, std::string_view defaultValue = {}) const
    {
        return present[slot] ? plain[slot] : defaultValue;
    }
    [[nodiscard]] std::string_view Get(IndexedSlot slot, int index) const
    {
        const auto found = std::lower_bound(indexed.begin(), indexed.end(), std::pair{slot, index},
                                            [](const IndexedValue& a, const std::pair<IndexedSlot, int>& b) {
                                                return a.slot != b.first ? a.slot < b.first : a.index < b.second;
                                            });
        return found != indexed.end() && found->slot == slot && found->index == index ? found->text
                                                                                      : std::string_view();
    }
};

bool IsIniBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimIni(std::string_view text)
{
    while (!text.empty() && IsIniBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsIniBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

void AddKey(StoreEntry& entry, std::string_view key, std::string_view value)
{
    const ConversionKey parts = SplitConversionKey(key);
    if (!parts.indexed) {
        if (const int slot = PlainSlot(parts.code); slot >= 0) {
            if (!entry.present[slot]) {
                entry.present[slot] = true;
                entry.plain[slot] = value;
            }
            return;
        }
    } else if (const int slot = IndexedSlotOf(parts.code); slot >= 0 && parts.index > 0) {
        entry.indexed.push_back({static_cast<uint8_t>(slot), parts.index, static_cast<uint32_t>(entry.indexed.size()),
                                 value});
        return;
    }
    if (entry.otherNames.insert(key).second)
        entry.others.push_back({key, value});
}

// A key line inside a section: "key=value", key not empty and not a comment; the value as stored.
void ParseKeyLine(StoreEntry& entry, std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view key = TrimIni(line.substr(0, equals));
    if (key.empty() || key.front() == ';' || key.front() == '#')
        return;
    AddKey(entry, key, DecodeConversionValue(TrimIni(line.substr(equals + 1))));
}

// A header is '[' (after blanks) up to the last ']' of the line; its name trimmed.
bool ParseHeaderLine(std::string_view line, std::string_view& name)
{
    const std::string_view trimmed = TrimIni(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return false;
    const std::size_t close = trimmed.rfind(']');
    if (close == 0 || close == std::string_view::npos)
        return false;
    name = TrimIni(trimmed.substr(1, close - 1));
    return true;
}

// The sections of a store file's text, in file order.
std::vector<StoreEntry> ParseStoreFile(std::string_view text)
{
    std::vector<StoreEntry> entries;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        std::string_view name;
        if (ParseHeaderLine(line, name)) {
            entries.emplace_back().name = name;
        } else if (!entries.empty()) {
            ParseKeyLine(entries.back(), line);
        }
    }
    for (StoreEntry& entry : entries)
        std::sort(entry.indexed.begin(), entry.indexed.end(), [](const IndexedValue& a, const IndexedValue& b) {
            return a.slot != b.slot ? a.slot < b.slot : a.index != b.index ? a.index < b.index : a.order < b.order;
        });
    return entries;
}

// The index of the section whose keys each header reads: the first section of that name.
std::vector<std::size_t> FirstSections(const std::vector<StoreEntry>& entries)
{
    std::vector<std::pair<std::size_t, std::size_t>> byHash;  // (hash of the name, index)
    byHash.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        byHash.emplace_back(HashNoCase(entries[i].name), i);
    std::sort(byHash.begin(), byHash.end());
    std::vector<std::size_t> first(entries.size());
    for (std::size_t i = 0; i < byHash.size(); ++i) {
        const std::size_t index = byHash[i].second;
        first[index] = index;
        for (std::size_t k = i; k > 0 && byHash[k - 1].first == byHash[i].first; --k) {
            if (EqualConversionNames(entries[byHash[k - 1].second].name, entries[index].name))
                first[index] = byHash[k - 1].second;
        }
    }
    return first;
}

// The lines of one C group, gathered into the output buffer.
class GroupText {
public:
    GroupText(std::string& out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {}

    void Begin(int group)
    {
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, group);
        (void)error;
        prefix_.assign("C-").append(digits, end).push_back('\\');
    }
    // A value as stored, its work-file escapes undone; nothing when empty.
    void Raw(std::string_view code, std::string_view value)
    {
        if (value.empty())
            return;
        Head(code);
        Value(value);
        Tail();
    }
    // A value with its trailing blanks removed (the name and the calibration counts).
    void Trimmed(std::string_view code, std::string_view value)
    {
        while (!value.empty() && value.back() == ' ')
            value.remove_suffix(1);
        Raw(code, value);
    }
    void Number(std::string_view code, int value)
    {
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error;
        Head(code);
        out_.append(digits, end);
        Tail();
    }
    // An indexed key "code-i".
    void RawIndexed(std::string_view code, int index, std::string_view value)
    {
        if (value.empty())
            return;
        char key[32];
        const std::size_t length = std::min(code.size(), sizeof key - 12);
        std::copy_n(code.data(), length, key);
        key[length] = '-';
        const auto [end, error] = std::to_chars(key + length + 1, key + sizeof key, index);
        (void)error;
        Raw(std::string_view(key, static_cast<std::size_t>(end - key)), value);
    }

private:
    void Head(std::string_view code)
    {
        out_.append(prefix_).append(code).push_back(':');
    }
    // The work-file escapes undone as everywhere (UnescapeNewlines): 0x14 and 0x15 are the line
    // breaks, and a byte after 0x16 is that byte itself (a raw 0x14, 0x15 or 0x16 of the file).
    void Value(std::string_view value)
    {
        const std::size_t start = out_.size();
        out_.append(value);
        if (out_.find_first_of("\x14\x15\x16", start) == std::string::npos)
            return;
        std::string text = out_.substr(start);
        UnescapeNewlines(text);
        out_.replace(start, std::string::npos, text);
    }
    void Tail()
    {
        out_.push_back(';');
        out_.append(lineEnd_);
    }

    std::string& out_;
    std::string_view lineEnd_;
    std::string prefix_;
};

struct WriteRun {
    UserInteraction* owner = nullptr;
    FileStream* out = nullptr;
    std::string buffer;
    int edition = kNewestEdition;
    int group = 0;
    std::unordered_set<std::string> commentFiles;  // names of the comment files in the folder
    std::string folder;
    bool failed = false;      // the output could not be written
    bool readFailed = false;  // a store or comment file could not be read (reported)
};

// The indexes from 1 to |count| for which any of |slots| holds a value, ascending. The writer walks the
// keys present, never up to a count read from a file: a count of two billion costs nothing.
std::vector<int> PresentIndexes(const StoreEntry& entry, std::initializer_list<IndexedSlot> slots, int count)
{
    std::vector<int> indexes;
    for (const IndexedSlot slot : slots) {
        auto it = std::lower_bound(entry.indexed.begin(), entry.indexed.end(), slot,
                                   [](const IndexedValue& a, IndexedSlot b) { return a.slot < b; });
        for (; it != entry.indexed.end() && it->slot == slot && it->index <= count; ++it)
            indexes.push_back(it->index);
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

void WriteCalibrationRows(GroupText& text, const StoreEntry& entry, Slot count, std::string_view countCode,
                          std::array<IndexedSlot, 3> rows, std::array<std::string_view, 3> rowCodes)
{
    const std::string_view stored = entry.Get(count, "N");
    int rowCount = 0;
    if (stored.empty() || stored.front() != 'N') {
        rowCount = LeadingInteger(stored);
        if (rowCount < 0) {
            text.Number(countCode, 0);
            return;
        }
    }
    text.Trimmed(countCode, stored);
    for (const int i : PresentIndexes(entry, {rows[0], rows[1], rows[2]}, rowCount))
        for (std::size_t k = 0; k < rows.size(); ++k)
            text.RawIndexed(rowCodes[k], i, entry.Get(rows[k], i));
}

// DCN through BFM, FPF and the bit weights.
void WriteIdentity(GroupText& text, const StoreEntry& entry, int edition)
{
    text.Trimmed("DCN", entry.name);
    for (Slot slot = kTrd1; slot <= kMn4; slot = static_cast<Slot>(slot + 1))
        text.Raw(kPlainCodes[slot], entry.Get(slot));
    if (edition > 1996)
        text.Raw("MNA", entry.Get(kMna));
    text.Raw("BFM", entry.Get(kBfm));
    if (edition >= 2000)
        text.Raw("FPF", entry.Get(kFpf));
    if (edition >= 2007 && UpperCaseName(entry.Get(kBfm)) == "BWT") {
        const std::string_view count = entry.Get(kBwtCount, "0");
        text.Raw("BWT\\N", count);
        for (const int i : PresentIndexes(entry, {kBwtb, kBwtv}, LeadingInteger(count))) {
            text.RawIndexed("BWTB", i, entry.Get(kBwtb, i));
            text.RawIndexed("BWTV", i, entry.Get(kBwtv, i));
        }
    }
}

// Calibration rows, limits, sample rate and release date.
void WriteMeasurand(GroupText& text, const StoreEntry& entry, int edition)
{
    WriteCalibrationRows(text, entry, kMcCount, "MC\\N", {kMc1i, kMc2i, kMc3i}, {"MC1", "MC2", "MC3"});
    if (edition >= 1999) {
        WriteCalibrationRows(text, entry, kMaCount, "MA\\N", {kMa1i, kMa2i, kMa3i}, {"MA1", "MA2", "MA3"});
    } else {
        text.Raw("MA1", entry.Get(kMa1));
        text.Raw("MA2", entry.Get(kMa2));
        text.Raw("MA3", entry.Get(kMa3));
    }
    for (Slot slot = kMot1; slot <= (edition > 1996 ? kMot6 : kMot4); slot = static_cast<Slot>(slot + 1))
        text.Raw(kPlainCodes[slot], entry.Get(slot));
    std::string rate(entry.Get(kSr));
    TrimToSampleRatePrecision(rate);
    text.Raw("SR", rate);
    if (edition >= 2004)
        text.Raw("CRT", entry.Get(kCrt));
}

// "n" count keys: the count line and its indexed values, when the count is above 0.
void WriteCountedList(GroupText& text, const StoreEntry& entry, Slot count, std::string_view countCode,
                      IndexedSlot values, std::string_view valueCode)
{
    const int n = LeadingInteger(entry.Get(count));
    if (n <= 0)
        return;
    text.Number(countCode, n);
    for (const int i : PresentIndexes(entry, {values}, n))
        text.RawIndexed(valueCode, i, entry.Get(values, i));
}

void WritePolynomial(GroupText& text, const StoreEntry& entry, Slot count, std::string_view prefix)
{
    // A stored "0" is the order of a constant, which is a conversion too.
    const int n = LeadingInteger(entry.Get(count));
    if (n < 0 || (n == 0 && !IsNumberText(entry.Get(count))))
        return;
    const bool negative = prefix == "NPC";
    text.Number(negative ? "NPC\\N" : "CO\\N", n);
    text.Raw(negative ? "NPC1" : "CO1", entry.Get(negative ? kNpc1 : kCo1, "N"));
    text.Raw(prefix, entry.Get(negative ? kNpc : kCo));
    const IndexedSlot values = negative ? kNpci : kCoi;
    for (const int i : PresentIndexes(entry, {values}, n))
        text.RawIndexed(prefix, i, entry.Get(values, i));
}

void WritePairSets(GroupText& text, const StoreEntry& entry)
{
    const int pairs = LeadingInteger(entry.Get(kPsCount));
    text.Number("PS\\N", pairs);
    text.Raw("PS1", entry.Get(kPs1, "N"));
    text.Raw("PS2", entry.Get(kPs2, "1"));
    for (const int i : PresentIndexes(entry, {kPs3, kPs4}, pairs)) {
        text.RawIndexed("PS3", i, entry.Get(kPs3, i));
        text.RawIndexed("PS4", i, entry.Get(kPs4, i));
    }
    WritePolynomial(text, entry, kCoCount, "CO");
}

void WriteDerived(GroupText& text, const StoreEntry& entry, int edition)
{
    if (edition >= 2009)
        for (const Slot slot : {kDpat, kDpa, kDptm, kDpno})
            text.Raw(kPlainCodes[slot], entry.Get(slot));
    WriteCountedList(text, entry, kDpCount, "DP\\N", kDpi, "DP");
    if (edition > 1996)
        WriteCountedList(text, entry, kDpcCount, "DPC\\N", kDpci, "DPC");
    if (edition < 2009)
        text.Raw("DPA", entry.Get(kDpa));
}

void WriteDiscrete(GroupText& text, const StoreEntry& entry)
{
    const int events = LeadingInteger(entry.Get(kDicCount));
    if (events <= 0)
        return;
    text.Number("DIC\\N", events);
    text.Raw("DICI\\N", entry.Get(kDiciCount, "0"));
    for (const int i : PresentIndexes(entry, {kDicc, kDicp}, events)) {
        text.RawIndexed("DICC", i, entry.Get(kDicc, i));
        text.RawIndexed("DICP", i, entry.Get(kDicp, i));
    }
}

// The keys of the conversion type, chosen by the first three characters of DCT as written.
void WriteTypeKeys(GroupText& text, const StoreEntry& entry, std::string_view type, int edition)
{
    type = type.substr(0, 3);
    if (type == "PRS" || type == "COE") {
        WritePairSets(text, entry);
    } else if (type == "NPC" && edition >= 2007) {
        WritePolynomial(text, entry, kNpcCount, "NPC");
    } else if (type == "OTH") {
        text.Raw("OTH", entry.Get(kOth));
    } else if (type == "DER") {
        WriteDerived(text, entry, edition);
    } else if (type == "DIS") {
        WriteDiscrete(text, entry);
    } else if (type == "BTM" || type == "PTM") {
        text.Raw(type, entry.Get(type == "BTM" ? kBtm : kPtm));
    } else {
        for (const Slot slot : {kVoiE, kVoiD, kVidE, kVidD})
            text.Raw(kPlainCodes[slot], entry.Get(slot));
    }
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    text.clear();
    FileStream file = FileStream::Open(path, "rb");
    if (!file)
        return false;
    char buffer[1 << 15];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0;)
        text.append(buffer, got);
    return std::ferror(file.Get()) == 0;
}

// A work file of the store that cannot be read: the save cannot hold every conversion and must stop.
void ReportUnreadable(WriteRun& run, const std::string& path)
{
    run.readFailed = true;
    (void)DisplayErrorMessage(run.owner, kMsgUnableToReadWorkFile, kCaptionErrorSavingTmats, kIconExclamation,
                              "Data Conversion", std::filesystem::path(path).filename().string());
}

// The entry's comment file, when it has one; a comment file that cannot be read is reported.
std::string ReadComment(WriteRun& run, const StoreEntry& entry)
{
    std::string text;
    if (run.commentFiles.empty())
        return text;
    const std::string fileName = ConversionCommentFileName(entry.name, false);
    if (!run.commentFiles.contains(fileName))
        return text;
    if (!ReadWholeFile(run.folder + fileName, text))
        ReportUnreadable(run, run.folder + fileName);
    return text;
}

// The update-file entry of a changed pair-set or coefficient conversion.
void AddUpdateEntry(PendingConversionUpdate& update, const StoreEntry& entry, std::string_view type,
                    const std::string& path)
{
    if (!update.active || (type != "PRS" && type != "COE") || LeadingInteger(entry.Get(kChg)) == 0)
        return;
    if (update.changed.empty())
        update.text += FormatText("\r\n* These items added by Vexa-9 TMATS Editor. Date: %s Time: %s\r\n",
                                  DateText().c_str(), TimeText().c_str());
    update.changed.emplace_back(std::string(entry.name), path);
    update.text.append(entry.name).append(", ");
    if (type == "COE") {
        const int order = std::min(LeadingInteger(entry.Get(kCoCount)), kMaxUpdateCoefficient);
        for (int i = order; i >= 1; --i)
            if (const std::string_view value = entry.Get(kCoi, i); !value.empty())
                update.text.append(value).append(", ");
        update.text.append(entry.Get(kCo, "0")).append("\r\n\r\n");
        return;
    }
    update.text.append("TABLE\r\n");
    const int pairs = LeadingInteger(entry.Get(kPsCount));
    for (int i = 1; i <= pairs && !entry.Get(kPs3, i).empty() && !entry.Get(kPs4, i).empty(); ++i)
        update.text.append(entry.Get(kPs3, i)).append(", ").append(entry.Get(kPs4, i)).append("\r\n");
    update.text.append("END\r\n\r\n");
}

// One entry as a C group, and its update-file entry when due.
void WriteConversionEntry(WriteRun& run, const StoreEntry& entry, const std::string& path)
{
    GroupText text(run.buffer, run.out->LineEnd());
    text.Begin(++run.group);
    WriteIdentity(text, entry, run.edition);
    WriteMeasurand(text, entry, run.edition);
    std::string_view type = entry.Get(kDct, "NON");
    if (LeadingInteger(entry.Get(kEuTemplate)) != 0) {
        WriteProfileText(std::string(entry.name).c_str(), "DCT", "NON", path);
        type = "NON";
    }
    text.Raw("DCT", type);
    WriteTypeKeys(text, entry, type, run.edition);
    for (const OtherKey& other : entry.others)
        text.Raw(other.key, other.value);
    if (!entry.Get(kCom).empty())
        text.Raw("COM", entry.Get(kCom));
    else
        text.Raw("COM", ReadComment(run, entry));
    AddUpdateEntry(TheConversionStore().pendingUpdate, entry, type, path);
    if (run.buffer.size() >= kOutputChunk) {
        run.failed = !run.out->Write(run.buffer) || run.failed;
        run.buffer.clear();
    }
}

// Writes the entries of one store file; false when the user cancelled or the file could not be read
// (reported).
bool WriteStoreFile(WriteRun& run, const std::string& path, long fileNumber, long fileCount)
{
    std::string text;
    if (!FlushProfile(path) || !ReadWholeFile(path, text)) {
        ReportUnreadable(run, path);
        return false;
    }
    const std::vector<StoreEntry> entries = ParseStoreFile(text);
    const std::vector<std::size_t> first = FirstSections(entries);
    for (std::size_t i = 0; i < entries.size() && !run.readFailed; ++i) {
        if (CancelRequested(run.owner))
            return false;
        if (OncePerSecond()) {
            const std::string busy = FormatText("Saving Data Conversion Information. Measurement #%d", run.group + 1);
            SetBusyText(run.owner, busy);
            SetStatusText(run.owner, 2, busy);
            SetProgress(run.owner, static_cast<int>(fileNumber * 100 / fileCount));
        }
        if (first[i] == i) {
            WriteConversionEntry(run, entries[i], path);
            continue;
        }
        StoreEntry repeated = entries[first[i]];  // a repeated section reads the keys of the first
        repeated.name = entries[i].name;
        WriteConversionEntry(run, repeated, path);
    }
    return !run.readFailed;
}

std::unordered_set<std::string> ListCommentFiles(const std::string& folder)
{
    std::unordered_set<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        std::string name = item.path().filename().string();
        if (WildcardMatch("[vexa]*.C_COM", name))
            names.insert(std::move(name));
    }
    return names;
}

// The update-file settings of the user INI file, for the save starting now.
void StartPendingUpdate()
{
    PendingConversionUpdate& update = TheConversionStore().pendingUpdate;
    update = PendingConversionUpdate{};
    const AppGlobals& globals = Globals();
    if (globals.iniPath.empty())
        return;
    const char* section = globals.sectionName.c_str();
    update.path = GetProfileText(section, "UpdPath", "", globals.iniPath);
    update.active = GetProfileInt(section, "EnableUpd", 0, globals.iniPath) != 0 && !update.path.empty();
    update.append = GetProfileInt(section, "UpdAppend", 1, globals.iniPath) != 0;
}

}  // namespace

bool WriteConversionGroup(UserInteraction* owner, FileStream& out, const std::string& folder)
{
    SetBusyText(owner, "Saving PCM Data Conversion Information...");
    SetStatusText(owner, 2, "Saving PCM Data Conversion Information...");
    SetProgress(owner, 0);
    StartPendingUpdate();
    WriteRun run;
    run.owner = owner;
    run.out = &out;
    run.edition = Globals().documentEdition;
    run.folder = folder;
    run.commentFiles = ListCommentFiles(folder);
    run.buffer.reserve(kOutputChunk + (kOutputChunk >> 2));
    FlushAllProfiles();  // the store files are read as bytes below
    long fileCount = 0;
    for (struct stat info{}; !folder.empty() && ::stat((folder + ConversionFileName(fileCount)).c_str(), &info) == 0;)
        ++fileCount;
    bool stopped = false;
    for (long k = 0; k < fileCount && !stopped; ++k)
        stopped = !WriteStoreFile(run, folder + ConversionFileName(k), k, fileCount);
    // The groups count as written only once they reached the file.
    const bool written = !run.failed && out.Write(run.buffer) && std::fflush(out.Get()) == 0;
    SetProgress(owner, 0);
    SetStatusText(owner, 2, "");
    SetBusyText(owner, "");
    return !stopped && written;
}

void FinishConversionSave(UserInteraction* owner, bool saved)
{
    PendingConversionUpdate update = std::move(TheConversionStore().pendingUpdate);
    TheConversionStore().pendingUpdate = PendingConversionUpdate{};
    if (!saved || !update.active)
        return;
    // Appended or overwritten as every user file is written: a link followed, its mode, owner and links
    // kept, a write-protected file and anything but a regular file refused, the old file whole when the
    // write fails.
    std::string reason;
    const bool ok = update.append ? AppendToUserFile(update.path, update.text, &reason)
                                  : ReplaceUserFile(update.path, update.text, &reason);
    if (!ok) {
        DisplayErrorMessage(owner, kMsgUnableTo, kCaptionVexaError, kButtonsOk | kIconExclamation,
                            "write the VEXA-Update file", update.path + "\n\nReason: " + reason);
        return;
    }
    for (const auto& [name, path] : update.changed)
        WriteProfileText(name.c_str(), kKeyChg, nullptr, path);
}

std::string FormatCoefficient(double value)
{
    const int precision = std::clamp(Globals().floatPrecision, 1, 8);
    std::string text = FormatText("%.*e", precision, value);
    const std::size_t e = text.find('e');
    if (e == std::string::npos)
        return text;  // inf, nan
    text[e] = 'E';
    const std::size_t digits = e + 2;  // after the exponent's sign
    while (text.size() - digits < 3)
        text.insert(digits, 1, '0');
    return text;
}

bool SaveCoefficients(const std::string& name, int order, std::span<const double> coefficients)
{
    const std::string ini = WorkFilePath("%s", kConversionScratch);
    if (ini.empty() || order < 0 || coefficients.size() < static_cast<std::size_t>(order) + 1)
        return false;
    const char* section = name.c_str();
    bool ok = WriteProfileText(section, "CO1", "Y", ini);
    ok = WriteProfileText(section, "CO\\N", std::to_string(order).c_str(), ini) && ok;
    ok = WriteProfileText(section, "CO", FormatCoefficient(coefficients[0]).c_str(), ini) && ok;
    for (int i = 1; i <= order; ++i)
        ok = WriteProfileText(section, FormatText("CO-%d", i).c_str(),
                              FormatCoefficient(coefficients[static_cast<std::size_t>(i)]).c_str(), ini) && ok;
    for (const std::string& key : ProfileKeyNames(section, ini)) {
        const ConversionKey parts = SplitConversionKey(key);
        if (parts.indexed && parts.index > order && UpperCaseName(parts.code) == "CO")
            WriteProfileText(section, key.c_str(), nullptr, ini);
    }
    return FlushProfile(ini) && ok;
}

}  // namespace vexa
