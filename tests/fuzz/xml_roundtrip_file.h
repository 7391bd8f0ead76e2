// tests/fuzz/xml_roundtrip_file.h: the TMATS files the XML round-trip fuzz target starts from. The input's
// first bytes are a PCM stream's recipe (pcm_sequence_stream.h); the bytes after it add what else the XML
// road carries: a second stream under its own data source (RF, a recorder's channel, or none), a recorder
// data source of its own, general information texts, conversions of the measurements and, from 106-11,
// a tagged-data measurement; then another common word length, masks and transfer orders other than the
// stream's, and names of data links and measurements with markup characters, commas, a Windows-1252
// letter or beyond 32 characters.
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
    return file;
}

}  // namespace vexa::fuzz
