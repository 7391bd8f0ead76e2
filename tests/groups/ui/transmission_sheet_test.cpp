// The transmission attributes sheet driven offscreen as a user drives it.
#include "groups/ui/transmission_sheet.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>

#include "app/document_road.h"
#include "app/ui/main_window.h"
#include "app/ui/tmats_tree.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "document/work_folder.h"
#include "groups/group_work_file.h"
#include "groups/transmission_info.h"
#include "groups/ui/general_info_sheet.h"
#include "groups/ui/group_sheet_test_support.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {
namespace {

constexpr const char* kTFile = "[vexa]DSRCE.T01";
const std::string kGroup =
    "T-1\\ID:SRC;\r\nT-1\\TID:TX1;\r\nT-1\\RF4:FM;\r\nT-1\\GST5:NON;\r\nT-1\\AN2:LIN;\r\nT-1\\PMF3:CA;\r\n"
    "COMMENT:kept;\r\nT-1\\SCO\\N:2;\r\nT-1\\SCO1-1:1;\r\nT-1\\SCO1-2:2;\r\nT-1\\SCO2-2:0.5;\r\nT-1\\XYZ:unknown;\r\n";

GroupWorkFile ReadGroup(const std::string& path, int number = 1) { return ReadGroupFile('T', path, number); }

QStringList Entries(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; combo != nullptr && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

class TransmissionSheetTest : public GroupSheetTest {
protected:
    bool RunSheet(const std::string& source, std::function<void(QDialog*)> script)
    {
        WhenSheetShown(1, std::move(script));
        return EditTransmissionAttributes(nullptr, ui_, source);
    }
};

// The controls show the group (coded lists by their entries, "?" for a missing index); a change of a
// field, a list and a subcarrier row reaches exactly its commands.
TEST_F(TransmissionSheetTest, EditsReachTheirCommands)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kTFile, kGroup);
    QString title;
    QStringList shown;
    std::vector<std::string> indexes;
    EXPECT_TRUE(RunSheet("SRC", [&](QDialog* sheet) {
        title = sheet->windowTitle();
        for (int id : {146, 164, 156, 153})
            shown << Control<QComboBox>(sheet, id)->currentText();
        TypeInto(sheet, 142, "B");
        ClickTab(sheet, 2);
        ChooseEntry(Control<QComboBox>(sheet, 164), "APC");
        ClickTab(sheet, 9);
        indexes = ColumnTexts(Control<QTreeWidget>(sheet, kSubcarrierListId), 1);
        ClickRow(Control<QTreeWidget>(sheet, kSubcarrierListId), 0);
        WhenShown<RowEditorDialog>([](RowEditorDialog* editor) {
            AnswerValueBox("0.7");
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 1);
            QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
        });
        ClickButton(sheet, kSubcarrierEditId);
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(title, "Edit Transmission Attributes - Data Source: SRC");
    EXPECT_EQ(shown, (QStringList{"FM", "None", "LINEAR", "CA - Constant Amplitude"}));
    EXPECT_EQ(indexes, (std::vector<std::string>{"?", "0.5"}));
    const GroupWorkFile group = ReadGroup(WorkFile(kTFile));
    EXPECT_EQ(group.Text("TID"), "TX1B");
    EXPECT_EQ(group.Text("GST5"), "APC");
    EXPECT_EQ(group.Text("SCO2-1"), "0.7");
    for (const auto& [code, value] : std::vector<std::pair<const char*, const char*>>{
             {"ID", "SRC"}, {"RF4", "FM"}, {"AN2", "LIN"}, {"PMF3", "CA"}, {"SCO\\N", "2"}, {"SCO1-1", "1"},
             {"SCO2-2", "0.5"}, {"XYZ", "unknown"}})
        EXPECT_EQ(group.Text(code), value) << code;
    EXPECT_NE(ReadWorkFile(kTFile).find("COMMENT:kept;"), std::string::npos);
}

// The modulation list follows the document's edition.
TEST_F(TransmissionSheetTest, ModulationListFollowsTheEdition)
{
    struct Case {
        int edition;
        QStringList tail;
    };
    for (const Case& c : {Case{1996, {"QPSK", "OTHER"}}, Case{1999, {"QPSK", "OTHR"}}, Case{2000, {"OTHR", "FQPSK-B"}}}) {
        SCOPED_TRACE(c.edition);
        Globals().documentEdition = c.edition;
        WriteWorkFile(kTFile, kGroup);
        QStringList entries;
        EXPECT_FALSE(RunSheet("SRC", [&](QDialog* sheet) {
            entries = Entries(Control<QComboBox>(sheet, 146));
            ClickText(sheet, "OK");
        }));
        EXPECT_EQ(entries.mid(entries.size() - 2), c.tail);
    }
}

// A source without a T group: the message, empty pages, and OK after a change creates the group under
// the first free number with the source's name first.
TEST_F(TransmissionSheetTest, NewGroupTakesTheFirstFreeNumber)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kTFile, kGroup);
    ui_.Expect("Previous 'RF Attributes (T)' TMATS definition was not found. Creating new definition");
    EXPECT_TRUE(RunSheet("NEWSRC", [](QDialog* sheet) {
        TypeInto(sheet, 143, "2200");
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(ReadWorkFile("[vexa]DSRCE.T02"), "T-2\\ID:NEWSRC;\nT-2\\RF1:2200;\nT-2\\SCO\\N:0;\n");
    EXPECT_EQ(ReadWorkFile(kTFile), kGroup);
}

// A write that fails is reported and keeps the sheet open with its entries; a second OK saves them.
TEST_F(TransmissionSheetTest, FailedWriteKeepsTheSheetOpen)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kTFile, kGroup);
    const std::string path = WorkFile(kTFile);
    ui_.Expect("Unable To Edit RF Attributes (T)");
    bool stillOpen = false;
    EXPECT_TRUE(RunSheet("SRC", [&](QDialog* sheet) {
        TypeInto(sheet, 142, "W");
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);  // no file can be read or written under this name
        ClickText(sheet, "OK");
        stillOpen = sheet->isVisible();
        std::filesystem::remove(path);
        ClickText(sheet, "OK");
    }));
    EXPECT_TRUE(stillOpen);
    // The file was gone at the second OK: the group is written anew, with the source's name first.
    const GroupWorkFile group = ReadGroup(path);
    EXPECT_EQ(group.Text("TID"), "TX1W");
    EXPECT_EQ(group.Commands().front(), "T-1\\ID:SRC;");
}

// OK without a change and Cancel after one (not saved) leave the file's bytes alone.
TEST_F(TransmissionSheetTest, UnchangedOkAndCancelLeaveTheFileAlone)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kTFile, kGroup);
    EXPECT_FALSE(RunSheet("SRC", [](QDialog* sheet) { ClickText(sheet, "OK"); }));
    EXPECT_EQ(ReadWorkFile(kTFile), kGroup);
    ui_.Expect("Save changes before closing?", Answer::No);
    EXPECT_FALSE(RunSheet("SRC", [](QDialog* sheet) {
        TypeInto(sheet, 142, "Z");
        ClickText(sheet, "Cancel");
    }));
    EXPECT_EQ(ReadWorkFile(kTFile), kGroup);
}

// Every T group of every real file keeps its commands when the sheet writes it back (a change taken
// back again makes it write) and its bytes at Cancel.
TEST_F(TransmissionSheetTest, RealGroupsKeepTheirCommands)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    ForEachRealDocument([&](FakeUserInteraction& ui) {
        for (const std::string& file : WorkFilesStartingWith("[vexa]DSRCE.T")) {
            SCOPED_TRACE(file);
            const int number = std::atoi(file.c_str() + 13);
            const std::string path = WorkFile(file);
            const std::string bytes = ReadWorkFile(file);
            const std::string name = ReadGroup(path, number).Text("ID", 32);
            const std::vector<std::string> before = ReadGroup(path, number).Commands();
            WhenSheetShown(1, [](QDialog* sheet) {
                ClickTab(sheet, 10);
                TypeAndTakeBack(sheet, kTransmissionCommentsId);
                ClickText(sheet, "OK");
            });
            EXPECT_TRUE(EditTransmissionAttributes(nullptr, ui, name));
            EXPECT_EQ(ReadGroup(path, number).Commands(), before);

            WriteWorkFile(file, bytes);
            ui.Expect("Save changes before closing?", Answer::No);
            WhenSheetShown(1, [](QDialog* sheet) {
                TypeInto(sheet, 142, "x");
                ClickText(sheet, "Cancel");
            });
            EXPECT_FALSE(EditTransmissionAttributes(nullptr, ui, name));
            EXPECT_EQ(ReadWorkFile(file), bytes);
        }
    });
}

// A group with every code the sheet shows (values longer than their fields, values the lists do not
// know, subcarriers with gaps and beyond the list) keeps its commands when the sheet writes it back.
TEST_F(TransmissionSheetTest, AFullGroupKeepsItsCommands)
{
    Globals().documentEdition = 1999;
    std::string bytes = "T-1\\ID:SRC;\r\nCOMMENT:kept;\r\n";
    int i = 0;
    for (const FormField& field : TransmissionFields(1999))
        bytes += std::string("T-1\\") + field.code + ":" + (i++ % 2 == 0 ? "LONGER-THAN-ANY-FIELD-VALUE" : "Q") + ";\r\n";
    bytes += "T-1\\SCO\\N:101;\r\n";
    for (int n = 1; n <= 101; ++n)
        bytes += "T-1\\SCO1-" + std::to_string(n) + ":" + std::to_string(n) + ";\r\n" +
                 (n % 3 == 0 ? std::string() : "T-1\\SCO2-" + std::to_string(n) + ":0.25;\r\n");
    bytes += "T-1\\COM:line one\x14\x15line two;\r\nT-1\\XYZ:unknown;\r\n";
    WriteWorkFile(kTFile, bytes);
    const std::vector<std::string> before = ReadGroup(WorkFile(kTFile)).Commands();
    ui_.Expect("This group holds 101 subcarriers; only the first 99 are shown.");
    EXPECT_TRUE(RunSheet("SRC", [](QDialog* sheet) {
        ClickTab(sheet, 10);
        TypeAndTakeBack(sheet, kTransmissionCommentsId);
        ClickText(sheet, "OK");
    }));
    EXPECT_EQ(ReadGroup(WorkFile(kTFile)).Commands(), before);
}

// Transmission Attributes is enabled while the document has an RF source and opens its sheet; so do a
// double click on the source in the tree and "Edit Source Definition" of the general information sheet.
TEST_F(TransmissionSheetTest, MenuTreeAndGeneralSheetOpenTheSheet)
{
    MainWindow window;
    window.show();
    ASSERT_NO_FATAL_FAILURE(OpenDocument(dir_.File("tape.tma"), kRecorderSourceDocument));
    window.UpdateEditMenu();
    EXPECT_FALSE(window.Command(kCmdEditTransmission)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(OpenDocument(dir_.File("doc.tma"), kRfSourceDocument));
    Globals().changed = false;
    window.UpdateEditMenu();
    ASSERT_TRUE(window.Command(kCmdEditTransmission)->isEnabled());

    WhenSheetShown(1, [](QDialog* sheet) {
        TypeInto(sheet, 142, "M");
        ClickText(sheet, "OK");
    });
    window.Command(kCmdEditTransmission)->trigger();  // one RF source: chosen without asking
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(ReadGroup(WorkFile(kTFile)).Text("TID"), "M");

    WhenSheetShown(1, [](QDialog* sheet) {
        TypeInto(sheet, 142, "T");
        ClickText(sheet, "OK");
    });
    ASSERT_NO_FATAL_FAILURE(DoubleClickTreeItem("SRC"));
    EXPECT_EQ(ReadGroup(WorkFile(kTFile)).Text("TID"), "MT");

    EditFirstSourceFromGeneralSheet([](QDialog* sheet) {
        ClickTab(sheet, 2);
        ChooseEntry(Control<QComboBox>(sheet, 164), "APC");
        ClickText(sheet, "OK");
    });
    EXPECT_EQ(ReadGroup(WorkFile(kTFile)).Text("GST5"), "APC");
}

}  // namespace
}  // namespace vexa::test
