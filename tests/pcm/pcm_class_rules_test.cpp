// tests/pcm/pcm_class_rules_test.cpp: Class I limits, word lengths and the frame size rules.
#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "parserkit/translator_sdk.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_sheet_rules.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/word_frame_lists.h"
#include "support/test_env.h"
#include "support/fake_user_interaction.h"
#include "support/tmats_command_list.h"

namespace vexa::test {
namespace {

// A 106-07 file of link LINK, 12 words of |length| bits (word 9: 8 bits) in 8 minor frames: the ID counter
// SFID at word 1, subframes SUB1 (word 2) and SUB2 (word 10) of depth 4, the embedded format EMB at word 8
// (mask |asyncMask|), and the measurements FRAGW (word/frame, words 3 and 4, the second with mask
// |wordFrameMask|), FRAGM (minor frame fragments at words 5 and 6), HALF (word 7, mask |halfMask|), ODD
// (word 9, mask 00001111), SFRG (subframe fragments in SUB1 and SUB2) and KEPT (word/frame fragments in
// minor frame 3 of words 2 and 11, the second with mask |keptMask|), which is kept as it stands: frame 3
// alone is no row of SUB1; the stored lengths are the bits of the masks.
std::string WordLengthFile(int length, const std::string& halfMask, const std::string& asyncMask,
                           const std::string& wordFrameMask, const std::string& keptMask = "0000000011110000")
{
    const auto bits = [length](const std::string& mask) {
        return mask == "FW" ? length : static_cast<int>(std::count(mask.begin(), mask.end(), '1'));
    };
    const std::string l = std::to_string(length);
    return PcmFileHead("07") + "P-1\\DLN:LINK;\r\nP-1\\TF:TWO;\r\nP-1\\D1:NRZ-L;\r\nP-1\\D2:100000;\r\nP-1\\F1:" + l +
           ";\r\nP-1\\MF\\N:8;\r\nP-1\\MF1:12;\r\nP-1\\MF2:" + std::to_string(16 + 10 * length + 8) +
           ";\r\nP-1\\MF4:16;\r\nP-1\\MF5:1110101110010000;\r\nP-1\\MFW1-1:9;\r\nP-1\\MFW2-1:8;\r\n"
           "P-1\\ISF\\N:1;\r\nP-1\\ISF1-1:SFID;\r\nP-1\\ISF2-1:ID;\r\nP-1\\IDC1-1:1;\r\nP-1\\IDC2-1:" + l +
           ";\r\nP-1\\IDC3-1:1;\r\nP-1\\IDC4-1:4;\r\nP-1\\IDC6-1:1;\r\nP-1\\IDC7-1:1;\r\nP-1\\IDC8-1:8;\r\nP-1\\IDC9-1:8;\r\nP-1\\IDC10-1:INC;\r\n"
           "P-1\\SF\\N-1:2;\r\nP-1\\SF1-1-1:SUB1;\r\nP-1\\SF2-1-1:NO;\r\nP-1\\SF4-1-1-1:2;\r\nP-1\\SF6-1-1:4;\r\n"
           "P-1\\SF1-1-2:SUB2;\r\nP-1\\SF2-1-2:NO;\r\nP-1\\SF4-1-2-1:10;\r\nP-1\\SF6-1-2:4;\r\n"
           "P-1\\AEF\\N:1;\r\nP-1\\AEF\\DLN-1:EMB;\r\nP-1\\AEF1-1:NO;\r\nP-1\\AEF2-1:NA;\r\nP-1\\AEF3-1-1:8;\r\n"
           "P-1\\AEF5-1-1:" + std::to_string(bits(asyncMask)) + ";\r\nP-1\\AEF6-1-1:" + asyncMask +
           ";\r\nP-1\\ADM\\N:0;\r\nP-2\\DLN:EMB;\r\nP-2\\TF:ONE;\r\nP-2\\F1:8;\r\nP-2\\MF\\N:1;\r\nP-2\\MF1:4;\r\n" +
           PcmMeasurementsHead(6) +
           "D-1\\MN-1-1:FRAGW;\r\nD-1\\LT-1-1:WDFR;\r\nD-1\\MML\\N-1-1:1;\r\nD-1\\MNF\\N-1-1-1:2;\r\nD-1\\MWL-1-1-1:" +
           std::to_string(length + bits(wordFrameMask)) +
           ";\r\nD-1\\WP-1-1-1-1:3;\r\nD-1\\WI-1-1-1-1:0;\r\nD-1\\FP-1-1-1-1:1;\r\nD-1\\FI-1-1-1-1:1;\r\n"
           "D-1\\WFM-1-1-1-1:FW;\r\nD-1\\WFT-1-1-1-1:M;\r\nD-1\\WFP-1-1-1-1:1;\r\n"
           "D-1\\WP-1-1-1-2:4;\r\nD-1\\WI-1-1-1-2:0;\r\nD-1\\FP-1-1-1-2:1;\r\nD-1\\FI-1-1-1-2:1;\r\nD-1\\WFM-1-1-1-2:" +
           wordFrameMask + ";\r\nD-1\\WFT-1-1-1-2:L;\r\nD-1\\WFP-1-1-1-2:2;\r\n"
           "D-1\\MN-1-2:FRAGM;\r\nD-1\\LT-1-2:MFFR;\r\nD-1\\FMF\\N-1-2:2;\r\nD-1\\FMF1-1-2:" + std::to_string(2 * length) +
           ";\r\nD-1\\FMF2-1-2:E;\r\nD-1\\FMF6-1-2-1:5;\r\nD-1\\FMF7-1-2-1:FW;\r\nD-1\\FMF8-1-2-1:M;\r\n"
           "D-1\\FMF9-1-2-1:1;\r\nD-1\\FMF6-1-2-2:6;\r\nD-1\\FMF7-1-2-2:FW;\r\nD-1\\FMF8-1-2-2:L;\r\nD-1\\FMF9-1-2-2:2;\r\n"
           "D-1\\MN-1-3:HALF;\r\nD-1\\LT-1-3:MF;\r\nD-1\\MF-1-3:7;\r\nD-1\\MFM-1-3:" + halfMask + ";\r\n"
           "D-1\\MN-1-4:ODD;\r\nD-1\\LT-1-4:MF;\r\nD-1\\MF-1-4:9;\r\nD-1\\MFM-1-4:00001111;\r\n"
           "D-1\\MN-1-5:SFRG;\r\nD-1\\LT-1-5:SFFR;\r\nD-1\\FSF\\N-1-5:2;\r\nD-1\\FSF1-1-5:" + std::to_string(2 * length) +
           ";\r\nD-1\\FSF2\\N-1-5:2;\r\nD-1\\FSF3-1-5-1:SUB1;\r\nD-1\\FSF4-1-5-1:E;\r\nD-1\\FSF8-1-5-1-1:2;\r\n"
           "D-1\\FSF9-1-5-1-1:FW;\r\nD-1\\FSF10-1-5-1-1:M;\r\nD-1\\FSF11-1-5-1-1:1;\r\nD-1\\FSF3-1-5-2:SUB2;\r\n"
           "D-1\\FSF4-1-5-2:E;\r\nD-1\\FSF8-1-5-2-1:2;\r\nD-1\\FSF9-1-5-2-1:FW;\r\nD-1\\FSF10-1-5-2-1:L;\r\n"
           "D-1\\FSF11-1-5-2-1:2;\r\n"
           "D-1\\MN-1-6:KEPT;\r\nD-1\\LT-1-6:WDFR;\r\nD-1\\MML\\N-1-6:1;\r\nD-1\\MNF\\N-1-6-1:2;\r\nD-1\\MWL-1-6-1:" +
           std::to_string(length + bits(keptMask)) +
           ";\r\nD-1\\WP-1-6-1-1:2;\r\nD-1\\WI-1-6-1-1:0;\r\nD-1\\FP-1-6-1-1:3;\r\nD-1\\FI-1-6-1-1:0;\r\n"
           "D-1\\WFM-1-6-1-1:FW;\r\nD-1\\WFT-1-6-1-1:M;\r\nD-1\\WFP-1-6-1-1:1;\r\n"
           "D-1\\WP-1-6-1-2:11;\r\nD-1\\WI-1-6-1-2:0;\r\nD-1\\FP-1-6-1-2:3;\r\nD-1\\FI-1-6-1-2:0;\r\nD-1\\WFM-1-6-1-2:" +
           keptMask + ";\r\nD-1\\WFT-1-6-1-2:L;\r\nD-1\\WFP-1-6-1-2:2;\r\n";
}

// The stored length of fragmented measurement |name|: its records' (FMF1, FSF1), or its first word/frame
// location's (MWL).
int StoredLength(const std::string& name)
{
    int fwp = 0;
    int frame = 0;
    const MeasurementLocation* record = FindNextLocation(name.c_str(), nullptr, &fwp, &frame, 0);
    if (record == nullptr)
        return -1;
    if (const WordFrameDefinition* definition = GetWordFrameDefinition(record->wordFrameIndex))
        return definition->locations.empty() ? -1 : definition->locations.front().wordLength;
    return record->wordLength;
}

// The values of the commands of |path| whose code (without group and indices) is |code|.
std::vector<std::string> CommandValues(const std::string& path, const std::string& code)
{
    std::vector<std::string> values;
    for (const Command& command : ReadCommands(path)) {
        const size_t start = command.first.find('\\') + 1;
        if (command.first.substr(start, command.first.find('-', start) - start) == code)
            values.push_back(command.second);
    }
    return values;
}

// What the window holds of the word lengths, the fragmented measurements' lengths and the embedded format's
// mask, and what the parser kit reads of them from |path| (its log to |logPath|).
struct LengthsAndMasks {
    std::vector<int> words;
    std::map<std::string, int> lengths;
    std::string asyncMask;
    int kept = 0;  // the length of the measurement kept as it stands (the parser kit's; the window shows none)
    bool operator==(const LengthsAndMasks&) const = default;
};
constexpr const char* kFragmented[] = {"FRAGW", "FRAGM", "SFRG"};

LengthsAndMasks EditorLengths()
{
    LengthsAndMasks held;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < s.wordsPerMinorFrame; ++fwp)
        held.words.push_back(s.GetFwpWordLength(fwp));
    for (const char* name : kFragmented)
        held.lengths[name] = StoredLength(name);
    if (const MeasurementLocation* slot = FindAsyncFormatCell(8, -1, 1))
        held.asyncMask = slot->bitMask;
    return held;
}

LengthsAndMasks KitLengths(const std::string& path, const std::string& logPath)
{
    LengthsAndMasks read;
    TranslatorSdk kit;
    FileStream log = FileStream::Open(logPath, "w");
    const int stream = ReadKitStream(kit, log, path, "LINK");
    if (stream == 0)
        return read;
    for (int word = 1; word <= kit.GetWordsPerMinorFrame(); ++word)
        read.words.push_back(kit.GetWordLength(word));
    (void)kit.InitMeasurements("LINK", nullptr, nullptr, nullptr);
    for (const char* name : kFragmented) {
        int m = 0;
        read.lengths[name] = kit.FindMeasurementByName(name, m) ? kit.GetMeasurementWordLength(m) : -1;
    }
    int kept = 0;
    read.kept = kit.FindMeasurementByName("KEPT", kept) ? kit.GetMeasurementWordLength(kept) : -1;
    int length = 0;
    std::vector<AsyncFrameDefinition> frames;
    (void)kit.GetAsyncFormatLocation(stream, 0, 8, length, read.asyncMask, frames);
    return read;
}

void PrintTo(const LengthsAndMasks& held, std::ostream* out)
{
    *out << "words";
    for (const int length : held.words)
        *out << " " << length;
    for (const auto& [name, length] : held.lengths)
        *out << ", " << name << " " << length;
    *out << ", EMB " << held.asyncMask << ", KEPT " << held.kept;
}

class ClassRulesTest : public PcmTest {};

TEST_F(ClassRulesTest, FirstBrokenClassOneRule)
{
    struct Case {
        int edition;
        const char* bitRate;
        int words;
        int asyncFormats;
        int longWord;
        const char* reason;
    };
    const Case kCases[] = {
        {2005, "10000000", 8, 0, 0, nullptr},
        {2005, "10000001", 8, 0, 0, "a bitrate greater than 10,000,000"},
        {2004, "5000001", 8, 1, 0, "a bitrate greater than 5,000,000"},
        {2004, "1000", 8, 1, 0, "Async Embedded Formats"},
        {2004, "1000", 8, 0, 20, "word lengths greater than 16"},
        {2009, "1000", 8, 0, 20, nullptr},
        {2009, "1000", 1100, 0, 0, "more than 8192 bits per minor frame"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bitRate);
        ResetPcmStream();
        MakeFormat(c.words, 4, c.edition);
        PcmStream& s = ThePcmStream();
        s.typeFormat = "ONE";
        s.commonWordLength = 8;
        for (int fwp = 1; fwp < c.words; ++fwp)
            s.SetFwpWordLength(fwp, 8);
        if (c.longWord)
            s.SetFwpWordLength(3, c.longWord);
        (void)s.UpdateBitsPerMinorFrame();
        s.SetBitRate(c.bitRate);
        s.asyncFormatCount = c.asyncFormats;
        const char* reason = CheckClassOneLimits();
        if (c.reason == nullptr)
            EXPECT_EQ(reason, nullptr);
        else
            EXPECT_STREQ(reason, c.reason);
    }
}

// The bit rate of the file is read with its point whatever the user's locale.
TEST_F(ClassRulesTest, BitRateWithAPointIsReadInAnyLocale)
{
    test::ScopedCommaLocale comma;
    if (!comma.Available())
        GTEST_SKIP() << "no locale with a decimal comma here";
    MakeFormat(8, 4, 2005);
    PcmStream& s = ThePcmStream();
    s.typeFormat = "ONE";
    s.commonWordLength = 8;
    for (int fwp = 1; fwp < 8; ++fwp)
        s.SetFwpWordLength(fwp, 8);
    (void)s.UpdateBitsPerMinorFrame();
    s.SetBitRate("1.0001E+7");
    EXPECT_STREQ(CheckClassOneLimits(), "a bitrate greater than 10,000,000");
}

TEST_F(ClassRulesTest, ReviewDemotesAndTellsWhy)
{
    MakeFormat(4, 4, 2007);
    PcmStream& s = ThePcmStream();
    s.typeFormat = "ONE";
    s.asyncFormatCount = 1;
    FakeUserInteraction ui;
    ui.Expect("PCM stream 'LINK' was identified as a 'Class 1' stream, but it contains 'Class 2' attributes. "
              "This stream contains Async Embedded Formats");
    EXPECT_TRUE(ReviewClassOneType(&ui));
    EXPECT_EQ(s.typeFormat, "TWO");
    EXPECT_FALSE(ReviewClassOneType(&ui));
}

TEST_F(ClassRulesTest, WordLengthLimitsByTypeFormat)
{
    struct Case {
        const char* typeFormat;
        int edition;
        int length;
        bool allowed;
        const char* message;
    };
    const Case kCases[] = {
        {"ONE", 2004, 16, true, nullptr},   {"ONE", 2004, 17, false, "between 4 and 16 bits"},
        {"ONE", 2005, 32, true, nullptr},   {"ONE", 2005, 3, false, "between 4 and 32 bits"},
        {"1553", 2007, 24, true, nullptr},  {"1553", 2007, 16, false, "must be 24 bits"},
        {"TWO", 2007, 64, true, nullptr},   {"", 2007, 16, false, "Unable to detect PCM Format Type"},
        // A word of no bits (read back as the new-format length) or of more bits than a mask holds.
        {"TWO", 2007, 0, false, "between 1 and 64 bits"}, {"TWO", 2007, -8, false, "between 1 and 64 bits"},
        {"OTHR", 1999, 65, false, "between 1 and 64 bits"}, {"TWO", 2007, 1, true, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        Globals().documentEdition = c.edition;
        ThePcmStream().typeFormat = c.typeFormat;
        FakeUserInteraction ui;
        if (c.message)
            ui.Expect(c.message);
        EXPECT_EQ(CheckWordLength(&ui, c.length), c.allowed);
    }
}

TEST_F(ClassRulesTest, CommonWordLengthKeepsOtherLengthsAndTheSync)
{
    MakeFormat(5, 4);
    PcmStream& s = ThePcmStream();
    ASSERT_TRUE(s.SetFrameSyncPattern(nullptr, "1010"));
    s.SetFwpWordLength(2, 10);
    ASSERT_TRUE(ApplyCommonWordLength(nullptr, 12));
    EXPECT_EQ(s.GetFwpWordLength(0), 4);
    EXPECT_EQ(s.GetFwpWordLength(1), 12);
    EXPECT_EQ(s.GetFwpWordLength(2), 10);
    EXPECT_EQ(s.bitsPerMinorFrame, 4 + 12 + 10 + 12 + 12);
}

// A new common word length reaches what the file states of the words' measurements: the binary masks keep
// their bits (counted from the least significant) in the words' new length, a mask of a whole word takes
// the whole new word, and the stored lengths of fragmented measurements (MWL, FMF1, FSF1) and the embedded
// format's (AEF5) count the new bits. The reopen logs nothing, and the parser kit reads what the window
// holds; a word of a length of its own keeps it and its mask.
TEST_F(ClassRulesTest, ACommonWordLengthReachesTheMasksAndStoredLengthsOfItsWords)
{
    struct Case {
        int length;
        int kept;  // the length the parser kit reads of KEPT
        std::vector<std::pair<const char*, const char*>> written;  // (code, value) among the saved commands
    };
    const Case cases[] = {
        {12, 16, {{"F1", "12"}, {"IDC2", "12"}, {"MF2", "144"}, {"MFW2", "8"}, {"MWL", "20"}, {"FMF1", "24"},
                  {"FSF1", "24"}, {"MFM", "000011110000"}, {"MFM", "00001111"}, {"WFM", "111111110000"},
                  {"AEF5", "12"}, {"AEF6", "111111111111"}, {"MWL", "16"}, {"WFM", "000011110000"}}},
        {24, 28, {{"F1", "24"}, {"IDC2", "24"}, {"MF2", "264"}, {"MFW2", "8"}, {"MWL", "32"}, {"FMF1", "48"},
                  {"FSF1", "48"}, {"MFM", "000000000000000011110000"}, {"MFM", "00001111"},
                  {"WFM", "000000000000111111110000"}, {"AEF5", "24"}, {"AEF6", "111111111111111111111111"},
                  {"MWL", "28"}, {"WFM", "000000000000000011110000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, WordLengthFile(16, "0000000011110000", "1111111111111111", "0000111111110000"));
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        std::filesystem::remove(WorkFilePath("%s", kErrorLogName));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        const std::string loadLog = Log();
        EXPECT_NE(loadLog.find("'KEPT'"), std::string::npos) << loadLog;
        ASSERT_TRUE(ApplyCommonWordLength(&ui, c.length));
        const LengthsAndMasks held = EditorLengths();
        const FrameMasks shown = EditorFrameMasks();

        const std::string saved = settings_.File("saved.tma");
        ASSERT_TRUE(CommitSaveAndReload(ui, saved, "LINK", true));
        // The reopen names KEPT as the load did, with the commands it now reads.
        std::string reopenLog = loadLog;
        const std::string mwl = "D-1\\MWL-1-6-1:20;";
        ASSERT_NE(reopenLog.find(mwl), std::string::npos);
        reopenLog.replace(reopenLog.find(mwl), mwl.size(), "D-1\\MWL-1-6-1:" + std::to_string(c.kept) + ";");
        EXPECT_EQ(Log(), reopenLog);
        for (const auto& [code, value] : c.written) {
            const std::vector<std::string> values = CommandValues(saved, code);
            EXPECT_NE(std::find(values.begin(), values.end(), value), values.end()) << code << " " << value;
        }
        EXPECT_EQ(EditorLengths(), held);
        EXPECT_EQ(EditorFrameMasks(), shown) << ShowMasks(shown) << "\nreopened: " << ShowMasks(EditorFrameMasks());
        const std::string kitLog = settings_.File("kit.log");
        LengthsAndMasks kitHeld = held;
        kitHeld.kept = c.kept;
        EXPECT_EQ(KitLengths(saved, kitLog), kitHeld);
        FrameMasks kitMasks = KitFrameMasks(saved, kitLog);
        kitMasks.erase("KEPT");
        EXPECT_EQ(kitMasks, shown) << ShowMasks(shown);
        EXPECT_EQ(ReadFileBytes(kitLog), "");
        (void)CloseTmatsFile(nullptr, false);
    }
}

// A word length that a binary mask's set bits do not fit in is refused, naming the measurements and formats
// whose masks would lose bits: by the common word length, and by the 1553 bus type's 24 bits. Nothing changes.
TEST_F(ClassRulesTest, AWordLengthThatCutsSetBitsOfAMaskIsRefused)
{
    struct Case {
        const char* title;
        std::string halfMask;
        std::string asyncMask;
        std::string wordFrameMask;
        std::string keptMask;
        const char* named;
    };
    const Case cases[] = {
        {"HALF's upper bits", "1111111100000000", "1111111111111111", "FW", "FW", "\n    HALF\n"},
        {"the embedded format's upper bits", "FW", "1111111111110000", "FW", "FW", "\n    EMB (asynchronous format)\n"},
        {"a word/frame fragment's upper bits", "FW", "1111111111111111", "1000000000000000", "FW", "\n    FRAGW\n"},
        {"the upper bits of a measurement kept as it stands", "FW", "1111111111111111", "FW", "0100000000000000",
         "\n    KEPT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string source = settings_.File("source.tma");
        WriteFileBytes(source, WordLengthFile(16, c.halfMask, c.asyncMask, c.wordFrameMask, c.keptMask));
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, source, false, false));
        ASSERT_EQ(LoadStream(&ui, "LINK"), kLoadPcm);
        PcmStream& s = ThePcmStream();
        s.changed = false;
        const LengthsAndMasks before = EditorLengths();
        const FrameMasks masks = EditorFrameMasks();
        ui.Expect(c.named);
        EXPECT_FALSE(ApplyCommonWordLength(&ui, 12));
        EXPECT_TRUE(ui.AllExpectationsMet());
        EXPECT_EQ(s.commonWordLength, 16);
        EXPECT_FALSE(s.changed);
        EXPECT_EQ(EditorLengths(), before);
        EXPECT_EQ(EditorFrameMasks(), masks) << ShowMasks(EditorFrameMasks());
        (void)CloseTmatsFile(nullptr, false);
    }

    SCOPED_TRACE("the 1553 bus type over 32-bit words");
    ResetPcmStream();
    MakeFormat(4, 1);
    PcmStream& s = ThePcmStream();
    s.commonWordLength = 32;
    for (int fwp = 1; fwp < 4; ++fwp)
        s.SetFwpWordLength(fwp, 32);
    MeasurementLocation* record = AddLocationToCell(nullptr, 2, 1);
    ASSERT_NE(record, nullptr);
    record->name = "TOP";
    record->locationType = "MF";
    record->bitMask = std::string(8, '1') + std::string(24, '0');
    FakeUserInteraction ui;
    ui.Expect("\n    TOP\n");
    EXPECT_FALSE(ChangeTypeFormat(&ui, "1553"));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(s.typeFormat, "TWO");
    EXPECT_EQ(s.commonWordLength, 32);
    EXPECT_EQ(record->bitMask, std::string(8, '1') + std::string(24, '0'));
    // Its lowest bits fit: the type is taken and the mask keeps them in the 24-bit word.
    record->bitMask = std::string(24, '0') + std::string(8, '1');
    EXPECT_TRUE(ChangeTypeFormat(&ui, "1553"));
    EXPECT_EQ(s.commonWordLength, 24);
    EXPECT_EQ(s.GetFwpWordLength(2), 24);
    EXPECT_EQ(record->bitMask, std::string(16, '0') + std::string(8, '1'));
}

TEST_F(ClassRulesTest, LoweringTheFrameCountCutsCountersAndSubframes)
{
    MakeFormat(6, 64);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(SelectIdCounter(nullptr, 3, "DEEP", 0, 32, 1, 0));
    FakeUserInteraction ui;
    ui.Expect("You must enter a number between 1 and 256.");
    EXPECT_FALSE(ApplyMinorFrameCount(&ui, 257));
    ASSERT_TRUE(ApplyMinorFrameCount(nullptr, 16));
    EXPECT_EQ(ThePcmStream().idCounters[0].endFrame, "16");
    EXPECT_EQ(ThePcmStream().idCounters[0].endValue, "16");  // follows the end frame it rests on
    EXPECT_EQ(GetSubframeEntry(3)->depth, "16");
    ASSERT_TRUE(ApplyMinorFrameCount(nullptr, 64));
    EXPECT_EQ(ThePcmStream().minorFrameCount, 64);
    EXPECT_EQ(ThePcmStream().idCounters[0].endFrame, "16");
}

TEST_F(ClassRulesTest, WordsPerMinorFrameLimits)
{
    MakeFormat(130, 1);
    PcmStream& s = ThePcmStream();
    s.is1553 = true;
    for (int count : {127, 257}) {
        FakeUserInteraction ui;
        ui.Expect("This is a 1553 format.");
        EXPECT_FALSE(ApplyWordsPerMinorFrame(&ui, count, true)) << count;
    }
    EXPECT_TRUE(ApplyWordsPerMinorFrame(nullptr, 128, true));
    EXPECT_TRUE(ApplyWordsPerMinorFrame(nullptr, 256, true));
    EXPECT_EQ(s.wordsPerMinorFrame, 256);
}

TEST_F(ClassRulesTest, ShrinkingRemovesCountersAndSubframesOfVanishedWords)
{
    MakeFormat(10, 8);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 8));
    ASSERT_TRUE(SelectIdCounter(nullptr, 9, "GONE", 0, 4, 1, 0));
    ASSERT_TRUE(ApplyWordsPerMinorFrame(nullptr, 6, true));
    EXPECT_EQ(CountIdCounters(), 0);
    EXPECT_FALSE(IsSubframeNameInUse("GONE"));
    EXPECT_EQ(ThePcmStream().bitsPerMinorFrame, 6 * 16);  // FWP 0 was made with the common length
}

}  // namespace
}  // namespace vexa::test
