// tests/pcm/ui/pcm_attributes_sheet_test.cpp: the PCM attributes sheet driven as a user drives it.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/document_road.h"
#include "app/ui/main_window.h"
#include "app/ui/tmats_tree.h"
#include "bus/ui/bus_list_dialog.h"
#include "conversion/conversion_store.h"
#include "document/tmats_reader.h"
#include "document/tmats_save.h"
#include "document/work_folder.h"
#include "pcm/cell_creation.h"
#include "pcm/id_counters.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_p_group.h"
#include "pcm/ui/data_word_dialog.h"
#include "pcm/ui/pcm_attributes_sheet.h"
#include "pcm/ui/pcm_display_window.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "platform/text_format.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {
namespace {

class PcmSheetTest : public PcmSheetTestBase {
protected:
    // Runs the sheet over the loaded stream with |script| as the user; answers the sheet's result.
    int RunSheet(std::function<void(QDialog*)> script)
    {
        WhenSheetShown(1, std::move(script));
        return EditPcmAttributes(nullptr, ui_, ThePcmStream().changed);
    }
    // The committed P group against the fixture: what was taken out and what came in.
    void ExpectCommittedChanges(const std::multiset<std::string>& before, const std::set<std::string>& removed,
                                const std::set<std::string>& added)
    {
        ASSERT_TRUE(CommitChanges(&ui_));
        const auto after = CommandLines(Bytes(kSheetPFile));
        EXPECT_EQ(Added(after, before), removed);
        EXPECT_EQ(Added(before, after), added);
    }
};

QWidget* PageControl(int page, int id) { return ControlById(PropertySheetPage(page), id); }

// The word length refused by the Class I rule, then accepted; the bit rate beyond the Class I limit
// demotes the stream at OK; the committed P group holds exactly these changes.
TEST_F(PcmSheetTest, WordLengthAndBitRateFollowTheClassOneRules)
{
    LoadFixture("class_one_2009", 2009);
    const auto before = CommandLines(Bytes(kSheetPFile));
    ui_.Expect("Word lengths for Class One PCM Streams must be between 4 and 32 bits.");
    ui_.Expect("This stream contains a bitrate greater than 10,000,000, which is a Class 2 attribute.");
    std::string bitsShown;
    std::string typeShown;
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 2);
        AnswerValueBox("40");
        ClickButton(sheet, 342);
        EXPECT_EQ(ControlText(PropertySheetPage(2), 342), "12");
        AnswerValueBox("20");
        ClickButton(sheet, 342);
        bitsShown = ControlText(PropertySheetPage(2), 348);
        ClickTab(sheet, 1);
        AnswerValueBox("20000000");
        ClickButton(sheet, 334);
        ClickText(sheet, "OK");
        typeShown = ControlText(PropertySheetPage(2), 341);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(bitsShown, "156");  // 16 sync bits and 7 words of 20
    EXPECT_EQ(typeShown, "TWO - Class II");
    EXPECT_EQ(GetProfileText(kSectionVexa, "PF1", "", Globals().iniPath), "20");
    EXPECT_EQ(GetProfileText(kSectionVexa, "PTF", "", Globals().iniPath), "TWO");
    ExpectCommittedChanges(before, {"P-1\\F1:12;", "P-1\\MF2:100;", "P-1\\D2:1000000;", "P-1\\TF:ONE;"},
                           {"P-1\\F1:20;", "P-1\\MF2:156;", "P-1\\D2:20000000;", "P-1\\TF:TWO;"});
}

// 1553: the fixed attributes, the controls that no longer apply disabled, the filter rows gone; the
// commit writes them, the filter with no frame.
TEST_F(PcmSheetTest, SwitchingToBusSetsItsAttributes)
{
    LoadFixture("class_one_2009", 2009);
    const auto before = CommandLines(Bytes(kSheetPFile));
    std::map<int, bool> enabled;
    int filterRows = -1;
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 2);
        ChooseEntry(Control<QComboBox>(sheet, 341), "1553 Bus");
        for (int id : {346, 345, 344, 343})
            enabled[id] = PageControl(2, id)->isEnabled();
        for (int id : {349, 350, 351})
            enabled[id] = PageControl(3, id)->isEnabled();
        filterRows = ListViewCount(PropertySheetPage(8), 806);
        EXPECT_EQ(ControlText(PropertySheetPage(2), 342), "24");
        EXPECT_TRUE(sheet->windowTitle().startsWith("Edit Bus Attributes - Data Link: LINK"));
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    for (const auto& [id, on] : enabled)
        EXPECT_FALSE(on) << id;
    EXPECT_EQ(filterRows, 0);
    ExpectCommittedChanges(before,
                           {"P-1\\TF:ONE;", "P-1\\F1:12;", "P-1\\F3:EV;", "P-1\\MF\\N:4;", "P-1\\MF2:100;",
                            "P-1\\MF4:16;", "P-1\\MF5:1110101110010000;", "P-1\\MFF\\N:2;", "P-1\\MFF\\MFN-1:2;",
                            "P-1\\MFF\\MFN-2:9;"},
                           {"P-1\\TF:1553;", "P-1\\F1:24;", "P-1\\F3:OD;", "P-1\\MF\\N:1;", "P-1\\MF2:192;",
                            "P-1\\MF4:24;", "P-1\\MF5:111110101111001100100000;", "P-1\\MFF\\N:0;"});
}

// A 1553 format has one minor frame, which leaves an ID counter nothing to count: choosing "1553 Bus" on
// a stream with an ID counter says so, and the type, the frames and the counter stay as they were.
TEST_F(PcmSheetTest, BusTypeOverAnIdCounterIsRefusedAndTheTypeStays)
{
    LoadFixture("class_one_2009", 2009);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ui_.Expect("ID counter 'SFID' needs at least 2 minor frames to count, and a 1553 bus format has one.");
    std::string typeShown;
    std::string framesShown;
    bool framesEnabled = false;
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 2);
        auto* type = Control<QComboBox>(sheet, 341);
        const int bus = type->findText("1553 Bus");
        type->setCurrentIndex(bus);
        emit type->activated(bus);
        typeShown = ControlText(PropertySheetPage(2), 341);
        framesShown = ControlText(PropertySheetPage(2), 346);
        framesEnabled = PageControl(2, 346)->isEnabled();
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(typeShown, "ONE - Class I");
    EXPECT_EQ(framesShown, "4");
    EXPECT_TRUE(framesEnabled);
    ThePcmStream().changed = true;
    ASSERT_TRUE(CommitChanges(&ui_));
    const auto committed = CommandLines(Bytes(kSheetPFile));
    for (const char* line : {"P-1\\TF:ONE;", "P-1\\MF\\N:4;", "P-1\\ISF\\N:1;", "P-1\\IDC9-1:4;"})
        EXPECT_EQ(committed.count(line), 1u) << line;
}

// Words per minor frame lowered on the sheet: one word is refused; a count that cuts ALT's word names it
// first, No keeps the count and ALT, Yes takes both away; the button and the bits per minor frame
// follow.
TEST_F(PcmSheetTest, LoweringTheWordsPerMinorFrameNamesWhatGoes)
{
    LoadFixture("class_one_2009", 2009);
    const char* const question = "Lowering the number of words per minor frame to 2 takes locations away from these "
                                 "measurements:\n\n    ALT\n\nA measurement left without any location is deleted. "
                                 "Continue?";
    ui_.Expect("You must enter a number greater than 1.");
    ui_.Expect(question, Answer::No);
    ui_.Expect(question, Answer::Yes);
    std::vector<std::string> shown;
    bool keptAfterNo = false;
    const auto altFound = [] {
        int fwp = 0;
        int frame = 0;
        return FindNextLocation("ALT", nullptr, &fwp, &frame, 0) != nullptr;
    };
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 2);
        for (const char* count : {"1", "2", "2"}) {
            AnswerValueBox(count);
            ClickButton(sheet, 347);
            shown.push_back(ControlText(PropertySheetPage(2), 347) + " " + ControlText(PropertySheetPage(2), 348));
            if (shown.size() == 2)
                keptAfterNo = altFound();
        }
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(shown, (std::vector<std::string>{"8 100", "8 100", "2 28"}));
    EXPECT_TRUE(keptAfterNo);
    EXPECT_FALSE(altFound());
    EXPECT_EQ(ThePcmStream().wordsPerMinorFrame, 2);
}

// The filter rows follow the frame count; clicks toggle a row; OK writes the filtered frames.
TEST_F(PcmSheetTest, MinorFrameFilterRowsAreSetByClicks)
{
    LoadFixture("class_one_2009", 2009);
    const auto before = CommandLines(Bytes(kSheetPFile));
    std::vector<std::string> shown;
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 8);
        QWidget* page = PropertySheetPage(8);
        for (int row = 0; row < ListViewCount(page, 806); ++row) {
            std::string text;
            (void)ListViewGetText(page, 806, row, 1, &text);
            shown.push_back(text);
        }
        ClickTab(sheet, 2);
        AnswerValueBox("6");
        ClickButton(sheet, 346);
        ClickTab(sheet, 8);
        EXPECT_EQ(ListViewCount(page, 806), 6);
        ClickListRow(ListViewById(page, 806), 4);                   // frame 5 on
        ClickListRow(ListViewById(page, 806), 1, Qt::RightButton);  // frame 2 off
        ChooseEntry(Control<QComboBox>(sheet, 815), "EXclusive Filtering");
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"No", "Yes", "No", "No"}));
    ExpectCommittedChanges(before,
                           {"P-1\\MF\\N:4;", "P-1\\MFF\\FDT:IN;", "P-1\\MFF\\N:2;",
                            "P-1\\MFF\\MFN-1:2;", "P-1\\MFF\\MFN-2:9;"},
                           {"P-1\\MF\\N:6;", "P-1\\MFF\\FDT:EX;", "P-1\\MFF\\N:1;",
                            "P-1\\MFF\\MFN-1:5;"});
}

// The PCM code drives the randomizer controls and the non-standard code field; the choices reach the
// model and the defaults of the next new stream.
TEST_F(PcmSheetTest, PcmCodeChoicesFollowTheirRules)
{
    LoadFixture("class_one_2009", 2009);
    const auto before = CommandLines(Bytes(kSheetPFile));
    bool randomizerEnabled = true;
    bool codeFieldEnabled = false;
    std::string randomized;
    std::string length;
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 1);
        ChooseEntry(Control<QComboBox>(sheet, 339), "Yes");
        EXPECT_TRUE(PageControl(1, 340)->isEnabled());
        ChooseEntry(Control<QComboBox>(sheet, 332), "RNRZ-L");
        randomized = ControlText(PropertySheetPage(1), 339);
        length = ControlText(PropertySheetPage(1), 340);
        randomizerEnabled = PageControl(1, 340)->isEnabled();
        EXPECT_FALSE(PageControl(1, 333)->isEnabled());
        ChooseEntry(Control<QComboBox>(sheet, 332), "OTHER");
        codeFieldEnabled = PageControl(1, 333)->isEnabled();
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(randomized, "No");
    EXPECT_EQ(length, "N/A");
    EXPECT_FALSE(randomizerEnabled);
    EXPECT_TRUE(codeFieldEnabled);
    EXPECT_EQ(GetProfileText(kSectionVexa, "PD1", "", Globals().iniPath), "OTHER");
    EXPECT_EQ(GetProfileText(kSectionVexa, "PD7", "", Globals().iniPath), "Y");
    ExpectCommittedChanges(before, {"P-1\\D1:NRZ-L;"}, {"P-1\\D1:OTHER;"});
}

// Cancel after edits, answered No to the question: nothing is kept, the model is dropped, the work
// files and the conversions are as they were.
TEST_F(PcmSheetTest, CancelAfterEditsLeavesTheFilesAsTheyWere)
{
    LoadFixture("class_one_2009", 2009);
    WriteFileBytes(WorkFilePath("[vexa]00000000.C_O"), "[ALT]\nDCT=NON\n");
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadFileBytes(entry.path().string());
    ui_.Expect("", Answer::No);  // the sheet's question on Cancel
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 2);
        AnswerValueBox("20");
        ClickButton(sheet, 342);
        ClickTab(sheet, 7);
        TypeInto(sheet, 356, " more");
        ClickTab(sheet, 5);
        ClickListRow(ListViewById(PropertySheetPage(5), 361), 0);
        ClickButton(sheet, 364);
        // What the format display would do: a conversion changed and one made.
        WriteFileBytes(WorkFilePath("[vexa]00000000.C_O"), "[ALT]\nDCT=COE\n");
        WriteFileBytes(WorkFilePath("[vexa]00000001.C_O"), "[NEW]\nDCT=NON\n");
        ClickText(sheet, "Cancel");
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ThePcmStream().HasFormat());
    // The model's own work files of the pages go with the model; the next load writes them again.
    for (const char* name :
         {kWorkFileMinorFrameFilter, kWorkFileFormatChange, kWorkFileAlternateTag, "[vexa]TmpPCMMEASCOM"})
        files.erase(WorkFilePath("%s", name));
    std::map<std::string, std::string> now;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
        if (entry.is_regular_file())
            now[entry.path().string()] = ReadFileBytes(entry.path().string());
    EXPECT_EQ(now, files);
}

// Add opens the row editor on a new row; its fields typed and OK add the row, numbered after the others.
TEST_F(PcmSheetTest, FormatSwitchRowIsAddedThroughTheRowEditor)
{
    LoadFixture("class_one_2009", 2009);
    const auto before = CommandLines(Bytes(kSheetPFile));
    const int result = RunSheet([](QDialog* sheet) {
        ClickTab(sheet, 5);
        WhenShown<RowEditorDialog>([](RowEditorDialog* editor) {
            AnswerValueBox("0110");
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 0);
            AnswerValueBox("LISTX");
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 1);
            QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
        });
        ClickButton(sheet, 362);
        EXPECT_EQ(ListViewCount(PropertySheetPage(5), 361), 2);
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    ExpectCommittedChanges(before, {"P-1\\MLC\\N:1;"},
                           {"P-1\\MLC\\N:2;", "P-1\\MLC1-2:0110;", "P-1\\MLC2-2:LISTX;", "P-1\\FSC\\N:0;"});
}

// A page's work file that cannot be written is reported and the sheet stays open; once it can be
// written, OK goes through.
TEST_F(PcmSheetTest, AWorkFileThatCannotBeWrittenKeepsTheSheetOpen)
{
    LoadFixture("class_one_2009", 2009);
    const std::string altTag = WorkFilePath("%s", kWorkFileAlternateTag);
    ui_.Expect("An error was detected while writing to the temporary file: '[vexa]TmpPCMFMT.ALTTAG'.");
    bool openAfterFailure = false;
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 6);
        TypeInto(sheet, 369, "2");
        std::filesystem::remove(altTag);
        std::filesystem::create_directory(altTag);  // no file can be opened under this name
        ClickText(sheet, "OK");
        openAfterFailure = sheet->isVisible();
        std::filesystem::remove(altTag);
        ClickText(sheet, "OK");
    });
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Bytes(kWorkFileAlternateTag), "P-1\\ALT\\N:2;\n");
}

// Cancel without a change keeps the model loaded; OK without a change commits nothing.
TEST_F(PcmSheetTest, ClosingWithoutAChangeKeepsEverything)
{
    LoadFixture("class_one_2009", 2009);
    EXPECT_EQ(RunSheet([](QDialog* sheet) { ClickText(sheet, "Cancel"); }), 0);
    EXPECT_TRUE(ThePcmStream().HasFormat());
    EXPECT_EQ(RunSheet([](QDialog* sheet) { ClickText(sheet, "OK"); }), 0);
    EXPECT_TRUE(ThePcmStream().HasFormat());
    EXPECT_FALSE(ThePcmStream().changed);
}

// Looking at a stream changes nothing: every page, the format display with its view options and zoom, a
// cell's editor left with Cancel; Cancel on the sheet then asks nothing and keeps the model. A stream
// whose load repaired it (a Class I stream with a Class 2 bit rate, logged at the load) asks.
TEST_F(PcmSheetTest, LookingAroundAsksNothingOnCancelButARepairingLoadAsks)
{
    const auto lookAround = [](QDialog* sheet) {
        for (int page = 1; page <= 8; ++page)
            ClickTab(sheet, page);
        ModalScript script;
        script.On<PcmDisplayDialog>("format display", [](PcmDisplayDialog* display) {
            for (const int command : {kCmdShowAllCells, kCmdZoom50, kCmdShowDepthCells})
                display->findChild<QAction*>(ControlName(command))->trigger();
            display->OpenGridCell(2, 1);
            QTest::mouseClick(display->findChild<QPushButton*>(ControlName(kCloseButtonId)), Qt::LeftButton);
        });
        script.On<QDialog>("the cell's measurements", [](QDialog* picker) { ClickText(picker, "Edit"); });
        script.On<DataWordDialog>("data word editor", [](DataWordDialog* editor) { ClickText(editor, "Cancel"); });
        script.On<QDialog>("the cell's measurements again", [](QDialog* picker) { ClickText(picker, "Close"); });
        ClickButton(sheet, 357);
    };
    LoadFixture("class_one_2009", 2009);
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  lookAround(sheet);
                  ClickText(sheet, "Cancel");
              }),
              0);
    EXPECT_TRUE(ui_.AllExpectationsMet());  // no question was asked
    EXPECT_TRUE(ThePcmStream().HasFormat());
    EXPECT_FALSE(ThePcmStream().changed);

    ResetPcmStream();
    std::string pText = ReadFileBytes(FixturePath("pcm/sheet/class_one_2009.p"));
    const std::string rate = "P-1\\D2:1000000;";
    pText.replace(pText.find(rate), rate.size(), "P-1\\D2:20000000;");
    Write(kSheetPFile, pText);
    ASSERT_EQ(LoadStream(&ui_, "LINK"), kLoadPcm);
    EXPECT_NE(Log().find("bitrate greater than 10,000,000"), std::string::npos);
    ASSERT_TRUE(ThePcmStream().changed);
    ui_.Expect("Items have changed.", Answer::No);
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  lookAround(sheet);
                  ClickText(sheet, "Cancel");
              }),
              0);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_FALSE(ThePcmStream().HasFormat());
}

// A stream repaired by its load starts changed: Cancel (answered No) drops the model; the radix of the
// sync pattern is no change of the stream, so OK after it alone commits nothing.
TEST_F(PcmSheetTest, RepairedLoadAndSyncRadix)
{
    LoadFixture("class_one_2009", 2009);
    ThePcmStream().changed = true;  // as a repairing load leaves it
    ui_.Expect("", Answer::No);     // the sheet's question on Cancel
    EXPECT_EQ(RunSheet([](QDialog* sheet) { ClickText(sheet, "Cancel"); }), 0);
    EXPECT_FALSE(ThePcmStream().HasFormat());

    ResetPcmStream();
    LoadFixture("class_one_2009", 2009);
    std::string shown;
    const int result = RunSheet([&shown](QDialog* sheet) {
        ClickTab(sheet, 3);
        QWidget* hex = Control(sheet, 565);
        QTest::mouseClick(hex, Qt::LeftButton, Qt::NoModifier, QPoint(6, hex->height() / 2));
        shown = Control<QComboBox>(sheet, 351)->currentText().toStdString();
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shown, "EB90");
    EXPECT_TRUE(ThePcmStream().hexSyncFlag);
    EXPECT_EQ(GetProfileText(kSectionVexa, "HexFSP", "", Globals().iniPath), "565");
}

// Format switch rows: added through the row editor, the location refused outside the frame and asked
// again; OK writes the list numbered from 1.
TEST_F(PcmSheetTest, FormatSwitchRowsAndLocation)
{
    LoadFixture("class_one_2009", 2009);
    const auto before = CommandLines(Bytes(kSheetPFile));
    ui_.Expect("You must enter a number between 1 and 8.");
    const int result = RunSheet([&](QDialog* sheet) {
        ClickTab(sheet, 5);
        AnswerValueBoxes({"9", "5"});  // asked again after the message
        ClickButton(sheet, 359);
        EXPECT_EQ(ControlText(PropertySheetPage(5), 359), "5");
        ClickListRow(ListViewById(PropertySheetPage(5), 361), 0);
        ClickButton(sheet, 364);
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(result, 1);
    ExpectCommittedChanges(before, {"P-1\\FFI1:3;", "P-1\\MLC\\N:1;", "P-1\\MLC1-1:0101;", "P-1\\MLC2-1:LIST1;"},
                           {"P-1\\FFI1:5;", "P-1\\MLC\\N:0;", "P-1\\FSC\\N:0;"});
}

}  // namespace
}  // namespace vexa::test

// ---- From the tree, and over real files -------------------------------------------------------------

namespace vexa::test {
namespace {

// Work-file lines as TMATS text (CR LF).
std::string AsTmatsText(const std::string& workFile)
{
    std::string text;
    for (const char c : workFile) {
        if (c == '\n')
            text += "\r\n";
        else
            text += c;
    }
    return text;
}

// The names of the data links that a P group (letter 'P') or a D group (letter 'D') of |path| carries.
std::set<std::string> LinkNames(const std::string& path, char letter)
{
    std::set<std::string> names;
    FileStream file = FileStream::Open(path, "rb");
    TmatsReader reader;
    std::string command;
    while (reader.NextCommand(file, command)) {
        std::string prefix;
        std::string code;
        std::string value;
        TmatsReader::SplitCommand(command, &prefix, &code, &value);
        if (!prefix.empty() && prefix[0] == letter && code == "DLN")
            names.insert(value);
    }
    return names;
}

// True when |log| names |code| (not as the start of a longer code).
bool LogNames(const std::string& log, const std::string& code)
{
    for (size_t at = log.find(code); at != std::string::npos; at = log.find(code, at + 1)) {
        const size_t end = at + code.size();
        if (end >= log.size() || (!std::isdigit(static_cast<unsigned char>(log[end])) && log[end] != '-'))
            return true;
    }
    return false;
}

class PcmSheetDocumentTest : public PcmSheetTestBase {};

// A double click on a PCM link of the tree opens its sheet; OK after an edit commits the stream and
// marks the document changed.
TEST_F(PcmSheetDocumentTest, DoubleClickOnALinkOpensItsSheet)
{
    const std::string source = settings_.File("link.tma");
    WriteFileBytes(source, "G\\106:09;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:AIRBORNE;\r\nG\\DST-1:RF;\r\nT-1\\ID:AIRBORNE;\r\n"
                           "M-1\\ID:AIRBORNE;\r\nM-1\\BB\\DLN:LINK;\r\n" +
                               AsTmatsText(ReadFileBytes(FixturePath("pcm/sheet/class_one_2009.p"))) +
                               AsTmatsText(ReadFileBytes(FixturePath("pcm/sheet/class_one_2009.d"))));
    ASSERT_TRUE(ProcessTmatsFile(&ui_, source, false, false));
    Globals().changed = false;
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    RebuildTmatsTree();
    QTreeWidget* tree = TheTmatsTree().tree;
    const QList<QTreeWidgetItem*> found = tree->findItems("LINK", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    for (QTreeWidgetItem* parent = found.front()->parent(); parent != nullptr; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(found.front());
    std::string caption;
    WhenSheetShown(1, [&](QDialog* sheet) {
        caption = sheet->windowTitle().toStdString();
        ClickTab(sheet, 7);
        TypeInto(sheet, 356, " and more");
        ClickText(sheet, "OK");
    });
    QCoreApplication::processEvents();
    const QRect rect = tree->visualItemRect(found.front());
    ASSERT_FALSE(rect.isEmpty());
    const QPoint at = rect.center();
    DoubleClickAt(tree, at);
    ASSERT_FALSE(caption.empty()) << "no sheet was opened";
    EXPECT_EQ(caption, "Edit PCM Attributes - Data Link: LINK");
    EXPECT_TRUE(Globals().changed);
    EXPECT_NE(Bytes(kSheetPFile).find("P-1\\COM:A comment and more;\n"), std::string::npos);
    EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
}

// Every P command of every real file survives opening the sheet and pressing OK: a link loaded
// without repairs is not committed at all; a repaired one loses only what its load logged.
TEST_F(PcmSheetDocumentTest, RealFilesSurviveTheSheetWithoutChanges)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(AnchorPath("samples/text")))
        samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_FALSE(samples.empty());
    int sheets = 0;
    for (const std::filesystem::path& sample : samples) {
        SCOPED_TRACE(sample.filename().string());
        TearDown();
        SetUp();
        FakeUserInteraction ui;
        ASSERT_TRUE(ProcessTmatsFile(&ui, sample.string(), false, false));
        const std::set<std::string> withD = LinkNames(sample.string(), 'D');
        for (const std::string& name : LinkNames(sample.string(), 'P')) {
            SCOPED_TRACE(name);
            if (withD.count(name) == 0)
                ui.Expect("'Measurement Description Group (D)' TMATS definition was not found.");
            ASSERT_EQ(LoadStream(&ui, name.c_str()), kLoadPcm);
            const std::string log = Log();
            const bool repaired = ThePcmStream().changed;
            const std::string pFile = FormatText("[vexa]PCMFMT.P%2.2d", ThePcmStream().pGroupNumber);
            const std::string before = Bytes(pFile);
            WhenSheetShown(1, [](QDialog* sheet) { ClickText(sheet, "OK"); });
            const int result = EditPcmAttributes(nullptr, ui, repaired);
            ++sheets;
            EXPECT_EQ(result, repaired ? 1 : 0);
            if (result == 1) {
                ASSERT_TRUE(CommitChanges(&ui));
            }
            const std::string after = Bytes(pFile);
            if (!repaired) {
                EXPECT_EQ(after, before);
                continue;
            }
            for (const std::string& lost : Added(CommandLines(after), CommandLines(before))) {
                const size_t slash = lost.find('\\');
                const std::string code = lost.substr(slash + 1, lost.find(':') - slash - 1);
                EXPECT_TRUE(LogNames(log, code) || (code == "TF" && log.find("#221)") != std::string::npos))
                    << "lost without a log line: " << lost;
            }
        }
        EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
    }
    EXPECT_GT(sheets, 0);
}

// "View/Edit Stream" opens the format display; FWPs inserted there show on the sheet when the display
// closes, count as a change, and OK commits them.
TEST_F(PcmSheetTest, ViewEditStreamOpensTheFormatDisplay)
{
    LoadFixture("class_one_2009", 2009);
    SetIni(kKeyWdFrCreation, "0");
    const auto before = CommandLines(Bytes(kSheetPFile));
    std::string displayTitle;
    std::string wordsShown;
    std::string bitsShown;
    const int result = RunSheet([&](QDialog* sheet) {
        {
            ModalScript script;
            script.On<PcmDisplayDialog>("format display", [&displayTitle](PcmDisplayDialog* display) {
                displayTitle = display->windowTitle().toStdString();
                display->findChild<QAction*>(ControlName(kCmdInsertFwps))->trigger();
                QTest::mouseClick(display->findChild<QPushButton*>(ControlName(kCloseButtonId)), Qt::LeftButton);
            });
            for (const char* text : {"7", "2"})
                script.On<EnterValueBox>(text, [text](EnterValueBox* box) {
                    auto* edit = box->findChild<QLineEdit*>(ControlName(kValueFieldId));
                    edit->clear();
                    TypeAndEnter(edit, QString::fromLatin1(text));
                });
            ClickButton(sheet, 357);
        }
        wordsShown = ControlText(PropertySheetPage(2), 347);
        bitsShown = ControlText(PropertySheetPage(2), 348);
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(displayTitle, "PCM Format Display - Data Link: LINK");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(wordsShown, "10");
    EXPECT_EQ(bitsShown, "124");  // 16 sync bits and 9 words of 12
    ExpectCommittedChanges(before, {"P-1\\MF1:8;", "P-1\\MF2:100;"}, {"P-1\\MF1:10;", "P-1\\MF2:124;"});
}

// "View/Edit Stream" of a packet link opens the packet editor, not the format display: in a 2009 file it
// answers with the packet editor's message 73 and its added sentence.
TEST_F(PcmSheetTest, ViewEditStreamOfAPacketLinkOpensThePacketEditor)
{
    LoadFixture("class_one_2009", 2009);
    ThePcmStream().typeFormat = "PKTM";
    auto displayShown = std::make_shared<bool>(false);
    auto watching = std::make_shared<bool>(true);
    // Closes the format display should it open instead (the test then fails rather than waits).
    std::function<void()> watch = [&watch, displayShown, watching] {
        QTimer::singleShot(1, [&watch, displayShown, watching] {
            if (!*watching)
                return;
            if (auto* display = qobject_cast<PcmDisplayDialog*>(QApplication::activeModalWidget())) {
                *displayShown = true;
                display->done(0);
                return;
            }
            watch();
        });
    };
    (void)RunSheet([&](QDialog* sheet) {
        watch();
        ui_.Expect("This is a 106-09 TMATS file. The feature you are trying to access was not introduced until "
                   "IRIG version 106-05, and was removed in 106-09");
        ClickButton(sheet, 357);
        *watching = false;
        ClickText(sheet, "Cancel");
    });
    EXPECT_FALSE(*displayShown);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// "View/Edit Stream" stays on for a 1553 format and opens the bus list over the link's B group (none
// yet: an empty list).
TEST_F(PcmSheetTest, ViewEditStreamOpensTheBusListForABusFormat)
{
    LoadFixture("class_one_2009", 2009);
    std::vector<bool> enabled;
    std::string busList;
    int rows = -1;
    (void)RunSheet([&](QDialog* sheet) {
        enabled.push_back(Control(sheet, 357)->isEnabled());
        ClickTab(sheet, 2);
        ChooseEntry(Control<QComboBox>(sheet, 341), "1553 Bus");
        enabled.push_back(Control(sheet, 357)->isEnabled());
        WhenShown<BusListDialog>([&](BusListDialog* list) {
            busList = list->windowTitle().toStdString();
            rows = ListViewCount(list, kBusListId);
            QTest::mouseClick(ControlById(list, 1), Qt::LeftButton);
        });
        ClickButton(sheet, 357);
        ChooseEntry(Control<QComboBox>(sheet, 341), "ONE - Class I");
        enabled.push_back(Control(sheet, 357)->isEnabled());
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(busList, "Edit Bus Attributes");
    EXPECT_EQ(rows, 0);
}

}  // namespace
}  // namespace vexa::test

