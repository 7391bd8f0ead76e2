// src/pcm/pcm_sheet_rules.cpp: the lists, type format rules, sync pattern texts and page work files of the
// PCM attributes sheet.
#include "pcm/pcm_sheet_rules.h"

#include <algorithm>
#include <map>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Both texts spell the same 24 bits, 1111 1010 1111 0011 0010 0000, in threes as binary and in
// fours from the right as hexadecimal. ApplyTypeFormatRules picks one by the stream's radix, so a
// change to one needs the same change in the other.
constexpr const char* kBusSyncBinary = "111 110 101 111 001 100 100 000";
constexpr const char* kBusSyncHex = "FA F320";

[[nodiscard]] std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Built from the group number at each call: group 2 gives "P-2\". A work file is therefore read
// and written under the number the stream has at that moment, and commands saved under another
// number are not found again.
[[nodiscard]] std::string Prefix() { return FormatText("P-%d\\", ThePcmStream().pGroupNumber); }

// The commands of a work file under the stream's prefix, by upper-case code; read once.
[[nodiscard]] std::map<std::string, std::string> ReadWorkFileCommands(const char* name)
{
    std::map<std::string, std::string> commands;
    // A file that does not open gives an empty map. Value then returns empty texts and Count 0, so
    // the loaders need no error path of their own.
    FileStream file = OpenWorkFile("%s", "r", name);
    if (!file)
        return commands;
    const std::string prefix = UpperText(Prefix());
    TmatsReader reader;
    std::string command;
    while (reader.NextCommand(file, command)) {
        const size_t colon = command.find(':');
        // The prefix holds no colon, so a match means the colon lies behind it and the length in
        // the key below cannot go under zero. With prefix "P-1\", the command "P-1\MLC1-2:0101;"
        // is kept as code "MLC1-2" with value "0101".
        if (colon == std::string::npos || UpperText(command.substr(0, prefix.size())) != prefix)
            continue;
        std::string value = command.substr(colon + 1);
        if (!value.empty() && value.back() == ';')
            value.pop_back();
        // emplace keeps the entry already there, so of two commands with the same code the first
        // in the file wins.
        commands.emplace(UpperText(command.substr(prefix.size(), colon - prefix.size())), value);
    }
    return commands;
}

// The value of |code|, cut to |limit| characters when that is above 0.
[[nodiscard]] std::string Value(const std::map<std::string, std::string>& commands, const std::string& code,
                                int limit)
{
    const auto found = commands.find(code);
    if (found == commands.end())
        return {};
    return limit > 0 ? CutText(found->second, limit) : found->second;
}

// A count of indexed rows, bounded by the rows a file of that many commands can hold.
[[nodiscard]] int Count(const std::map<std::string, std::string>& commands, const std::string& code)
{
    // The count comes from the file and may be damaged. In a file of 12 commands, 999999 becomes
    // 12, and a negative or missing count becomes 0, which keeps the row loops short.
    const int count = TextToInt(Value(commands, code, 0));
    return std::clamp(count, 0, static_cast<int>(commands.size()));
}

// The digit after the base names the column and the number after the dash the row, counted from 1:
// row 2 of "MLC" is MLC1-2 and MLC2-2. A row whose commands are missing is still added, with empty
// texts, so the rows keep their positions. The widths 16 and 32 must match those in WriteRows.
void ReadRows(const std::map<std::string, std::string>& commands, const char* base,
              std::vector<std::array<std::string, 2>>& rows)
{
    const int count = Count(commands, FormatText("%s\\N", base));
    for (int i = 1; i <= count; ++i)
        rows.push_back({Value(commands, FormatText("%s1-%d", base, i), 16),
                        Value(commands, FormatText("%s2-%d", base, i), 32)});
}

void WriteRows(FileStream& file, const std::string& prefix, const char* base,
               const std::vector<std::array<std::string, 2>>& rows)
{
    (void)WriteTmatsIntAttribute(file, prefix.c_str(), "%s\\N", static_cast<int>(rows.size()), base);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        (void)WriteTmatsAttribute(file, prefix.c_str(), "%s1-%d", CutText(rows[i][0], 16).c_str(), base, n);
        (void)WriteTmatsAttribute(file, prefix.c_str(), "%s2-%d", CutText(rows[i][1], 32).c_str(), base, n);
    }
}

}  // namespace

// The entries from 2004 are inserted between the others, so the index of an entry depends on the
// edition: "1553 Bus" is at 1 before 2004 and at 2 from then on. IsBusTypeFormat and
// IsPacketTypeFormat test how an entry begins, so its leading characters must stay as they are.
std::vector<std::string> TypeFormatEntries(int edition)
{
    std::vector<std::string> entries{"ONE - Class I"};
    if (edition >= 2004)
        entries.emplace_back("TWO - Class II");
    entries.emplace_back("1553 Bus");
    if (edition >= 2004)
        entries.emplace_back("BUS - BUS");
    entries.emplace_back("ALTD - Alternate Tag & Data");
    if (HasPacketTelemetry(edition))
        entries.emplace_back("PKTM - Packet Telemetry");
    entries.emplace_back("OTHR - Other");
    return entries;
}

// The three 1553 codes are also in the full list but at other places: "BIO-L" is at 1 here and at
// 3 there. A selection must be carried over by its text and not by its index.
std::vector<std::string> PcmCodeEntries(bool is1553)
{
    if (is1553)
        return {"NRZ-L", "BIO-L", "RNRZ-L"};
    return {"NRZ-L", "NRZ-M", "NRZ-S", "BIO-L", "BIO-M", "BIO-S", "DBIO-L", "DBIO-S", "RNRZ-L", "OTHER"};
}

bool IsBusTypeFormat(const std::string& typeFormat) { return typeFormat.rfind("1553", 0) == 0; }

bool IsPacketTypeFormat(const std::string& typeFormat, int edition)
{
    return HasPacketTelemetry(edition) && typeFormat.rfind("PKTM", 0) == 0;
}

// Runs after typeFormat has been set, as the flag is derived from it. The results of the steps are
// not passed on, so checks that may refuse the format belong before this call, as in
// ChangeTypeFormat.
bool ApplyTypeFormatRules(UserInteraction* owner)
{
    PcmStream& s = ThePcmStream();
    s.is1553 = IsBusTypeFormat(s.typeFormat);
    if (!s.is1553)
        return false;
    SetCommonWordLength(24);
    if (s.minorFrameCount != 1)
        (void)ApplyMinorFrameCount(owner, 1);
    // SetFrameSyncPattern reads its text in the radix of hexSyncFlag, so the constant must be
    // picked by the same flag: the hexadecimal text would fail the binary check.
    const char* pattern = s.hexSyncFlag ? kBusSyncHex : kBusSyncBinary;
    // Compared without blanks, so the same digits in another grouping do not rewrite the pattern
    // and mark the stream as changed.
    if (WithoutBlanks(s.syncPattern) != WithoutBlanks(pattern))
        (void)s.SetFrameSyncPattern(owner, pattern);
    s.syncType = "FPT";
    s.parityTransferOrder = "L";
    s.parity = "OD";
    s.wordTransferOrder = "M";
    (void)s.UpdateBitsPerMinorFrame();
    return true;
}

bool ChangeTypeFormat(UserInteraction* owner, const std::string& typeFormat)
{
    PcmStream& s = ThePcmStream();
    // The checks come before typeFormat is assigned, so a refusal leaves the old type in place.
    if (IsBusTypeFormat(typeFormat) &&
        !CheckMasksFitCommonWordLength(owner, "The 1553 bus type (words of 24 bits)", 24))
        return false;
    if (IsBusTypeFormat(typeFormat) && s.minorFrameCount != 1) {
        // The message states the counter's start frame plus one: a counter that starts at frame 1
        // is said to need at least 2 minor frames.
        if (const IdCounterDefinition* counter = IdCounterShortOfFrames(1)) {
            (void)DisplayMessage(owner,
                                 "ID counter '%s' needs at least %d minor frames to count, and a 1553 bus format has "
                                 "one.\n\nDelete the ID counter before choosing the 1553 bus type.",
                                 kCaptionIllegalValueEntered, kIconInformation, counter->name,
                                 TextToInt(counter->startFrame) + 1);
            return false;
        }
        // The cut to one minor frame is made here because its result can still stop the change;
        // ApplyTypeFormatRules drops the result of the same call.
        if (!ApplyMinorFrameCount(owner, 1))
            return false;
    }
    // Must come before ApplyTypeFormatRules, which reads the type from the stream and not from the
    // argument.
    s.typeFormat = typeFormat;
    (void)ApplyTypeFormatRules(owner);
    // A link loaded as a 1553 or packet format gets its measurements into the grid it now has.
    (void)ReadUnreadMeasurements(owner);
    return true;
}

std::string GroupDigitsFromRight(const std::string& digits, int groupSize, int maxLength)
{
    std::string grouped;
    const size_t group = static_cast<size_t>(std::max(groupSize, 1));
    // The digits that do not fill a group stand in front. "1EB90" in fours has a head of 1 and
    // becomes "1 EB90"; with 8 digits the head is 0 and the first blank comes after the fourth.
    // The raised group size above keeps this modulo from dividing by zero.
    const size_t head = digits.size() % group;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && i >= head && (i - head) % group == 0)
            grouped += ' ';
        grouped += digits[i];
    }
    // The limit counts the blanks too, and what exceeds it is lost at the right end.
    return CutText(grouped, maxLength);
}

std::string ConvertSyncPatternText(const std::string& pattern, int maxLength, bool toHex)
{
    const std::string digits = WithoutBlanks(pattern);
    std::string converted = toHex ? BinaryToHex(digits) : HexToBinary(digits);
    if (!toHex) {
        // A hexadecimal digit stands for four bits, so "58" gives 01011000; without its leading
        // zero it is the 7-bit pattern 1011000, shown as "1 011 000". A pattern of zeros alone
        // becomes "0", while an empty result stays empty for the check below.
        const size_t first = converted.find('1');
        converted = first == std::string::npos ? (converted.empty() ? converted : "0") : converted.substr(first);
    }
    if (converted.empty())
        return pattern;
    return GroupDigitsFromRight(converted, toHex ? 4 : 3, maxLength);
}

std::vector<std::string> RecommendedSyncPatterns(bool hex)
{
    static constexpr const char* kHex[] = {
        "58",        "B8",        "170",       "370",       "5B8",       "D60",       "1D60",      "39A0",
        "7650",      "EB90",      "1 E6A0",    "3 CD40",    "7 CCA0",    "E DE20",    "1D D2C0",   "3C DA80",
        "7A E680",   "FA F320",   "1F2 DC40",  "3E9 ACC0",  "7D6 9980",  "F5E 5980",  "1EBC CD00", "3EBC CD00",
        "7F37 D420", "FE6B 2840", "1 F74E 9498"};
    std::vector<std::string> patterns;
    // Both tables begin at 7 bits, hence the index bits - 7: 16 bits is entry 9, "EB90" here and
    // "111 010 111 001 000 0" in RecommendedSyncPattern. Raising kMaxSyncPatternBits needs new
    // entries in both.
    for (int bits = 7; bits <= kMaxSyncPatternBits; ++bits)
        patterns.emplace_back(hex ? kHex[bits - 7] : RecommendedSyncPattern(bits));
    return patterns;
}

std::string DefaultSyncPattern(int bits, bool hex)
{
    if (bits < 0 || bits > kMaxSyncPatternBits)
        return {};
    if (bits >= 7)
        return RecommendedSyncPatterns(hex)[static_cast<size_t>(bits - 7)];
    const std::string ones(static_cast<size_t>(bits), '1');
    if (hex)
        return BinaryToHex(ones);
    // Grouped from the left like the recommended binary patterns, so 5 bits give "111 11" and not
    // the "11 111" that GroupDigitsFromRight would make.
    std::string grouped;
    for (int i = 0; i < bits; ++i) {
        if (i != 0 && i % 3 == 0)
            grouped += ' ';
        grouped += '1';
    }
    return grouped;
}

std::string SyncPatternIniText(const std::string& pattern, bool hex)
{
    const std::string digits = WithoutBlanks(pattern);
    if (!hex)
        return digits;
    const std::string binary = HexToBinary(digits);
    const size_t first = binary.find('1');
    // Leading zeros only fill up the first hexadecimal digit and would lengthen the pattern. A
    // pattern without a one-bit keeps its digits.
    return first == std::string::npos ? binary : binary.substr(first);
}

FormatSwitchData LoadFormatSwitchFile()
{
    const auto commands = ReadWorkFileCommands(kWorkFileFormatChange);
    FormatSwitchData data;
    data.location = Value(commands, "FFI1", 4);
    data.mask = Value(commands, "FFI2", 64);
    ReadRows(commands, "MLC", data.listChanges);
    ReadRows(commands, "FSC", data.formatChanges);
    return data;
}

AltTagData LoadAltTagFile()
{
    const auto commands = ReadWorkFileCommands(kWorkFileAlternateTag);
    AltTagData data;
    // The order of the fields must be that of kCodes in SaveAltTagFile; otherwise a load followed
    // by a save would swap the values.
    data.fields = {Value(commands, "ALT\\N", 3), Value(commands, "ALT1", 2), Value(commands, "ALT2", 2),
                   Value(commands, "ALT3", 2)};
    data.sequence = Value(commands, "ALT4", 1);
    return data;
}

void SyncMinorFrameFilterRows(MinorFrameFilterData& data, int frames, bool is1553)
{
    // resize keeps the flags of the rows that remain: going from 4 to 6 frames leaves rows 0 to 3
    // as they were and adds two unfiltered ones.
    data.filtered.resize(is1553 ? 0 : static_cast<size_t>(std::clamp(frames, 0, kMaxMinorFrames)), false);
}

MinorFrameFilterData LoadMinorFrameFilterFile(int frames, bool is1553)
{
    const auto commands = ReadWorkFileCommands(kWorkFileMinorFrameFilter);
    MinorFrameFilterData data;
    data.type = Value(commands, "MFF\\FDT", 2);
    // The rows must exist before the frame numbers are read, because the check below drops numbers
    // beyond them. With 4 frames, number 4 marks row 3 and number 5 is ignored; a missing number
    // reads as 0 and is ignored too.
    SyncMinorFrameFilterRows(data, frames, is1553);
    const int count = Count(commands, "MFF\\N");
    for (int k = 1; k <= count; ++k) {
        const int frame = TextToInt(Value(commands, FormatText("MFF\\MFN-%d", k), 0));
        if (frame >= 1 && frame <= static_cast<int>(data.filtered.size()))
            data.filtered[static_cast<size_t>(frame - 1)] = true;
    }
    return data;
}

bool SaveFormatSwitchFile(const FormatSwitchData& data)
{
    // Opening for writing starts the file anew, so rows taken off the page do not linger in it.
    FileStream file = OpenWorkFile("%s", "w", kWorkFileFormatChange);
    if (!file)
        return false;
    const std::string prefix = Prefix();
    (void)WriteTmatsAttribute(file, prefix.c_str(), "%s", CutText(data.location, 4).c_str(), "FFI1");
    (void)WriteTmatsAttribute(file, prefix.c_str(), "%s", CutText(data.mask, 64).c_str(), "FFI2");
    WriteRows(file, prefix, "MLC", data.listChanges);
    WriteRows(file, prefix, "FSC", data.formatChanges);
    return file.Close();
}

bool SaveAltTagFile(const AltTagData& data)
{
    FileStream file = OpenWorkFile("%s", "w", kWorkFileAlternateTag);
    if (!file)
        return false;
    const std::string prefix = Prefix();
    static constexpr const char* kCodes[] = {"ALT\\N", "ALT1", "ALT2", "ALT3"};
    // Runs parallel to kCodes and to the fields: entry i of each belongs together, and the limits
    // are those LoadAltTagFile reads with.
    static constexpr int kLimits[] = {3, 2, 2, 2};
    for (size_t i = 0; i < data.fields.size(); ++i)
        (void)WriteTmatsAttribute(file, prefix.c_str(), "%s", CutText(data.fields[i], kLimits[i]).c_str(), kCodes[i]);
    (void)WriteTmatsAttribute(file, prefix.c_str(), "%s", CutText(data.sequence, 1).c_str(), "ALT4");
    return file.Close();
}

bool SaveMinorFrameFilterFile(const MinorFrameFilterData& data)
{
    FileStream file = OpenWorkFile("%s", "w", kWorkFileMinorFrameFilter);
    if (!file)
        return false;
    const std::string prefix = Prefix();
    (void)WriteTmatsAttribute(file, prefix.c_str(), "%s", CutText(data.type, 2).c_str(), "MFF\\FDT");
    const int count = static_cast<int>(std::count(data.filtered.begin(), data.filtered.end(), true));
    (void)WriteTmatsIntAttribute(file, prefix.c_str(), "%s", count, "MFF\\N");
    // k numbers the entries without gaps, while the value is the frame number from 1. With rows 1
    // and 4 filtered, the count is 2, MFN-1 holds 2 and MFN-2 holds 5.
    int k = 0;
    for (size_t row = 0; row < data.filtered.size(); ++row)
        if (data.filtered[row])
            (void)WriteTmatsAttribute(file, prefix.c_str(), "MFF\\MFN-%d", FormatText("%d", static_cast<int>(row) + 1).c_str(),
                                      ++k);
    return file.Close();
}

}  // namespace vexa
