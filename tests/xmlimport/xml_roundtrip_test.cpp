// tests/xmlimport/xml_roundtrip_test.cpp: real TMATS files exported to XML and imported back keep their
// commands, apart from the differences listed one by one with their reason (support/xml_roundtrip_readings.h),
// and the parser kit reads their measurements on the same cells.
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
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "app/tmats_commands.h"
#include "document/app_globals.h"
#include "document/tmats_split.h"
#include "parserkit/parser_kit_fixture.h"
#include "platform/text_format.h"
#include "support/data_source_tree.h"
#include "support/fake_user_interaction.h"
#include "support/xml_roundtrip_readings.h"
#include "xmlexport/tmats_xml_writer.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// What the kit reads of every measurement of |path| (ReadKitCells); the kit must read the file and
// every cell's mask.
std::map<std::string, std::vector<std::string>> KitCells(const std::string& path, std::vector<std::string>& refused)
{
    std::vector<std::string> problems;
    auto cells = ReadKitCells(path, refused, problems);
    EXPECT_THAT(problems, ::testing::IsEmpty());
    return cells;
}

// What the kit reads of the embedded asynchronous formats of |path| (ReadKitAsyncFormats); the kit must
// read the file.
std::vector<std::string> KitAsyncFormats(const std::string& path)
{
    std::vector<std::string> problems;
    auto words = ReadKitAsyncFormats(path, problems);
    EXPECT_THAT(problems, ::testing::IsEmpty());
    return words;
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
        warnings_ = importer.Warnings();
    }

    // The export's log and the import's warnings of the last ExportAndImport, one text.
    [[nodiscard]] std::string LogAndWarnings() const
    {
        std::string text = ReadFileBytes(files_.File("xml.log"));
        for (const std::string& warning : warnings_)
            text += warning + "\n";
        return text;
    }

    std::vector<std::string> warnings_;

    // Every difference between |before| and |after| not in the known list fails, one line each;
    // |used| marks the known entries that matched.
    static void ExpectOnlyKnownDifferences(const std::vector<Command>& before, const std::vector<Command>& after,
                                           std::vector<bool>& used)
    {
        EXPECT_EQ(UnexplainedDifferences(before, after, used), "") << "differences not in the known list";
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

// The groups of a TMATS file by kind, each by the name it is known by: data sources (G\DSI-n), recorder
// channels (R-x\DSI-n), and the T, R, M, V groups by ID, the P, D, B, A, S groups by DLN, the C groups by DCN.
std::map<std::string, std::set<std::string>> GroupsByKind(const fs::path& path)
{
    static const std::regex kKeys(R"((G)\\DSI-\d+|(R)-\d+\\DSI-\d+|([TRMV])-\d+\\ID|([PDBAS])-\d+\\DLN|(C)-\d+\\DCN)");
    std::map<std::string, std::set<std::string>> groups;
    for (const Command& c : ReadCommands(path)) {
        std::smatch match;
        if (c.second.empty() || !std::regex_match(c.first, match, kKeys))
            continue;
        const std::string kind = match[1].matched ? "data source"
                                 : match[2].matched ? "recorder channel"
                                                    : std::string(1, c.first[0]) + " group";
        groups[kind].insert(c.second);
    }
    return groups;
}

// Every group of every real file comes back from XML, or the export's log or the import's warnings name
// it (by its name, in quotes): data sources, recorder channels, and the groups of every letter.
TEST_F(XmlRoundTripTest, EveryGroupOfEverySampleComesBackOrIsNamed)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(AnchorPath("samples/text"))) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string tmats = files_.File("groups-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(entry.path(), tmats));
        const auto before = GroupsByKind(entry.path());
        auto after = GroupsByKind(tmats);
        const std::string named = LogAndWarnings();
        for (const auto& [kind, names] : before)
            for (const std::string& name : names)
                EXPECT_TRUE(after[kind].count(name) != 0 || named.find("'" + name + "'") != std::string::npos)
                    << kind << " '" << name << "' neither comes back nor is named";
    }
    EXPECT_GT(files, 0u);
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
        {"aefsplit11.tmt", false,
         "an embedded format's positions in frames 1 and 3 (two entries) and in frame 2, lists no split makes one "
         "length"},
        {"aefshortmask11.tmt", false,
         "an embedded format of 16-bit words in 24-bit words: full-word masks of either length, a binary mask "
         "shorter than its word"},
        {"channelmux07.tmt", false,
         "multiplex groups that recorder channels name as their data sources, one naming a link no channel names; "
         "one that names no data source and no channel (left out, logged)"},
        {"unclaimed07.tmt", false, "a data link that no data source names, under one more data source of type Other"},
        {"notapplicable09.tmt", false,
         "an embedded and a merged format not supercommutated with their location definition NA; a D group "
         "whose list has no measurements"},
        {"derandomized09.tmt", false,
         "106-09 recorder channels that give the later edition's input stream derandomization (IDDR): left out, "
         "logged"},
        {"ethernet07.tmt", false,
         "106-07 Ethernet recorder channels, one with the later edition's networks (NNET\\N, ENBR, ENAM): left out, "
         "logged"},
        {"recorder07.tmt", false,
         "a 106-07 recorder with codes of 106-09 (media location, RMM bus speed, modification, serial number, "
         "modules, recorder control, UART sub-channel settings, video overlay): left out, logged"},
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

// Embedded formats come back with the words, masks and frames the kit reads: one not supercommutated
// (AEF1 NO), and ones whose positions have their own subcommutation (frames 1 and 3; every frame; three
// entries beside one and none; frames 1 and 3 as two entries beside frame 2 alone, which no split makes
// lists of one length; 16-bit words in 24-bit words, with full-word masks of either length beside a
// binary mask shorter than its word).
TEST_F(XmlRoundTripTest, EmbeddedFormatsComeBackWithTheirWordsMasksAndFrames)
{
    for (const char* file : {"aef09a.tmt", "aef11.tmt", "aefpositions11.tmt", "aefsplit11.tmt", "aefshortmask11.tmt"}) {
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
    const std::string sffrRows = ReadFileBytes(FixturePath("xmlimport/roundtrip/sffrrows07.tmt"));
    const std::string mffrLast = ReadFileBytes(FixturePath("xmlimport/roundtrip/mffrlast07.tmt"));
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
        // LAST: two main frame fragments, the second in a subframe word: the one left comes back unfragmented.
        {"main frame fragments, the last in a subframe word, 106-07", mffrLast, {}, "LINK/LAST"},
        {"main frame fragments, the last in a subframe word, 106-10",
         std::regex_replace(mffrLast, std::regex(R"(G\\106:07)"), "G\\106:10"), {}, "LINK/LAST"},
        {"subframe locations 1, 4 and 5 of a subframe 8 deep, 106-07",
         ReadFileBytes(FixturePath("xmlimport/roundtrip/sfsc07.tmt")), {}, {}, {{"E3", 3}}},
        {"data links named beyond 32 characters", ReadFileBytes(FixturePath("xmlimport/roundtrip/longlinks.tmt")), {}},
        // S2: fragment 1 in 4 cells of one subframe, fragment 2 in 9 cells of another: the locations that
        // pair them again repeat a cell of the first, and add none.
        {"subframe fragments placed 4 and 9 times, 106-07", sffrRows, {}},
        {"subframe fragments placed 4 and 9 times, 106-05",
         std::regex_replace(sffrRows, std::regex(R"(G\\106:07)"), "G\\106:05"), {}},
        {"subframe fragments placed 4 and 9 times, 106-09",
         std::regex_replace(sffrRows, std::regex(R"(G\\106:07)"), "G\\106:09"), {}},
        // FRAGS: fragment 1 in 2 cells of one subframe, fragment 2 in 6 cells of a supercommutated one (more
        // rows than fragment 1 has cells): the locations left over repeat fragment 1's last cell.
        {"subframe fragments placed 2 and 6 times, the second supercommutated, 106-07",
         ReadFileBytes(FixturePath("xmlimport/roundtrip/sffrsuper07.tmt")), {}},
        // FRAGS: fragment 1 in word 7 of frames 1 and 5 (a supercommutated subframe), fragment 2 in words
        // 4..6 of frames 1 and 4: the kit would give word 7 fragment 2 if a row of words 4..6 stepped on
        // past its end, so the export writes such rows in pieces.
        {"subframe fragments in two subframes, the second's words before the first's, 106-10",
         ReadFileBytes(FixturePath("xmlimport/roundtrip/sffrtwosub10.tmt")), {}},
        // MEASA: fragment 3 in one frame with a frame step of 0, on the word of fragment 1 (all frames);
        // MEASB: fragment 2 in one word with a word step of 2 that reaches fragment 1's word. The kit gives
        // a cell the last fragment whose start and step reach it, so each one-value step comes back as is.
        {"word/frame fragments of one value with the step the file gives, 106-09",
         ReadFileBytes(FixturePath("xmlimport/roundtrip/wdfronecell09.tmt")), {}},
        // MEASA: location 2 is word 6 of frame 6 alone with mask 0000000011111111; location 3's fragment 1
        // (word 6 of frames 2..8, a full word) reaches that cell too. The kit gives a cell the first
        // location that reaches it, so the locations come back in the file's order, though the import
        // pairs again the pieces of the two-fragment locations.
        {"word/frame locations of one measurement that share a cell, 106-07",
         ReadFileBytes(FixturePath("xmlimport/roundtrip/wdfrorder07.tmt")), {}},
        // SUBB is carried by words 7, 8 and 9: 'AX Y.' in its locations 1 and 3 (words 7 and 9 of frame 1)
        // and EA&B<C>'s fragments in words 7 and 8 of frame 2 come back in one subframe made for those words.
        {"a subframe carried by three words, 106-00", ReadFileBytes(FixturePath("xmlimport/roundtrip/sfsuper00.tmt")),
         {}},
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

// MEASC (MFSC at words 6 and 8), where MEASA's word/frame ranges make the kit take words 6 and 8 as
// subframe words: the kit places it in no cell without refusing it. The export writes it without a location
// type, which the kit reads as it read the original, and names it in its log; the other measurements come
// back on their cells.
TEST_F(XmlRoundTripTest, AMeasurementPlacedInNoCellIsWrittenWithoutALocationTypeAndNamed)
{
    const fs::path source = FixturePath("xmlimport/roundtrip/mfscnocell09.tmt");
    const std::string tmats = files_.File("nocell-back.tma");
    ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
    std::vector<std::string> refusedBefore;
    std::vector<std::string> refusedAfter;
    auto before = KitCells(source.string(), refusedBefore);
    auto after = KitCells(tmats, refusedAfter);
    EXPECT_THAT(refusedBefore, ::testing::IsEmpty());
    ASSERT_EQ(before.count("LINK/MEASC"), 1U);
    EXPECT_THAT(before["LINK/MEASC"], ::testing::IsEmpty());
    EXPECT_NE(ReadFileBytes(files_.File("xml.log")).find("Unable to determine Word/Frame values for measurement MEASC.\n"),
              std::string::npos);
    // Written without a location type, it is read as it was, in no cell, and a second trip keeps it.
    EXPECT_THAT(refusedAfter, ::testing::IsEmpty());
    EXPECT_EQ(after, before);
    EXPECT_EQ(before.size(), 3U);
    const std::string again = files_.File("nocell-back2.tma");
    ASSERT_NO_FATAL_FAILURE(ExportAndImport(tmats, again));
    std::vector<std::string> refusedAgain;
    EXPECT_EQ(KitCells(again, refusedAgain), before);
    EXPECT_THAT(refusedAgain, ::testing::IsEmpty());
    EXPECT_EQ(ComparableCommands(again), ComparableCommands(tmats));
}

// An export read as an edition before 106-04 (RevisionLevel 99): every measurement the old location
// types state comes back on the cells of the export's own edition, A10 too, in a subframe carried by
// the three words it lies in; the one they cannot state whole is named in the import's warnings: A13,
// whose first fragment has another mask in its second location, with its first location only.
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
    EXPECT_THAT(warnings, ::testing::Not(::testing::HasSubstr("as word and frame rows (LT WDFR)")));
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
    ASSERT_FALSE(cells09["LINK/A10"].empty());
    EXPECT_EQ(cells99, cells09);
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

// The export holds to the import's bounds. A TMATS file larger than the export takes is refused before
// it is read; an export whose XML file passes the import's bound writes nothing and keeps the file
// already there; every file it writes at the bounds imports under them. Small limits stand for the
// ones in force, which hold a file of this shape at the export's limit within both of the import's.
TEST_F(XmlRoundTripTest, AnExportImportsAgainUnderTheLimitsOrIsRefused)
{
    const std::string source = files_.File("limits.tmt");
    WriteFileBytes(source, GeneratedTmats(2, 40));
    const auto sourceBytes = static_cast<long long>(fs::file_size(source));
    // The sizes of the road where no bound is near: the XML file and the text imported from it.
    const std::string unbound = files_.File("unbound-back.tma");
    ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, unbound));
    const auto xmlBytes = static_cast<long long>(fs::file_size(files_.File("roundtrip.xml")));
    const std::string back = ReadFileBytes(unbound);
    const auto backBytes = static_cast<long long>(back.size());
    EXPECT_LE(xmlBytes * kTmatsXmlLimits.exportTmatsBytes / sourceBytes, kTmatsXmlLimits.xmlBytes);
    EXPECT_LE(backBytes * kTmatsXmlLimits.exportTmatsBytes / sourceBytes, kTmatsXmlLimits.importTmatsBytes);

    const std::string xml = files_.File("limits.xml");
    const std::string tmats = files_.File("limits-back.tma");
    struct Case {
        const char* what;
        TmatsXmlLimits limits;
        std::string refusedAtOnce;  // part of the export's refusal before the file is read
        std::string notExported;    // part of the export's log line when it writes no file
        XmlImportOutcome import;    // when a file was written
        std::string importMessage;  // part of the import's message when it writes none
    };
    const Case cases[] = {
        {"source one byte beyond the export's limit",
         {sourceBytes - 1, xmlBytes, backBytes},
         FormatText("The TMATS file '%s' is larger than %lld bytes. The XML file made from it would be too large to "
                    "import again; it is not exported.",
                    source.c_str(), sourceBytes - 1),
         "",
         XmlImportOutcome::Written,
         ""},
        {"XML file one byte beyond the import's limit",
         {sourceBytes, xmlBytes - 1, backBytes},
         "",
         FormatText("The XML file '%s' would be larger than %lld bytes, the largest XML file the import reads; it is "
                    "not written.",
                    xml.c_str(), xmlBytes - 1),
         XmlImportOutcome::Written,
         ""},
        {"every size at its limit", {sourceBytes, xmlBytes, backBytes}, "", "", XmlImportOutcome::Written, ""},
        {"imported text one byte beyond the import's limit",
         {sourceBytes, xmlBytes, backBytes - 1},
         "",
         "",
         XmlImportOutcome::NotWritten,
         FormatText("would be larger than %lld bytes; it is not written.", backBytes - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(xml, "old xml");
        WriteFileBytes(tmats, "old tmats");
        const std::string refusal = XmlExportSizeRefusal(source, c.limits);
        EXPECT_EQ(refusal, c.refusedAtOnce);
        if (!refusal.empty())
            continue;
        TranslatorSdk kit;
        FileStream log = FileStream::Open(files_.File("limits.log"), "w");
        ASSERT_TRUE(kit.ParseTmatsFile(nullptr, &log, source));
        const bool exported = ConvertTmatsToXml(nullptr, kit, &log, nullptr, xml, nullptr, c.limits);
        (void)log.Close();
        EXPECT_EQ(exported, c.notExported.empty());
        EXPECT_FALSE(fs::exists(xml + ".part"));
        if (!exported) {
            EXPECT_THAT(ReadFileBytes(files_.File("limits.log")), ::testing::HasSubstr(c.notExported));
            EXPECT_EQ(ReadFileBytes(xml), "old xml");
            continue;
        }
        EXPECT_EQ(static_cast<long long>(fs::file_size(xml)), xmlBytes);
        FakeUserInteraction ui;
        if (!c.importMessage.empty())
            ui.Expect(c.importMessage);
        TmatsXmlImporter importer;
        importer.SetLimits(c.limits);
        EXPECT_EQ(importer.Convert(&ui, xml, tmats, {}, false), c.import);
        EXPECT_EQ(ReadFileBytes(tmats), c.import == XmlImportOutcome::Written ? back : std::string("old tmats"));
    }
}

// A multiplex group that names its data link without a baseband signal type (BSG1) keeps the link: it
// comes back under its own data source, not under one more of type Other.
TEST_F(XmlRoundTripTest, AMultiplexGroupWithoutABasebandTypeKeepsItsLink)
{
    const fs::path source = FixturePath("xmlimport/roundtrip/untypedbaseband.tmt");
    const std::string tmats = files_.File("untyped-back.tma");
    ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
    const std::vector<Command> after = ComparableCommands(tmats);
    EXPECT_THAT(after, ::testing::Contains(Command{"M-[SRC]\\BB\\DLN", "LINK"}));
    EXPECT_THAT(after, ::testing::Contains(Command{"G\\DSI\\N", "1"}));
    EXPECT_THAT(after, ::testing::Not(::testing::Contains(Command{"G\\DST-2", "OTH"})));
    EXPECT_EQ(ReadFileBytes(files_.File("xml.log")).find("BB\\DLN"), std::string::npos);
}

// A multiplex group that a recorder channel names as its data source comes back with its attributes and
// the data link it names, without one more data source; one that names no data source and no channel
// is named in the export log by its ID.
TEST_F(XmlRoundTripTest, MultiplexGroupsOfRecorderChannelsComeBack)
{
    const fs::path source = FixturePath("xmlimport/roundtrip/channelmux07.tmt");
    const std::string tmats = files_.File("channels-back.tma");
    ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
    const std::vector<Command> after = ComparableCommands(tmats);
    for (const Command& c : {Command{"M-[CH1]\\ID", "CH1"}, Command{"M-[CH1]\\BSG1", "PCM"},
                             Command{"M-[CH1]\\BB\\DLN", "CH1"}, Command{"M-[CH2]\\ID", "CH2"},
                             Command{"M-[CH2]\\BB\\DLN", "PIT,0,LINK-2"}, Command{"M-[CH2]\\BSF1", "100"},
                             Command{"G\\DSI\\N", "1"}})
        EXPECT_THAT(after, ::testing::Contains(c));
    EXPECT_THAT(after, ::testing::Not(::testing::Contains(::testing::Field(&Command::first, "G\\DSI-2"))));
    EXPECT_THAT(LogAndWarnings(), ::testing::HasSubstr("M group 'NOCHANNEL' (M-4) names no data source and no "
                                                       "recorder channel; it is left out of the XML file"));
    std::vector<bool> used;
    ExpectOnlyKnownDifferences(ComparableCommands(source), after, used);
}

// The data source tree the main window builds from the TMATS file |path| read in |edition| (split into the
// working folder, whose group files are removed again).
std::vector<std::string> TreeOf(const std::string& path, int edition)
{
    SplitReport report;
    EXPECT_TRUE(SplitTmatsFile(nullptr, path, report)) << path;
    const int held = Globals().documentEdition;
    Globals().documentEdition = edition;
    std::vector<std::string> lines = DataSourceTreeLines();
    Globals().documentEdition = held;
    for (const fs::directory_entry& entry : fs::directory_iterator(WorkFolderPath()))
        if (entry.path().filename().string().rfind("[vexa]", 0) == 0)
            fs::remove(entry.path());
    return lines;
}

// A PCM stream of data link |link| with one measurement |measurement| (P and D group |n|).
std::string StreamGroups(int n, const std::string& link, const std::string& measurement)
{
    const std::string p = "P-" + std::to_string(n) + "\\";
    const std::string d = "D-" + std::to_string(n) + "\\";
    return p + "DLN:" + link + ";" + p + "D1:NRZ-L;" + p + "D2:1000;" + p + "TF:ONE;" + p + "F1:16;" + p + "F2:M;" + p +
           "F3:NO;" + p + "MF\\N:1;" + p + "MF1:3;" + p + "MF2:48;" + p + "MF3:FPT;" + p + "MF4:16;" + p +
           "MF5:1110101110010000;" + d + "DLN:" + link + ";" + d + "ML\\N:1;" + d + "MLN-1:L1;" + d + "MN\\N-1:1;" + d +
           "MN-1-1:" + measurement + ";" + d + "LT-1-1:WDFR;" + d + "MML\\N-1-1:1;" + d + "MNF\\N-1-1-1:1;" + d +
           "WP-1-1-1-1:2;" + d + "WI-1-1-1-1:0;" + d + "FP-1-1-1-1:1;" + d + "FI-1-1-1-1:0;" + d + "WFM-1-1-1-1:FW;" +
           d + "WFT-1-1-1-1:M;" + d + "WFP-1-1-1-1:1;\n";
}

// Every relation of the G group comes back as the file holds it: a data source of type Other with an M
// group of its own that a recorder channel names stays a data source; a data link that two data sources
// carry (a stream transmitted and recorded, or two sources) comes back once, carried by both; a recorder
// channel's M group that names no data source comes back as an M group. The returned file's commands, the
// data source tree the editor builds and the streams the kit reads are the original's.
TEST_F(XmlRoundTripTest, EveryRelationOfTheDataSourcesComesBackAsTheFileHoldsIt)
{
    struct Row {
        const char* name;
        std::string groups;  // the groups besides the streams (CH1, and CH2 where they name it)
        bool channelMultiplex;  // a recorder channel's M group that is no data source: the import says so
    };
    const std::string recorder = "R-1\\ID:REC;R-1\\RID:RECORDER;R-1\\N:1;R-1\\TK1-1:1;R-1\\CDT-1:PCMIN;R-1\\CDLN-1:CH1;";
    const Row rows[] = {
        {"an Other source with an M group of its own, which a recorder channel names",
         "G\\DSI\\N:2;G\\DSI-1:REC;G\\DST-1:STO;G\\DSI-2:PCMSRC;G\\DST-2:OTH;" + recorder +
             "R-1\\DSI-1:PCMSRC;M-1\\ID:PCMSRC;M-1\\BSG1:PCM;M-1\\BB\\DLN:CH1;",
         false},
        {"an Other source with an M group of its own, which no channel names",
         "G\\DSI\\N:1;G\\DSI-1:PCMSRC;G\\DST-1:OTH;M-1\\ID:PCMSRC;M-1\\BSG1:PCM;M-1\\BB\\DLN:CH1;", false},
        {"a stream transmitted and recorded, the channel naming the RF source",
         "G\\DSI\\N:2;G\\DSI-1:RFSRC;G\\DST-1:RF;G\\DSI-2:REC;G\\DST-2:STO;T-1\\ID:RFSRC;" + recorder +
             "R-1\\DSI-1:RFSRC;M-1\\ID:RFSRC;M-1\\BSG1:PCM;M-1\\BB\\DLN:CH1;",
         false},
        {"a stream transmitted and recorded, the channel naming an M group of its own",
         "G\\DSI\\N:2;G\\DSI-1:RFSRC;G\\DST-1:RF;G\\DSI-2:REC;G\\DST-2:STO;T-1\\ID:RFSRC;" + recorder +
             "R-1\\DSI-1:CHM;M-1\\ID:RFSRC;M-1\\BSG1:PCM;M-1\\BB\\DLN:CH1;M-2\\ID:CHM;M-2\\BSG1:PCM;M-2\\BB\\DLN:CH1;",
         true},
        {"a stream two RF sources carry, one on a subcarrier",
         "G\\DSI\\N:2;G\\DSI-1:RF1;G\\DST-1:RF;G\\DSI-2:RF2;G\\DST-2:RF;T-1\\ID:RF1;T-2\\ID:RF2;M-1\\ID:RF1;"
         "M-1\\BSG1:PCM;M-1\\BB\\DLN:CH1;M-2\\ID:RF2;M-2\\BSG1:PCM;M-2\\BB\\DLN:CH2;M-2\\SI\\N:1;M-2\\SI1-1:1;"
         "M-2\\SI2-1:PCM;M-2\\SI\\DLN-1:CH1;",
         false},
        {"a recorder whose own M group carries the stream its channel records",
         "G\\DSI\\N:1;G\\DSI-1:REC;G\\DST-1:STO;" + recorder + "M-1\\ID:REC;M-1\\BSG1:PCM;M-1\\BB\\DLN:CH1;", false},
        {"a recorder channel's M group named as its stream",
         "G\\DSI\\N:1;G\\DSI-1:REC;G\\DST-1:STO;" + recorder + "R-1\\DSI-1:CH1;M-1\\ID:CH1;M-1\\BSG1:PCM;M-1\\BB\\DLN:CH1;",
         true},
        {"a recorder channel's M group named as a G source in another case",
         "G\\DSI\\N:2;G\\DSI-1:REC;G\\DST-1:STO;G\\DSI-2:pcmsrc;G\\DST-2:RF;T-1\\ID:pcmsrc;" + recorder +
             "R-1\\DSI-1:PCMSRC;M-1\\ID:PCMSRC;M-1\\BSG1:PCM;M-1\\BB\\DLN:CH1;",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string streams = StreamGroups(1, "CH1", "MEAS1");
        if (row.groups.find("CH2") != std::string::npos)
            streams += StreamGroups(2, "CH2", "MEAS2");
        const std::string source = WriteTmats("G\\PN:RELATIONS;G\\106:07;" + row.groups + "\n" + streams, "relations.tmt");
        const std::string tmats = files_.File("relations-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
        std::vector<bool> used;
        ExpectOnlyKnownDifferences(ComparableCommands(source), ComparableCommands(tmats), used);
        EXPECT_EQ(TreeOf(tmats, 2007), TreeOf(source, 2007));
        std::vector<std::string> problems;
        EXPECT_EQ(ReadKitStreams(tmats, problems), ReadKitStreams(source, problems));
        EXPECT_THAT(problems, ::testing::IsEmpty());
        EXPECT_EQ(LogAndWarnings().find("hold only the Multiplex/Modulation group of a recorder channel") !=
                      std::string::npos,
                  row.channelMultiplex);
    }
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

// Names the kit cuts to 32 characters: a cut that ends in a blank comes back as a file holding the cut
// name reads (without the blank), with its conversion; a name that the cut makes equal to an earlier
// measurement's, in its own data link or another, is left out and named whole in the export log, so that
// the returned file names no measurement twice; every other measurement keeps its cells.
TEST_F(XmlRoundTripTest, NamesCutTo32CharactersComeBackOnceAsTheKitReadsThem)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> renames;  // whole names for twolinks.tmt's
        std::string leftOut;                                      // link/name (as cut) left out, or ""
        std::string logged;                                       // what the export log says of it
        std::vector<std::string> returned;                        // commands the returned file holds
        std::string added = {};   // commands added to the file
        std::string absent = {};  // a text the returned file does not hold
    };
    const std::string shared = "SHARED_FIRST_THIRTY_TWO_CHARS_01";
    const Row rows[] = {
        {"the 32nd character a blank",
         {{"TEMP1", "ENGINE OIL PRESSURE, LEFT <FWD> &1"}},
         "",
         "The TMATS command 'D-1\\MN-1-1:ENGINE OIL PRESSURE, LEFT <FWD> &1;' was too long.",
         {"D-1\\MN-1-1:ENGINE OIL PRESSURE, LEFT <FWD>;", "\\DCN:ENGINE OIL PRESSURE, LEFT <FWD>;"}},
        {"two names equal in 32 characters in one link",
         {{"TEMP1", shared + "_A"}, {"BIG1", shared + "_B"}},
         "",
         "ERROR: Measurement '" + shared + "_B' is left out: cut to 32 characters, its name is that of measurement '" +
             shared + "' before it.",
         {"D-1\\MN\\N-1:1;", "D-1\\MN-1-1:" + shared + ";"}},
        {"two names equal in 32 characters in two links",
         {{"TEMP1", shared + "_A"}, {"PRESS1", shared + "_B"}},
         "PCM-B/" + shared,
         "ERROR: Measurement '" + shared + "' of data link 'PCM-B' is left out: cut to 32 characters, its name is that "
             "of a measurement of data link 'PCM-A'.",
         {"D-1\\MN-1-1:" + shared + ";"},
         // The one left out has a filter/overwrite tag (106-09): it is no selected measurement either.
         "D-2\\MFOT-1-1:N;\r\n",
         "D-2\\SMF\\SMN"},
    };
    const std::string twoLinks = ReadFileBytes(FixturePath("xmlimport/roundtrip/twolinks.tmt"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = twoLinks;
        for (const auto& [from, to] : row.renames)
            text = std::regex_replace(text, std::regex(":" + from + ";"), ":" + to + ";");
        const std::string source = files_.File("names.tma");
        WriteFileBytes(source, text + row.added);
        const std::string tmats = files_.File("names-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
        std::vector<std::string> refused;
        auto before = KitCells(source, refused);
        const auto after = KitCells(tmats, refused);
        EXPECT_THAT(refused, ::testing::IsEmpty());
        if (!row.leftOut.empty()) {
            EXPECT_EQ(before.erase(row.leftOut), 1u);
        }
        EXPECT_EQ(after, before);
        EXPECT_THAT(ReadFileBytes(files_.File("xml.log")), ::testing::HasSubstr(row.logged));
        const std::string back = ReadFileBytes(tmats);
        for (const std::string& command : row.returned)
            EXPECT_THAT(back, ::testing::HasSubstr(command));
        if (!row.absent.empty()) {
            EXPECT_THAT(back, ::testing::Not(::testing::HasSubstr(row.absent)));
        }
        // No measurement name twice in the returned file.
        std::map<std::string, int> names;
        const std::regex mn(R"(D-\d+\\MN-\d+-\d+:([^;]*);)");
        for (auto it = std::sregex_iterator(back.begin(), back.end(), mn); it != std::sregex_iterator(); ++it)
            EXPECT_EQ(++names[(*it)[1].str()], 1) << (*it)[1].str();
    }
}

// The other names the kit cuts to 32 characters, by kind: bus measurements (of one data link or two), the
// conversions (C groups, whose DCN the kit indexes cut: a measurement's own, in whatever order, or none
// that no measurement names) and the selected measurements of a D group. Of two that the cut makes alike
// the later is left out, a bus measurement with its conversion, and named in the export log; a selection
// is cut with its measurement, and left out, named, where its cut name would select another measurement
// than it does or its measurement is left out. The returned file names no measurement or conversion twice.
TEST_F(XmlRoundTripTest, NamesTheKitCutsTo32CharactersComeBackOnceByKind)
{
    const std::string cut = "BUS_MEASUREMENT_NAME_LONGER_THAN";
    const std::string temperature = "TEMPERATURE_SENSOR_NUMBER_ONE_LONG_NAME";
    const std::string temperatureCut = "TEMPERATURE_SENSOR_NUMBER_ONE_LO";
    struct Row {
        const char* name;
        const char* fixture;
        std::vector<std::pair<std::string, std::string>> edits;  // (regular expression, replacement)
        std::vector<Command> returned;                           // commands the returned file holds (C-[DCN])
        std::vector<std::string> logged;                         // what the export log says
        std::vector<std::string> absent = {};                    // texts the returned file does not hold
    };
    const Row rows[] = {
        {"bus measurements of one data link, their conversions in another order",
         "buscut09.tmt",
         {{"_32_C;", "_SPEED;"}},
         {{"C-[" + cut + "]\\MN3", "PSI"}, {"C-[ALT]\\MN3", "FT"}},
         {"ERROR: Bus measurement '" + cut + "_32_B' of message 2 of data link 'BUS-A' is left out: cut to 32 "
          "characters, its name '" + cut + "' is that of a measurement of data link 'BUS-A'.",
          "ERROR: Data conversion '" + cut + "_32_B' (C-1) is left out: cut to 32 characters, its name is that of "
          "data conversion '" + cut + "_32_A'."}},
        {"bus measurements of two data links",
         "buscut09.tmt",
         {{"_32_B;", "_PRESSURE;"}},
         {{"C-[" + cut + "]\\MN3", "PSI"}},
         {"ERROR: Bus measurement '" + cut + "_32_C' of message 3 of data link 'BUS-B' is left out: cut to 32 "
          "characters, its name '" + cut + "' is that of a measurement of data link 'BUS-A'.",
          "ERROR: Data conversion '" + cut + "_32_C' (C-3) is left out"}},
        {"conversions that no measurement names",
         "buscut09.tmt",
         {{"(B-\\d\\\\MN-1-\\d-\\d):" + cut + "_32_", "$1:M"}},
         {{"C-[" + cut + "]\\MN3", "V"}},
         {"ERROR: Data conversion '" + cut + "_32_A' (C-2) is left out: cut to 32 characters, its name is that of "
          "data conversion '" + cut + "_32_B'.",
          "ERROR: Data conversion '" + cut + "_32_C' (C-3) is left out"}},
        {"a measurement named as conversions cut to its name are",
         "buscut09.tmt",
         {{"(B-1\\\\MN-1-1-2):" + cut + "_32_A", "$1:" + cut}, {"(B-\\d\\\\MN-1-\\d-1):" + cut + "_32_", "$1:M"}},
         {{"B-1\\MN-1-1-2", cut}},
         {"ERROR: Data conversion '" + cut + "_32_A' (C-2) is left out: cut to 32 characters, its name is that of "
          "measurement '" + cut + "', whose conversion it is not."},
         {"\\DCN:" + cut + ";"}},
        {"a selection cut with its measurement",
         "filtercut09.tmt",
         {},
         {{"D-1\\SMF\\SMN-1-1", temperatureCut}, {"D-1\\MN-1-2", temperatureCut}},
         {"WARNING: Selected measurement '" + temperature + "' is written as '" + temperatureCut + "', cut to 32 "
          "characters as the name of its measurement is."}},
        {"a selection whose measurement is left out",
         "filtercut09.tmt",
         {{"MN-1-1:PRES;", "MN-1-1:" + temperatureCut + "_PRESSURE;"}},
         {{"D-1\\MN-1-1", temperatureCut}, {"D-1\\SMF\\SMN-1-1", "VOLT"}},
         {"ERROR: Selected measurement '" + temperature + "' is left out, as its measurement is."}},
        {"a selection of 32 characters that another measurement's cut name is",
         "filtercut09.tmt",
         {{"SMN-1-1:" + temperature, "SMN-1-1:" + temperatureCut}},
         {{"D-1\\SMF\\SMN-1-1", "VOLT"}, {"D-1\\MN-1-2", temperatureCut}},
         {"ERROR: Selected measurement '" + temperatureCut + "' is left out: cut to 32 characters, its name '" +
          temperatureCut + "' would select another measurement than it does."}},
        {"a selection of the group's list (106-11)",
         "filtercut09.tmt",
         {{"G\\\\106:09", "G\\106:11"}, {"SMF\\\\N-1:2;", "SMF\\N:1;"}, {"SMF\\\\SMN-1-1", "SMF\\SMN-1"},
          {"D-1\\\\SMF\\\\SMN-1-2:VOLT;\n", ""}, {"D-1\\\\MFOT-1-\\d:.;\n", ""}},
         {{"D-1\\SMF\\SMN-1", temperatureCut}},
         {"WARNING: Selected measurement '" + temperature + "' is written as '" + temperatureCut + "'"}},
    };
    const std::regex named(R"([BD]-\d+\\MN-\d+-\d+(-\d+)?|C-\d+\\DCN)");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = ReadFileBytes(FixturePath(std::string("xmlimport/roundtrip/") + row.fixture));
        for (const auto& [from, to] : row.edits) {
            const std::string edited = std::regex_replace(text, std::regex(from), to);
            ASSERT_NE(edited, text) << from;
            text = edited;
        }
        const std::string source = WriteTmats(text, "names.tmt");
        const std::string tmats = files_.File("names-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
        const std::vector<Command> after = ReadCommands(tmats);
        std::vector<Command> held = after;  // as the file has them, and the C groups by their DCN
        NameConversionGroups(held);
        held.insert(held.end(), after.begin(), after.end());
        for (const Command& c : row.returned)
            EXPECT_THAT(held, ::testing::Contains(c));
        const std::string log = ReadFileBytes(files_.File("xml.log"));
        for (const std::string& line : row.logged)
            EXPECT_THAT(log, ::testing::HasSubstr(line));
        const std::string back = ReadFileBytes(tmats);
        for (const std::string& absent : row.absent)
            EXPECT_THAT(back, ::testing::Not(::testing::HasSubstr(absent)));
        // No measurement of a data link and no conversion named twice; the kit refuses none.
        std::map<std::string, int> names;
        for (const Command& c : after) {
            if (std::regex_match(c.first, named)) {
                EXPECT_EQ(++names[c.first.substr(0, 1) + ":" + c.second], 1) << c.first << ":" << c.second;
            }
        }
        std::vector<std::string> refused;
        (void)KitCells(tmats, refused);
        EXPECT_THAT(refused, ::testing::IsEmpty());
    }
}

// Recorder codes of a later edition than the file's: a file of that edition keeps them; in a file of an
// earlier edition the XML file holds none, and the export's log names each. A recorder channel's input
// stream derandomization (IDDR) is a code of 106-11 on, an Ethernet channel's networks (NNET\N, ENBR,
// ENAM), the recorder's media location, modification, modules and control, a UART sub-channel's settings
// and a video channel's overlay of 106-09 on.
TEST_F(XmlRoundTripTest, ACodeOfALaterEditionIsNamedWhereTheFileLeavesItOut)
{
    struct Row {
        const char* file;
        const char* edition;  // the file's G\106
        const char* later;    // the edition that states the codes
        std::vector<std::string> codes;
        const char* element;  // the element that holds them
    };
    const Row rows[] = {
        {"derandomized09.tmt", "09", "11", {"R-1\\IDDR-1", "R-1\\IDDR-2"}, "<InputStreamDerandomized>"},
        {"ethernet07.tmt", "07", "09",
         {"R-1\\NNET\\N-1", "R-1\\ENBR-1-1", "R-1\\ENAM-1-1", "R-1\\ENBR-1-2", "R-1\\ENAM-1-2"}, "<Network>"},
        {"recorder07.tmt", "07", "09",
         {"R-1\\RML", "R-1\\ERBS", "R-1\\RI6", "R-1\\RI7", "R-1\\RI9", "R-1\\RIM\\N", "R-1\\RIMI-1",
          "R-1\\RIMS-1", "R-1\\MRC\\E", "R-1\\MRC\\ID", "R-1\\UCR-1-1", "R-1\\UCP-1-1", "R-1\\VCO\\OE-2",
          "R-1\\VCO\\X-2", "R-1\\VDA-2"},
         "<BaudRate>"},
    };
    for (const Row& row : rows) {
        const std::string text = ReadFileBytes(FixturePath(std::string("xmlimport/roundtrip/") + row.file));
        for (const char* edition : {row.edition, row.later}) {
            SCOPED_TRACE(std::string(row.file) + " as 106-" + edition);
            const std::string source = files_.File("later.tmt");
            WriteFileBytes(source, std::regex_replace(text, std::regex(std::string(R"(G\\106:)") + row.edition + ";"),
                                                      std::string("G\\106:") + edition + ";"));
            const std::string tmats = files_.File("later-back.tma");
            ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
            const bool later = std::string(edition) == row.later;
            const std::string log = ReadFileBytes(files_.File("xml.log"));
            const std::vector<Command> before = ComparableCommands(source);
            const std::vector<Command> after = ComparableCommands(tmats);
            for (const std::string& code : row.codes) {
                EXPECT_EQ(log.find("TMATS command '" + code + "' has no element in the XML file") != std::string::npos,
                          !later)
                    << code;
                const auto value = [&](const std::vector<Command>& commands) {
                    const auto found = std::find_if(commands.begin(), commands.end(),
                                                    [&](const Command& c) { return c.first == code; });
                    return found == commands.end() ? std::string("(none)") : found->second;
                };
                EXPECT_EQ(value(after), later ? value(before) : std::string("(none)")) << code;
            }
            EXPECT_EQ(ReadFileBytes(files_.File("roundtrip.xml")).find(row.element) != std::string::npos, later);
        }
    }
}

// A file that names no edition (106-96 has no G\106) comes back naming none: a reader takes it as any
// edition, so the data merge codes of 106-11 on (ADM\MP, ADM8) are not written where the XML file gives
// them no value; a file of 106-11 has them.
TEST_F(XmlRoundTripTest, AFileNamingNoEditionGetsNoLaterCodesWithoutAValue)
{
    const std::string stream = "G\\DSI\\N:1;G\\DSI-1:SRC;G\\DST-1:RF;M-1\\ID:SRC;M-1\\BB\\DLN:LINK;P-1\\DLN:LINK;"
                               "P-1\\TF:ONE;P-1\\D1:NRZ-L;P-1\\D2:100000;P-1\\F1:16;P-1\\MF\\N:1;P-1\\MF1:12;"
                               "P-1\\MF2:192;P-1\\MF4:16;P-1\\MF5:1110101110010000;P-1\\ADM\\N:1;P-1\\ADM\\DMN-1:MRG;"
                               "P-1\\ADM1-1:NO;P-1\\ADM2-1:NA;P-1\\ADM3-1-1:10;P-1\\ADM5-1:8;P-1\\ADM6-1:1;"
                               "P-1\\ADM7-1:NO;\n";
    for (const std::string edition : {"", "G\\106:11;"}) {
        SCOPED_TRACE(edition.empty() ? "no edition" : edition);
        const std::string source = files_.File("merge.tmt");
        WriteFileBytes(source, edition + stream);
        const std::string tmats = files_.File("merge-back.tma");
        ASSERT_NO_FATAL_FAILURE(ExportAndImport(source, tmats));
        const std::vector<Command> after = ComparableCommands(tmats);
        const auto has = [&](const std::string& code) {
            return std::any_of(after.begin(), after.end(), [&](const Command& c) { return c.first == code; });
        };
        EXPECT_EQ(has("P-[LINK]\\ADM\\MP-1"), !edition.empty());
        EXPECT_EQ(has("P-[LINK]\\ADM8-1-1"), !edition.empty());
        EXPECT_TRUE(has("P-[LINK]\\ADM7-1"));
        EXPECT_EQ(has("G\\106"), !edition.empty());
    }
}

}  // namespace
}  // namespace vexa::test
