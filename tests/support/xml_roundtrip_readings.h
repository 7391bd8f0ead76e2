// tests/support/xml_roundtrip_readings.h: what the TMATS XML round trip is compared by: the commands of a
// file with the differences an export and import are known to make (each with its reason), and what the
// parser kit reads of every measurement and asynchronous format. Shared by the round-trip tests and the
// round-trip fuzz target, so it reports what it could not read instead of failing a test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "parserkit/translator_sdk.h"
#include "platform/text_format.h"
#include "support/tmats_command_list.h"

namespace vexa::test {

// True when the file's data sources are none of them a tape or a storage (G\DST-n).
inline bool HasNoRecorderSource(const std::vector<Command>& original)
{
    return std::none_of(original.begin(), original.end(), [](const Command& c) {
        return c.first.starts_with("G\\DST-") && (c.second == "TAP" || c.second == "STO");
    });
}

// True when the file names the edition 106-07 (G\106).
inline bool NamesEdition07(const std::vector<Command>& original)
{
    return std::any_of(original.begin(), original.end(),
                       [](const Command& c) { return c.first == "G\\106" && (c.second == "07" || c.second == "7"); });
}

// The file's edition as a year (G\106), 0 when the file names none (the user's setting holds).
inline int NamedEdition(const std::vector<Command>& original)
{
    for (const Command& c : original)
        if (c.first == "G\\106" && !c.second.empty() && c.second.size() <= 2 &&
            std::all_of(c.second.begin(), c.second.end(), [](char d) { return d >= '0' && d <= '9'; })) {
            const int year = std::stoi(c.second);
            return year >= 90 ? 1900 + year : 2000 + year;
        }
    return 0;
}
inline bool NamesEditionBefore09(const std::vector<Command>& original)
{
    return NamedEdition(original) < 2009;
}
inline bool NamesEditionBefore11(const std::vector<Command>& original)
{
    return NamedEdition(original) < 2011;
}

// Recorder codes the import writes from 106-09 on, and from 106-11 on.
inline constexpr const char* kRecorderCodesOf09 =
    R"(R-\d+\\(RML|ERBS|RI[6-9]|RI10|MPOC[1-4]|CRE|RSS|RIM\\N|RMM\\N|EV\\IEE|MRC\\(E|ID|RCT|SPM|SRM))"
    R"(|(RIMI|RIMS|RIMF|RMMID|RMMS|RMMF|MFF\\E|POF\\E|POF\\T|MRF\\E|MOF\\T|MFD\\FDT|MFD\\N)"
    R"(|VCO\\(OE|X|Y|OET|OLF|OBG)|ASI\\ASL|ASI\\ASR|VDA|NNET\\N)-\d+)"
    R"(|(MFD\\(MT|TRA|TRM|STA|DWC|RTRA|RSTA|RDWC)|CWE|CMD|RCWE|RCMD|UCR|UCB|UCP|UCS|UCIN|UCBS|UCSL|UCSV|UCBR)"
    R"(|ENBR|ENAM)-\d+-\d+))";
inline constexpr const char* kRecorderCodesOf11 =
    R"(R-\d+\\(UD\\TK1|EV\\TK1|IDX\\TK1|(EV\\EDP|EV\\DLN|EV\\PM\\N|IDDR)-\d+|EV\\PM\\(MN|PRE|PST)-\d+-\d+))";

// True when a PCM format counts no subframe counters (P-n\ISF\N:0).
inline bool CountsNoSubframeCounter(const std::vector<Command>& original)
{
    return std::any_of(original.begin(), original.end(), [](const Command& c) {
        return c.first.starts_with("P-") && c.first.ends_with("\\ISF\\N") && c.second == "0";
    });
}

// True when a recorder channel's message sub-channels use the codes MSN/MNM (R-n\\MSN-c-k).
inline bool HasOlderMessageSubChannelCodes(const std::vector<Command>& original)
{
    return std::any_of(original.begin(), original.end(), [](const Command& c) {
        return c.first.starts_with("R-") &&
               (c.first.find("\\MSN-") != std::string::npos || c.first.find("\\MNM-") != std::string::npos);
    });
}

// True when |c| belongs to an M group whose ID names none of the data sources (G\\DSI-n) and none of the
// recorder channels' data sources (R-x\\DSI-n).
inline bool InMultiplexGroupOfNoDataSource(const std::vector<Command>& original, const Command& c)
{
    if (!c.first.starts_with("M-"))
        return false;
    const std::string idCode = c.first.substr(0, c.first.find('\\')) + "\\ID";
    const auto id = std::find_if(original.begin(), original.end(), [&](const Command& o) { return o.first == idCode; });
    if (id == original.end())
        return false;
    return std::none_of(original.begin(), original.end(), [&](const Command& o) {
        const bool source = o.first.starts_with("G\\DSI-");
        const bool channel = o.first.starts_with("R-") && o.first.find("\\DSI-") != std::string::npos;
        return (source || channel) && o.second == id->second;
    });
}

// True when |c| belongs to a C group whose conversion type is pair sets (C-[name]\DCT:PRS).
inline bool InPairSetConversion(const std::vector<Command>& original, const Command& c)
{
    if (!c.first.starts_with("C-["))
        return false;
    const Command type{c.first.substr(0, c.first.find("]\\") + 1) + "\\DCT", "PRS"};
    return std::binary_search(original.begin(), original.end(), type);
}

// A difference the round trip is known to make: a command lost ('-') or added ('+') whose code
// (group numbers ranked, C groups named by their DCN) and value match the patterns, in a file for
// which |applies| holds (null: any file) and, when |appliesTo| is set, for a command it holds for.
// |fault| marks a fault still to be fixed in the export, kept here so that any other difference fails.
struct KnownDifference {
    char sign;
    const char* code;   // regular expression over the whole code
    const char* value;  // regular expression over the whole value
    bool (*applies)(const std::vector<Command>& original);
    bool fault;
    const char* reason;
    bool (*appliesTo)(const std::vector<Command>& original, const Command& c) = nullptr;
    bool inSamples = true;  // met by the sample files (else by the small files only)
};
inline const KnownDifference kKnownDifferences[] = {
    {'-', R"(V-\d+\\.*)", ".*", nullptr, false,
     "vendor groups: the import warns that vendor attributes are not supported and writes no V group"},
    {'-', R"(G\\(OD|UD))", R"((?!\d\d-\d\d-\d{4}$).*)", nullptr, false,
     "a date not in the MM-DD-YYYY form: the schema's date type cannot carry it, the export leaves it out"},
    {'-', R"(G\\FN)", ".*", nullptr, false, "the name of the TMATS file itself has no element in the schema"},
    {'+', R"([A-Z](-(\d+|\[.*\]))?\\(.*\\)?N(-\d+)*)", "0", nullptr, false,
     "the import writes each list's count, also a count of 0 where the file had no list"},
    {'-', R"(G\\COM)", R"([\s\S]*)", nullptr, false,
     "a comment given in several G\\COM commands: the schema has one Comments element, one value comes back"},
    {'-', R"(M-(\d+|\[.*\])\\BB\\DLN)", ".*", nullptr, false,
     "several BB\\DLN commands in one M group: the kit reads one value per code, the schema has one element"},
    {'-', R"(G\\DSI\\N)", ".*", HasNoRecorderSource, false,
     "data links that no data source claims are exported under one unnamed Other source, which comes back as "
     "one more data source (the count rises by one)",
     nullptr, false},
    {'+', R"(G\\(DSI\\N|DST-\d+))", "[0-9]+|OTH", HasNoRecorderSource, false,
     "the unnamed Other source of the data links that no data source claims, with the count that includes it",
     nullptr, false},
    {'-', R"(R-\d+\\(BDLN|PDLN)-\d+)", ".*", NamesEdition07, false,
     "a 106-07 file that names a channel's link by CDLN and also by the older BDLN/PDLN: the schema has one "
     "link name per channel, the CDLN of the file's edition comes back"},
    {'+', R"(D-\d+\\(MN1|MN2|MN3)-\d+-\d+|D-\d+\\(MWL|WI|EWP|FI|EFP|WFT|WFP)-\d+-\d+-\d+(-\d+)?)", ".*", nullptr,
     false,
     "a measurement attribute, location step or fragment order and position the file leaves out: the layout gives "
     "each, the import writes the value the file's omission means", nullptr, false},
    {'-', R"(R-\d+\\IDX\\ICV)", ".*", nullptr, false,
     "the index is kept by time or by count: the schema carries the count value only for a count index"},
    {'-', R"(R-\d+\\(DMN|DMSK|DMTO|NDM\\N)-\d+-\d+)", ".*", nullptr, false,
     "discrete measurements counted as NDM\\N-n-1 (the count is NDM\\N-n): the export finds none"},
    {'-', R"(P-\[.*\]\\(IDC\d+|ISF\d+)-\d+)", ".*", CountsNoSubframeCounter, false,
     "subframe counter rows in a format whose ISF\\N is 0: the export writes the counters the count gives"},
    {'-', R"(R-\d+\\(AECO|AECS|AECU|ALSV)-\d+-\d+)", ".*", nullptr, false,
     "an analog channel's engineering-unit conversion and linear scale value have no element in the schema"},
    {'-', R"(R-\d+\\(ITM|ADP)-\d+)", "Low-Z|High-Z|Yes|No", nullptr, false,
     "an enumeration code written in another case (Low-Z, Yes): it comes back in the code's own spelling"},
    {'+', R"(R-\d+\\(ITM|ADP)-\d+)", "LOW-Z|HIGH-Z|YES|NO", nullptr, false,
     "the enumeration code in its own spelling, for one the file wrote in another case"},
    {'-', R"(R-\d+\\RI5)", R"(\d\d-\d\d-\d{4})", nullptr, false,
     "the date of a copy is a date-time in the schema: the export leaves out a date without a time"},
    {'-', R"(R-\d+\\(VNM-\d+|MOF\\E-\d+|(AMCE|AMCN)-\d+-\d+|CG\\N))", ".*", nullptr, false,
     "recorder codes with no element in the schema: a video channel's VNM, MOF\\E (the schema has MOF\\T), a later "
     "edition's analog channel gain rows AMCE/AMCN and channel group count CG\\N"},
    {'-', kRecorderCodesOf09, ".*", NamesEditionBefore09, false,
     "recorder codes of 106-09 on (media location, modules, post-process modification, recorder control, PCM and "
     "1553 filtering, video overlay, UART sub-channel settings, Ethernet networks): in a file of an earlier "
     "edition the export leaves them out (and logs them), as the import of that edition does",
     nullptr, false},
    {'-', kRecorderCodesOf11, ".*", NamesEditionBefore11, false,
     "recorder codes of 106-11 on (input stream derandomization IDDR, the event and index channel IDs, event "
     "processing): in a file of an earlier edition the export leaves them out (and logs them), as the import "
     "of that edition does",
     nullptr, false},
    {'-', R"(R-\d+\\((MNM|MSN)-\d+-\d+|NMS\\N-\d+))", ".*", HasOlderMessageSubChannelCodes, false,
     "message data sub-channels given by MSN/MNM, which have no element (the schema's are MSCN/MCNM): no SubChannel "
     "is written, so neither these rows nor their count NMS\\N come back"},
    {'-', R"(C-\[.*\]\\(CO\\N|CO1|CO|CO-\d+))", ".*", nullptr, false,
     "the coefficients a pair set conversion also gives: the layout's conversion holds either its pairs or "
     "coefficients, the pairs are written and the coefficients are left out (and logged)",
     InPairSetConversion, false},
    {'-', R"(P-\[.*\]\\AEF6-\d+-\d+)", "FW", nullptr, false,
     "an embedded format's full-word mask: the layout's mask is binary, the ones of the word's length come back, "
     "or no mask (read as the full word) where the format's word is shorter than the frame word",
     nullptr, false},
    {'+', R"(P-\[.*\]\\AEF5-\d+-\d+)", "[0-9]+", nullptr, false,
     "the word length of an embedded format's position that the file leaves out before a position that has "
     "one: the layout's lengths are a list, the frame word's length comes back",
     nullptr, false},
    {'+', R"(P-\[.*\]\\AEF6-\d+-\d+)", "1+", nullptr, false,
     "the ones of the word's length, for an embedded format's full-word mask", nullptr, false},
    {'+', R"(P-\[.*\]\\AEF9-\d+-\d+-\d+)", "1", nullptr, false,
     "a subcommutation's frame interval the file leaves out: the layout gives each, the import writes the 1 its "
     "omission means", nullptr, false},
    {'-', R"(M-(\d+|\[.*\])\\.*)", ".*", nullptr, false,
     "an M group whose ID names no data source and no recorder channel: the schema holds a MultiplexModulationGroup "
     "only inside a data source; it is left out and named in the export log",
     InMultiplexGroupOfNoDataSource, false},
};

// The export writes the data links in the order the data sources reach them, so P and B groups may
// come back in another order: they are compared by their data link name (DLN), as C groups by DCN; M
// groups (those of the data sources first, then those of recorder channels) by their ID.
inline void NameDataLinkGroups(std::vector<Command>& commands)
{
    std::map<std::pair<char, int>, std::string> names;
    for (const Command& c : commands)
        if (((GroupLetter(c) == 'P' || GroupLetter(c) == 'B') && c.first.ends_with("\\DLN")) ||
            (GroupLetter(c) == 'M' && c.first.ends_with("\\ID") && !c.second.empty()))
            names.try_emplace({GroupLetter(c), GroupNumber(c)}, c.second);
    for (Command& c : commands) {
        const auto found = names.find({GroupLetter(c), GroupNumber(c)});
        if (found != names.end())
            c.first = std::string(1, c.first[0]) + "-[" + found->second + "]" + AfterGroupNumber(c);
    }
}

// The commands of a TMATS file, normalised for what the round trip renumbers, sorted.
inline std::vector<Command> ComparableCommands(const std::filesystem::path& path)
{
    std::vector<Command> commands = ReadCommands(path);
    NameConversionGroups(commands);
    NameDataLinkGroups(commands);
    RankGroupNumbers(commands);
    std::sort(commands.begin(), commands.end());
    return commands;
}

// Every difference between |before| and |after| (sorted) that no entry of kKnownDifferences explains, one
// "-code:value;" or "+code:value;" line each; |used| (sized as kKnownDifferences) marks the entries that
// matched. With |admitted| set, only the entries it admits explain a difference.
inline std::string UnexplainedDifferences(const std::vector<Command>& before, const std::vector<Command>& after,
                                          std::vector<bool>& used,
                                          bool (*admitted)(const KnownDifference& entry) = nullptr)
{
    std::vector<Command> lost;
    std::vector<Command> added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    // Each pattern compiled once, not once per command.
    static const std::vector<std::pair<std::regex, std::regex>> patterns = [] {
        std::vector<std::pair<std::regex, std::regex>> compiled;
        for (const KnownDifference& d : kKnownDifferences)
            compiled.emplace_back(std::regex(d.code), std::regex(d.value));
        return compiled;
    }();
    used.resize(std::size(kKnownDifferences), false);
    std::string unexplained;
    const auto check = [&](char sign, const Command& c) {
        bool known = false;
        for (size_t i = 0; i < std::size(kKnownDifferences); ++i) {
            const KnownDifference& d = kKnownDifferences[i];
            if (d.sign == sign && (admitted == nullptr || admitted(d)) && (d.applies == nullptr || d.applies(before)) &&
                (d.appliesTo == nullptr || d.appliesTo(before, c)) && std::regex_match(c.first, patterns[i].first) &&
                std::regex_match(c.second, patterns[i].second)) {
                used[i] = true;
                known = true;
            }
        }
        if (!known)
            unexplained += std::string(1, sign) + c.first + ":" + c.second + ";\n";
    };
    for (const Command& c : lost)
        check('-', c);
    for (const Command& c : added)
        check('+', c);
    return unexplained;
}

// A value that reads as a number, in one form: the round trip keeps numbers by their value (-0.0
// stays negative), not by the digits the file used. A text of more digits than a double holds (a long
// bit mask) stays as written.
inline std::string NumberForm(const std::string& value)
{
    if (value.empty() || value.find_first_not_of("+-.0123456789eE") != std::string::npos)
        return value;
    if (std::count_if(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) > 15)
        return value;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end != value.c_str() + value.size())
        return value;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// The transfer order the kit gives the part of measurement |m| in cell (w, f): its fragment's, else the
// order a word/frame location's only fragment states, else the measurement's ('D' for none).
inline char CellTransferOrder(const TranslatorSdk& kit, int m, int w, int f)
{
    const SdkMeasurementInfo& record = *kit.GetMeasurementRecord(m);
    const int fragment = kit.GetFragmentAtCell(w, f, m);
    char order = kit.GetMeasurementTransferOrder(m);
    if (record.locationType == kSdkLocationWDFR) {
        const auto reaches = [](int value, int start, int interval, int end) {
            return value >= start && value <= end && (interval < 1 ? value == start : (value - start) % interval == 0);
        };
        for (const SdkWordFrameLocation& location : record.locations)
            for (const SdkWordFrameFragment& e : location.fragments)
                if (e.fragmentPosition == fragment && reaches(w, e.startWord, e.wordInterval, e.endWord) &&
                    reaches(f, e.startFrame, e.frameInterval, e.endFrame))
                    order = fragment > 0 ? e.transferOrder : e.statedTransferOrder != 0 ? e.statedTransferOrder : order;
    } else if (fragment >= 1 && static_cast<size_t>(fragment) <= record.fragments.size()) {
        order = record.fragments[static_cast<size_t>(fragment) - 1].transferOrder;
    }
    return order == 'M' || order == 'L' ? order : 'D';
}

// What the kit reads of every measurement of every PCM stream of |path|: by "link/name", each of its
// cells as "word,frame mask fragment order", or each of its tags as "tag number mask order", sorted.
// The measurements the kit refused, and those of tagged data with a fragment it could not read (no
// tag number), go to |refused|; what the kit could not answer (the file unread, a cell's mask) to
// |problems|.
inline std::map<std::string, std::vector<std::string>> ReadKitCells(const std::string& path,
                                                                std::vector<std::string>& refused,
                                                                std::vector<std::string>& problems)
{
    std::map<std::string, std::vector<std::string>> cells;
    TranslatorSdk kit;
    if (!kit.ParseTmatsFile(nullptr, nullptr, path))
        problems.push_back("the parser kit does not read " + path);
    for (int s = 1; s <= kit.GetNumberOfPcmStreams(); ++s) {
        PcmFormatInfo info;
        if (!kit.ParseTmatsPcmFormatInfo(s, &info) || kit.IsCurrentStream1553())
            continue;
        int count = 0;
        (void)kit.InitMeasurements(info.dataLinkName, nullptr, nullptr, &count);
        for (int m = 1; m <= count; ++m) {
            const std::string name = info.dataLinkName + "/" + kit.GetMeasurementNameByNumber(m);
            if (const std::string* refusedName = kit.RefusedMeasurementName(m))
                refused.push_back(info.dataLinkName + "/" + *refusedName);
            if (kit.GetMeasurementNameByNumber(m).empty())
                continue;
            std::vector<uint16_t> tags;
            std::vector<std::string> masks;
            std::vector<std::string> orders;
            kit.GetTaggedDataFragments(m, &tags, &masks, &orders);
            if (std::find(tags.begin(), tags.end(), 0) != tags.end()) {
                refused.push_back(name);
                continue;
            }
            for (size_t t = 0; t < tags.size(); ++t)
                cells[name].push_back(FormatText("tag %u %s %s", tags[t], masks[t].c_str(), orders[t].c_str()));
            std::vector<int> words;
            std::vector<int> frames;
            (void)kit.ListMeasurementCells(m, &words, &frames);
            std::vector<std::string>& list = cells[name];
            for (size_t i = 0; i < words.size(); ++i) {
                uint64_t mask = 0;
                if (!kit.GetCellBitMask(m, words[i], frames[i], mask))
                    problems.push_back(FormatText("no bit mask of %s at %d,%d", name.c_str(), words[i], frames[i]));
                list.push_back(FormatText("%d,%d %llx f%d %c", words[i], frames[i],
                                          static_cast<unsigned long long>(mask),
                                          kit.GetFragmentAtCell(words[i], frames[i], m),
                                          CellTransferOrder(kit, m, words[i], frames[i])));
            }
            std::sort(list.begin(), list.end());
        }
    }
    return cells;
}

// What the kit reads of the embedded asynchronous formats of every PCM stream of |path|: each word of
// each format as "link format word length mask frames", in the kit's order; a file the kit does not read
// is named in |problems|.
inline std::vector<std::string> ReadKitAsyncFormats(const std::string& path, std::vector<std::string>& problems)
{
    std::vector<std::string> words;
    TranslatorSdk kit;
    if (!kit.ParseTmatsFile(nullptr, nullptr, path))
        problems.push_back("the parser kit does not read " + path);
    for (int s = 1; s <= kit.GetNumberOfPcmStreams(); ++s) {
        PcmFormatInfo info;
        if (!kit.ParseTmatsPcmFormatInfo(s, &info) || kit.IsCurrentStream1553())
            continue;
        for (int k = 0; kit.FindAsyncFormatIndex(s, k) >= 0; ++k) {
            std::vector<int> positions;
            (void)kit.GetAsyncFormatWordPositions(s, k, positions);
            for (const int w : positions) {
                int length = 0;
                std::string mask;
                std::vector<AsyncFrameDefinition> frames;
                (void)kit.GetAsyncFormatLocation(s, k, w, length, mask, frames);
                std::string text = FormatText("%s %s w%d len %d mask %s frames", info.dataLinkName.c_str(),
                                              kit.GetAsyncFormatDataLinkName(s, k).c_str(), w, length, mask.c_str());
                // The frames the entries reach, not the entries: the same frames may come back in other entries.
                const int last = std::min(info.minorFramesPerMajorFrame > 0 ? info.minorFramesPerMajorFrame : 1, 1 << 16);
                std::set<int> reached;
                for (const AsyncFrameDefinition& d : frames) {
                    for (int f = d.startFrame; f >= 1 && f <= std::min(d.endFrame, last); f += d.frameInterval) {
                        reached.insert(f);
                        if (d.frameInterval < 1)
                            break;
                    }
                }
                for (const int f : reached)
                    text += FormatText(" %d", f);
                words.push_back(text);
            }
        }
    }
    return words;
}

// The streams the kit reads of |path|: each data link's name, with " (P)" after the streams of P groups,
// sorted; a stream the kit reads twice is listed twice. A file the kit does not read is named in |problems|.
inline std::vector<std::string> ReadKitStreams(const std::string& path, std::vector<std::string>& problems)
{
    std::vector<std::string> streams;
    TranslatorSdk kit;
    if (!kit.ParseTmatsFile(nullptr, nullptr, path))
        problems.push_back("the parser kit does not read " + path);
    for (int s = 1; s <= kit.GetNumberOfPcmStreams(); ++s)
        streams.push_back(kit.GetDataLinkName(s) + (kit.PcmGroupOfStream(s) > 0 ? " (P)" : ""));
    std::sort(streams.begin(), streams.end());
    return streams;
}

/// Where the fragment number of a cell "word,frame mask fN order" (ReadKitCells) stands, after its 'f';
/// npos for a tag's entry. The mask is hexadecimal: it may itself begin with an f.
inline size_t FragmentNumberAt(const std::string& cell)
{
    if (cell.rfind("tag ", 0) == 0)
        return std::string::npos;
    const size_t mask = cell.find(' ');
    const size_t field = mask == std::string::npos ? std::string::npos : cell.find(' ', mask + 1);
    if (field == std::string::npos || field + 2 >= cell.size() || cell[field + 1] != 'f')
        return std::string::npos;
    return field + 2;
}

// |cells| with the fragments of measurement |name| numbered in their order, 1 to n (a gap closed); one
// fragment left is the whole measurement, fragment 0.
inline void CloseFragmentGap(std::map<std::string, std::vector<std::string>>& cells, const std::string& name)
{
    std::vector<std::string>& list = cells[name];
    std::map<int, int> numbers;
    for (const std::string& cell : list)
        if (const size_t at = FragmentNumberAt(cell); at != std::string::npos)
            numbers.emplace(std::atoi(cell.c_str() + at), 0);
    int next = 0;
    for (auto& [number, place] : numbers)
        place = numbers.size() == 1 ? 0 : ++next;
    for (std::string& cell : list)
        if (const size_t at = FragmentNumberAt(cell); at != std::string::npos) {
            const size_t end = cell.find(' ', at);
            cell = cell.substr(0, at) + std::to_string(numbers[std::atoi(cell.c_str() + at)]) +
                   (end == std::string::npos ? std::string() : cell.substr(end));
        }
    std::sort(list.begin(), list.end());
}

}  // namespace vexa::test
