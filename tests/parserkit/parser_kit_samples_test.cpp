// tests/parserkit/parser_kit_samples_test.cpp: on every real TMATS file the parser kit places each PCM
// measurement in the cells where the editor's model has it, with the same bit mask.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "document/tmats_save.h"
#include "parserkit/parser_kit_fixture.h"
#include "parserkit/translator_sdk.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/pcm_test_fixture.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "xmlimport/tmats_xml_importer.h"

namespace vexa::test {
namespace {

// The mask of an editor record as a value: "FW" (or nothing) is every bit of the word, else the
// binary digits, the last one bit 0.
uint64_t EditorMask(const std::string& text, int wordLength)
{
    if (text.empty() || text == "FW")
        return wordLength >= 64 ? ~uint64_t{0} : (uint64_t{1} << wordLength) - 1;
    uint64_t mask = 0;
    int bit = 0;
    for (size_t i = text.size(); i > 0 && bit < 64; --i, ++bit) {
        if (text[i - 1] == '1')
            mask |= uint64_t{1} << bit;
    }
    return mask;
}

// The mask text of an editor record in cell (w, f): a word/frame measurement's is that of the fragment
// of its definition that reaches the cell.
std::string EditorMaskText(const MeasurementLocation& record, int w, int f)
{
    const PcmStream& stream = ThePcmStream();
    if (record.wordFrameIndex < 1 || record.wordFrameIndex > static_cast<int>(stream.wordFrameDefinitions.size()))
        return record.bitMask;
    const auto reaches = [](int value, int start, int interval, int end) {
        return value >= start && value <= std::max(start, end) &&
               (interval < 1 ? value == start : (value - start) % interval == 0);
    };
    for (const WordFrameLocation& location : stream.wordFrameDefinitions[record.wordFrameIndex - 1].locations) {
        for (const WordFrameFragment& fragment : location.fragments) {
            if (reaches(w, fragment.startWord, fragment.wordInterval, fragment.endWord) &&
                reaches(f, fragment.startFrame, fragment.frameInterval, fragment.endFrame))
                return fragment.bitMask;
        }
    }
    return record.bitMask;
}

class ParserKitSamplesTest : public PcmTest {
protected:
    struct Tally {
        int streams = 0;
        long placements = 0;
        int asyncFormats = 0;
        std::vector<std::string> differences;
    };

    // Opens |path| in the editor and parses it with the kit; for every PCM stream compares the frame
    // size, the measurement names of every cell and the bit mask of each, adding every difference.
    void CompareWithEditor(const std::filesystem::path& path, Tally& tally)
    {
        const std::string file = path.filename().string();
        FakeUserInteraction ui;
        ui.AllowAnyMessage();
        ASSERT_TRUE(ProcessTmatsFile(&ui, path.string(), false, false)) << file;
        TranslatorSdk kit;
        FileStream log = FileStream::Open(settings_.File("kit.log"), "w");
        ASSERT_TRUE(kit.ParseTmatsFile(nullptr, &log, path.string())) << file;
        for (int s = 1; s <= kit.GetNumberOfPcmStreams(); ++s)
            CompareStream(kit, ui, file + " '" + kit.GetDataLinkName(s) + "'", s, tally);
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }

    void CompareStream(TranslatorSdk& kit, FakeUserInteraction& ui, const std::string& where, int s, Tally& tally)
    {
        const std::string link = kit.GetDataLinkName(s);
        PcmFormatInfo info;
        const bool kitLoaded = kit.ParseTmatsPcmFormatInfo(s, &info);
        if (kit.IsCurrentStream1553())
            return;
        // A format whose minor frame is the sync word alone (MF1 1) has no cells: the editor keeps
        // it, the kit refuses it for its word count; both place nothing.
        const bool editorLoaded = LoadStream(&ui, link.c_str()) == kLoadPcm && ThePcmStream().wordsPerMinorFrame > 1;
        if (kitLoaded != editorLoaded) {
            tally.differences.push_back(
                FormatText("%s: kit read %d, editor loaded %d", where.c_str(), kitLoaded, editorLoaded));
            return;
        }
        if (!kitLoaded)
            return;
        (void)kit.InitMeasurements(link, nullptr, nullptr, nullptr);
        ++tally.streams;
        const PcmStream& stream = ThePcmStream();
        const int words = kit.GetWordsPerMinorFrame();
        const int frames = kit.GetMinorFramesPerMajorFrame();
        if (words != stream.wordsPerMinorFrame - 1 || frames != stream.minorFrameCount) {
            tally.differences.push_back(FormatText("%s: kit %d words x %d frames, editor %d x %d", where.c_str(),
                                                   words, frames, stream.wordsPerMinorFrame - 1,
                                                   stream.minorFrameCount));
            return;
        }
        for (int f = 1; f <= frames; ++f) {
            for (int w = 1; w <= words; ++w)
                CompareCell(kit, where, w, f, tally);
        }
        CompareAsyncFormats(kit, where, s, tally);
    }

    // The embedded asynchronous formats of the stream: their number, names, word positions and frames.
    void CompareAsyncFormats(const TranslatorSdk& kit, const std::string& where, int s, Tally& tally)
    {
        const PcmStream& stream = ThePcmStream();
        int k = 0;
        for (int n = 1; n <= stream.asyncFormatCount; ++n) {
            const AsyncFormatRecord* format = stream.AsyncFormat(n);
            if (format == nullptr || format->kind != kAsyncEmbedded)
                continue;
            ++tally.asyncFormats;
            const std::string kitName = kit.GetAsyncFormatDataLinkName(s, k);
            // A format without AEF\\DLN gets a made-up name on both sides: the kit numbers it by its AEF
            // number, the editor by its own slot.
            const bool bothMadeUp =
                kitName.rfind("AsyncDataLink", 0) == 0 && format->dataLinkName.rfind("AsyncDataLink", 0) == 0;
            if (kitName != format->dataLinkName && !bothMadeUp)
                tally.differences.push_back(FormatText("%s: async format %d named '%s' by the kit, '%s' by the editor",
                                                       where.c_str(), k, kitName.c_str(),
                                                       format->dataLinkName.c_str()));
            std::vector<int> kitWords;
            (void)kit.GetAsyncFormatWordPositions(s, k, kitWords);
            std::vector<int> editorWords;
            for (const auto& [w, triples] : format->locations) {
                editorWords.push_back(w);
                int length = 0;
                std::string mask;
                std::vector<AsyncFrameDefinition> kitFrames;
                (void)kit.GetAsyncFormatLocation(s, k, w, length, mask, kitFrames);
                std::string a;
                std::string b;
                for (const AsyncFrameDefinition& d : kitFrames)
                    a += FormatText("%d %d %d;", d.startFrame, d.frameInterval, d.endFrame);
                for (const FrameTriple& t : triples)
                    b += FormatText("%d %d %d;", t.start, t.interval, t.end);
                if (a != b)
                    tally.differences.push_back(FormatText("%s: async format %d word %d frames kit '%s' editor '%s'",
                                                           where.c_str(), k, w, a.c_str(), b.c_str()));
            }
            if (kitWords != editorWords)
                tally.differences.push_back(
                    FormatText("%s: async format %d words differ (kit %zu, editor %zu)", where.c_str(), k,
                               kitWords.size(), editorWords.size()));
            ++k;
        }
        // The kit's count is the number the stream declares; the formats it could read are compared.
        int kitFormats = 0;
        while (kit.FindAsyncFormatIndex(s, kitFormats) >= 0)
            ++kitFormats;
        if (k != kitFormats)
            tally.differences.push_back(
                FormatText("%s: %d async formats by the kit, %d by the editor", where.c_str(), kitFormats, k));
    }

    void CompareCell(const TranslatorSdk& kit, const std::string& where, int w, int f, Tally& tally)
    {
        std::multiset<std::string> kitNames;
        for (int k = 0; k < kit.GetCellMeasurementCount(w, f); ++k)
            kitNames.insert(kit.GetMeasurementNameByNumber(kit.GetCellMeasurement(w, f, k)));
        kitNames.erase("");
        std::multiset<std::string> editorNames;
        std::map<std::string, std::string> editorMasks;
        for (const MeasurementLocation* r = GetCell(w, f); r != nullptr; r = r->next.get()) {
            if (!r->name.empty() && r->asyncFormat == 0) {
                editorNames.insert(r->name);
                editorMasks[r->name] = EditorMaskText(*r, w, f);
            }
        }
        tally.placements += static_cast<long>(editorNames.size());
        if (kitNames != editorNames) {
            std::string kitText, editorText;
            for (const std::string& n : kitNames)
                kitText += n + " ";
            for (const std::string& n : editorNames)
                editorText += n + " ";
            tally.differences.push_back(FormatText("%s (%d, %d): kit [%s] editor [%s]", where.c_str(), w, f,
                                                   kitText.c_str(), editorText.c_str()));
            return;
        }
        for (const auto& [name, text] : editorMasks) {
            int m = 0;
            uint64_t mask = 0;
            if (!kit.FindMeasurementByName(name, m) || !kit.GetCellBitMask(m, w, f, mask)) {
                tally.differences.push_back(
                    FormatText("%s (%d, %d) %s: the kit has no mask", where.c_str(), w, f, name.c_str()));
                continue;
            }
            const uint64_t expected = EditorMask(text, ThePcmStream().GetFwpWordLength(w));
            if (mask != expected)
                tally.differences.push_back(FormatText("%s (%d, %d) %s: kit mask %llx, editor '%s'", where.c_str(), w,
                                                       f, name.c_str(), static_cast<unsigned long long>(mask),
                                                       text.c_str()));
        }
    }

    static std::string Report(const Tally& tally)
    {
        std::string report = FormatText("%zu differences:\n", tally.differences.size());
        for (const std::string& difference : tally.differences)
            report += difference + "\n";
        return report;
    }
};

// For every PCM stream of every real file: the same frame size, the same measurement names in every
// cell and the same bit mask for each. Every difference is reported, file by file and cell by cell.
TEST_F(ParserKitSamplesTest, KitCellsAndMasksAgreeWithTheEditorModelOnRealFiles)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(AnchorPath("samples/text")))
        samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    Tally tally;
    for (const std::filesystem::path& sample : samples)
        CompareWithEditor(sample, tally);
    EXPECT_GT(tally.streams, 0);
    EXPECT_TRUE(tally.differences.empty()) << Report(tally);
}

// The real files hold formats without measurements; the editor's own files of every location type
// (main frame, subframe, supercommutated, fragments, word/frame) give the placements to compare.
TEST_F(ParserKitSamplesTest, KitCellsAndMasksAgreeWithTheEditorModelForEveryLocationType)
{
    Tally tally;
    for (const auto& [stem, revision] : {std::pair{"all_types_2007", "07"}, {"all_types_2009", "09"},
                                         {"word_frame_2011", "11"}}) {
        const std::string source = settings_.File(std::string(stem) + ".tma");
        WriteFileBytes(source, LocationFixtureText(stem, revision));
        CompareWithEditor(source, tally);
    }
    EXPECT_EQ(tally.streams, 3);
    EXPECT_GT(tally.placements, 0);
    EXPECT_TRUE(tally.differences.empty()) << Report(tally);
}

// The export of a file of every location type read as an edition before 106-04 (RevisionLevel 99): the
// kit places what the import wrote where the editor does (the old location types in the subframes
// the import makes; a fragment with another mask in another location is not written).
TEST_F(ParserKitSamplesTest, KitCellsAndMasksAgreeWithTheEditorModelOnAnExportReadAsAnEarlierEdition)
{
    const std::string xml = settings_.File("big99.xml");
    WriteFileBytes(xml, std::regex_replace(ReadFileBytes(FixturePath("xmlimport/roundtrip/big09.xml")),
                                           std::regex("<RevisionLevel>09<"), "<RevisionLevel>99<"));
    const std::string source = settings_.File("big99.tma");
    FakeUserInteraction ui;
    TmatsXmlImporter importer;
    ASSERT_EQ(importer.Convert(&ui, xml, source, {}, false), XmlImportOutcome::Written);
    Tally tally;
    CompareWithEditor(source, tally);
    EXPECT_EQ(tally.streams, 1);
    EXPECT_GT(tally.placements, 500);
    EXPECT_TRUE(tally.differences.empty()) << Report(tally);
}

// The editor's own file of asynchronous formats (every location definition, frame definitions, a
// refused format): the kit reads the same formats, words and frames.
TEST_F(ParserKitSamplesTest, KitAsyncFormatsAgreeWithTheEditorModel)
{
    const std::string source = settings_.File("async.tma");
    WriteFileBytes(source, "G\\106:11;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nM-1\\ID:AIRBORNE;\r\n"
                           "M-1\\BB\\DLN:ASYNC;\r\n" +
                               ReadFileBytes(FixturePath("pcm/p_group/async_formats.txt")));
    Tally tally;
    CompareWithEditor(source, tally);
    EXPECT_EQ(tally.streams, 1);
    EXPECT_GT(tally.asyncFormats, 0);
    EXPECT_TRUE(tally.differences.empty()) << Report(tally);
}

}  // namespace
}  // namespace vexa::test
