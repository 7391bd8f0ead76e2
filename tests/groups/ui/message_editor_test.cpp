// The message data editor driven offscreen as a user drives it.
#include "groups/ui/message_editor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "groups/ui/editor_tree_test_support.h"
#include "platform/file_stream.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

constexpr const char* kSFile = "[vexa]PCMS.S01";
// One fixed binary stream, one message with two fields and one measurement with one location; an
// unknown code and a command of no group.
const std::string kGroup =
    "S-1\\DLN:MSG1;\r\nS-1\\TA:ITEM;\r\nS-1\\NS\\N:1;\r\nS-1\\SNA-1:STR;\r\nS-1\\MDT-1:BINARY;\r\n"
    "S-1\\MDL-1:FIXED;\r\nS-1\\MES-1:8;\r\nS-1\\MIDL-1:1;\r\nS-1\\MLEN-1:64;\r\nS-1\\DO-1:BIG ENDIAN;\r\n"
    "S-1\\NMS\\N-1:1;\r\nS-1\\MID-1-1:M1;\r\nS-1\\MNA-1-1:FIRST;\r\nS-1\\NFLDS\\N-1-1:2;\r\n"
    "S-1\\FNUM-1-1-1:1;\r\nS-1\\FPOS-1-1-1:0;\r\nS-1\\FLEN-1-1-1:8;\r\nS-1\\FNUM-1-1-2:2;\r\n"
    "S-1\\FPOS-1-1-2:8;\r\nS-1\\FLEN-1-1-2:8;\r\nS-1\\MN\\N-1-1:1;\r\nS-1\\MN-1-1-1:MEAS1;\r\n"
    "S-1\\MN1-1-1-1:NO;\r\nS-1\\MN2-1-1-1:L;\r\nS-1\\MBFM-1-1-1:UNSIGNED;\r\nS-1\\MDO-1-1-1:B;\r\n"
    "S-1\\NML\\N-1-1-1:1;\r\nS-1\\MFN-1-1-1-1:1;\r\nS-1\\MBM-1-1-1-1:FW;\r\nS-1\\MTO-1-1-1-1:MSB;\r\n"
    "S-1\\MFP-1-1-1-1:1;\r\nS-1\\XYZ:kept;\r\nCOMMENT:outside;\r\n";

QTreeWidget* TreeOf(QDialog* sheet) { return Control<QTreeWidget>(sheet, kMessageTreeId); }

// Nodes by their path of child indexes from the root "Streams".
QTreeWidgetItem* Node(QDialog* sheet, std::initializer_list<int> path) { return TreeNode(TreeOf(sheet), path); }

class MessageEditorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Globals().documentEdition = 2009;
    }
    void TearDown() override
    {
        ++StepGeneration();
        DocumentTest::TearDown();
    }
    bool RunSheet(const std::string& link, std::function<void(QDialog*)> script)
    {
        WhenSheetShown(1, std::move(script));
        return EditMessageAttributes(nullptr, ui_, link);
    }
    FakeUserInteraction ui_;
};

// The tree shows every node with its labels in order, values that do not apply left empty; the menus
// offer the commands of each kind.
TEST_F(MessageEditorTest, TreeShowsTheGroupAndMenusFollowTheKind)
{
    WriteWorkFile(kSFile, kGroup);
    std::vector<std::string> texts;
    QString title;
    QString testItem;
    EXPECT_FALSE(RunSheet("msg1", [&](QDialog* sheet) {
        title = sheet->windowTitle();
        for (auto path : {std::initializer_list<int>{0}, {0, 0}, {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1}, {0, 0, 1, 0},
                          {0, 0, 1, 0, 0}})
            texts.push_back(TextOf(Node(sheet, path)));
        ClickTab(sheet, 2);
        testItem = Control<QLineEdit>(sheet, kMessageTestItemId)->text();
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(title, "Edit Message Attributes - Data Link: msg1");
    EXPECT_EQ(testItem, "ITEM");
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Stream:STR, Type:Binary, Layout:Fixed, Element Size:8, ID Location:1, Length:64, "
                         "Delimiter:, Delimiter Length:, Field Delimiter:, Orientation:Big Endian",
                         "Message:M1, Description:FIRST", "Fields", "Number:2, Position:8, Length:8",
                         "Measurements",
                         "Name:MEAS1, Parity:None, Parity Transfer Order:Leads Word, Data Type:UNSIGNED, "
                         "Floating Point Format:, Orientation:Big Endian",
                         "Message Field Number:1, Bitmask:FW, Transfer Order:MSB, Fragment:1"}));
    EXPECT_EQ(ReadWorkFile(kSFile), kGroup);

    auto firstTexts = [](int kind) {
        std::vector<std::string> items;
        for (const auto& [command, text] : MessageTreeMenuItems(kind))
            if (command == kMessageCmdAdd || command == kMessageCmdEdit || command == kMessageCmdDelete)
                items.push_back(text);
        return items;
    };
    EXPECT_EQ(firstTexts(kMessageNodeRoot), (std::vector<std::string>{"Add New Stream"}));
    EXPECT_EQ(firstTexts(kMessageNodeMeasurement),
              (std::vector<std::string>{"Add New Measurement Location", "Edit This Measurement",
                                        "Delete This Measurement"}));
    EXPECT_EQ(firstTexts(kMessageNodeMessage),
              (std::vector<std::string>{"Edit This Message", "Delete This Message"}));
    EXPECT_EQ(MessageTreeMenuItems(kMessageNodeFields).size(), 7U);  // add, separator, 2 expand, separator, 2 collapse
}

// Add, edit and delete reach exactly their commands: a deleted field renumbers the next and leaves no
// stale commands, a new location takes its defaults, a new measurement its parity "None" and the first
// entry of each other choice the editor shows, unknown commands stay.
TEST_F(MessageEditorTest, EditsWriteTheGroup)
{
    WriteWorkFile(kSFile, kGroup);
    std::vector<std::string> newTexts;
    EXPECT_TRUE(RunSheet("MSG1", [&](QDialog* sheet) {
        ui_.Expect("Delete This Entry?", Answer::Yes);
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 0, 0}), kMessageCmdDelete));

        ui_.Expect("Do you want to create a new Measurement Location definition?", Answer::Yes);
        AnswerRowEditor(1, "0F0F");
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 0}), kMessageCmdAdd));
        newTexts.push_back(TextOf(Node(sheet, {0, 0, 1, 0, 1})));

        ui_.Expect("Do you want to create a new Measurement definition?", Answer::Yes);
        AnswerRowEditor(0, "NEWM");
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1}), kMessageCmdAdd));
        newTexts.push_back(TextOf(Node(sheet, {0, 0, 1, 1})));

        AnswerRowEditor(1, "SECOND");
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0}), kMessageCmdEdit));
        newTexts.push_back(TextOf(Node(sheet, {0, 0})));
        ClickText(sheet, "OK");
    }));
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(newTexts, (std::vector<std::string>{
                            "Message Field Number:1, Bitmask:0F0F, Transfer Order:MSB, Fragment:1",
                            "Name:NEWM, Parity:None, Parity Transfer Order:Leads Word, Data Type:ASCII, "
                            "Floating Point Format:, Orientation:Big Endian",
                            "Message:M1, Description:SECOND"}));
    // Written in place; the new commands follow the group's last command in tree order.
    EXPECT_EQ(ReadWorkFile(kSFile),
              "S-1\\DLN:MSG1;\nS-1\\TA:ITEM;\nS-1\\NS\\N:1;\nS-1\\SNA-1:STR;\nS-1\\MDT-1:BINARY;\n"
              "S-1\\MDL-1:FIXED;\nS-1\\MES-1:8;\nS-1\\MIDL-1:1;\nS-1\\MLEN-1:64;\nS-1\\DO-1:BIG ENDIAN;\n"
              "S-1\\NMS\\N-1:1;\nS-1\\MID-1-1:M1;\nS-1\\MNA-1-1:SECOND;\nS-1\\NFLDS\\N-1-1:1;\n"
              "S-1\\FNUM-1-1-1:2;\nS-1\\FPOS-1-1-1:8;\nS-1\\FLEN-1-1-1:8;\n"
              "S-1\\MN\\N-1-1:2;\nS-1\\MN-1-1-1:MEAS1;\n"
              "S-1\\MN1-1-1-1:NO;\nS-1\\MN2-1-1-1:L;\nS-1\\MBFM-1-1-1:UNSIGNED;\nS-1\\MDO-1-1-1:B;\n"
              "S-1\\NML\\N-1-1-1:2;\nS-1\\MFN-1-1-1-1:1;\nS-1\\MBM-1-1-1-1:FW;\nS-1\\MTO-1-1-1-1:MSB;\n"
              "S-1\\MFP-1-1-1-1:1;\nS-1\\XYZ:kept;\nCOMMENT:outside;\n"
              "S-1\\MFN-1-1-1-2:1;\nS-1\\MBM-1-1-1-2:0F0F;\nS-1\\MTO-1-1-1-2:MSB;\nS-1\\MFP-1-1-1-2:1;\n"
              "S-1\\MN-1-1-2:NEWM;\nS-1\\MN1-1-1-2:NO;\nS-1\\MN2-1-1-2:L;\nS-1\\MBFM-1-1-2:ASCII;\n"
              "S-1\\MDO-1-1-2:B;\nS-1\\NML\\N-1-1-2:0;\n");
}

// Cancel after changes (and "No" to saving them) leaves the file byte for byte; a rename and a delete
// are recorded as name changes; an added stream whose dialog is confirmed untouched is not kept.
TEST_F(MessageEditorTest, CancelKeepsTheFileAndNameChangesAreRecorded)
{
    WriteWorkFile(kSFile, kGroup);
    int streams = -1;
    EXPECT_FALSE(RunSheet("MSG1", [&](QDialog* sheet) {
        ui_.Expect("Do you want to create a new Stream definition?", Answer::Yes);
        WhenShown<MessageStreamDialog>([](MessageStreamDialog* dialog) { ClickText(dialog, "OK"); });
        EXPECT_FALSE(RunMessageTreeCommand(Node(sheet, {}), kMessageCmdAdd));
        streams = Node(sheet, {})->childCount();

        AnswerRowEditor(0, "RENAMED");
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 0}), kMessageCmdEdit));
        ui_.Expect("Delete This Entry?", Answer::Yes);
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 0}), kMessageCmdDelete));
        ui_.Expect("Items have changed", Answer::No);
        ClickText(sheet, "Cancel");
    }));
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(streams, 1);
    EXPECT_EQ(MessageNameChanges(), (std::vector<std::pair<std::string, std::string>>{{"MEAS1", "RENAMED"},
                                                                                       {"RENAMED", ""}}));
    EXPECT_EQ(ReadWorkFile(kSFile), kGroup);
}

// The stream dialog: a change of layout to "Delimited" drops the length, enables the delimiters and
// the written group trades MLEN for the delimiter codes; a field of a delimited stream shows and writes no
// position or length, and its editor shows them read-only.
TEST_F(MessageEditorTest, StreamLayoutChangeDropsWhatNoLongerApplies)
{
    WriteWorkFile(kSFile, kGroup);
    std::string text;
    std::string fieldText;
    std::vector<std::string> fieldLines;  // the values shown, then the read-only marks
    bool lengthEnabled = true;
    EXPECT_TRUE(RunSheet("MSG1", [&](QDialog* sheet) {
        WhenShown<MessageStreamDialog>([&](MessageStreamDialog* dialog) {
            ChooseEntry(qobject_cast<QComboBox*>(ControlById(dialog, kStreamLayoutId)), "Delimited");
            lengthEnabled = ControlById(dialog, kStreamLengthId)->isEnabled();
            auto* delimiter = qobject_cast<QLineEdit*>(ControlById(dialog, kStreamDelimiterId));
            delimiter->setFocus();
            QTest::keyClicks(delimiter, "0D,;0A");  // ';' is refused
            ClickText(dialog, "OK");
        });
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0}), kMessageCmdEdit));
        text = TextOf(Node(sheet, {0}));
        fieldText = TextOf(Node(sheet, {0, 0, 0, 0}));
        WhenShown<RowEditorDialog>([&](RowEditorDialog* editor) {
            fieldLines = ColumnTexts(ListViewById(editor, kRowEditorListId), 1);
            for (const std::string& mark : ColumnTexts(ListViewById(editor, kRowEditorListId), 2))
                fieldLines.push_back(mark);
            QTest::mouseClick(ControlById(editor, kRowEditorCancelId), Qt::LeftButton);
        });
        EXPECT_FALSE(RunMessageTreeCommand(Node(sheet, {0, 0, 0, 0}), kMessageCmdEdit));
        ClickText(sheet, "OK");
    }));
    EXPECT_FALSE(lengthEnabled);
    EXPECT_EQ(text, "Stream:STR, Type:Binary, Layout:Delimited, Element Size:8, ID Location:1, Length:, "
                    "Delimiter:0D,0A, Delimiter Length:, Field Delimiter:, Orientation:Big Endian");
    EXPECT_EQ(fieldText, "Number:1, Position:, Length:");
    EXPECT_EQ(fieldLines, (std::vector<std::string>{"1", "", "", "", kRowEditorReadOnlyText, kRowEditorReadOnlyText}));
    const std::string written = ReadWorkFile(kSFile);
    EXPECT_NE(written.find("S-1\\MDL-1:DELIMITED;\n"), std::string::npos);
    EXPECT_NE(written.find("S-1\\MDEL-1:0D,0A;\n"), std::string::npos);
    for (const char* gone : {"MLEN-1", "FPOS-1-1-1", "FLEN-1-1-2"})
        EXPECT_EQ(written.find(gone), std::string::npos) << gone;
}

// A measurement of data type FLOAT shows its format by name in the editor; choosing another data type
// empties it, and the written group drops MFPF with the type.
TEST_F(MessageEditorTest, AnotherDataTypeDropsTheFloatFormat)
{
    std::string group = kGroup;
    const std::string unsignedType = "MBFM-1-1-1:UNSIGNED;\r\n";
    group.replace(group.find(unsignedType), unsignedType.size(),
                  "MBFM-1-1-1:FLOAT;\r\nS-1\\MFPF-1-1-1:IEEE_32;\r\n");
    WriteWorkFile(kSFile, group);
    std::vector<std::string> shown;
    std::string text;
    EXPECT_TRUE(RunSheet("MSG1", [&](QDialog* sheet) {
        WhenShown<RowEditorDialog>([&](RowEditorDialog* editor) {
            shown = ColumnTexts(ListViewById(editor, kRowEditorListId), 1);
            WhenShown<EnterValueBox>([](EnterValueBox* box) {
                auto* choice = box->findChild<QComboBox*>(ControlName(kValueFieldId));
                ASSERT_NE(choice, nullptr);
                QTest::keyClick(choice, Qt::Key_Down);  // Float -> Signed
                QTest::keyClick(choice, Qt::Key_Return);
            });
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 3);
            QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
        });
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 0}), kMessageCmdEdit));
        text = TextOf(Node(sheet, {0, 0, 1, 0}));
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"MEAS1", "None", "Leads Word", "Float", "IEEE 754 Single Precision",
                                               "Big Endian"}));
    EXPECT_EQ(text, "Name:MEAS1, Parity:None, Parity Transfer Order:Leads Word, Data Type:Signed, "
                    "Floating Point Format:, Orientation:Big Endian");
    const std::string written = ReadWorkFile(kSFile);
    EXPECT_NE(written.find("S-1\\MBFM-1-1-1:SIGNED;\n"), std::string::npos);
    EXPECT_EQ(written.find("MFPF"), std::string::npos);
}

// A double click on "Fields" asks before adding a field (No adds nothing); on a message it opens the
// message editor and leaves the node expanded as it was.
TEST_F(MessageEditorTest, DoubleClicksAddOnFoldersAndEditElsewhere)
{
    WriteWorkFile(kSFile, kGroup);
    int fields = -1;
    bool expandedBefore = false;
    bool expandedAfter = true;
    QString editorTitle;
    EXPECT_FALSE(RunSheet("MSG1", [&](QDialog* sheet) {
        QTreeWidget* tree = TreeOf(sheet);
        auto doubleClick = [tree](QTreeWidgetItem* item) {
            tree->scrollToItem(item);
            DoubleClickAt(tree, tree->visualItemRect(item).center());
        };
        ui_.Expect("Do you want to create a new Field definition?", Answer::No);
        doubleClick(Node(sheet, {0, 0, 0}));
        fields = Node(sheet, {0, 0, 0})->childCount();
        QTreeWidgetItem* message = Node(sheet, {0, 0});
        expandedBefore = message->isExpanded();
        WhenShown<RowEditorDialog>([&](RowEditorDialog* editor) {
            editorTitle = editor->windowTitle();
            QTest::mouseClick(ControlById(editor, kRowEditorCancelId), Qt::LeftButton);
        });
        doubleClick(message);
        expandedAfter = message->isExpanded();
        ClickText(sheet, "OK");
    }));
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(fields, 2);
    EXPECT_EQ(editorTitle, "Edit Message");
    EXPECT_EQ(expandedAfter, expandedBefore);
    EXPECT_EQ(ReadWorkFile(kSFile), kGroup);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// "Edit Data Conversion Attributes" stands after a measurement's Edit entry; on a renamed measurement it
// opens the conversion under the name it is stored as until OK, and OK moves that conversion to the new
// name with the edit made in the sheet.
TEST_F(MessageEditorTest, RenamedMeasurementsTakeTheirConversionAlongAtOk)
{
    EXPECT_EQ(MenuCommands(MessageTreeMenuItems(kMessageNodeMeasurement)), (std::vector<int>{kMessageCmdAdd, kMessageCmdEdit, kMessageCmdDataConversion, kMessageCmdDelete,
                                          0, 50, 51, 0, 53, 54}));
    for (int kind : {kMessageNodeStream, kMessageNodeMessage, kMessageNodeLocation})
        for (const auto& [command, text] : MessageTreeMenuItems(kind))
            EXPECT_NE(command, kMessageCmdDataConversion) << kind;

    WriteWorkFile(kSFile, kGroup);
    WriteWorkFile(ConversionFileName(0), "[MEAS1]\nDCT=NON\nMN1=OLD TEXT\n[OTHER]\nDCT=NON\n");
    std::string caption;
    EXPECT_TRUE(RunSheet("MSG1", [&](QDialog* sheet) {
        AnswerRowEditor(0, "RENAMED");
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 0}), kMessageCmdEdit));
        AnswerConversionSheet(caption, "PUMP");
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 0}), kMessageCmdDataConversion));
        EXPECT_EQ(ConversionValue("RENAMED", "MN1"), "<none>");  // nothing moves before OK
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(caption, "Data Conversion Attributes: MEAS1");
    EXPECT_EQ(ConversionValue("RENAMED", "MN1"), "OLD TEXTPUMP");
    EXPECT_EQ(ConversionValue("MEAS1", "MN1"), "<none>");
    EXPECT_EQ(ConversionValue("OTHER", "DCT"), "NON");
    EXPECT_NE(ReadWorkFile(kSFile).find("S-1\\MN-1-1-1:RENAMED;"), std::string::npos);
    // The C groups the file is saved with name the measurement by its new name.
    const std::string out = dir_.File("c.tmt");
    FileStream stream = FileStream::Open(out, "wb");
    ASSERT_TRUE(WriteConversionGroup(nullptr, stream, WorkFolderPath()));
    ASSERT_TRUE(stream.Close());
    const std::string groups = ReadFileBytes(out);
    EXPECT_NE(groups.find("\\DCN:RENAMED;"), std::string::npos) << groups;
    EXPECT_NE(groups.find("\\MN1:OLD TEXTPUMP;"), std::string::npos) << groups;
    EXPECT_EQ(groups.find("MEAS1"), std::string::npos) << groups;
}

// A deleted measurement's conversion goes at OK; Cancel keeps every conversion and removes the entry
// the sheet made for a measurement added in the edit.
TEST_F(MessageEditorTest, DeletesReachTheConversionsAtOkAndCancelTakesBackNewEntries)
{
    WriteWorkFile(kSFile, kGroup);
    WriteWorkFile(ConversionFileName(0), "[MEAS1]\nDCT=NON\n");
    std::string caption;
    EXPECT_FALSE(RunSheet("MSG1", [&](QDialog* sheet) {
        ui_.Expect("Do you want to create a new Measurement definition?", Answer::Yes);
        AnswerRowEditor(0, "NEWM");
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1}), kMessageCmdAdd));
        AnswerConversionSheet(caption, "NEW");
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 1}), kMessageCmdDataConversion));
        EXPECT_EQ(ConversionValue("NEWM", "MN1"), "NEW");
        ui_.Expect("Delete This Entry?", Answer::Yes);
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 0}), kMessageCmdDelete));
        ui_.Expect("Items have changed", Answer::No);
        ClickText(sheet, "Cancel");
    }));
    EXPECT_EQ(caption, "Data Conversion Attributes: NEWM");
    EXPECT_EQ(ConversionValue("NEWM", "DCT"), "<none>");
    EXPECT_EQ(ConversionValue("MEAS1", "DCT"), "NON");

    EXPECT_TRUE(RunSheet("MSG1", [&](QDialog* sheet) {
        ui_.Expect("Delete This Entry?", Answer::Yes);
        EXPECT_TRUE(RunMessageTreeCommand(Node(sheet, {0, 0, 1, 0}), kMessageCmdDelete));
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(ConversionValue("MEAS1", "DCT"), "<none>");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test
