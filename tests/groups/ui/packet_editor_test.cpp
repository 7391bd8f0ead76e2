// The packet editor driven offscreen as a user drives it.
#include "groups/ui/packet_editor.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "groups/group_work_file.h"
#include "groups/packet_group.h"
#include "groups/ui/editor_tree_test_support.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

constexpr const char* kOtherFile = "[vexa]PCMS.S01";
constexpr const char* kSFile = "[vexa]PCMS.S02";
constexpr const char* kCopy = "SGROUP.TMP";
const std::string kOther = "S-1\\DLN:MSGS;\r\n";
// Frame measurements FRAMECNT (two locations) and STATUS (one); one source packet with a header
// measurement, no data measurement and a comment; an unknown command.
const std::string kGroup =
    "S-2\\DLN:PKT1;\r\nS-2\\ASM:1ACFFC1D;\r\nS-2\\FEF:1;\r\nS-2\\CEF:0;\r\nS-2\\TFL:1024;\r\n"
    "S-2\\TA:0000000101;\r\nS-2\\VID:011;\r\nS-2\\OCF:0;\r\nS-2\\SHF:1;\r\nS-2\\OSF:0;\r\nS-2\\SHL:12;\r\n"
    "S-2\\DFL:1000;\r\nS-2\\TNMS\\N:2;\r\n"
    "S-2\\TMN-1:FRAMECNT;\r\nS-2\\TPAR-1:EV;\r\nS-2\\TPTO-1:L;\r\nS-2\\TNML\\N-1:2;\r\n"
    "S-2\\TWP-1-1:1;\r\nS-2\\TWL-1-1:16;\r\nS-2\\TBM-1-1:FW;\r\nS-2\\TTO-1-1:MSB;\r\nS-2\\TFP-1-1:1;\r\n"
    "S-2\\TWP-1-2:2;\r\nS-2\\TWL-1-2:16;\r\nS-2\\TBM-1-2:FW;\r\nS-2\\TTO-1-2:MSB;\r\nS-2\\TFP-1-2:2;\r\n"
    "S-2\\TMN-2:STATUS;\r\nS-2\\TPAR-2:NO;\r\nS-2\\TPTO-2:T;\r\nS-2\\TNML\\N-2:1;\r\n"
    "S-2\\TWP-2-1:3;\r\nS-2\\TWL-2-1:8;\r\nS-2\\TBM-2-1:11110000;\r\nS-2\\TTO-2-1:LSB;\r\nS-2\\TFP-2-1:1;\r\n"
    "S-2\\SP\\N:1;\r\nS-2\\PSHF-1:1;\r\nS-2\\APID-1:00000000001;\r\nS-2\\PDL-1:0000000000001000;\r\n"
    "S-2\\PSHL-1:0000000000000100;\r\nS-2\\HNMS\\N-1:1;\r\nS-2\\HMN-1-1:TIME;\r\nS-2\\HPAR-1-1:NO;\r\n"
    "S-2\\HPTO-1-1:L;\r\nS-2\\HNML\\N-1-1:1;\r\nS-2\\HWP-1-1-1:1;\r\nS-2\\HWL-1-1-1:32;\r\n"
    "S-2\\HBM-1-1-1:FW;\r\nS-2\\HTO-1-1-1:MSB;\r\nS-2\\HFP-1-1-1:1;\r\nS-2\\SNMS\\N-1:0;\r\n"
    "S-2\\COM-1:first packet;\r\nS-2\\COM:link comment;\r\nS-2\\XYZ:kept;\r\n";

QTreeWidget* TreeOf(QDialog* sheet) { return Control<QTreeWidget>(sheet, kPacketTreeId); }

// Nodes by their path of child indexes from the root "Source Packets".
QTreeWidgetItem* Node(QDialog* sheet, std::initializer_list<int> path) { return TreeNode(TreeOf(sheet), path); }
// Types |text| into |edit| with the keyboard focus on it, as a user does.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// The list's rows, cells joined by '|'.
std::vector<std::string> Rows(QDialog* sheet)
{
    std::vector<std::string> rows;
    QTreeWidget* list = Control<QTreeWidget>(sheet, kPacketMeasurementListId);
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        std::string row;
        for (int c = 0; c < list->columnCount(); ++c)
            row += (c ? "|" : "") + list->topLevelItem(r)->text(c).toStdString();
        rows.push_back(row);
    }
    return rows;
}

class PacketEditorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Globals().documentEdition = 2007;
        ThePcmStream().dataLinkName = "PKT1";
        ThePcmStream().commonWordLength = 12;
        ThePcmStream().pGroupNumber = 2;
        WriteWorkFile(kOtherFile, kOther);
        WriteWorkFile(kSFile, kGroup);
        WriteWorkFile(kCopy, kGroup);  // as loading the link copies it
    }
    void TearDown() override
    {
        ++StepGeneration();
        DocumentTest::TearDown();
    }
    int RunSheet(std::function<void(QDialog*)> script)
    {
        WhenSheetShown(1, std::move(script));
        return EditPacketAttributes(nullptr, ui_);
    }
    FakeUserInteraction ui_;
};

// Every page shows the group; the list is not sorted by a header click; OK without a change writes nothing.
TEST_F(PacketEditorTest, PagesShowTheGroupAndOkWithoutAChangeWritesNothing)
{
    QString title;
    std::vector<QString> shown;
    std::vector<std::string> rows, nodes;
    bool sortable = true;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  title = sheet->windowTitle();
                  shown = {Control<QLineEdit>(sheet, kPacketSyncMarkerId)->text(),
                           Control<QComboBox>(sheet, kPacketErrorControlFlagId)->currentText(),
                           Control<QComboBox>(sheet, kPacketConvolutionalFlagId)->currentText(),
                           Control<QPushButton>(sheet, kPacketTestArticleId)->text(),
                           Control<QComboBox>(sheet, kPacketChannelId)->currentText(),
                           Control<QComboBox>(sheet, kPacketSyncFlagId)->currentText(),
                           Control<QLineEdit>(sheet, kPacketFrameLengthId)->text(),
                           Control<QLineEdit>(sheet, kPacketHeaderLengthId)->text(),
                           Control<QPlainTextEdit>(sheet, kPacketCommentsId)->toPlainText()};
                  rows = Rows(sheet);
                  sortable = Control<QTreeWidget>(sheet, kPacketMeasurementListId)->isSortingEnabled();
                  for (auto path : {std::initializer_list<int>{}, {0}, {0, 0}, {0, 0, 0}, {0, 0, 0, 0},
                                    {0, 0, 0, 0, 0}, {0, 1}, {0, 2}})
                      nodes.push_back(TextOf(Node(sheet, path)));
                  ClickText(sheet, "OK");
              }),
              0);
    EXPECT_EQ(title, "Edit Packet Attributes - Data Link: PKT1");
    EXPECT_EQ(shown, (std::vector<QString>{"1ACFFC1D", "1 - Frame Error Control Field is present",
                                           "0 - Convolutional Error Correction/Detection is not used", "0000000101",
                                           "011 (3)",
                                           "0 - Octet-synced, forward-ordered source packets, or idle data are "
                                           "inserted",
                                           "1024", "12", "link comment"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"FRAMECNT|Even|Leads Word|1|16|FW|MSB|1", "|||2|16|FW|MSB|2",
                                              "STATUS|None|Trails Word|3|8|11110000|LSB|1"}));
    EXPECT_FALSE(sortable);
    EXPECT_EQ(nodes, (std::vector<std::string>{
                         "Source Packets",
                         "Secondary Header Flag:1, Process ID:00000000001, Data Length:0000000000001000, "
                         "Secondary Header Length:0000000000000100",
                         "Secondary Header", "Measurement:TIME, Parity:None, Parity Transfer Order:Leads Word",
                         "Measurement Locations",
                         "Position:1, Word Length:32, BitMask:FW, Transfer Order:MSB, Fragment:1", "Source Data",
                         "Comment:first packet"}));
    EXPECT_EQ(ReadWorkFile(kSFile), kGroup);
    EXPECT_EQ(ReadWorkFile(kCopy), kGroup);
}

// A group whose values the reader had to repair: the log of what was repaired is shown when the sheet
// opens, and OK without any other change writes the repaired values to the link's S group.
TEST_F(PacketEditorTest, RepairedValuesAreShownInTheLogAndSavedByOk)
{
    class LogShowingUi : public FakeUserInteraction {
    public:
        bool ShowTextFile(std::string_view title, std::string_view, const std::string& path) override
        {
            titles.emplace_back(title);
            logs.push_back(ReadFileBytes(path));
            return true;
        }
        std::vector<std::string> titles;
        std::vector<std::string> logs;
    };
    std::string damaged = kGroup;
    const auto replace = [&damaged](const std::string& from, const std::string& to) {
        ASSERT_NE(damaged.find(from), std::string::npos) << from;
        damaged.replace(damaged.find(from), from.size(), to);
    };
    replace("S-2\\TPAR-2:NO;", "S-2\\TPAR-2:XX;");                     // 450
    replace("S-2\\TBM-2-1:11110000;", "S-2\\TBM-2-1:11112222;");       // 451
    replace("S-2\\APID-1:00000000001;", "S-2\\APID-1:000000000A1;");   // 452
    replace("S-2\\PSHL-1:0000000000000100;\r\n", "");                  // 454
    WriteWorkFile(kSFile, damaged);
    WriteWorkFile(kCopy, damaged);
    LogShowingUi ui;
    WhenSheetShown(1, [](QDialog* sheet) { ClickText(sheet, "OK"); });
    EXPECT_EQ(EditPacketAttributes(nullptr, ui), 1);

    ASSERT_EQ(ui.logs.size(), 1U);
    EXPECT_EQ(ui.titles[0], "Vexa-9 Error Messages (Stream: PKT1)");
    for (const char* part : {"Invalid Parity value found for measurement 'STATUS'", "Invalid Bit Mask value found",
                             "'Application Process ID'", "Secondary Header Length command (S-2\\PSHL-1)"})
        EXPECT_NE(ui.logs[0].find(part), std::string::npos) << part << "\n" << ui.logs[0];
    EXPECT_FALSE(std::filesystem::exists(WorkFile("SGROUP.LOG")));

    const std::string written = ReadWorkFile(kSFile);
    for (const char* part : {"S-2\\TPAR-2:NO;", "S-2\\TBM-2-1:FW;", "S-2\\APID-1:11111111111;",
                             "S-2\\PSHL-1:1111111111111111;", "S-2\\XYZ:kept;"})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;

    // A group read without a repair shows no log.
    LogShowingUi again;
    WhenSheetShown(1, [](QDialog* sheet) { ClickText(sheet, "Cancel"); });
    EXPECT_EQ(EditPacketAttributes(nullptr, again), 0);
    EXPECT_TRUE(again.logs.empty());
}

// Editions without packet telemetry get message 73 with the added sentence and no sheet; a link without
// an S group gets the first free group number with its DLN, and Cancel with "No" leaves every file.
TEST_F(PacketEditorTest, EditionsAndNewGroups)
{
    Globals().documentEdition = 2009;
    ui_.Expect("This is a 106-09 TMATS file. The feature you are trying to access was not introduced until "
               "IRIG version 106-05, and was removed in 106-09");
    EXPECT_EQ(EditPacketAttributes(nullptr, ui_), 0);
    EXPECT_TRUE(ui_.AllExpectationsMet());

    Globals().documentEdition = 2005;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  TypeInto(Control<QLineEdit>(sheet, kPacketSyncMarkerId), "9");
                  ui_.Expect("Items have changed", Answer::No);
                  ClickText(sheet, "Cancel");
              }),
              0);
    EXPECT_EQ(ReadWorkFile(kSFile), kGroup);
    EXPECT_EQ(ReadWorkFile(kCopy), kGroup);

    ThePcmStream().dataLinkName = "NEWPKT";
    WriteWorkFile(kCopy, "");  // loading a link without an S group leaves no copy of one
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  TypeInto(Control<QLineEdit>(sheet, kPacketSyncMarkerId), "FACE");
                  ClickText(sheet, "OK");
              }),
              1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(ReadWorkFile("[vexa]PCMS.S03"), ReadWorkFile(kCopy));
    EXPECT_EQ(ReadWorkFile("[vexa]PCMS.S03"), "S-3\\DLN:NEWPKT;\nS-3\\ASM:FACE;\nS-3\\TNMS\\N:0;\nS-3\\SP\\N:0;\n");
    EXPECT_EQ(ReadWorkFile(kSFile), kGroup);
}

// The list: a new location row goes directly below the clicked measurement and takes the presets; an
// existing row shows its own values; an invalid mask is refused and asked again; deleting a measurement
// takes its location rows and stops at the next measurement; a new measurement is appended. Written to
// the work file and copied back into the link's S group.
TEST_F(PacketEditorTest, ListEditsWriteTheFrameMeasurements)
{
    std::vector<std::string> newLines, oldLines, rows;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {

                  AnswerRowEditor(0, "5", &newLines);
                  EXPECT_TRUE(RunPacketListCommand(0, kPacketCmdAddLocation));

                  AnswerRowEditor(0, "7", &oldLines);
                  EXPECT_TRUE(RunPacketListCommand(2, kPacketCmdEdit));

                  ui_.Expect("You have entered an invalid bit mask.", Answer::Ok);
                  AnswerRowEditor(5, "12", nullptr, [] { AnswerRowEditor(5, "0011"); });
                  EXPECT_TRUE(RunPacketListCommand(3, kPacketCmdEdit));
                  rows = Rows(sheet);

                  ui_.Expect("Delete This Entry?", Answer::Yes);
                  EXPECT_TRUE(RunPacketListCommand(0, kPacketCmdDelete));

                  AnswerRowEditor(3, "9");  // the name left as it stands
                  EXPECT_TRUE(RunPacketListCommand(-1, kPacketCmdAdd));
                  ClickText(sheet, "OK");
              }),
              1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    // A location row has no name or parity fields; a new one takes the common word length and "FW".
    EXPECT_EQ(newLines, (std::vector<std::string>{"Word Position=", "Word Length=12", "BitMask=FW",
                                                  "Transfer Order=MSB", "Fragment Position=1"}));
    EXPECT_EQ(oldLines, (std::vector<std::string>{"Word Position=2", "Word Length=16", "BitMask=FW",
                                                  "Transfer Order=MSB", "Fragment Position=2"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"FRAMECNT|Even|Leads Word|1|16|FW|MSB|1", "|||5|12|FW|MSB|1",
                                              "|||7|16|FW|MSB|2", "STATUS|None|Trails Word|3|8|0011|LSB|1"}));
    EXPECT_EQ(PacketNameChanges(), (std::vector<std::pair<std::string, std::string>>{{"FRAMECNT", ""}}));
    const std::string written = ReadWorkFile(kSFile);
    EXPECT_EQ(ReadWorkFile(kCopy), written);
    // FRAMECNT and all three of its locations are gone; STATUS moved to number 1 with its new mask; the
    // new measurement keeps its name, takes the parity "NO", "L" and the presets; the rest is kept.
    EXPECT_EQ(written,
              "S-2\\DLN:PKT1;\nS-2\\ASM:1ACFFC1D;\nS-2\\FEF:1;\nS-2\\CEF:0;\nS-2\\TFL:1024;\nS-2\\TA:0000000101;\n"
              "S-2\\VID:011;\nS-2\\OCF:0;\nS-2\\SHF:1;\nS-2\\OSF:0;\nS-2\\SHL:12;\nS-2\\DFL:1000;\nS-2\\TNMS\\N:2;\n"
              "S-2\\TMN-1:STATUS;\nS-2\\TPAR-1:NO;\nS-2\\TPTO-1:T;\nS-2\\TNML\\N-1:1;\nS-2\\TWP-1-1:3;\n"
              "S-2\\TWL-1-1:8;\nS-2\\TBM-1-1:0011;\nS-2\\TTO-1-1:LSB;\nS-2\\TFP-1-1:1;\n"
              "S-2\\TMN-2:Measurement Name;\nS-2\\TPAR-2:NO;\nS-2\\TPTO-2:L;\nS-2\\TNML\\N-2:1;\nS-2\\TWP-2-1:9;\n"
              "S-2\\TWL-2-1:12;\nS-2\\TBM-2-1:FW;\nS-2\\TTO-2-1:MSB;\nS-2\\TFP-2-1:1;\n"
              "S-2\\SP\\N:1;\nS-2\\PSHF-1:1;\nS-2\\APID-1:00000000001;\nS-2\\PDL-1:0000000000001000;\n"
              "S-2\\PSHL-1:0000000000000100;\nS-2\\HNMS\\N-1:1;\nS-2\\HMN-1-1:TIME;\nS-2\\HPAR-1-1:NO;\n"
              "S-2\\HPTO-1-1:L;\nS-2\\HNML\\N-1-1:1;\nS-2\\HWP-1-1-1:1;\nS-2\\HWL-1-1-1:32;\nS-2\\HBM-1-1-1:FW;\n"
              "S-2\\HTO-1-1-1:MSB;\nS-2\\HFP-1-1-1:1;\nS-2\\SNMS\\N-1:0;\nS-2\\COM-1:first packet;\n"
              "S-2\\COM:link comment;\nS-2\\XYZ:kept;\n");
}

// The tree: deleting a comment keeps its node as "Comment" and no longer offers its delete; deleting a
// measurement records it and removes its commands.
TEST_F(PacketEditorTest, TreeDeletesWriteThePacket)
{
    std::string comment;
    bool deleteOffered = false;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  ui_.Expect("Delete This Entry?", Answer::Yes);
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {0, 2}), kPacketCmdDelete));
                  comment = TextOf(Node(sheet, {0, 2}));
                  for (const auto& [command, text] : PacketTreeMenuItems(Node(sheet, {0, 2})))
                      deleteOffered = deleteOffered || command == kPacketCmdDelete;
                  ui_.Expect("Delete This Entry?", Answer::Yes);
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {0, 0, 0}), kPacketCmdDelete));
                  ClickText(sheet, "OK");
              }),
              1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(comment, "Comment");
    EXPECT_FALSE(deleteOffered);
    EXPECT_EQ(PacketNameChanges(), (std::vector<std::pair<std::string, std::string>>{{"TIME", ""}}));
    const std::string written = ReadWorkFile(kSFile);
    EXPECT_EQ(ReadWorkFile(kCopy), written);
    EXPECT_NE(written.find("S-2\\HNMS\\N-1:0;\n"), std::string::npos);
    for (const char* gone : {"HMN-1-1", "HWP-1-1-1", "COM-1:"})
        EXPECT_EQ(written.find(gone), std::string::npos) << gone;
    EXPECT_NE(written.find("S-2\\COM:link comment;\n"), std::string::npos);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {


// "Edit Data Conversion Attributes" is offered on a named list row (after a separator) and after a
// tree measurement's Edit entry. On a renamed measurement it opens the conversion under the name it is
// stored as; OK moves the renamed measurements' conversions and removes the deleted one's.
TEST_F(PacketEditorTest, ConversionsFollowTheListAndTreeMeasurementsAtOk)
{
    WriteWorkFile(ConversionFileName(0), "[FRAMECNT]\nDCT=NON\n[STATUS]\nDCT=NON\n[TIME]\nDCT=COE\n");
    std::vector<int> named, location, none, tree;
    std::string listCaption, treeCaption;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  named = MenuCommands(PacketListMenuItems(0));
                  location = MenuCommands(PacketListMenuItems(1));
                  none = MenuCommands(PacketListMenuItems(-1));
                  tree = MenuCommands(PacketTreeMenuItems(Node(sheet, {0, 0, 0})));

                  AnswerRowEditor(0, "FRAMENUM");
                  EXPECT_TRUE(RunPacketListCommand(0, kPacketCmdEdit));
                  AnswerConversionSheet(listCaption, "COUNTER");
                  EXPECT_TRUE(RunPacketListCommand(0, kPacketCmdDataConversion));

                  AnswerRowEditor(0, "CLOCK");
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {0, 0, 0}), kPacketCmdEdit));
                  AnswerConversionSheet(treeCaption, "SECONDS");
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {0, 0, 0}), kPacketCmdDataConversion));

                  ui_.Expect("Delete This Entry?", Answer::Yes);
                  EXPECT_TRUE(RunPacketListCommand(2, kPacketCmdDelete));
                  EXPECT_EQ(ConversionValue("STATUS", "DCT"), "NON");  // nothing goes before OK
                  ClickText(sheet, "OK");
              }),
              1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(named, (std::vector<int>{kPacketCmdAdd, kPacketCmdAddLocation, kPacketCmdEdit, kPacketCmdDelete, 0,
                                       kPacketCmdDataConversion}));
    EXPECT_EQ(location, (std::vector<int>{kPacketCmdAdd, kPacketCmdAddLocation, kPacketCmdEdit, kPacketCmdDelete}));
    EXPECT_EQ(none, location);
    EXPECT_EQ(tree, (std::vector<int>{kPacketCmdEdit, kPacketCmdDataConversion, kPacketCmdDelete, 0, 50, 51, 0, 53,
                                      54}));
    EXPECT_EQ(listCaption, "Data Conversion Attributes: FRAMECNT");
    EXPECT_EQ(treeCaption, "Data Conversion Attributes: TIME");
    EXPECT_EQ(ConversionValue("FRAMENUM", "MN1"), "COUNTER");
    EXPECT_EQ(ConversionValue("CLOCK", "MN1"), "SECONDS");
    EXPECT_EQ(ConversionValue("CLOCK", "DCT"), "COE");
    for (const char* gone : {"FRAMECNT", "TIME", "STATUS"})
        EXPECT_EQ(ConversionValue(gone, "DCT"), "<none>") << gone;
}

// Cancel leaves every conversion as it was, renames included.
TEST_F(PacketEditorTest, CancelLeavesTheConversions)
{
    WriteWorkFile(ConversionFileName(0), "[FRAMECNT]\nDCT=NON\n");
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  AnswerRowEditor(0, "FRAMENUM");
                  EXPECT_TRUE(RunPacketListCommand(0, kPacketCmdEdit));
                  ui_.Expect("Items have changed", Answer::No);
                  ClickText(sheet, "Cancel");
              }),
              0);
    EXPECT_EQ(ConversionValue("FRAMECNT", "DCT"), "NON");
    EXPECT_EQ(ConversionValue("FRAMENUM", "DCT"), "<none>");
}

// The tree's Add entries through their editors: a source packet gets its three children, a measurement
// its locations folder, a location its values; a name another link uses is refused with message 455
// and asked again. All of it is written under the new packet's numbers.
TEST_F(PacketEditorTest, TreeAddsWriteANewPacketWithItsMeasurementAndLocation)
{
    SetCheckForDupMeasurements(true, false);
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "TAKEN", 7));
    std::vector<std::string> nodes, packetLines, measurementLines;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  ui_.Expect("Do you want to create a new Source Packet definition?", Answer::Yes);
                  AnswerRowEditor(1, "101", &packetLines);
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {}), kPacketCmdAdd));

                  ui_.Expect("Do you want to create a new Measurement definition?", Answer::Yes);
                  ui_.Expect("Measurement 'TAKEN' is already being used in stream #7. Please select another name.");
                  AnswerRowEditor(0, "TAKEN", &measurementLines, [] { AnswerRowEditor(0, "VOLTS"); });
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {1, 1}), kPacketCmdAdd));

                  ui_.Expect("Do you want to create a new Measurement Location definition?", Answer::Yes);
                  AnswerRowEditor(0, "4");
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {1, 1, 0, 0}), kPacketCmdAdd));

                  ui_.Expect("Do you want to create a new Measurement Location definition?", Answer::Yes);
                  WhenShown<RowEditorDialog>([](RowEditorDialog* editor) {
                      QTest::mouseClick(ControlById(editor, kRowEditorCancelId), Qt::LeftButton);
                  });
                  EXPECT_FALSE(RunPacketTreeCommand(Node(sheet, {1, 1, 0, 0}), kPacketCmdAdd));

                  for (auto path : {std::initializer_list<int>{1}, {1, 0}, {1, 1}, {1, 1, 0}, {1, 1, 0, 0},
                                    {1, 1, 0, 0, 0}, {1, 1, 0, 0, 1}, {1, 2}})
                      nodes.push_back(TextOf(Node(sheet, path)));
                  ClickText(sheet, "OK");
              }),
              1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(packetLines, (std::vector<std::string>{"Secondary Header Flag=0", "Process ID=0", "Data Length=0",
                                                     "Secondary Header Length=0"}));
    EXPECT_EQ(measurementLines, (std::vector<std::string>{"Measurement=NewName", "Parity=None",
                                                          "Parity Transfer Order=Leads Word"}));
    EXPECT_EQ(nodes, (std::vector<std::string>{
                         "Secondary Header Flag:0, Process ID:101, Data Length:0, Secondary Header Length:0",
                         "Secondary Header", "Source Data", "Measurement:VOLTS, Parity:None, Parity Transfer Order:Leads Word",
                         "Measurement Locations",
                         "Position:4, Word Length:1, BitMask:FW, Transfer Order:MSB, Fragment:1", "<none>",
                         "Comment"}));
    EXPECT_EQ(MeasurementNameLinkNumber("VOLTS"), 2);
    EXPECT_EQ(MeasurementNameLinkNumber("TAKEN"), 7);
    const std::string written = ReadWorkFile(kSFile);
    EXPECT_EQ(ReadWorkFile(kCopy), written);
    const std::string added = "S-2\\SP\\N:2;\n";
    EXPECT_NE(written.find(added), std::string::npos);
    const std::string packet2 =
        "S-2\\PSHF-2:0;\nS-2\\APID-2:101;\nS-2\\PDL-2:0;\nS-2\\PSHL-2:0;\nS-2\\HNMS\\N-2:0;\n"
        "S-2\\SMN-2-1:VOLTS;\nS-2\\SPAR-2-1:NO;\nS-2\\SPTO-2-1:L;\nS-2\\SNML\\N-2-1:1;\nS-2\\SWP-2-1-1:4;\n"
        "S-2\\SWL-2-1-1:1;\nS-2\\SBM-2-1-1:FW;\nS-2\\STO-2-1-1:MSB;\nS-2\\SFP-2-1-1:1;\nS-2\\SNMS\\N-2:1;\n";
    EXPECT_NE(written.find(packet2), std::string::npos) << written;
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// Once the comment dialog is the active modal window, |act| runs on it.
void WhenCommentDialogShown(std::function<void(QDialog*)> act, int triesLeft = 1000)
{
    QTimer::singleShot(1, [act = std::move(act), triesLeft]() mutable {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != "GenericEditDialog") {
            if (triesLeft > 0)
                WhenCommentDialogShown(std::move(act), triesLeft - 1);
            else
                ADD_FAILURE() << "no comment dialog was shown";
            return;
        }
        act(dialog);
    });
}

// The comment dialog shows the stored comment; lines typed in it show in the node as 0x14 0x15 and are
// written so that the group reads them back as the same two lines.
TEST_F(PacketEditorTest, CommentDialogKeepsItsLines)
{
    QString shown;
    std::string node;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  WhenCommentDialogShown([&shown](QDialog* dialog) {
                      EXPECT_EQ(dialog->windowTitle(), "Edit Comment Field");
                      auto* edit = dialog->findChild<QPlainTextEdit*>("id801");
                      ASSERT_NE(edit, nullptr);
                      shown = edit->toPlainText();
                      edit->setFocus();
                      edit->selectAll();
                      QTest::keyClicks(edit, "line one");
                      QTest::keyClick(edit, Qt::Key_Return);
                      QTest::keyClicks(edit, "line two");
                      ClickText(dialog, "OK");
                  });
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {0, 2}), kPacketCmdEdit));
                  node = TextOf(Node(sheet, {0, 2}));
                  ClickText(sheet, "OK");
              }),
              1);
    EXPECT_EQ(shown, "first packet");
    EXPECT_EQ(node, "Comment:line one\x14\x15line two");
    GroupWorkFile file("S-2\\");
    ASSERT_EQ(file.LoadFile(WorkFilePath("%s", kSFile)), GroupWorkFile::Load::Loaded);
    const PacketGroup group = LoadPacketGroup(file, "SGROUP.LOG");
    ASSERT_EQ(group.packets.size(), 1U);
    EXPECT_EQ(group.packets[0].comment, "line one\r\nline two");
    EXPECT_EQ(group.comment, "link comment");
}

// Comments keep every byte the user did not change, no-break spaces (0xA0) too: the link's comments when
// another field is typed, a packet's comment when a character is added to it.
TEST_F(PacketEditorTest, CommentsKeepTheirNoBreakSpaces)
{
    std::string group = kGroup;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"COM-1:first packet;", "COM-1:first\xA0packet \x80;"},
                                   {"COM:link comment;", "COM:link\xA0\xA0" "comment \x9F\xA0;"}})
        group.replace(group.find(from), from.size(), to);
    WriteWorkFile(kSFile, group);
    WriteWorkFile(kCopy, group);
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  WhenCommentDialogShown([](QDialog* dialog) {
                      auto* edit = dialog->findChild<QPlainTextEdit*>("id801");
                      ASSERT_NE(edit, nullptr);
                      edit->setFocus();
                      edit->moveCursor(QTextCursor::End);
                      QTest::keyClicks(edit, "!");
                      ClickText(dialog, "OK");
                  });
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {0, 2}), kPacketCmdEdit));
                  ClickTab(sheet, 2);
                  TypeOver(sheet, kPacketFrameLengthId, "2048");
                  ClickText(sheet, "OK");
              }),
              1);
    const std::string written = ReadWorkFile(kSFile);
    EXPECT_NE(written.find("S-2\\TFL:2048;\n"), std::string::npos) << written;
    EXPECT_NE(written.find("S-2\\COM-1:first\xA0packet \x80!;\n"), std::string::npos) << written;
    EXPECT_NE(written.find("S-2\\COM:link\xA0\xA0" "comment \x9F\xA0;\n"), std::string::npos) << written;
}

// A ';' in a packet's comment or in the link's comments would end the command early: each OK refuses it
// (message 402) and keeps its window open; the text without it is written.
TEST_F(PacketEditorTest, CommentsWithASemicolonAreRefusedAtOk)
{
    ui_.AllowAnyMessage();
    const auto typeOver = [](QPlainTextEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    bool packetCommentRefused = false;
    bool commentsRefused = false;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  WhenCommentDialogShown([&](QDialog* dialog) {
                      auto* edit = dialog->findChild<QPlainTextEdit*>("id801");
                      typeOver(edit, "one;two");
                      ClickText(dialog, "OK");
                      packetCommentRefused = dialog->isVisible();
                      typeOver(edit, "one two");
                      ClickText(dialog, "OK");
                  });
                  EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {0, 2}), kPacketCmdEdit));
                  ClickTab(sheet, 5);
                  auto* comments = Control<QPlainTextEdit>(sheet, kPacketCommentsId);
                  typeOver(comments, "link;two");
                  ClickText(sheet, "OK");
                  commentsRefused = sheet->isVisible();
                  if (commentsRefused) {
                      typeOver(comments, "link two");
                      ClickText(sheet, "OK");
                  }
              }),
              1);
    EXPECT_TRUE(packetCommentRefused);
    EXPECT_TRUE(commentsRefused);
    const std::string written = ReadWorkFile(kSFile);
    EXPECT_NE(written.find("S-2\\COM-1:one two;"), std::string::npos) << written;
    EXPECT_NE(written.find("S-2\\COM:link two;"), std::string::npos) << written;
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// The Test Article button asks for binary digits: blanks are dropped and '0' digits fill the front up
// to 10; the button shows the result and OK writes it.
TEST_F(PacketEditorTest, TestArticleIsEnteredAsTenBinaryDigits)
{
    QString caption;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  ClickTab(sheet, 2);
                  AnswerValueBox("1 1");
                  QTest::mouseClick(Control<QPushButton>(sheet, kPacketTestArticleId), Qt::LeftButton);
                  caption = Control<QPushButton>(sheet, kPacketTestArticleId)->text();
                  ClickText(sheet, "OK");
              }),
              1);
    EXPECT_EQ(caption, "0000000011");
    EXPECT_NE(ReadWorkFile(kSFile).find("S-2\\TA:0000000011;\n"), std::string::npos);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// A renamed measurement gives its earlier name back to the registry (so another link may use it); Cancel
// puts the registry back as it was.
TEST_F(PacketEditorTest, RenamesGiveTheEarlierNameBack)
{
    for (const char* name : {"FRAMECNT", "STATUS", "TIME"})
        ASSERT_TRUE(RegisterMeasurementName(nullptr, name, 2));
    EndMeasurementNameEdit(true);
    const auto links = [] {
        std::vector<int> numbers;
        for (const char* name : {"FRAMECNT", "FRAMENUM", "TIME", "CLOCK", "STATUS"})
            numbers.push_back(MeasurementNameLinkNumber(name));
        return numbers;
    };
    const auto rename = [](QDialog* sheet) {
        AnswerRowEditor(0, "FRAMENUM");
        EXPECT_TRUE(RunPacketListCommand(0, kPacketCmdEdit));
        AnswerRowEditor(0, "CLOCK");
        EXPECT_TRUE(RunPacketTreeCommand(Node(sheet, {0, 0, 0}), kPacketCmdEdit));
        AnswerRowEditor(0, "STATUS");  // same name again: nothing given back
        EXPECT_TRUE(RunPacketListCommand(2, kPacketCmdEdit));
    };
    std::vector<int> during;
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  rename(sheet);
                  during = links();
                  ui_.Expect("Items have changed", Answer::No);
                  ClickText(sheet, "Cancel");
              }),
              0);
    EXPECT_EQ(during, (std::vector<int>{0, 2, 0, 2, 2}));
    EXPECT_EQ(links(), (std::vector<int>{2, 0, 2, 0, 2}));
    EXPECT_EQ(RunSheet([&](QDialog* sheet) {
                  rename(sheet);
                  ClickText(sheet, "OK");
              }),
              1);
    EXPECT_EQ(links(), (std::vector<int>{0, 2, 0, 2, 2}));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test
