// tests/pcm/pcm_edit_edges_test.cpp: user commands on a PCM link that must come back from commit, save and reopen as
// the window showed them, or be refused and change nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document_road.h"
#include "mdb/database_drop.h"
#include "mdb/measurement_db.h"
#include "mdb/stream_database.h"
#include "pcm/data_word_edit.h"
#include "pcm/id_counter_edit.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_grid_fixture.h"
#include "pcm/pcm_sheet_rules.h"
#include "pcm/subframe_definition.h"
#include "parserkit/translator_sdk.h"
#include "support/fake_user_interaction.h"

namespace vexa::test {
namespace {

using PcmEditEdgeTest = PcmGridFixture;

// The lines of a TMATS text whose code starts with |prefix| followed by one of |stems|, in order.
std::vector<std::string> CommandsOf(const std::string& text, const std::string& prefix,
                                    std::initializer_list<const char*> stems)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        for (const char* stem : stems)
            if (text.compare(start, prefix.size() + std::strlen(stem), prefix + stem) == 0)
                lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

SubframeDefinition Definition(const char* name, const char* supercom, const char* kind, const char* interval,
                              const char* depth)
{
    SubframeDefinition record;
    record.name = name;
    record.supercommutation = supercom;
    record.locationDefinition = kind;
    record.locationInterval = interval;
    record.depth = depth;
    return record;
}

// The asynchronous formats the parser kit reads for data link "LINK" of the file |path| (-1 when it reads no
// such link).
int KitAsyncFormats(const std::string& path, const std::string& logPath)
{
    TranslatorSdk kit;
    FileStream log = FileStream::Open(logPath, "w");
    if (!kit.ParseTmatsFile(nullptr, &log, path))
        return -1;
    const int stream = kit.GetDataLinkNumber("LINK");
    if (stream < 1 || !kit.InitAsyncFormats())
        return -1;
    return kit.GetNumberOfAsyncFormats(stream);
}

// A 106-07 link loaded as a 1553 bus format whose P group holds an ID counter, an embedded format and an
// asynchronous data merge format, set to packet telemetry (which has no grid), committed, saved, closed and
// opened again: the save counts the counter and the formats as the same group loaded as packet telemetry
// counts them (its commands for them stay), and the editor and the parser kit read the formats as they read
// that group.
TEST_F(PcmEditEdgeTest, ALinkLoadedAs1553AndSetToPacketTelemetryKeepsItsCounterAndAsynchronousFormats)
{
    const auto file = [](const char* type) {
        return PcmFileHead("07") + "P-1\\DLN:LINK;\r\nP-1\\TF:" + type +
               ";\r\nP-1\\F1:24;\r\nP-1\\F2:M;\r\nP-1\\F3:OD;\r\nP-1\\F4:L;\r\n"
               "P-1\\MF\\N:1;\r\nP-1\\MF1:8;\r\nP-1\\MF2:192;\r\nP-1\\MF3:FPT;\r\nP-1\\MF4:24;\r\n"
               "P-1\\MF5:111110101111001100100000;\r\nP-1\\ISF\\N:1;\r\nP-1\\ISF1-1:SFID;\r\nP-1\\ISF2-1:ID;\r\n"
               "P-1\\IDC1-1:1;\r\nP-1\\IDC2-1:24;\r\nP-1\\IDC3-1:1;\r\nP-1\\IDC4-1:24;\r\nP-1\\IDC6-1:1;\r\n"
               "P-1\\IDC7-1:1;\r\nP-1\\IDC8-1:4;\r\nP-1\\IDC9-1:4;\r\nP-1\\IDC10-1:INC;\r\n"
               "P-1\\AEF\\N:1;\r\nP-1\\AEF\\DLN-1:EMB;\r\n"
               "P-1\\AEF1-1:NO;\r\nP-1\\AEF2-1:NA;\r\nP-1\\AEF3-1-1:3;\r\nP-1\\AEF5-1-1:24;\r\nP-1\\AEF6-1-1:FW;\r\n"
               "P-1\\ADM\\N:1;\r\nP-1\\ADM\\DMN-1:MERGE;\r\nP-1\\ADM1-1:NO;\r\nP-1\\ADM2-1:NA;\r\n"
               "P-1\\ADM3-1-1:5;\r\nP-1\\ADM5-1:8;\r\nP-1\\ADM6-1:1;\r\n";
    };
    // The counts of the group's ID counters and asynchronous formats.
    const std::initializer_list<const char*> parts{"ISF\\N:", "AEF\\N:", "ADM\\N:"};
    // The group stated as packet telemetry: loaded, committed, saved and opened again.
    const std::string direct = settings_.File("packet.tma");
    const std::string directSaved = settings_.File("packet.saved.tma");
    WriteFileBytes(direct, file("PKTM"));
    int editorRead = 0;
    {
        FakeUserInteraction ui;
        ui.AllowAnyMessage();
        ASSERT_TRUE(ProcessTmatsFile(&ui, direct, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ThePcmStream().changed = true;
        ASSERT_TRUE(CommitSaveAndReload(ui, directSaved));
        editorRead = ThePcmStream().asyncFormatCount;
        ASSERT_EQ(editorRead, 2);
        (void)CloseTmatsFile(nullptr, false);
    }
    const std::vector<std::string> expected = CommandsOf(ReadFileBytes(directSaved), "P-1\\", parts);
    const int kitRead = KitAsyncFormats(directSaved, settings_.File("kit.log"));
    ASSERT_EQ(kitRead, 1);

    const std::string source = settings_.File("bus.tma");
    WriteFileBytes(source, file("1553"));
    struct Case {
        const char* title;
        bool commitAsBus;  // a commit before the type changes
    };
    for (const Case& c : {Case{"set to packet telemetry", false}, Case{"committed, then set to packet telemetry", true}}) {
        SCOPED_TRACE(c.title);
        FakeUserInteraction ui;
        ui.AllowAnyMessage();
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        if (c.commitAsBus) {
            ThePcmStream().changed = true;
            ASSERT_TRUE(CommitChanges(&ui));
        }
        ASSERT_TRUE(ChangeTypeFormat(&ui, "PKTM"));
        ThePcmStream().changed = true;
        const std::string saved = settings_.File("bus.saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved));
        EXPECT_EQ(CommandsOf(ReadFileBytes(saved), "P-1\\", parts), expected);
        EXPECT_EQ(ThePcmStream().asyncFormatCount, editorRead);
        EXPECT_EQ(KitAsyncFormats(saved, settings_.File("kit.log")), kitRead);
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A 106-07 file of link LINK: 12 words in 8 minor frames, word 4 of 24 bits and word 9 of 12 bits, the ID
// counter SFID at word 1 counting 4 frames, subframe SUBA at word 4 and SUBB at word 6 (both of depth 4, not
// supercommutated), and the D group |measurements| (one measurement, numbered 1 in list 1).
std::string TwoSubframesOfTwoLengths(const std::string& measurements)
{
    std::string format = PcmFormatText(12, 8, 4);
    format.replace(format.find("P-1\\MF2:192;"), 12, "P-1\\MF2:196;");
    return PcmFileHead("07") + format +
           "P-1\\MFW1-1:4;\r\nP-1\\MFW2-1:24;\r\nP-1\\MFW1-2:9;\r\nP-1\\MFW2-2:12;\r\n"
           "P-1\\SF\\N-1:2;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:4;\r\nP-1\\SF6-1-1:4;\r\n"
           "P-1\\SF1-1-2:SUBB;\r\nP-1\\SF2-1-2:NO;\r\nP-1\\SF4-1-2-1:6;\r\nP-1\\SF6-1-2:4;\r\n" +
           PcmMeasurementsHead(1) + measurements;
}

// Subframe SUBA (24-bit word 4) made supercommutated over word 9 (12 bits) by a list of locations, under a
// subframe fragmented measurement with a fragment in SUBA: the definition is refused and changes nothing, or
// the save holds what the window showed, for the reopened editor (which reads it without a correction) and
// for the parser kit. The fragment's copy in word 9 must not state fragment 1 again with another mask.
TEST_F(PcmEditEdgeTest, ASubframeFragmentCopiedIntoAWordOfAnotherLengthReadsBackUncorrected)
{
    // SFFR measurement FRG: fragment 1 at SUBA position 2 with mask |first|, fragment 2 at SUBB position 2 FW.
    const auto sffr = [](const std::string& first, int bits) {
        return "D-1\\MN-1-1:FRG;\r\nD-1\\MN1-1-1:DE;\r\nD-1\\MN2-1-1:D;\r\nD-1\\MN3-1-1:D;\r\nD-1\\LT-1-1:SFFR;\r\n"
               "D-1\\FSF\\N-1-1:2;\r\nD-1\\FSF1-1-1:" + std::to_string(bits) + ";\r\nD-1\\FSF2\\N-1-1:2;\r\n"
               "D-1\\FSF3-1-1-1:SUBA;\r\nD-1\\FSF4-1-1-1:E;\r\nD-1\\FSF8-1-1-1-1:2;\r\nD-1\\FSF9-1-1-1-1:" + first +
               ";\r\nD-1\\FSF10-1-1-1-1:M;\r\nD-1\\FSF11-1-1-1-1:1;\r\n"
               "D-1\\FSF3-1-1-2:SUBB;\r\nD-1\\FSF4-1-1-2:E;\r\nD-1\\FSF8-1-1-2-1:2;\r\nD-1\\FSF9-1-1-2-1:FW;\r\n"
               "D-1\\FSF10-1-1-2-1:L;\r\nD-1\\FSF11-1-1-2-1:2;\r\n";
    };
    struct Case {
        const char* title;
        std::string measurement;
        bool accepted;  // a binary mask would state fragment 1 again with another text
    };
    const Case cases[] = {
        {"fragment FW", sffr("FW", 40), true},
        {"fragment of low bits", sffr("000000000000111111111111", 28), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = settings_.File("lengths.tma");
        WriteFileBytes(source, TwoSubframesOfTwoLengths(c.measurement));
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
        const FrameMasks before = EditorFrameMasks();
        ASSERT_EQ(before.count("FRG"), 1u) << ShowMasks(before);
        ui.AllowAnyMessage();
        const std::vector<int> every{4, 9};
        const bool accepted = ValidateAndSaveSubframe(&ui, 4, Definition("SUBA", "2", "EL", "0", "4"),
                                                      *GetSubframeEntry(4), &every);
        EXPECT_EQ(accepted, c.accepted);
        const FrameMasks shown = EditorFrameMasks();
        if (!accepted) {
            EXPECT_EQ(shown, before) << ShowMasks(shown);
            (void)CloseTmatsFile(nullptr, false);
            continue;
        }
        ThePcmStream().changed = true;
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        EXPECT_EQ(Log(), "") << ::testing::PrintToString(CommandsOf(ReadFileBytes(saved), "D-1\\", {"FSF8", "FSF9"}));
        EXPECT_EQ(EditorFrameMasks(), shown) << "shown: " << ShowMasks(shown) << "\nreopened: " << ShowMasks(EditorFrameMasks());
        EXPECT_EQ(KitFrameMasks(saved, settings_.File("kit.log")), shown)
            << "shown: " << ShowMasks(shown) << "\nkit: " << ShowMasks(KitFrameMasks(saved, settings_.File("kit.log")));
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A 106-07 link of 12 words in 8 minor frames with the ID counter SFID at word 1 (a 16-bit counter in a 16-bit
// word, counting 4 frames), subframe SUBA at word 4 and a subframe measurement in it, given a new common word
// length on the attributes sheet, or a new counter length in the ID counter window: the command is refused,
// or the save holds what the window shows, and the parser kit reads the counter with the word length the
// grid gives its word and with its bits within that word.
TEST_F(PcmEditEdgeTest, AnIdCounterStaysWithinItsWord)
{
    const std::string input = PcmFileHead("07") + PcmFormatText(12, 8, 4) +
                              "P-1\\SF\\N-1:1;\r\nP-1\\SF1-1-1:SUBA;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:4;\r\n"
                              "P-1\\SF6-1-1:4;\r\n" + PcmMeasurementsHead(1) +
                              "D-1\\MN-1-1:MEASA;\r\nD-1\\MN1-1-1:DE;\r\nD-1\\MN2-1-1:D;\r\nD-1\\MN3-1-1:D;\r\n"
                              "D-1\\LT-1-1:SF;\r\nD-1\\SF1-1-1:SUBA;\r\nD-1\\SF2-1-1:2;\r\nD-1\\SFM-1-1:FW;\r\n";
    const auto counterLength = [](const char* bits) {
        return [bits](UserInteraction* ui) {
            IdCounterDefinition edited = *ThePcmStream().GetIdCounter(ThePcmStream().GetFwpIdCounterIndex(1));
            edited.subframes.clear();
            edited.counterLength = bits;
            return SaveIdCounterEdit(ui, 1, edited);
        };
    };
    struct Case {
        const char* title;
        std::function<bool(UserInteraction*)> command;
        bool accepted;
    };
    const Case cases[] = {
        {"common word length 12", [](UserInteraction* ui) { return ApplyCommonWordLength(ui, 12); }, false},
        {"common word length 24", [](UserInteraction* ui) { return ApplyCommonWordLength(ui, 24); }, true},
        {"counter length 20", counterLength("20"), false},
        {"counter length 12", counterLength("12"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = settings_.File("counter.tma");
        WriteFileBytes(source, input);
        FakeUserInteraction ui;
        ui.AllowAnyMessage();
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
        ASSERT_EQ(ThePcmStream().GetFwpType(1), kFwpIdCounterWord);
        const bool accepted = c.command(&ui);
        EXPECT_EQ(accepted, c.accepted);
        if (!accepted) {
            EXPECT_EQ(ThePcmStream().GetFwpWordLength(1), 16);
            (void)CloseTmatsFile(nullptr, false);
            continue;
        }
        const FrameCells shown = EditorFrameCells();
        const int counterWord = ThePcmStream().GetFwpWordLength(1);
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        EXPECT_EQ(Log(), "");
        ExpectReadBackAsShown(shown, saved);
        TranslatorSdk kit;
        FileStream log = FileStream::Open(settings_.File("counter_kit.log"), "w");
        PcmFormatInfo info;
        ASSERT_TRUE(kit.ParseTmatsFile(nullptr, &log, saved));
        ASSERT_TRUE(kit.ParseTmatsPcmFormatInfo(kit.GetDataLinkNumber("LINK"), &info));
        const std::string commands = ::testing::PrintToString(CommandsOf(ReadFileBytes(saved), "P-1\\", {"IDC", "F1:"}));
        EXPECT_EQ(info.idCounterWordPosition, 1);
        EXPECT_EQ(info.idCounterWordLength, counterWord) << commands;
        EXPECT_LE(info.idCounterMsbBit + info.idCounterLength - 1, counterWord) << commands;
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A database update of the bit mask (the update window's "Bit Mask" box) over word/frame measurements of the
// loaded link: the update counts the measurement as updated and its record takes the mask, so the save states
// that mask for the editor's reopen and for the parser kit (or the update names the measurement and keeps it).
TEST_F(PcmEditEdgeTest, ADatabaseMaskUpdateIsSavedAsTheGridShowsIt)
{
    struct Case {
        const char* title;
        std::string file;
        const char* name;
        const char* mask;
    };
    const Case cases[] = {
        {"word/frame measurement of one word", PcmFileHead("11") + PcmFormatText(8, 4, 0) + PcmMeasurementsHead(1) +
                                                   WordFrameMeasurement(1, "WFM", 5, 1, 1, 4),
         "WFM", "0000000011111111"},
        {"word/frame measurement of two fragments",
         PcmFileHead("11") + PcmFormatText(8, 4, 0) + PcmMeasurementsHead(1) +
             WordFrameLocations(1, "WFF", {{{3, 0, 3, 1, 1, 4}, {4, 0, 4, 1, 1, 4}}}, true),
         "WFF", "0000000011111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = settings_.File("update.tma");
        WriteFileBytes(source, c.file);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
        const FrameMasks before = EditorFrameMasks();
        ASSERT_EQ(before.count(c.name), 1u) << ShowMasks(before);
        const std::string database = settings_.File("db.xml");
        WriteFileBytes(database, "");
        {
            MeasurementDb db(kDatabaseXml);
            ASSERT_TRUE(db.Open(nullptr, database));
            MeasurementRecord record;
            record[kSlotName] = c.name;
            record[kSlotBitMask] = c.mask;
            ASSERT_TRUE(db.Put(record));
            ASSERT_TRUE(db.Save());
        }
        UpdateChoices choices{};
        choices[0] = true;
        ui.AllowAnyMessage();
        const StreamUpdateCounts counts = ApplyDatabaseToStream(&ui, choices, kDatabaseXml, database);
        if (counts.changed)
            ThePcmStream().changed = true;
        EXPECT_EQ(counts.updated, 1);
        const FrameMasks shown = EditorFrameMasks();
        for (const auto& [place, mask] : shown.at(c.name)) {
            if (mask != 0) {  // a cell the fragment covers past its first word shows none
                EXPECT_EQ(mask, 0xFFu) << ShowMasks(shown);
            }
        }
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        EXPECT_EQ(Log(), "");
        EXPECT_EQ(EditorFrameMasks(), shown) << "shown: " << ShowMasks(shown) << "\nreopened: " << ShowMasks(EditorFrameMasks());
        EXPECT_EQ(KitFrameMasks(saved, settings_.File("kit.log")), shown)
            << "shown: " << ShowMasks(shown) << "\nkit: " << ShowMasks(KitFrameMasks(saved, settings_.File("kit.log")));
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A 106-11 link of 8 words of 16 bits but word 3 of 24, whose word/frame measurement WRANGE has one fragment
// over words 3 and 5 (first word 3, interval 2) with a mask stated once, given a common word length of 8 bits
// (word 3 keeps its own length): the change keeps every set bit the parser kit read in each word, or it is
// refused. Both readers take a mask's last digits for a word, so word 5 keeps the mask's last 8 digits.
TEST_F(PcmEditEdgeTest, ACommonWordLengthRefitsAFragmentOverWordsOfOtherLengths)
{
    struct Case {
        const char* title;
        const char* mask;
        bool accepted;
    };
    const Case cases[] = {
        {"bits 8 to 15", "000000001111111100000000", false},
        {"bits 0 to 7", "000000000000000011111111", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string format = PcmFormatText(8, 4, 0);
        format.replace(format.find("P-1\\MF2:128;"), 12, "P-1\\MF2:136;");
        std::string measurement = WordFrameLocations(1, "WRANGE", {{{3, 2, 5, 1, 1, 4}}}, true);
        measurement.replace(measurement.find("WFM-1-1-1-1:FW"), 14, std::string("WFM-1-1-1-1:") + c.mask);
        const std::string source = settings_.File("range.tma");
        WriteFileBytes(source, PcmFileHead("11") + format + "P-1\\MFW1-1:3;\r\nP-1\\MFW2-1:24;\r\n" +
                                   PcmMeasurementsHead(1) + measurement);
        const FrameMasks read = KitFrameMasks(source, settings_.File("kit.log"));
        ASSERT_EQ(read.count("WRANGE"), 1u) << ShowMasks(read);
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
        ASSERT_EQ(ThePcmStream().GetFwpWordLength(3), 24);
        ui.AllowAnyMessage();
        const bool accepted = ApplyCommonWordLength(&ui, 8);
        EXPECT_EQ(accepted, c.accepted);
        if (!accepted) {
            EXPECT_EQ(ThePcmStream().GetFwpWordLength(5), 16);
            (void)CloseTmatsFile(nullptr, false);
            continue;
        }
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        EXPECT_EQ(Log(), "");
        const FrameMasks kit = KitFrameMasks(saved, settings_.File("kit.log"));
        EXPECT_EQ(kit, read) << "read: " << ShowMasks(read) << "\nsaved: " << ShowMasks(kit) << "\n"
                             << ::testing::PrintToString(CommandsOf(ReadFileBytes(saved), "D-1\\", {"WFM"}));
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A new measurement at word 9 of the file of measurements kept as they stand, named by the data word editor (or
// dropped from the database) after a measurement of the link (kept or placed) with a blank before or after the
// name: the command refuses
// the name, or the save loses none of the cells the parser kit read in the file, and the reopen reads no
// name twice (message 281 ignores the second measurement of a name, and the next save drops it).
TEST_F(PcmEditEdgeTest, ANewNameWithABlankIsNoSecondMeasurementOfAName)
{
    const std::string source = settings_.File("kept.tma");
    WriteFileBytes(source, KeptMeasurementsFile());
    const FrameCells read = KitFrameCells(source, settings_.File("kit.log"));
    ASSERT_EQ(read.count("KSUP"), 1u) << ShowCells(read);
    ASSERT_EQ(read.count("PLAIN"), 1u) << ShowCells(read);
    // The data word editor's commit, or a database record of that name dropped on the cell.
    const auto typed = [](UserInteraction* ui, const std::string& name) {
        DataWordEdit edit = ReadDataWord(9, 1, nullptr);
        edit.name = name;
        return CommitDataWord(ui, edit);
    };
    const std::string database = settings_.File("db.xml");
    const auto dropped = [&database](UserInteraction* ui, const std::string& name) {
        WriteFileBytes(database, "");
        MeasurementDb db(kDatabaseXml);
        MeasurementRecord record;
        record[kSlotName] = name;
        record[kSlotBitMask] = "FW";
        if (!db.Open(nullptr, database) || !db.Put(record) || !db.Save())
            return false;
        return PlaceDatabaseMeasurement(ui, name, 9, 1, kDatabaseXml, database);
    };
    struct Case {
        const char* name;
        const char* road;
        std::function<bool(UserInteraction*, const std::string&)> command;
        bool accepted;  // a name the readers keep as it is names another measurement
    };
    const Case cases[] = {{"KSUP ", "typed", typed, false},     {"PLAIN ", "typed", typed, false},
                          {" KSUP", "typed", typed, true},      {"KSUP\t", "typed", typed, true},
                          {"KSUP ", "dropped", dropped, false}, {"PLAIN ", "dropped", dropped, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.name + "] " + c.road);
        FakeUserInteraction ui;
        ui.AllowAnyMessage();
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        const bool accepted = c.command(&ui, c.name);
        EXPECT_EQ(accepted, c.accepted);
        if (!accepted) {
            (void)CloseTmatsFile(nullptr, false);
            continue;
        }
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        EXPECT_EQ(Log().find("#281"), std::string::npos) << Log();
        const FrameCells kit = KitFrameCells(saved, settings_.File("kit.log"));
        for (const auto& [measurement, cells] : read) {
            const auto found = kit.find(measurement);
            ASSERT_NE(found, kit.end()) << measurement << "\nread:  " << ShowCells(read) << "\nsaved: " << ShowCells(kit);
            EXPECT_TRUE(std::includes(found->second.begin(), found->second.end(), cells.begin(), cells.end()))
                << measurement << "\nread:  " << ShowCells(read) << "\nsaved: " << ShowCells(kit);
        }
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A fragmented word/frame location states its length (MWL) as the bits its fragments' masks take on
// their first words. Words moved or deleted under a range can give it another first word, of another
// length: the location states the new count, which both readers take without a repair.
TEST_F(PcmEditEdgeTest, AFragmentsNewFirstWordCountsItsBits)
{
    struct Case {
        const char* title;
        std::function<bool(UserInteraction*)> command;
        const char* length;  // MWL as saved
    };
    const Case cases[] = {
        {"word 3 moved behind word 4", [](UserInteraction* ui) { return MoveFwpBlock(ui, 3, 3, 4); }, "24"},
        {"word 3 moved behind word 7", [](UserInteraction* ui) { return MoveFwpBlock(ui, 3, 3, 7); }, "24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Words of 16 bits, word 4 of 8; WRANGE's location: a range over words 3 to 7 and word 1, both FW.
        std::string format = PcmFormatText(8, 1, 0);
        format.replace(format.find("P-1\\MF2:128;"), 12, "P-1\\MF2:120;");
        const std::string source = settings_.File("moved.tma");
        WriteFileBytes(source, PcmFileHead("09") + format + "P-1\\MFW1-1:4;\r\nP-1\\MFW2-1:8;\r\n" +
                                   PcmMeasurementsHead(1) +
                                   WordFrameLocations(1, "WRANGE", {{{3, 1, 7, 1, 1, 1}, {1, 0, 1, 1, 1, 1}}}, true));
        FakeUserInteraction ui;
        ui.AllowAnyMessage();
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        ASSERT_EQ(Log(), "");
        ASSERT_TRUE(c.command(&ui));
        const FrameCells shown = EditorFrameCells();
        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        EXPECT_EQ(Log(), "");
        EXPECT_EQ(CommandsOf(ReadFileBytes(saved), "D-1\\", {"MWL"}),
                  std::vector<std::string>{std::string("D-1\\MWL-1-1-1:") + c.length + ";\r\n"});
        EXPECT_EQ(EditorFrameCells(), shown) << ShowCells(EditorFrameCells());
        EXPECT_EQ(KitFrameCells(saved, settings_.File("kit.log")), shown);
        (void)CloseTmatsFile(nullptr, false);
    }
}

}  // namespace
}  // namespace vexa::test
