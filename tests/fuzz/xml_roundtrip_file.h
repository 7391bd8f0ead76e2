// tests/fuzz/xml_roundtrip_file.h: the TMATS files the XML round-trip fuzz target starts from. The input's
// first bytes are a PCM stream's recipe (pcm_sequence_stream.h); the bytes after it add what else the XML
// road carries: a second stream under its own data source (RF, a recorder's channel, or none), a recorder
// data source of its own, general information texts, conversions of the measurements and, from 106-11,
// a tagged-data measurement; then another common word length, masks and transfer orders other than the
// stream's, and names of data links and measurements with markup characters, commas, a Windows-1252
// letter or beyond 32 characters; from a byte added later, recorder codes of 106-09 on; and from bytes
// added after that, the relations of the G group (data sources of every kind with and without an M group, a
// link carried by several data sources and recorder channels, channels naming a G data source, an M group of
// their own or nothing, names colliding with the convention's) and the other names the kit cuts to 32
// characters (bus measurements and messages, conversions, selected measurements). Of the
// recorder codes a file's edition may lack, only the media location (RML), the post-process modification
// (RI6, RI7) and a UART sub-channel's rows (UCR, UCP) are drawn: the others go the same way, by the same
// table of the export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fuzz/pcm_sequence_stream.h"

namespace vexa::fuzz {

/// What the recipe made: the file's text, a line naming its parts and the edition it is read in.
struct RoundTripFile {
    int edition = 2011;
    std::string text;
    std::string summary;
};

namespace roundtrip_detail {

// Values of general and recorder texts: plain, with markup characters, commas, a letter beyond ASCII
// (Windows-1252), blanks at the ends.
inline const char* const kTexts[] = {
    "FLIGHT TEST 7", "A&B <C> \"q\" 'r'", "PIT_WDAU,0,WDAU-2016-1", "caf\xE9 cr\xE8me", " padded ", "x",
};
// Dates, valid and not in the MM-DD-YYYY form.
inline const char* const kDates[] = {"12-16-2026", "02-29-2024", "2026-12-16", "12-16-26"};
// Numbers as files write them.
inline const char* const kNumbers[] = {"0", "-0.0", "1e-9", "65535", "1.5", "-14.7", "1e12", "2.08200000E+001", "100",
                                       "-100", "150.5", "7"};
// Units of a conversion.
inline const char* const kUnits[] = {"PSI", "DEG C", "V", "%"};

inline std::string Pick(InputBytes& in, const char* const* values, size_t count)
{
    return values[static_cast<size_t>(in.Pick(static_cast<int>(count)))];
}
template <size_t N>
std::string Pick(InputBytes& in, const char* const (&values)[N])
{
    return Pick(in, values, N);
}

inline std::string Line(const std::string& key, const std::string& value) { return key + ":" + value + ";\r\n"; }

// |text| without the lines that start with one of |prefixes|.
inline std::string WithoutLines(const std::string& text, std::initializer_list<const char*> prefixes)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        bool drop = false;
        for (const char* p : prefixes)
            drop = drop || line.rfind(p, 0) == 0;
        if (!drop)
            out += line;
        at = end;
    }
    return out;
}

// A conversion of measurement |name| as group C-|n|: coefficients, a pair set (with coefficients beside
// it, sometimes), or none; limits sometimes.
inline std::string Conversion(InputBytes& in, int n, const std::string& name)
{
    const std::string c = "C-" + std::to_string(n) + "\\";
    const int shape = in.Next();
    std::string text = Line(c + "DCN", name);
    if ((shape & 0x10) != 0)
        text += Line(c + "MN1", "ENGINE " + name);
    text += Line(c + "MN3", Pick(in, kUnits));
    text += Line(c + "BFM", (shape & 0x20) != 0 ? "TWO" : "UNS");
    if ((shape & 0x40) != 0) {
        text += Line(c + "MOT1", Pick(in, kNumbers));
        text += Line(c + "MOT2", Pick(in, kNumbers));
    }
    switch (shape % 3) {
    case 0: {
        const int count = 1 + in.Pick(3);
        text += Line(c + "DCT", "COE");
        text += Line(c + "CO\\N", std::to_string(count));
        text += Line(c + "CO", Pick(in, kNumbers));
        for (int k = 1; k <= count; ++k)
            text += Line(c + "CO-" + std::to_string(k), Pick(in, kNumbers));
        break;
    }
    case 1: {
        const int count = 2 + in.Pick(3);
        text += Line(c + "DCT", "PRS");
        text += Line(c + "PS\\N", std::to_string(count));
        text += Line(c + "PS1", (shape & 0x80) != 0 ? "Y" : "N");
        text += Line(c + "PS2", std::to_string(1 + in.Pick(3)));
        for (int k = 1; k <= count; ++k) {
            text += Line(c + "PS3-" + std::to_string(k), Pick(in, kNumbers));
            text += Line(c + "PS4-" + std::to_string(k), Pick(in, kNumbers));
        }
        break;
    }
    default:
        text += Line(c + "DCT", "NON");
        break;
    }
    return text;
}

// A tagged-data measurement |name| as measurement |n| of D-1's list: one to three tags, each with a
// tag number, mask, transfer order (sometimes none) and fragment position.
inline std::string TaggedData(InputBytes& in, int n, const std::string& name, std::string& summary)
{
    const std::string at = "-1-" + std::to_string(n);
    const int count = 1 + in.Pick(3);
    std::string text = Line("D-1\\MN" + at, name) + Line("D-1\\MN1" + at, "DE") + Line("D-1\\MN2" + at, "D") +
                       Line("D-1\\MN3" + at, "D") + Line("D-1\\LT" + at, "TD") +
                       Line("D-1\\TD\\N" + at, std::to_string(count)) + Line("D-1\\TD1" + at, std::to_string(16 * count));
    summary += ", tagged " + name + " tags";
    for (int t = 1; t <= count; ++t) {
        const std::string k = at + "-" + std::to_string(t);
        const int tag = 1 + in.Next() * 256 + in.Next();
        const int shape = in.Next();
        text += Line("D-1\\TD2" + k, std::to_string(tag % 65536));
        text += Line("D-1\\TD3" + k, (shape & 1) != 0 ? "FW" : (shape & 2) != 0 ? "1111111100000000" : "11111111");
        if ((shape & 4) != 0)
            text += Line("D-1\\TD4" + k, count == 1 ? "D" : t == 1 ? "M" : "L");
        // Rarely a fragment position missing: the kit cannot place that tag.
        if ((shape & 0x78) != 0x78)
            text += Line("D-1\\TD5" + k, std::to_string(t));
        summary += " " + std::to_string(tag % 65536);
    }
    return text;
}

// Masks of a word of |bits| bits: its upper and lower half, its middle half, every bit, the first and last
// bit, and the full word.
inline std::vector<std::string> MasksOf(int bits)
{
    const size_t n = static_cast<size_t>(bits);
    const std::string half(n / 2, '1');
    const std::string zeros(n - n / 2, '0');
    std::string middle(n, '0');
    middle.replace(n / 4, n / 2, std::string(n / 2, '1'));
    std::string ends(n, '0');
    ends.front() = '1';
    ends.back() = '1';
    return {half + zeros, zeros + half, middle, std::string(n, '1'), ends, "FW"};
}

// |text| with the value of each command whose code matches |codes| (a D group's) replaced by one of
// |values|, the next byte of |in| choosing it (past the input's end: the first).
inline std::string VaryValues(InputBytes& in, const std::string& text, const std::regex& codes,
                              const char* const* values, size_t count)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && std::regex_match(line.substr(0, colon), codes)) {
            const size_t semicolon = line.find(';', colon);
            line = line.substr(0, colon + 1) + Pick(in, values, count) +
                   (semicolon == std::string::npos ? std::string(";\r\n") : line.substr(semicolon));
        }
        out += line;
        at = end;
    }
    return out;
}


// ---- What the real samples hold beyond the streams, and the cases the road once broke ----

// |text| with every ":|from|;" written ":|to|;" (a value, whatever characters it holds).
inline std::string ReplaceValue(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    const std::string old = ":" + from + ";";
    size_t at = 0;
    for (size_t found = text.find(old); found != std::string::npos; found = text.find(old, at)) {
        out.append(text, at, found - at);
        out += ":" + to + ";";
        at = found + old.size();
    }
    out.append(text, at, std::string::npos);
    return out;
}

// The value of the first command of |text| whose code matches |code|; "" when none.
inline std::string ValueOf(const std::string& text, const std::string& code)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("(^|\\n)" + code + ":([^;]*);")))
        return {};
    return match[match.size() - 1].str();
}

// |text| with the number a command whose code matches |code| holds raised by |by|.
inline std::string RaiseCount(const std::string& text, const std::string& code, int by)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("(^|\\n)(" + code + "):(\\d+);")))
        return text;
    return match.prefix().str() + match[1].str() + match[2].str() + ":" + std::to_string(std::stoi(match[3].str()) + by) +
           ";" + match.suffix().str();
}

// Two measurement names made to agree in their first 32 characters (the kit reads 32): two of the first
// link, or the first link's and the second's.
inline void ShareFirst32(InputBytes& in, RoundTripFile& file)
{
    std::vector<std::pair<std::string, std::string>> names;  // (group, name)
    const std::regex mn(R"((^|\n)(D-\d+)\\MN-1-\d+:([^;]*);)");
    for (auto it = std::sregex_iterator(file.text.begin(), file.text.end(), mn); it != std::sregex_iterator(); ++it)
        names.emplace_back((*it)[2].str(), (*it)[3].str());
    const int how = in.Next();
    size_t other = 0;
    for (size_t k = 1; k < names.size() && other == 0; ++k)
        if ((names[k].first != names[0].first) == ((how & 1) != 0) && names[k].second != names[0].second)
            other = k;
    if (other == 0)
        return;
    // The last: its 32nd character is a blank, where the kit's cut ends.
    static const char* const kPrefixes[] = {"SHARED_FIRST_THIRTY_TWO_CHARS_01", "ENGINE OIL PRESSURE, LEFT <FWD>&,",
                                            "ENGINE OIL PRESSURE, LEFT <FWD> &"};
    const std::string prefix = Pick(in, kPrefixes);
    for (const size_t k : {size_t{0}, other})
        file.text = ReplaceValue(file.text, names[k].second, prefix + "_" + std::to_string(k) + names[k].second);
    file.summary += std::string(", two names sharing their first 32 characters") +
                    (names[other].first != names[0].first ? " in two links" : " in one link");
}

// From 106-11: the first stream's embedded format at two positions whose frame lists may not split to one
// length (one-frame entries, a different count at each position).
inline void UnsplittableEmbeddedLists(InputBytes& in, const SequenceStream& first, std::vector<int>& freeWords,
                                      RoundTripFile& file)
{
    const int depth = first.counterDepth;
    if (file.edition < 2011 || first.embeddedWord == 0 || depth < 2 || freeWords.empty())
        return;
    const int second = freeWords.front();
    freeWords.erase(freeWords.begin());
    const int shape = in.Next();
    const int frameBits = in.Next();
    const int counts[2] = {1 + shape % std::min(3, depth), 1 + (shape >> 2) % std::min(2, depth)};
    std::string block = Line("P-1\\AEF1-1", "2") + Line("P-1\\AEF2-1", "EL");
    const int words[2] = {std::min(first.embeddedWord, second), std::max(first.embeddedWord, second)};
    file.summary += ", embedded format at " + std::to_string(words[0]) + " and " + std::to_string(words[1]) + " frames";
    for (int k = 1; k <= 2; ++k) {
        const std::string at = "-1-" + std::to_string(k);
        block += Line("P-1\\AEF3" + at, std::to_string(words[k - 1]));
        block += Line("P-1\\AEF5" + at, "16");
        block += Line("P-1\\AEF6" + at, k == 1 ? "FW" : "0000000011111111");
        block += Line("P-1\\AEF7" + at, std::to_string(counts[k - 1]));
        // Distinct frames from the one the bits pick, one entry each.
        const int start = (frameBits >> (4 * (k - 1))) % depth;
        const int step = 1 + (shape >> (4 + k)) % 2;
        std::vector<int> frames;
        for (int e = 0; e < counts[k - 1]; ++e)
            frames.push_back(1 + (start + e * step) % depth);
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        file.summary += " /";
        for (size_t e = 0; e < frames.size(); ++e) {
            const std::string entry = at + "-" + std::to_string(e + 1);
            block += Line("P-1\\AEF8" + entry, std::to_string(frames[e])) + Line("P-1\\AEF9" + entry, "1") +
                     Line("P-1\\AEF10" + entry, std::to_string(frames[e]));
            file.summary += " " + std::to_string(frames[e]);
        }
        if (frames.size() != static_cast<size_t>(counts[k - 1]))
            block = std::regex_replace(block, std::regex("AEF7" + at + ":\\d+;"), "AEF7" + at + ":" +
                                                                                   std::to_string(frames.size()) + ";");
    }
    std::string text = WithoutLines(file.text, {"P-1\\AEF1-1:", "P-1\\AEF2-1:", "P-1\\AEF3-1-", "P-1\\AEF5-1-",
                                                "P-1\\AEF6-1-", "P-1\\AEF7-1-", "P-1\\AEF8-1-", "P-1\\AEF9-1-",
                                                "P-1\\AEF10-1-"});
    const std::string anchor = "P-1\\AEF\\DLN-1:";
    const size_t at = text.find(anchor);
    if (at == std::string::npos)
        return;
    const size_t end = text.find('\n', at) + 1;
    file.text = text.substr(0, end) + block + text.substr(end);
}

// Before 106-11: a fragmented subframe measurement whose two fragments are placed an unequal number of
// times (one or two positions against three to nine), in one subframe or two.
inline void UnequalFragments(InputBytes& in, const SequenceStream& first, RoundTripFile& file)
{
    const int shape = in.Next();
    const int where = in.Next();
    std::vector<SequenceStream::Room> rooms = first.subframes;
    if (file.edition >= 2011 || rooms.empty() || file.text.find("D-1\\MN\\N-1:") == std::string::npos)
        return;
    // The fragments in two subframes, or in two columns of one: the kit refuses fragments that share a column.
    const size_t a = static_cast<size_t>(where % static_cast<int>(rooms.size()));
    const size_t b = rooms.size() > 1 ? (a + 1) % rooms.size() : a;
    if (a == b && rooms[a].columns < 2)
        return;
    const int counts[2] = {1 + shape % 2, 3 + (shape >> 1) % 7};
    std::vector<std::pair<size_t, int>> cells[2];  // (subframe, position) of each fragment
    for (int f = 0; f < 2; ++f) {
        SequenceStream::Room room = rooms[f == 0 ? a : b];
        if (a == b)
            std::erase_if(room.freePositions, [&](int p) { return (p - 1) % room.columns != f; });
        const int step = 1 + (shape >> (4 + 2 * f)) % 3;
        size_t k = static_cast<size_t>(where >> 4) % std::max<size_t>(1, room.freePositions.size());
        while (k < room.freePositions.size() && static_cast<int>(cells[f].size()) < counts[f]) {
            cells[f].push_back({f == 0 ? a : b, room.freePositions[k]});
            room.freePositions.erase(room.freePositions.begin() + static_cast<long>(k));
            k += static_cast<size_t>(step) - 1;  // the next free position moved into k
        }
        if (cells[f].empty())
            return;
    }
    if (cells[0].size() == cells[1].size())
        return;
    const std::string count = ValueOf(file.text, R"(D-1\\MN\\N-1)");
    const int n = std::stoi(count) + 1;
    file.text = RaiseCount(file.text, R"(D-1\\MN\\N-1)", 1);
    const std::string m = "-1-" + std::to_string(n);
    const bool two = a != b;
    std::string d = Line("D-1\\MN" + m, "FRAGS") + Line("D-1\\MN1" + m, "DE") + Line("D-1\\MN2" + m, "D") +
                    Line("D-1\\MN3" + m, "D") + Line("D-1\\LT" + m, "SFFR") + Line("D-1\\FSF\\N" + m, "2") +
                    Line("D-1\\FSF1" + m, "32") + Line("D-1\\FSF2\\N" + m, two ? "2" : "1");
    file.summary += ", FRAGS fragments";
    int entry[2] = {0, 0};
    for (int f = 0; f < 2; ++f) {
        const int i = two ? f + 1 : 1;
        if (f == 0 || two)
            d += Line("D-1\\FSF3" + m + "-" + std::to_string(i), rooms[cells[f].front().first].name) +
                 Line("D-1\\FSF4" + m + "-" + std::to_string(i), "E");
        file.summary += " " + std::to_string(f + 1) + "@" + rooms[cells[f].front().first].name;
        for (const auto& [s, position] : cells[f]) {
            const std::string k = m + "-" + std::to_string(i) + "-" + std::to_string(++entry[i - 1]);
            d += Line("D-1\\FSF8" + k, std::to_string(position)) + Line("D-1\\FSF9" + k, "FW") +
                 Line("D-1\\FSF10" + k, f == 0 ? "M" : "L") + Line("D-1\\FSF11" + k, std::to_string(f + 1));
            file.summary += " " + std::to_string(position);
        }
    }
    // After the first link's D group.
    const size_t start = file.text.find("D-1\\");
    size_t end = start;
    while (end != std::string::npos && file.text.compare(end, 4, "D-1\\") == 0)
        end = file.text.find('\n', end) == std::string::npos ? std::string::npos : file.text.find('\n', end) + 1;
    file.text.insert(end == std::string::npos ? file.text.size() : end, d);
}

// The recorder channel kinds of the real samples: (CDT, commands after the common ones, where "#" is the
// channel number and "@" its link).
struct ChannelKind {
    const char* type;
    const char* commands;
};
inline const ChannelKind kChannelKinds[] = {
    {"TIMEIN", "TTF-#:1;TFMT-#:B;TSRC-#:E;"},
    {"1553IN", "BTF-#:1;"},
    {"PCMIN", "PDTF-#:1;PDP-#:UN;ICE-#:0;ITH-#:1.4;PTF-#:NONE;"},
    {"ANAIN", "ATF-#:1;ACH\\N-#:1;ADP-#:YES;AMN-#-1:@_1;ADL-#-1:16;AMSK-#-1:FW;AMTO-#-1:M;ASBW-#-1:6250;ACP-#-1:A;"
              "AGI-#-1:1000;ASR-#:15625;"},
    {"VIDIN", "VTF-#:0;"},
    {"DISIN", "DMOD-#:EV;DSR-#:1;DTF-#:1;IDDR-#:N;"},
    {"UARTIN", "UTF-#:0;"},
    {"ETHIN", "ENTF-#:0;NNET\\N-#:1;ENBR-#-1:1;ENAM-#-1:@_1;"},
    {"MSGIN", "NMS\\N-#:2;MSCN-#-1:1;MCNM-#-1:@_A;MSCN-#-2:2;MCNM-#-2:@_B;"},
    {"429IN", "ABTF-#:0;NAS\\N-#:2;ASN-#-1:1;ANM-#-1:EEC1A;ASN-#-2:2;ANM-#-2:EEC1B;"},
    {"1394IN", "IETF-#:1;"},
};

// From 106-07: a recorder source of its own whose channels are of the kinds the samples hold, each PCM
// channel's link with an M group named by the channel's data source ID (as recorders write them), each
// 1553 channel's link with a B group; vendor groups; the G attributes the samples give; and the second
// stream's recorder channel named by an M group.
inline void SampleKinds(InputBytes& in, RoundTripFile& file, int recorders)
{
    const int what = in.Next();
    const int kinds = in.Next() | (in.Next() << 8);
    std::string g;
    std::string r;
    std::string m;
    std::string b;
    std::string v;
    int sources = 0;
    int mGroups = 10;
    // The second stream's recorder channel: its data source ID names an M group of its link.
    const std::regex channel(R"((^|\n)(R-\d+)\\(CDLN|PDLN)-1:([^;]*);)");
    std::smatch link;
    if ((what & 1) != 0 && std::regex_search(file.text, link, channel)) {
        r += Line(link[2].str() + "\\DSI-1", "PCMCH-0");
        const std::string p = "M-" + std::to_string(++mGroups) + "\\";
        m += Line(p + "ID", "PCMCH-0") + Line(p + "BSG1", "PCM") + Line(p + "BB\\DLN", link[4].str());
        file.summary += ", the recorder channel's link named by an M group";
    }
    if ((what & 2) != 0 && file.edition >= 2007) {
        const std::string p = "R-" + std::to_string(recorders + 1) + "\\";
        const int count = 1 + (what >> 4) % 6;
        r += Line(p + "ID", "DREC") + Line(p + "TC1", "SSR") + Line(p + "RI1", "Heim") + Line(p + "RI2", "D200F") +
             Line(p + "N", std::to_string(count)) + Line(p + "EV\\E", "F") + Line(p + "IDX\\E", "F") +
             Line(p + "NSB", "4");
        ++sources;
        g += Line("G\\DSI-#", "DREC") + Line("G\\DST-#", (what & 4) != 0 ? "STO" : "TAP");
        file.summary += ", recorder DREC channels";
        for (int c = 1; c <= count; ++c) {
            const ChannelKind& kind = kChannelKinds[static_cast<size_t>((kinds >> (2 * c)) + c * 3) % std::size(kChannelKinds)];
            const std::string n = std::to_string(c);
            const std::string id = std::string(kind.type).substr(0, 3) + "-" + n;
            const std::string linkName = "CH" + n + "_" + kind.type;
            r += Line(p + "DSI-" + n, id) + Line(p + "TK1-" + n, n) + Line(p + "TK4-" + n, n) +
                 Line(p + "CHE-" + n, c % 2 == 1 ? "T" : "F") + Line(p + "CDT-" + n, kind.type) +
                 Line(p + "CDLN-" + n, linkName);
            std::string commands = std::regex_replace(kind.commands, std::regex("#"), n);
            commands = std::regex_replace(commands, std::regex("@"), linkName);
            for (size_t at = 0; at < commands.size();) {
                const size_t end = commands.find(';', at);
                r += p + commands.substr(at, end - at + 1) + "\r\n";
                at = end + 1;
            }
            file.summary += " " + std::string(kind.type);
            if (std::string(kind.type) == "PCMIN") {
                const std::string q = "M-" + std::to_string(++mGroups) + "\\";
                m += Line(q + "ID", id) + Line(q + "BSG1", "PCM") + Line(q + "BB\\DLN", linkName);
            } else if (std::string(kind.type) == "1553IN") {
                const std::string q = "B-" + n + "\\";
                b += Line(q + "DLN", linkName) + Line(q + "NBS\\N", "1") + Line(q + "BID-1", "00000000") +
                     Line(q + "BNA-1", "F" + n) + Line(q + "BT-1", "1553");
                if (((kinds >> c) & 1) != 0)
                    b += Line(q + "NMS\\N-1", "0");
            }
        }
    }
    if ((what & 8) != 0) {
        // A vendor group of the first source (a recorder's, when there is one), its codes repeated.
        const std::string id = sources > 0 ? "DREC" : "AIRBORNE";
        v += Line("V-1\\ID", id) + Line("V-1\\VN", "HDS") + Line("V-1\\HDS\\SYS", "sY1a-") +
             Line("V-1\\HDS\\SYS", "sco3") + Line("V-1\\HDS\\SYS", "sam\"\"");
        file.summary += ", vendor group";
    }
    if ((what & 0x80) != 0) {
        // The G attributes of the samples: a point of contact, a revision, dates written with slashes, a
        // comment over several commands.
        g += Line("G\\RN", "0") + Line("G\\POC\\N", "1") + Line("G\\POC1-1", "ILIAD HeimRecorderGen") +
             (file.text.find("G\\OD:") == std::string::npos ? Line("G\\OD", "05/07/2015") : std::string()) +
             Line("G\\UD", "05/07/2015") + Line("G\\COM", " Unit Name    12400253  ") +
             Line("G\\COM", "=======================");
        file.summary += ", sample G attributes";
    }
    if (sources > 0) {
        const int before = std::stoi(ValueOf(file.text, R"(G\\DSI\\N)"));
        file.text = RaiseCount(file.text, R"(G\\DSI\\N)", sources);
        g = std::regex_replace(g, std::regex("#"), std::to_string(before + 1));
    }
    file.text += g + r + m + b + v;
}

// Codes of 106-09 on added to the file's first recorder group and its first UART channel (none when the
// file has no recorder): an earlier edition's export leaves them out and names them in its log.
inline void LaterRecorderCodes(RoundTripFile& file)
{
    std::smatch found;
    if (!std::regex_search(file.text, found, std::regex(R"((^|\n)(R-\d+)\\ID:)")))
        return;
    const std::string p = found[2].str() + "\\";
    std::string lines = Line(p + "RML", "I") + Line(p + "RI6", "Y") + Line(p + "RI7", "2");
    std::string summary = ", recorder codes of 106-09";
    if (std::regex_search(file.text, found, std::regex(R"((^|\n)(R-\d+)\\CDT-(\d+):UARTIN;)"))) {
        const std::string q = found[2].str() + "\\";
        const std::string c = found[3].str();
        lines += Line(q + "NUS\\N-" + c, "1") + Line(q + "USCN-" + c + "-1", "1") + Line(q + "UCNM-" + c + "-1", "SER") +
                 Line(q + "UCR-" + c + "-1", "9600") + Line(q + "UCP-" + c + "-1", "N");
        summary += " with a UART sub-channel";
    }
    file.text += lines;
    file.summary += summary;
}

// ---- The relations of the G group, and the other names the kit cuts to 32 characters ----

// The highest number of the groups of |letter| in |text|; 0 when it has none.
inline int HighestGroup(const std::string& text, char letter)
{
    int highest = 0;
    const std::regex group(std::string("(^|\\n)") + letter + R"(-(\d+)\\)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), group); it != std::sregex_iterator(); ++it)
        highest = std::max(highest, std::stoi((*it)[2].str()));
    return highest;
}

// |file| with one more data source in its G list.
inline void AddDataSource(RoundTripFile& file, const std::string& name, const std::string& type)
{
    const std::string count = ValueOf(file.text, R"(G\\DSI\\N)");
    const int n = (count.empty() ? 0 : std::stoi(count)) + 1;
    file.text = count.empty() ? Line("G\\DSI\\N", "1") + file.text : RaiseCount(file.text, R"(G\\DSI\\N)", 1);
    file.text += Line("G\\DSI-" + std::to_string(n), name) + Line("G\\DST-" + std::to_string(n), type);
}

// An M group |id| carrying |link| on its baseband or, by |subcarrier|, on a subcarrier.
inline std::string MultiplexGroup(int m, const std::string& id, const std::string& link, bool subcarrier)
{
    const std::string p = "M-" + std::to_string(m) + "\\";
    if (!subcarrier)
        return Line(p + "ID", id) + Line(p + "BSG1", "PCM") + Line(p + "BB\\DLN", link);
    return Line(p + "ID", id) + Line(p + "BSG1", "FM") + Line(p + "SI\\N", "1") + Line(p + "SI1-1", "1") +
           Line(p + "SI2-1", "PCM") + Line(p + "SI\\DLN-1", link);
}

// A recorder |id| with |channels| PCM channels that each record |link|, naming |sources| as their data
// sources ("" none).
inline std::string RecorderGroup(int r, const std::string& id, const std::string& link,
                                 const std::vector<std::string>& sources)
{
    const std::string p = "R-" + std::to_string(r) + "\\";
    std::string text = Line(p + "ID", id) + Line(p + "N", std::to_string(sources.size()));
    for (size_t c = 1; c <= sources.size(); ++c) {
        const std::string n = std::to_string(c);
        text += Line(p + "TK1-" + n, n) + Line(p + "CDT-" + n, "PCMIN") + Line(p + "CDLN-" + n, link);
        if (!sources[c - 1].empty())
            text += Line(p + "DSI-" + n, sources[c - 1]);
    }
    return text;
}

// The relations of the G group the first stream's data link takes part in, from a byte added after all
// the others (and the bytes after it): another data source of any kind carrying it, with or without an M
// group, on the baseband or a subcarrier; a recorder whose channels record it (from 106-07), naming the
// first data source, an M group of a channel's own (named as a G source or the link may be), a data source
// of type Other with its own M group, or nothing; one or two channels.
inline void DataSourceRelations(InputBytes& in, RoundTripFile& file)
{
    const int what = in.Extra();
    const std::string link = ValueOf(file.text, R"(P-1\\DLN)");
    const std::string first = ValueOf(file.text, R"(G\\DSI-1)");
    if (what == 0 || link.empty())
        return;
    const int how = in.Extra();
    const int channelBits = in.Extra();
    std::vector<const char*> kinds = {"RF", "OTH", "TAP"};
    if (file.edition >= 2004)
        kinds.push_back("STO");
    if (file.edition >= 2009)
        kinds.insert(kinds.end(), {"DSS", "DRS", "REP"});
    int m = HighestGroup(file.text, 'M');
    std::string groups;
    if ((what & 1) != 0) {
        // Another data source of any kind, carrying the link through an M group of its own, or carrying none;
        // named as a recorder channel's own M group would be, by the last bit.
        const std::string type = kinds[static_cast<size_t>(how % static_cast<int>(kinds.size()))];
        const std::string second = (what & 0x10) != 0 ? "CHMUX1" : "SECOND";
        AddDataSource(file, second, type);
        if (type == "RF")
            groups += Line("T-" + std::to_string(HighestGroup(file.text + groups, 'T') + 1) + "\\ID", second);
        else if (type != "OTH")
            groups += Line("R-" + std::to_string(HighestGroup(file.text + groups, 'R') + 1) + "\\ID", second);
        if ((how & 0x10) == 0)
            groups += MultiplexGroup(++m, second, link, (how & 0x20) != 0);
        file.summary += ", a data source " + second + " (" + type +
                        ((how & 0x10) == 0 ? ") carrying " + link : ") without an M group");
    }
    if ((what & 4) != 0) {
        // A data source of type Other with an M group of its own, carrying the link: a recorder channel may
        // name it as its data source, as the convention of a channel's own M group does.
        AddDataSource(file, "PCMSRC", "OTH");
        groups += MultiplexGroup(++m, "PCMSRC", link, (how & 0x40) != 0);
        file.summary += ", an Other data source PCMSRC carrying " + link;
    }
    if ((what & 2) != 0 && file.edition >= 2007) {
        // A recorder whose channels record the link, each naming a data source of its own kind.
        const int channels = (what & 0x80) != 0 ? 2 : 1;
        std::vector<std::string> sources;
        for (int c = 0; c < channels; ++c) {
            const int choice = (channelBits >> (3 * c)) % 4;
            const std::string own = (what & 8) != 0 ? link : "CHMUX" + std::to_string(c + 1);
            if (choice == 0 && (what & 4) != 0) {
                sources.push_back("PCMSRC");
            } else if (choice == 0 || choice == 3) {
                sources.push_back(choice == 0 ? first : "");
            } else {
                sources.push_back(own);
                if (groups.find("\\ID:" + own + ";") == std::string::npos)
                    groups += MultiplexGroup(++m, own, link, choice == 2);
            }
        }
        AddDataSource(file, "RECORD2", file.edition >= 2004 && (how & 0x80) != 0 ? "STO" : "TAP");
        groups += RecorderGroup(HighestGroup(file.text + groups, 'R') + 1, "RECORD2", link, sources);
        file.summary += ", a recorder RECORD2 recording " + link + " named by";
        for (const std::string& source : sources)
            file.summary += " '" + source + "'";
    }
    file.text += groups;
}

// Other names the kit cuts to 32 characters, from a byte after those of DataSourceRelations: bus
// measurements and messages of one data link or two (from 106-07, recorded by a channel each), with their
// conversions in either order; conversions named by no measurement; a conversion named as a measurement's
// cut name whose conversion it is not; and (from 106-09) the selected measurements of the first link's D
// group naming a long name, its cut or a name of no measurement.
inline void NamesCutTo32(InputBytes& in, RoundTripFile& file)
{
    const int what = in.Extra();
    if (what == 0)
        return;
    const int how = in.Extra();
    static const char* const kLong[] = {"BUS_MEASUREMENT_NAME_LONGER_THAN_32_", "ENGINE OIL PRESSURE, LEFT <FWD> &_"};
    const std::string shared = kLong[how & 1];
    int c = HighestGroup(file.text, 'C');
    std::string conversions;
    const auto conversion = [&](const std::string& name, const char* unit) {
        const std::string p = "C-" + std::to_string(++c) + "\\";
        conversions += Line(p + "DCN", name) + Line(p + "MN3", unit) + Line(p + "DCT", "COE") + Line(p + "CO\\N", "1") +
                       Line(p + "CO", std::to_string(c)) + Line(p + "CO-1", "2");
    };
    if ((what & 1) != 0 && file.edition >= 2007) {
        // Bus measurements sharing their first 32 characters, in two messages of one link, and in a second
        // link; the messages' names may share them too.
        const bool twoLinks = (how & 2) != 0;
        const std::string messageName = (how & 4) != 0 ? "MESSAGE_NAME_LONGER_THAN_32_CHARS_" : "MSG";
        const int b = HighestGroup(file.text, 'B');
        std::string groups;
        const auto bus = [&](int group, const std::string& linkName, int firstMessage, int messages) {
            const std::string p = "B-" + std::to_string(group) + "\\";
            groups += Line(p + "DLN", linkName) + Line(p + "NBS\\N", "1") + Line(p + "BID-1", "00000001") +
                      Line(p + "BNA-1", "BUS") + Line(p + "BT-1", "1553") + Line(p + "NMS\\N-1", std::to_string(messages));
            for (int n = 1; n <= messages; ++n) {
                const std::string k = "1-" + std::to_string(n);
                const std::string id = std::to_string(firstMessage + n - 1);
                groups += Line(p + "MID-" + k, id) + Line(p + "MNA-" + k, messageName + id) +
                          Line(p + "TRA-" + k, "00101") + Line(p + "STA-" + k, "00010") + Line(p + "TRM-" + k, "1") +
                          Line(p + "DWC-" + k, "00100") + Line(p + "MN\\N-" + k, "1") +
                          Line(p + "MN-" + k + "-1", shared + id) + Line(p + "MT-" + k + "-1", "D") +
                          Line(p + "MN1-" + k + "-1", "EV") + Line(p + "NML\\N-" + k + "-1", "1") +
                          Line(p + "MWN-" + k + "-1-1", id) + Line(p + "MBM-" + k + "-1-1", "1111111100000000") +
                          Line(p + "MTO-" + k + "-1-1", "MSB") + Line(p + "MFP-" + k + "-1-1", "1");
            }
        };
        bus(b + 1, "BUSCUT", 1, twoLinks ? 1 : 2);
        if (twoLinks)
            bus(b + 2, "BUSCUT2", 2, 1);
        const int r = HighestGroup(file.text, 'R') + 1;
        const std::string p = "R-" + std::to_string(r) + "\\";
        groups += Line(p + "ID", "BUSREC") + Line(p + "N", twoLinks ? "2" : "1") + Line(p + "TK1-1", "1") +
                  Line(p + "CDT-1", "1553IN") + Line(p + "CDLN-1", "BUSCUT");
        if (twoLinks)
            groups += Line(p + "TK1-2", "2") + Line(p + "CDT-2", "1553IN") + Line(p + "CDLN-2", "BUSCUT2");
        AddDataSource(file, "BUSREC", file.edition >= 2004 ? "STO" : "TAP");
        file.text += groups;
        // Their conversions, the second one's first or last.
        if ((how & 8) != 0) {
            conversion(shared + "2", "V");
            conversion(shared + "1", "PSI");
        } else {
            conversion(shared + "1", "PSI");
            conversion(shared + "2", "V");
        }
        file.summary += std::string(", bus measurements sharing 32 characters in ") + (twoLinks ? "two links" : "one link");
    }
    if ((what & 2) != 0) {
        // Conversions no measurement names, sharing their first 32 characters.
        conversion("CONVERSION_NAMED_BY_NO_MEASUREMENT_A", "DEG");
        conversion("CONVERSION_NAMED_BY_NO_MEASUREMENT_B", "RPM");
        file.summary += ", conversions of no measurement sharing 32 characters";
    }
    // The first measurement of the first link's D group, renamed beyond 32 characters (its conversion
    // renamed with it).
    std::smatch found;
    const bool renamed = (what & 0x0C) != 0 &&
                         std::regex_search(file.text, found, std::regex(R"((^|\n)D-1\\MN-1-1:([^;]*);)"));
    const std::string longName = renamed ? "SELECTED_MEASUREMENT_NAMED_BEYOND_32_" + found[2].str() : std::string();
    const std::string cut = longName.substr(0, 32);
    if (renamed) {
        file.text = ReplaceValue(file.text, found[2].str(), longName);
        file.summary += ", measurement " + longName;
    }
    if (renamed && (what & 4) != 0) {
        // A conversion whose name cut is the measurement's, whose conversion it is not.
        conversion(cut + "_OTHER", "FT");
        file.summary += ", a conversion cut to its name";
    }
    if (renamed && (what & 8) != 0 && file.edition >= 2009 && file.text.find("\\SMF\\") == std::string::npos) {
        // Selected measurements: the long name whole, its cut (which names no measurement of the file), a
        // name of no measurement beyond 32 characters.
        std::vector<std::string> names = {longName};
        if ((how & 0x10) != 0)
            names.push_back(cut);
        if ((how & 0x20) != 0)
            names.push_back("NO_MEASUREMENT_HAS_THIS_NAME_BEYOND_32");
        std::string selection;
        const bool groupForm = file.edition >= 2011;
        selection += Line(groupForm ? "D-1\\SMF\\N" : "D-1\\SMF\\N-1", std::to_string(names.size()));
        for (size_t i = 1; i <= names.size(); ++i)
            selection += Line((groupForm ? "D-1\\SMF\\SMN-" : "D-1\\SMF\\SMN-1-") + std::to_string(i), names[i - 1]);
        file.text += selection;
        file.summary += ", " + std::to_string(names.size()) + " selected measurement(s)";
    }
    file.text += conversions;
}

}  // namespace roundtrip_detail

/// The file the input describes: its stream recipe, then one byte of extras, and the bytes each extra takes.
inline RoundTripFile BuildRoundTripFile(InputBytes& in)
{
    using namespace roundtrip_detail;
    const SequenceStream first = BuildSequenceStream(in);
    RoundTripFile file;
    file.edition = first.edition;
    file.summary = first.summary;
    const int edition = first.edition;
    const int extras = in.Next();

    std::string groups = WithoutLines(first.text, {"G\\", "T-1\\", "M-1\\"});
    std::string dataSources = "AIRBORNE RF";
    std::vector<std::string> sources = {"AIRBORNE"};
    std::vector<std::string> types = {"RF"};
    std::string t = "T-1\\ID:AIRBORNE;\r\n";
    std::string m = "M-1\\ID:AIRBORNE;\r\nM-1\\BB\\DLN:LINK;\r\n";
    std::string r;
    int recorders = 0;

    // A second stream, its groups numbered after the first one's.
    if ((extras & 1) != 0) {
        const SequenceStream second = stream_detail::Builder(in, edition).Build();
        const std::string nextP = first.asyncFormats.empty() || first.asyncFormats.front() != "EMB" ? "2" : "3";
        const std::string embeddedP = std::to_string(std::stoi(nextP) + 1);
        std::string text = WithoutLines(second.text, {"G\\", "T-1\\", "M-1\\"});
        text = std::regex_replace(text, std::regex(R"((^|\n)P-2\\)"), "$1P-" + embeddedP + "\\");
        text = std::regex_replace(text, std::regex(R"((^|\n)P-1\\)"), "$1P-" + nextP + "\\");
        text = std::regex_replace(text, std::regex(R"((^|\n)D-1\\)"), "$1D-2\\");
        text = std::regex_replace(text, std::regex(R"(:(LINK|EMB|MRG);)"), ":$012;");
        text = std::regex_replace(text, std::regex(R"(:MEAS([A-Z]);)"), ":MEBS$1;");
        groups += text;
        file.summary += "; second stream LINK2: " + second.summary;
        const int where = (extras >> 1) & 3;
        if (where == 1 && edition >= 2004) {
            // A recorder's PCM channel.
            sources.push_back("RECORDER");
            types.push_back((extras & 0x80) != 0 ? "TAP" : "STO");
            ++recorders;
            const std::string p = "R-" + std::to_string(recorders) + "\\";
            r += Line(p + "ID", "RECORDER") + Line(p + "N", "1") + Line(p + "TK1-1", "1") + Line(p + "CDT-1", "PCMIN") +
                 Line(p + (edition >= 2007 ? "CDLN-1" : "PDLN-1"), "LINK2");
            file.summary += ", under a recorder's channel";
        } else if (where == 2) {
            file.summary += ", under no data source";
        } else {
            sources.push_back("GROUND");
            types.push_back("RF");
            t += "T-2\\ID:GROUND;\r\n";
            m += "M-2\\ID:GROUND;\r\nM-2\\BB\\DLN:LINK2;\r\n";
            file.summary += ", under RF source GROUND";
        }
    }
    // A recorder data source of its own, with its attributes.
    if ((extras & 8) != 0) {
        sources.push_back("SSR");
        types.push_back((extras & 0x80) != 0 ? "STO" : "TAP");
        ++recorders;
        const std::string p = "R-" + std::to_string(recorders) + "\\";
        r += Line(p + "ID", "SSR") + Line(p + "RID", Pick(in, kTexts)) + Line(p + "R1", Pick(in, kTexts)) +
             Line(p + "TC1", in.Pick(2) == 0 ? "SSR" : "TAPE");
        file.summary += ", recorder source SSR";
    }

    std::string g;
    if (edition >= 1999) {
        const int revision = edition % 100;
        g += Line("G\\106", (revision < 10 ? "0" : "") + std::to_string(revision));
    }
    // General information texts.
    if ((extras & 0x10) != 0) {
        g += Line("G\\PN", Pick(in, kTexts));
        g += Line("G\\TA", Pick(in, kTexts));
        g += Line("G\\OD", Pick(in, kDates));
        g += Line("G\\COM", Pick(in, kTexts));
        file.summary += ", general texts";
    }
    g += Line("G\\DSI\\N", std::to_string(sources.size()));
    for (size_t k = 0; k < sources.size(); ++k) {
        g += Line("G\\DSI-" + std::to_string(k + 1), sources[k]);
        g += Line("G\\DST-" + std::to_string(k + 1), types[k]);
    }

    // A tagged-data measurement (106-11) after the first stream's measurements.
    if ((extras & 0x40) != 0 && edition >= 2011) {
        const std::regex countCommand(R"(D-1\\MN\\N-1:(\d+);)");
        std::smatch match;
        if (std::regex_search(groups, match, countCommand)) {
            const int n = std::stoi(match[1].str()) + 1;
            groups = match.prefix().str() + "D-1\\MN\\N-1:" + std::to_string(n) + ";" + match.suffix().str();
            const size_t endOfD1 = groups.find("\nP-", groups.find("D-1\\"));
            const std::string tagged = TaggedData(in, n, "TAGA", file.summary);
            groups.insert(endOfD1 == std::string::npos ? groups.size() : endOfD1 + 1, tagged);
        }
    }

    // Conversions of some of the first stream's measurements.
    std::string c;
    if ((extras & 0x20) != 0) {
        const int count = std::min<int>(static_cast<int>(first.measurements.size()), 1 + in.Pick(3));
        for (int k = 0; k < count; ++k)
            c += Conversion(in, k + 1, first.measurements[static_cast<size_t>(k)]);
        file.summary += ", conversions of " + std::to_string(count) + " measurement(s)";
    }
    // Variations of the measurements the streams give alike: masks other than the full word, and the
    // transfer orders of measurements and fragments.
    const int variations = in.Next();
    // Another common word length of the first stream (its bits per minor frame follow; the sync pattern
    // keeps its 16 bits, the other lengths the file states stay).
    int length = 16;
    if ((variations & 0x10) != 0) {
        static const int kLengths[] = {8, 12, 24, 32};
        std::smatch words;
        if (std::regex_search(groups, words, std::regex(R"(P-1\\MF1:(\d+);)"))) {
            length = kLengths[in.Pick(static_cast<int>(std::size(kLengths)))];
            const int bits = (std::stoi(words[1].str()) - 1) * length + 16;
            groups = std::regex_replace(groups, std::regex(R"(P-1\\F1:16;)"), "P-1\\F1:" + std::to_string(length) + ";");
            groups = std::regex_replace(groups, std::regex(R"(P-1\\MF2:\d+;)"), "P-1\\MF2:" + std::to_string(bits) + ";");
            file.summary += ", common word length " + std::to_string(length);
        }
    }
    if ((variations & 1) != 0) {
        // Masks of the word's length: the first stream's words may have another length than the second's.
        for (const auto& [group, bits] : {std::pair<const char*, int>{"1", length}, {"2", 16}}) {
            const std::vector<std::string> masks = MasksOf(bits);
            std::vector<const char*> values;
            for (const std::string& mask : masks)
                values.push_back(mask.c_str());
            const std::regex maskCodes(std::string(R"(D-)") + group + R"(\\(MFM|MFSM|MFS3|FMF4|FMF7|SFM|SFS4|FSF9|WFM)(-\d+)+)");
            groups = VaryValues(in, groups, maskCodes, values.data(), values.size());
        }
        file.summary += ", masks varied";
    }
    if ((variations & 2) != 0) {
        static const char* const kOrders[] = {"D", "M", "L"};
        static const std::regex orderCodes(R"(D-\d+\\(MN3|WFT|FMF8|FSF10)(-\d+)+)");
        groups = VaryValues(in, groups, orderCodes, kOrders, std::size(kOrders));
        file.summary += ", transfer orders varied";
    }
    file.text = g + t + r + m + groups + c;
    // Names with characters markup, lists or Windows-1252 give a meaning to, or longer than the kit reads:
    // the data links' and the measurements' (each starts with its own letter, so that names stay apart
    // also where the kit cuts them).
    if ((variations & 4) != 0) {
        static const char* const kLinkNames[] = {"PIT_WDAU,0,WDAU-2016-1", "A&B <C> \"q\" 'r'", "caf\xE9 link",
                                                 "A_DATA_LINK_NAMED_BEYOND_THIRTY_TWO_CHARACTERS", "L"};
        for (const char* link : {"LINK", "LINK2"}) {
            const std::string name = Pick(in, kLinkNames) + (link[4] == '2' ? "#2" : "");
            file.text = std::regex_replace(file.text, std::regex(std::string(":") + link + ";"), ":" + name + ";");
            file.summary += std::string(", ") + link + " named '" + name + "'";
        }
    }
    if ((variations & 8) != 0) {
        static const char* const kNames[] = {"A&B<C>", "P,Q ", "caf\xE9-", "X Y.", "M\"'",
                                             "MEASUREMENT_NAME_OF_MORE_THAN_THIRTY_TWO_CHARACTERS_"};
        const std::regex measurement(R"(:(MEAS|MEBS)([A-Z]);)");
        std::string renamed;
        auto from = file.text.cbegin();
        std::map<std::string, std::string> names;
        for (auto it = std::sregex_iterator(file.text.begin(), file.text.end(), measurement); it != std::sregex_iterator();
             ++it) {
            const std::string old = (*it)[1].str() + (*it)[2].str();
            auto [entry, added] = names.try_emplace(old);
            if (added)
                entry->second = (*it)[2].str() + ((*it)[1].str() == "MEBS" ? "2" : "") + Pick(in, kNames);
            renamed.append(from, (*it)[0].first);
            renamed += ":" + entry->second + ";";
            from = (*it)[0].second;
        }
        renamed.append(from, file.text.cend());
        file.text = renamed;
        file.summary += ", measurements renamed";
    }

    // The cases the road once broke and the groups the real samples hold, from bytes after all the
    // others (an input that ends before them makes none). Each needs what its edition and stream give.
    const int more = in.Next();
    std::vector<int> freeWords = first.freeWords;
    if ((more & 1) != 0)
        ShareFirst32(in, file);
    if ((more & 2) != 0)
        UnsplittableEmbeddedLists(in, first, freeWords, file);
    if ((more & 4) != 0)
        UnequalFragments(in, first, file);
    if ((more & 8) != 0)
        SampleKinds(in, file, recorders);
    // Recorder codes of 106-09 on, in a file of any edition: the first recorder's media location and
    // post-process modification, the first UART channel's sub-channel with its baud rate.
    if ((in.Extra() & 1) != 0)
        LaterRecorderCodes(file);
    // The relations of the G group and the other names cut to 32 characters, from bytes added later.
    DataSourceRelations(in, file);
    NamesCutTo32(in, file);
    return file;
}

}  // namespace vexa::fuzz
