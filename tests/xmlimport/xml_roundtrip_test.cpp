// tests/xmlimport/xml_roundtrip_test.cpp: real TMATS files exported to XML and imported back keep their
// commands, apart from the differences listed here one by one with their reason.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "app/tmats_commands.h"
#include "parserkit/parser_kit_fixture.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "xmlexport/tmats_xml_writer.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// True when the file's data sources are none of them a tape or a storage (G\DST-n).
bool HasNoRecorderSource(const std::vector<Command>& original)
{
    return std::none_of(original.begin(), original.end(), [](const Command& c) {
        return c.first.starts_with("G\\DST-") && (c.second == "TAP" || c.second == "STO");
    });
}

// True when the file names the edition 106-07 (G\106).
bool NamesEdition07(const std::vector<Command>& original)
{
    return std::any_of(original.begin(), original.end(),
                       [](const Command& c) { return c.first == "G\\106" && (c.second == "07" || c.second == "7"); });
}

// True when a PCM format counts no subframe counters (P-n\ISF\N:0).
bool CountsNoSubframeCounter(const std::vector<Command>& original)
{
    return std::any_of(original.begin(), original.end(), [](const Command& c) {
        return c.first.starts_with("P-") && c.first.ends_with("\\ISF\\N") && c.second == "0";
    });
}

// True when a recorder channel's message sub-channels use the codes MSN/MNM (R-n\\MSN-c-k).
bool HasOlderMessageSubChannelCodes(const std::vector<Command>& original)
{
    return std::any_of(original.begin(), original.end(), [](const Command& c) {
        return c.first.starts_with("R-") &&
               (c.first.find("\\MSN-") != std::string::npos || c.first.find("\\MNM-") != std::string::npos);
    });
}

// True when |c| belongs to an M group whose ID names none of the data sources (G\\DSI-n): such an M
// group describes a recorder channel's data link.
bool InMultiplexGroupOfNoDataSource(const std::vector<Command>& original, const Command& c)
{
    if (!c.first.starts_with("M-"))
        return false;
    const std::string idCode = c.first.substr(0, c.first.find('\\')) + "\\ID";
    const auto id = std::find_if(original.begin(), original.end(), [&](const Command& o) { return o.first == idCode; });
    if (id == original.end())
        return false;
    return std::none_of(original.begin(), original.end(), [&](const Command& o) {
        return o.first.starts_with("G\\DSI-") && o.second == id->second;
    });
}

// True when |c| belongs to a C group whose conversion type is pair sets (C-[name]\DCT:PRS).
bool InPairSetConversion(const std::vector<Command>& original, const Command& c)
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
const KnownDifference kKnownDifferences[] = {
    {'-', R"(V-\d+\\.*)", ".*", nullptr, false,
     "vendor groups: the import warns that vendor attributes are not supported and writes no V group"},
    {'-', R"(G\\(OD|UD))", R"((?!\d\d-\d\d-\d{4}$).*)", nullptr, false,
     "a date not in the MM-DD-YYYY form: the schema's date type cannot carry it, the export leaves it out"},
    {'-', R"(G\\FN)", ".*", nullptr, false, "the name of the TMATS file itself has no element in the schema"},
    {'+', R"([A-Z](-(\d+|\[.*\]))?\\(.*\\)?N(-\d+)*)", "0", nullptr, false,
     "the import writes each list's count, also a count of 0 where the file had no list"},
    {'-', R"(G\\COM)", R"([\s\S]*)", nullptr, false,
     "a comment given in several G\\COM commands: the schema has one Comments element, one value comes back"},
    {'-', R"(M-\d+\\BB\\DLN)", ".*", nullptr, false,
     "several BB\\DLN commands in one M group: the kit reads one value per code, the schema has one element"},
    {'-', R"(G\\DSI\\N)", ".*", HasNoRecorderSource, false,
     "data links that no data source claims are exported under one unnamed Other source, which comes back as "
     "one more data source (the count rises by one)"},
    {'+', R"(G\\(DSI\\N|DST-\d+))", "[0-9]+|OTH", HasNoRecorderSource, false,
     "the unnamed Other source of the data links that no data source claims, with the count that includes it"},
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
    {'-', R"(R-\d+\\((MNM|MSN)-\d+-\d+|NMS\\N-\d+))", ".*", HasOlderMessageSubChannelCodes, false,
     "message data sub-channels given by MSN/MNM, which have no element (the schema's are MSCN/MCNM): no SubChannel "
     "is written, so neither these rows nor their count NMS\\N come back"},
    {'-', R"(C-\[.*\]\\(CO\\N|CO1|CO|CO-\d+))", ".*", nullptr, false,
     "the coefficients a pair set conversion also gives: the layout's conversion holds either its pairs or "
     "coefficients, the pairs are written and the coefficients are left out (and logged)",
     InPairSetConversion, false},
    {'-', R"(P-\[.*\]\\AEF6-\d+-\d+)", "FW", nullptr, false,
     "an embedded format's full-word mask: the layout's mask is binary, the ones of the word's length come back",
     nullptr, false},
    {'+', R"(P-\[.*\]\\AEF6-\d+-\d+)", "1+", nullptr, false,
     "the ones of the word's length, for an embedded format's full-word mask", nullptr, false},
    {'+', R"(P-\[.*\]\\AEF9-\d+-\d+-\d+)", "1", nullptr, false,
     "a subcommutation's frame interval the file leaves out: the layout gives each, the import writes the 1 its "
     "omission means", nullptr, false},
    {'-', R"(M-\d+\\(ID|BSG\d+))", ".*", nullptr, false,
     "an M group whose ID names no data source but a recorder channel's data link: the schema holds a "
     "MultiplexModulationGroup only inside a DataSource, and writing one more DataSource would change the G group",
     InMultiplexGroupOfNoDataSource},
};

// The export writes the data links in the order the data sources reach them, so P and B groups may
// come back in another order: they are compared by their data link name (DLN), as C groups by DCN.
void NameDataLinkGroups(std::vector<Command>& commands)
{
    std::map<std::pair<char, int>, std::string> names;
    for (const Command& c : commands)
        if ((GroupLetter(c) == 'P' || GroupLetter(c) == 'B') && c.first.ends_with("\\DLN"))
            names.try_emplace({GroupLetter(c), GroupNumber(c)}, c.second);
    for (Command& c : commands) {
        const auto found = names.find({GroupLetter(c), GroupNumber(c)});
        if (found != names.end())
            c.first = std::string(1, c.first[0]) + "-[" + found->second + "]" + AfterGroupNumber(c);
    }
}

// The commands of a TMATS file, normalised for what the round trip renumbers, sorted.
std::vector<Command> ComparableCommands(const fs::path& path)
{
    std::vector<Command> commands = ReadCommands(path);
    NameConversionGroups(commands);
    NameDataLinkGroups(commands);
    RankGroupNumbers(commands);
    std::sort(commands.begin(), commands.end());
    return commands;
}

// UTF-8 |text| as UTF-16LE with a byte-order mark.
std::string Utf16LittleEndian(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    const auto put = [&](unsigned unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    };
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return bytes;
}

class XmlRoundTripTest : public ParserKitTest {
protected:
    // Exports |source| to XML through the parser kit and imports the XML back to |tmats|.
    void ExportAndImport(const fs::path& source, const std::string& tmats, bool utf16 = false)
    {
        TranslatorSdk kit;
        FileStream log = FileStream::Open(files_.File("xml.log"), "w");
        ASSERT_TRUE(kit.ParseTmatsFile(nullptr, &log, source.string()));
        const std::string xml = files_.File("roundtrip.xml");
        const bool exported = ConvertTmatsToXml(nullptr, kit, &log, nullptr, xml, nullptr);
        (void)log.Close();
        ASSERT_TRUE(exported);
        if (utf16) {
            // The same document as UTF-16LE with its byte-order mark (the export writes UTF-8).
            WriteFileBytes(xml, Utf16LittleEndian(ReadFileBytes(xml)));
        }
        FakeUserInteraction ui;
        TmatsXmlImporter importer;
        ASSERT_EQ(importer.Convert(&ui, xml, tmats, {}, false), XmlImportOutcome::Written);
    }

    // Every difference between |before| and |after| not in the known list fails, one line each;
    // |used| marks the known entries that matched.
    static void ExpectOnlyKnownDifferences(const std::vector<Command>& before, const std::vector<Command>& after,
                                           std::vector<bool>& used)
    {
        std::vector<Command> lost;
        std::vector<Command> added;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        // Each pattern compiled once per file, not once per command.
        std::vector<std::pair<std::regex, std::regex>> patterns;
        for (const KnownDifference& d : kKnownDifferences)
            patterns.emplace_back(std::regex(d.code), std::regex(d.value));
        std::string unexplained;
        const auto check = [&](char sign, const Command& c) {
            bool known = false;
            for (size_t i = 0; i < std::size(kKnownDifferences); ++i) {
                const KnownDifference& d = kKnownDifferences[i];
                if (d.sign == sign && (d.applies == nullptr || d.applies(before)) &&
                    (d.appliesTo == nullptr || d.appliesTo(before, c)) &&
                    std::regex_match(c.first, patterns[i].first) && std::regex_match(c.second, patterns[i].second)) {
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
        EXPECT_EQ(unexplained, "") << "differences not in the known list";
    }
};

TEST_F(XmlRoundTripTest, EverySampleFileComesBackWithItsCommands)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    std::vector<fs::path> samples;
    for (const fs::directory_entry& entry : fs::directory_iterator(AnchorPath("samples/text")))
        if (entry.is_regular_file())
            samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    std::vector<bool> used(std::size(kKnownDifferences), false);
    for (const fs::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        const std::string tmats = files_.File("roundtrip.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(sample, tmats));
        ExpectOnlyKnownDifferences(ComparableCommands(sample), ComparableCommands(tmats), used);
    }
    // An entry that no file needs any more is stale: the list names only what happens.
    for (size_t i = 0; i < used.size(); ++i)
        EXPECT_TRUE(used[i] || !kKnownDifferences[i].inSamples)
            << "known difference never met: " << kKnownDifferences[i].code << " ("
                             << kKnownDifferences[i].reason << ")";
}

// A value that reads as a number, in one form: the round trip keeps numbers by their value (-0.0
// stays negative), not by the digits the file used.
std::string NumberForm(const std::string& value)
{
    if (value.empty() || value.find_first_not_of("+-.0123456789eE") != std::string::npos)
        return value;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end != value.c_str() + value.size())
        return value;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// Each small file shows values an export and import once changed or lost; every command must come
// back (numbers by value), apart from the known differences above.
TEST_F(XmlRoundTripTest, EachSmallFileComesBackWithTheValuesItHolds)
{
    struct Row {
        const char* file;
        bool utf16;  // the XML is read back as UTF-16 with a byte-order mark
        const char* shows;
        // A 106-09 file that gives its selected measurements in the later edition's form (SMF\N,
        // SMF\SMN-i, once for the group): they come back in the edition's own form, under the list; a
        // tag given to one (SMF\MFOT-i) has no place in the edition and is named in the export log.
        bool laterFilterForm = false;
    };
    const Row rows[] = {
        {"numbers.tmt", false,
         "pair set TM 0, -0.0, 1e-9, 65535, 1e12; coefficients; limits only as given; a table lookup without PS2 "
         "and TM 150.5; warning and alert limits beyond the measurement's (MOT5 250 over MOT1 100); DCT NON"},
        {"nolinks.tmt", false,
         "conversions in a file without data links: coefficients, DCT NON alone, units and NON, a name alone"},
        {"bus8.tmt", false, "1553 bus IDs of eight binary digits that share their first four"},
        {"twolinks.tmt", false, "two data links with conversions; fragment positions; full-word masks; FI 1"},
        {"twolinks.tmt", true, "the same through a UTF-16 XML file"},
        {"analog.tmt", false, "an analog measurement's conversion once"},
        {"mf99.tmt", false, "106-99 main frame locations"},
        {"tspi.tmt", false, "TSPI format; S-group full-word mask"},
        {"busfilters.tmt", false, "1553 message filter entries"},
        {"tracklinks06.tmt", false, "106-06 channel links by BDLN and PDLN"},
        {"paritycodes.tmt", false, "parity transfer orders DE, T and L"},
        {"hardware.tmt", false, "an H group, markup characters in a value"},
        {"pam.tmt", false, "a PAM stream with two subframes"},
        {"emptyvalue.tmt", false, "an H group command with an empty value"},
        {"filters09.tmt", false,
         "106-09 selected measurements under their list, 20 of them, one a measurement; measurement tags O, F, N "
         "and none"},
        {"filters09group.tmt", false, "106-09 selected measurements in the later form; measurement tags N", true},
        {"filters11.tmt", false, "106-11 selected measurements with a tag or none, more of them than measurements"},
        {"aef09a.tmt", false, "an embedded format not supercommutated (AEF1 NO), its mask a full word"},
        {"aef11.tmt", false,
         "an embedded format of two positions, the first in frames 1 and 3 (AEF7 1), the second in every frame "
         "(AEF7 NO)"},
        {"aefpositions11.tmt", false,
         "an embedded format of three positions: three entries, none (NO) and one, written as lists of one length"},
        {"oddlt09.tmt", false, "location types the layout does not name (XYZ, RELT) and none"},
    };
    std::vector<bool> used(std::size(kKnownDifferences), false);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + (row.utf16 ? " (UTF-16)" : "") + ": " + row.shows);
        const fs::path source = FixturePath(std::string("xmlimport/roundtrip/") + row.file);
        const std::string tmats = files_.File("small-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats, row.utf16));
        std::vector<Command> before = ComparableCommands(source);
        std::vector<Command> after = ComparableCommands(tmats);
        if (row.laterFilterForm) {
            const std::string log = ReadFileBytes(files_.File("xml.log"));
            std::erase_if(before, [&](const Command& c) {
                if (!std::regex_match(c.first, std::regex(R"(D-[^\\]+\\SMF\\MFOT-\d+)")))
                    return false;
                EXPECT_NE(log.find("filter/overwrite tag '" + c.second + "' of filtered measurement"),
                          std::string::npos)
                    << c.first;
                return true;
            });
            for (Command& c : before) {
                c.first = std::regex_replace(c.first, std::regex(R"(^(D-[^\\]+\\SMF\\N)$)"), "$1-1");
                c.first = std::regex_replace(c.first, std::regex(R"(^(D-[^\\]+\\SMF\\SMN)-(\d+)$)"), "$1-1-$2");
            }
        }
        for (std::vector<Command>* commands : {&before, &after}) {
            for (Command& c : *commands)
                c.second = NumberForm(c.second);
            std::sort(commands->begin(), commands->end());
        }
        ExpectOnlyKnownDifferences(before, after, used);
    }
    for (size_t i = 0; i < used.size(); ++i) {
        if (!kKnownDifferences[i].inSamples) {
            EXPECT_TRUE(used[i]) << "known difference never met: " << kKnownDifferences[i].code;
        }
    }
}

// The transfer order the kit gives the part of measurement |m| in cell (w, f): its fragment's, else the
// order a word/frame location's only fragment states, else the measurement's ('D' for none).
char CellTransferOrder(const TranslatorSdk& kit, int m, int w, int f)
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
// tag number), go to |refused|.
std::map<std::string, std::vector<std::string>> KitCells(const std::string& path, std::vector<std::string>& refused)
{
    std::map<std::string, std::vector<std::string>> cells;
    TranslatorSdk kit;
    EXPECT_TRUE(kit.ParseTmatsFile(nullptr, nullptr, path));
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
                EXPECT_TRUE(kit.GetCellBitMask(m, words[i], frames[i], mask)) << name;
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
// each format as "link format word length mask frames", in the kit's order.
std::vector<std::string> KitAsyncFormats(const std::string& path)
{
    std::vector<std::string> words;
    TranslatorSdk kit;
    EXPECT_TRUE(kit.ParseTmatsFile(nullptr, nullptr, path));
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
                for (const AsyncFrameDefinition& d : frames)
                    text += FormatText(" %d/%d/%d", d.startFrame, d.frameInterval, d.endFrame);
                words.push_back(text);
            }
        }
    }
    return words;
}

// Embedded formats come back with the words, masks and frames the kit reads: one not supercommutated
// (AEF1 NO), and ones whose positions have their own subcommutation (frames 1 and 3; every frame; three
// entries beside one and none).
TEST_F(XmlRoundTripTest, EmbeddedFormatsComeBackWithTheirWordsMasksAndFrames)
{
    for (const char* file : {"aef09a.tmt", "aef11.tmt", "aefpositions11.tmt"}) {
        SCOPED_TRACE(file);
        const fs::path source = FixturePath(std::string("xmlimport/roundtrip/") + file);
        const std::string tmats = files_.File("async-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
        const std::vector<std::string> before = KitAsyncFormats(source.string());
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(KitAsyncFormats(tmats), before);
    }
}

// |text| with the groups of its two PCM streams swapped (P-1/D-1 and P-2/D-2), so that the kit meets
// them in the other order.
std::string SwapStreams(const std::string& text)
{
    std::string swapped = std::regex_replace(text, std::regex(R"((^|\n)([PD])-1\\)"), "$1$2-9\\");
    swapped = std::regex_replace(swapped, std::regex(R"((^|\n)([PD])-2\\)"), "$1$2-1\\");
    return std::regex_replace(swapped, std::regex(R"((^|\n)([PD])-9\\)"), "$1$2-2\\");
}

// |cells| with the fragments of measurement |name| numbered in their order, 1 to n (a gap closed).
void CloseFragmentGap(std::map<std::string, std::vector<std::string>>& cells, const std::string& name)
{
    std::vector<std::string>& list = cells[name];
    const std::regex fragment(R"( f(\d+) )");
    std::map<int, int> numbers;
    for (const std::string& cell : list) {
        std::smatch match;
        if (std::regex_search(cell, match, fragment))
            numbers.emplace(std::stoi(match[1].str()), 0);
    }
    int next = 0;
    for (auto& [number, place] : numbers)
        place = ++next;
    for (std::string& cell : list) {
        std::smatch match;
        if (std::regex_search(cell, match, fragment))
            cell = match.prefix().str() + FormatText(" f%d ", numbers[std::stoi(match[1].str())]) + match.suffix().str();
    }
    std::sort(list.begin(), list.end());
}

// How many MeasurementLocation elements the XML file |xml| holds for measurement |name|.
size_t XmlLocationCount(const std::string& xml, const std::string& name)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(xml.c_str()));
    size_t count = 0;
    for (const pugi::xpath_node& found : document.select_nodes("//Measurement"))
        if (found.node().attribute("Name").value() == name)
            count += static_cast<size_t>(std::distance(found.node().children("MeasurementLocation").begin(),
                                                       found.node().children("MeasurementLocation").end()));
    return count;
}

// The editor's own files of every location type, small files of the older editions and of streams
// whose measurements the kit refuses: exported and imported, the kit places every measurement in the
// same cells with the same masks, fragments and transfer orders; a measurement it refuses is left
// out of the XML file, named in the export's log, and not written back.
TEST_F(XmlRoundTripTest, EveryLocationComesBackOnTheSameCells)
{
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> refused;  // link/name
        // link/name of a measurement one of whose fragments neither reader places: its other fragments
        // come back numbered in their order, the gap named in the export's log.
        std::string gapClosed = {};
        // By measurement name, the locations the XML file holds for it: the fewest rows of its cells.
        std::map<std::string, size_t> locations = {};
    };
    const std::string stale = ReadFileBytes(FixturePath("xmlimport/roundtrip/stale.tmt"));
    const std::string sffr = ReadFileBytes(FixturePath("xmlimport/roundtrip/sffr07.tmt"));
    const Row rows[] = {
        {"every type, 106-07", LocationFixtureText("all_types_2007", "07"), {}},
        {"every type, 106-09", LocationFixtureText("all_types_2009", "09"), {}},
        {"word and frame, 106-11", LocationFixtureText("word_frame_2011", "11"), {"LINK/TAG2"}},
        {"supercommutated words, 106-07", ReadFileBytes(FixturePath("xmlimport/roundtrip/mfsc07.tmt")), {}},
        {"subframes and fragments, 106-99", ReadFileBytes(FixturePath("xmlimport/roundtrip/subframes99.tmt")), {}},
        {"a refused measurement first in the second stream", stale, {"PCM-B/BIG2"}},
        {"a refused measurement first in the first stream", SwapStreams(stale), {"PCM-B/BIG2"}},
        // S1: fragment 1 in two pairs of frames, fragment 2 in two words of a supercommutated subframe;
        // S2: fragment 1 in one subframe, fragment 2 in another, with a frame off its step.
        {"subframe fragments of unequal rows, 106-07", sffr, {}},
        {"subframe fragments of unequal rows, 106-09", std::regex_replace(sffr, std::regex(R"(G\\106:07)"), "G\\106:09"),
         {}},
        {"main frame fragments, the second in a subframe word, 106-07",
         ReadFileBytes(FixturePath("xmlimport/roundtrip/mffrgap07.tmt")), {}, "LINK/GAP"},
        {"subframe locations 1, 4 and 5 of a subframe 8 deep, 106-07",
         ReadFileBytes(FixturePath("xmlimport/roundtrip/sfsc07.tmt")), {}, {}, {{"E3", 3}}},
        {"data links named beyond 32 characters", ReadFileBytes(FixturePath("xmlimport/roundtrip/longlinks.tmt")), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string source = files_.File("locations.tma");
        WriteFileBytes(source, row.text);
        const std::string tmats = files_.File("locations-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
        std::vector<std::string> refusedBefore;
        std::vector<std::string> refusedAfter;
        auto before = KitCells(source, refusedBefore);
        const auto after = KitCells(tmats, refusedAfter);
        ASSERT_FALSE(before.empty());
        const std::string log = ReadFileBytes(files_.File("xml.log"));
        if (!row.gapClosed.empty()) {
            CloseFragmentGap(before, row.gapClosed);
            const std::string measurement = row.gapClosed.substr(row.gapClosed.find('/') + 1);
            EXPECT_NE(log.find("Fragment(s) 2 of measurement " + measurement + " are placed in no cell"),
                      std::string::npos);
        }
        EXPECT_EQ(after, before);
        for (const std::string& name : row.refused) {
            const std::string measurement = name.substr(name.find('/') + 1);
            EXPECT_NE(log.find("measurement " + measurement + " could not be read"), std::string::npos) << name;
            EXPECT_EQ(ReadFileBytes(tmats).find(":" + measurement + ";"), std::string::npos) << name;
        }
        EXPECT_EQ(refusedBefore, row.refused);
        EXPECT_THAT(refusedAfter, ::testing::IsEmpty());
        for (const auto& [name, count] : row.locations)
            EXPECT_EQ(XmlLocationCount(files_.File("roundtrip.xml"), name), count) << name;
    }
}

// An export read as an edition before 106-04 (RevisionLevel 99): every measurement the old location
// types state comes back on the cells of the export's own edition; the ones they cannot state are
// named in the import's warnings: A10 (a subframe carried by three words) as word and frame rows,
// which 106-99 does not read, and A13, whose first fragment has another mask in its second location,
// with its first location only.
TEST_F(XmlRoundTripTest, AnExportReadAsAnEarlierEditionKeepsWhatThatEditionCanState)
{
    const std::string xml09 = FixturePath("xmlimport/roundtrip/big09.xml").string();
    const std::string xml99 = files_.File("big99.xml");
    WriteFileBytes(xml99, std::regex_replace(ReadFileBytes(xml09), std::regex("<RevisionLevel>09<"),
                                             "<RevisionLevel>99<"));
    const std::string back09 = files_.File("big09.tma");
    const std::string back99 = files_.File("big99.tma");
    FakeUserInteraction ui;
    TmatsXmlImporter importer;
    ASSERT_EQ(importer.Convert(&ui, xml09, back09, {}, false), XmlImportOutcome::Written);
    ASSERT_EQ(importer.Convert(&ui, xml99, back99, {}, false), XmlImportOutcome::Written);
    std::string warnings;
    for (const std::string& warning : importer.Warnings())
        warnings += warning + "\n";
    EXPECT_THAT(warnings, ::testing::HasSubstr("as word and frame rows (LT WDFR) as the XML file gives them, which "
                                               "that edition does not read as they were meant: 'A10'."));
    EXPECT_THAT(warnings, ::testing::HasSubstr("those locations are left out: 'A13'."));
    std::vector<std::string> refused;
    auto cells09 = KitCells(back09, refused);
    const auto cells99 = KitCells(back99, refused);
    EXPECT_THAT(refused, ::testing::IsEmpty());
    ASSERT_GT(cells09.size(), 10u);
    // A13's first location: fragments 1 and 2 in words 30 and 31 of the odd frames.
    std::erase_if(cells09["LINK/A13"], [](const std::string& cell) {
        return !(cell.starts_with("30,") || cell.starts_with("31,"));
    });
    EXPECT_EQ(cells09["LINK/A13"].size(), 32u);
    cells09.erase("LINK/A10");
    auto placed99 = cells99;
    placed99.erase("LINK/A10");
    EXPECT_EQ(placed99, cells09);
}

// A TMATS text of |sources| RF data sources, each with a PCM link of |perLink| measurements (one word
// each, in every minor frame) and a conversion for each measurement: some 450 bytes a measurement.
std::string GeneratedTmats(int sources, int perLink)
{
    std::string text = FormatText("G\\PN:GENERATED;\r\nG\\106:11;\r\nG\\DSI\\N:%d;\r\n", sources);
    for (int k = 1; k <= sources; ++k)
        text += FormatText("G\\DSI-%d:SOURCE%d;\r\nG\\DST-%d:RF;\r\n", k, k, k);
    for (int k = 1; k <= sources; ++k)
        text += FormatText("M-%d\\ID:SOURCE%d;\r\nM-%d\\BSG1:PCM;\r\nM-%d\\BB\\DLN:LINK%d;\r\n", k, k, k, k, k);
    for (int k = 1; k <= sources; ++k)
        text += FormatText("P-%d\\DLN:LINK%d;\r\nP-%d\\D1:NRZ-L;\r\nP-%d\\D2:1000000;\r\nP-%d\\TF:ONE;\r\n"
                           "P-%d\\F1:16;\r\nP-%d\\F2:M;\r\nP-%d\\MF\\N:1;\r\nP-%d\\MF1:%d;\r\nP-%d\\MF2:%d;\r\n"
                           "P-%d\\MF3:FPT;\r\nP-%d\\MF4:16;\r\nP-%d\\MF5:1110101110010000;\r\n",
                           k, k, k, k, k, k, k, k, k, perLink + 1, k, (perLink + 1) * 16, k, k, k);
    int conversion = 0;
    for (int k = 1; k <= sources; ++k) {
        text += FormatText("D-%d\\DLN:LINK%d;\r\nD-%d\\ML\\N:1;\r\nD-%d\\MLN-1:LIST;\r\nD-%d\\MN\\N-1:%d;\r\n", k, k,
                           k, k, k, perLink);
        for (int m = 1; m <= perLink; ++m) {
            const std::string d = FormatText("D-%d\\", k);
            const std::string at = FormatText("-1-%d", m);
            const std::string name = FormatText("SOURCE%d_TEMPERATURE_%05d", k, m);
            text += d + "MN" + at + ":" + name + ";\r\n" + d + "MN1" + at + ":NO;\r\n" + d + "MN2" + at + ":D;\r\n" + d +
                    "MN3" + at + ":M;\r\n" + d + "LT" + at + ":WDFR;\r\n" + d + "MML\\N" + at + ":1;\r\n" + d +
                    "MNF\\N" + at + "-1:1;\r\n" + d + "WP" + at + FormatText("-1-1:%d;\r\n", m) + d + "WI" + at +
                    "-1-1:0;\r\n" + d + "FP" + at + "-1-1:1;\r\n" + d + "FI" + at + "-1-1:1;\r\n" + d + "WFM" + at +
                    "-1-1:FW;\r\n";
            const std::string c = FormatText("C-%d\\", ++conversion);
            text += c + "DCN:" + name + ";\r\n" + c + "MN1:ENGINE TEMPERATURE;\r\n" + c + "MN3:DEG C;\r\n" + c +
                    "BFM:UNS;\r\n" + c + "DCT:COE;\r\n" + c + "CO\\N:1;\r\n" + c + "CO:-40.0;\r\n" + c +
                    FormatText("CO-1:0.%04d;\r\n", m);
        }
    }
    return text;
}

// The export of a file of some 6 MB is larger than 16 MB: the import reads it and writes the file
// back with every measurement on its cells.
TEST_F(XmlRoundTripTest, TheExportOfALargeFileImports)
{
    const std::string source = files_.File("large.tmt");
    WriteFileBytes(source, GeneratedTmats(7, 1930));
    ASSERT_GT(std::filesystem::file_size(source), 5'500'000u);
    const std::string tmats = files_.File("large-back.tma");
    ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
    EXPECT_GT(std::filesystem::file_size(files_.File("roundtrip.xml")), 16u * 1024 * 1024);
    std::vector<std::string> refused;
    const auto before = KitCells(source, refused);
    EXPECT_EQ(before.size(), 7u * 1930);
    EXPECT_EQ(KitCells(tmats, refused), before);
    EXPECT_THAT(refused, ::testing::IsEmpty());
}

// A multiplex group that names its data link without a baseband signal type (BSG1) keeps the link: it
// comes back under its own data source, not under one more of type Other.
TEST_F(XmlRoundTripTest, AMultiplexGroupWithoutABasebandTypeKeepsItsLink)
{
    const fs::path source = FixturePath("xmlimport/roundtrip/untypedbaseband.tmt");
    const std::string tmats = files_.File("untyped-back.tma");
    ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
    const std::vector<Command> after = ComparableCommands(tmats);
    EXPECT_THAT(after, ::testing::Contains(Command{"M-1\\BB\\DLN", "LINK"}));
    EXPECT_THAT(after, ::testing::Contains(Command{"G\\DSI\\N", "1"}));
    EXPECT_THAT(after, ::testing::Not(::testing::Contains(Command{"G\\DST-2", "OTH"})));
    EXPECT_EQ(ReadFileBytes(files_.File("xml.log")).find("BB\\DLN"), std::string::npos);
}

// A data source neither tape nor storage (Other, or a type of a later edition) keeps its R group.
TEST_F(XmlRoundTripTest, ARecorderGroupOfASourceOfAnyTypeComesBack)
{
    for (const char* type : {"OTH", "TAP", "DRS"}) {
        SCOPED_TRACE(type);
        const std::string source = files_.File("recorder.tmt");
        WriteFileBytes(source, std::string("G\\106:09;G\\DSI\\N:1;G\\DSI-1:REC;G\\DST-1:") + type +
                                   ";\nR-1\\ID:REC;R-1\\RID:RECORDER-7;R-1\\R1:flight recorder;R-1\\TC1:SSR;\n");
        const std::string tmats = files_.File("recorder-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
        const std::vector<Command> after = ComparableCommands(tmats);
        for (const Command& c : {Command{"R-1\\ID", "REC"}, Command{"R-1\\RID", "RECORDER-7"},
                                 Command{"R-1\\R1", "flight recorder"}, Command{"R-1\\TC1", "SSR"}})
            EXPECT_THAT(after, ::testing::Contains(c));
    }
}

// A data link's name is written as it is: commas, markup characters and quotes come back, and so
// does the PCM format of a P group numbered past a gap.
TEST_F(XmlRoundTripTest, DataLinkNamesWithCommasAndMarkupComeBackWithTheirFormat)
{
    for (const std::string name : {"PIT_WDAU,0,WDAU-2016-1", "A&B <C> \"q\" 'r'"}) {
        SCOPED_TRACE(name);
        std::string text = "G\\106:07;G\\DSI\\N:1;G\\DSI-1:SRC;G\\DST-1:OTH;";
        for (const char* command : {"DLN:", "D1:NRZ-L", "D2:1000", "TF:ONE", "F1:16", "F2:M", "F3:NO", "MF\\N:1",
                                    "MF1:3", "MF2:48", "MF3:FPT", "MF4:16", "MF5:1110101110010000"})
            text += std::string("P-10\\") + command + (command == std::string("DLN:") ? name : "") + ";\n";
        const std::string source = files_.File("names.tmt");
        WriteFileBytes(source, text);
        const std::string tmats = files_.File("names-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
        const std::vector<Command> before = ComparableCommands(source);
        const std::vector<Command> after = ComparableCommands(tmats);
        std::vector<Command> lost;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
        // The P group comes back whole (the data link, claimed by no source, goes under one more source).
        std::erase_if(lost, [](const Command& c) { return !c.first.starts_with("P-"); });
        EXPECT_THAT(lost, ::testing::IsEmpty());
        EXPECT_THAT(after, ::testing::Contains(Command{"P-[" + name + "]\\DLN", name}));
    }
}

}  // namespace
}  // namespace vexa::test
