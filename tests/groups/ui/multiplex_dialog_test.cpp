// The multiplex/modulation dialog driven offscreen as a user drives it.
#include "groups/ui/multiplex_dialog.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/document_road.h"
#include "app/ui/main_window.h"
#include "app/ui/tmats_tree.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "document/data_sources.h"
#include "document/work_folder.h"
#include "groups/group_work_file.h"
#include "groups/ui/group_sheet_test_support.h"
#include "groups/ui/transmission_sheet.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa::test {
namespace {

constexpr const char* kMFile = "[vexa]MULT.M01";
const std::string kGroup =
    "M-1\\ID:SRC;\r\nM-1\\BB1:PCM/SCO;\r\nM-1\\BSG1:ANA;\r\nM-1\\BB\\MN:TEMP1;\r\nCOMMENT:kept;\r\n"
    "M-1\\SI\\N:1;\r\nM-1\\SI1-1:1;\r\nM-1\\SI2-1:PCM;\r\nM-1\\SI\\DLN-1:LINK;\r\nM-1\\XYZ:unknown;\r\n"
    "M-1\\SO:Y;\r\n";

GroupWorkFile ReadGroup(const std::string& path, int number = 1) { return ReadGroupFile('M', path, number); }

template <typename T = QWidget>
T* In(QWidget* dialog, int id)
{
    T* control = qobject_cast<T*>(ControlById(dialog, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

void TypeInto(QWidget* dialog, int id, const QString& text)
{
    QWidget* control = In(dialog, id);
    QTest::mouseClick(control, Qt::LeftButton);
    QTest::keyClicks(control, text);
}

// Once a row editor other than |previous| is the visible modal window, |act| gets it.
void WhenShownOtherThan(QPointer<RowEditorDialog> previous, std::function<void(RowEditorDialog*)> act,
                        int triesLeft = 1000)
{
    QTimer::singleShot(1, [previous, act = std::move(act), triesLeft]() mutable {
        auto* editor = qobject_cast<RowEditorDialog*>(QApplication::activeModalWidget());
        if (editor != nullptr && editor->isVisible() && editor != previous.data()) {
            act(editor);
            return;
        }
        if (triesLeft > 0)
            WhenShownOtherThan(previous, std::move(act), triesLeft - 1);
        else
            ADD_FAILURE() << "the row editor never opened again";
    });
}

class MultiplexDialogTest : public GroupSheetTest {
protected:
    bool Run(const std::string& source, std::function<void(MultiplexDialog*)> script)
    {
        WhenShown<MultiplexDialog>(std::move(script));
        return EditMultiplexModulation(nullptr, ui_, source);
    }
};

// The dialog shows the group (the baseband name as a measurement for an analog signal); changed fields
// reach their commands; the commands it does not show survive the OK.
TEST_F(MultiplexDialogTest, EditsReachTheirCommandsAndUnknownCommandsSurvive)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kMFile, kGroup);
    QString title;
    QString box;
    QString name;
    QString baseband;
    std::vector<std::string> types;
    bool hidden = false;
    EXPECT_TRUE(Run("SRC", [&](MultiplexDialog* dialog) {
        title = dialog->windowTitle();
        box = In<QGroupBox>(dialog, kBasebandNameBoxId)->title();
        name = In<QPushButton>(dialog, kBasebandNameButtonId)->text();
        baseband = In<QComboBox>(dialog, 322)->currentText();
        types = ColumnTexts(In<QTreeWidget>(dialog, kMultiplexListId), 1);
        TypeInto(dialog, 328, "12.5");
        ChooseEntry(In<QComboBox>(dialog, 322), "OTHER");
        hidden = !In(dialog, kBasebandNameButtonId)->isVisibleTo(dialog);
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
    }));
    EXPECT_EQ(title, "Multiplex/Modulation - Data Source: SRC");
    EXPECT_EQ(box, "Measurement Name");
    EXPECT_EQ(name, "TEMP1");
    EXPECT_EQ(baseband, "ANALOG");
    EXPECT_EQ(types, std::vector<std::string>{"PCM"});
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(Globals().changed);
    const GroupWorkFile group = ReadGroup(WorkFile(kMFile));
    EXPECT_EQ(group.Text("RC"), "12.5");
    EXPECT_EQ(group.Text("BSG1"), "OTH");
    EXPECT_FALSE(group.StoredValue("BB\\MN").has_value());
    for (const auto& [code, value] : std::vector<std::pair<const char*, const char*>>{
             {"ID", "SRC"}, {"BB1", "PCM/SCO"}, {"SI\\N", "1"}, {"SI1-1", "1"}, {"SI2-1", "PCM"},
             {"SI\\DLN-1", "LINK"}, {"XYZ", "unknown"}, {"SO", "Y"}})
        EXPECT_EQ(group.Text(code), value) << code;
    EXPECT_FALSE(group.StoredValue("SI3-1").has_value());  // the row was not edited
    EXPECT_NE(ReadWorkFile(kMFile).find("COMMENT:kept;"), std::string::npos);
}

// OK without a change and Cancel after one (not saved) leave the bytes alone; a missing group opens
// with PCM and a change creates it with the source's name first and the subcarrier count.
TEST_F(MultiplexDialogTest, UnchangedOkCancelAndANewGroup)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kMFile, kGroup);
    EXPECT_FALSE(Run("SRC", [](MultiplexDialog* dialog) { QTest::mouseClick(In(dialog, 1), Qt::LeftButton); }));
    EXPECT_EQ(ReadWorkFile(kMFile), kGroup);
    ui_.Expect("Save changes before closing?", Answer::No);
    EXPECT_FALSE(Run("SRC", [](MultiplexDialog* dialog) {
        TypeInto(dialog, 328, "1");
        QTest::mouseClick(In(dialog, 2), Qt::LeftButton);
    }));
    EXPECT_EQ(ReadWorkFile(kMFile), kGroup);

    ui_.Expect("Previous 'Multiplex/Modulation (M)' TMATS definition was not found. Creating new definition");
    QString baseband;
    EXPECT_TRUE(Run("OTHERSRC", [&](MultiplexDialog* dialog) {
        baseband = In<QComboBox>(dialog, 322)->currentText();
        TypeInto(dialog, 321, "50");
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
    }));
    EXPECT_EQ(baseband, "PCM");
    EXPECT_EQ(ReadWorkFile("[vexa]MULT.M02"), "M-2\\ID:OTHERSRC;\nM-2\\BB3:50;\nM-2\\BSG1:PCM;\nM-2\\SI\\N:0;\n");
}

// The subcarrier count is written at every OK after a change, 0 included, also for a group that never
// stated it.
TEST_F(MultiplexDialogTest, SubcarrierCountIsAlwaysWritten)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kMFile, "M-1\\ID:SRC;\r\nM-1\\BSG1:PCM;\r\nM-1\\BB3:10;\r\n");
    EXPECT_TRUE(Run("SRC", [](MultiplexDialog* dialog) {
        TypeInto(dialog, 321, "0");
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
    }));
    const GroupWorkFile group = ReadGroup(WorkFile(kMFile));
    EXPECT_EQ(group.Text("BB3"), "100");
    ASSERT_TRUE(group.StoredValue("SI\\N").has_value());
    EXPECT_EQ(group.Text("SI\\N"), "0");
}

// A baseband signal type no entry stands for is announced and becomes PCM, which OK writes.
TEST_F(MultiplexDialogTest, UnknownBasebandTypeBecomesPcm)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kMFile, "M-1\\ID:SRC;\r\nM-1\\BSG1:XX;\r\n");
    ui_.Expect("Unable to determine Baseband Signal Type. Setting default to PCM.");
    EXPECT_TRUE(Run("SRC", [](MultiplexDialog* dialog) { QTest::mouseClick(In(dialog, 1), Qt::LeftButton); }));
    EXPECT_EQ(ReadGroup(WorkFile(kMFile)).Text("BSG1"), "PCM");
}

// A write that fails is reported and keeps the dialog open with its entries; a second OK saves.
TEST_F(MultiplexDialogTest, FailedWriteKeepsTheDialogOpen)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kMFile, kGroup);
    const std::string path = WorkFile(kMFile);
    ui_.Expect("Unable to open Multiplex Definition File. Operation Aborted");
    bool stillOpen = false;
    EXPECT_TRUE(Run("SRC", [&](MultiplexDialog* dialog) {
        TypeInto(dialog, 328, "7");
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
        stillOpen = dialog->isVisible();
        std::filesystem::remove(path);
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
    }));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ReadGroup(path).Text("RC"), "7");
    EXPECT_EQ(ReadGroup(path).Text("ID"), "SRC");
}

// The baseband data link name: a new name renames the link everywhere and Cancel is disabled; a name
// a PCM link already has is refused and the old one stays.
TEST_F(MultiplexDialogTest, BasebandLinkNameRenamesTheLink)
{
    ASSERT_NO_FATAL_FAILURE(OpenDocument(dir_.File("doc.tma"),
                                         kRfSourceDocument +
                                             "M-1\\ID:SRC;\r\nM-1\\BSG1:PCM;\r\nM-1\\BB\\DLN:LINK1;\r\nP-1\\DLN:LINK1;\r\n"
                                             "P-1\\TF:ONE;\r\nP-2\\DLN:LINK2;\r\nP-2\\TF:ONE;\r\n"));
    const std::string mFile = kMFile;
    ui_.ExpectText("Enter Data Link Name", "LINK2");
    ui_.Expect("This Data Link name already exists. Please choose another name.");
    ui_.ExpectText("Enter Data Link Name", "NEWLINK");
    QString refused;
    QString renamed;
    bool cancelEnabled = true;
    EXPECT_TRUE(Run("SRC", [&](MultiplexDialog* dialog) {
        QTest::mouseClick(In(dialog, kBasebandNameButtonId), Qt::LeftButton);
        refused = In<QPushButton>(dialog, kBasebandNameButtonId)->text();
        QTest::mouseClick(In(dialog, kBasebandNameButtonId), Qt::LeftButton);
        renamed = In<QPushButton>(dialog, kBasebandNameButtonId)->text();
        cancelEnabled = In(dialog, 2)->isEnabled();
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
    }));
    EXPECT_EQ(refused, "LINK1");
    EXPECT_EQ(renamed, "NEWLINK");
    EXPECT_FALSE(cancelEnabled);
    EXPECT_EQ(ReadGroup(WorkFile(mFile)).Text("BB\\DLN"), "NEWLINK");
    EXPECT_NE(ReadWorkFile("[vexa]PCMFMT.P01").find("DLN:NEWLINK;"), std::string::npos);
}

// A subcarrier's data link name: a name a PCM link has is refused and the row editor opens again; a
// new one renames the link in every group, disables Cancel and is written with the row.
TEST_F(MultiplexDialogTest, SubcarrierLinkNameRenamesTheLink)
{
    Globals().documentEdition = 2004;
    WriteWorkFile(kMFile, kGroup);
    WriteWorkFile("[vexa]PCMFMT.P01", "P-1\\DLN:PLINK;\r\n");
    WriteWorkFile("[vexa]MULT.M02", "M-2\\ID:OTHER;\r\nM-2\\BB\\DLN:LINK;\r\n");
    ui_.Expect("This Data Link name already exists. Please choose another name.");
    const auto typeName = [](const QString& name) {
        return [name](RowEditorDialog* editor) {
            AnswerValueBox(name);
            DoubleClickRow(ListViewById(editor, kRowEditorListId), 5);
            QTest::mouseClick(ControlById(editor, kRowEditorOkId), Qt::LeftButton);
        };
    };
    bool cancelEnabled = true;
    std::vector<std::string> names;
    EXPECT_TRUE(Run("SRC", [&](MultiplexDialog* dialog) {
        ClickRow(In<QTreeWidget>(dialog, kMultiplexListId), 0);
        WhenShown<RowEditorDialog>([&](RowEditorDialog* first) {
            QPointer<RowEditorDialog> refused(first);
            WhenShownOtherThan(refused, typeName("LINK2"));
            typeName("PLINK")(first);
        });
        QTest::mouseClick(In(dialog, kMultiplexEditId), Qt::LeftButton);
        names = ColumnTexts(In<QTreeWidget>(dialog, kMultiplexListId), 5);
        cancelEnabled = In(dialog, 2)->isEnabled();
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
    }));
    EXPECT_EQ(names, std::vector<std::string>{"LINK2"});
    EXPECT_FALSE(cancelEnabled);
    EXPECT_EQ(ReadGroup(WorkFile(kMFile)).Text("SI\\DLN-1"), "LINK2");
    EXPECT_EQ(ReadGroup(WorkFile("[vexa]MULT.M02"), 2).Text("BB\\DLN"), "LINK2");
    EXPECT_EQ(ReadWorkFile("[vexa]PCMFMT.P01"), "P-1\\DLN:PLINK;\r\n");
}

// Every M group of every real file keeps its commands when the dialog writes it back (a change taken
// back again makes it write) and its bytes at Cancel.
TEST_F(MultiplexDialogTest, RealGroupsKeepTheirCommands)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    int edited = 0;
    ForEachRealDocument([&](FakeUserInteraction& ui) {
        for (const std::string& file : WorkFilesStartingWith("[vexa]MULT.M")) {
            SCOPED_TRACE(file);
            const int number = std::atoi(file.c_str() + 12);
            const std::string path = WorkFile(file);
            const std::string bytes = ReadWorkFile(file);
            const std::string name = ReadGroup(path, number).Text("ID", 32);
            const std::vector<std::string> before = ReadGroup(path, number).Commands();
            WhenShown<MultiplexDialog>([](MultiplexDialog* dialog) {
                TypeAndTakeBack(dialog, kMultiplexCommentsId);
                QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
            });
            EXPECT_TRUE(EditMultiplexModulation(nullptr, ui, name));
            // Every command stays; a group that did not state its subcarrier count gets it (when the dialog
            // edits this group: a group without a source name is not found by it).
            std::multiset<std::string> expected(before.begin(), before.end());
            const std::string count = "M-" + std::to_string(number) + "\\SI\\N:";
            if (FindDataSource(nullptr, name, 'M') == number &&
                std::none_of(before.begin(), before.end(),
                             [&count](const std::string& command) { return command.rfind(count, 0) == 0; }))
                expected.insert(count + "0;");
            const std::vector<std::string> after = ReadGroup(path, number).Commands();
            EXPECT_EQ(std::multiset<std::string>(after.begin(), after.end()), expected);

            WriteWorkFile(file, bytes);
            ui.Expect("Save changes before closing?", Answer::No);
            WhenShown<MultiplexDialog>([](MultiplexDialog* dialog) {
                TypeInto(dialog, 328, "x");
                QTest::mouseClick(In(dialog, 2), Qt::LeftButton);
            });
            EXPECT_FALSE(EditMultiplexModulation(nullptr, ui, name));
            EXPECT_EQ(ReadWorkFile(file), bytes);
            ++edited;
        }
    });
    EXPECT_GT(edited, 0);
}

// Multiplexing/Modulation is enabled with a data source and opens the dialog; so do a double click on
// the tree's multiplex item and the transmission sheet's "Edit Multiplex Info" button.
TEST_F(MultiplexDialogTest, MenuTreeAndTransmissionSheetOpenTheDialog)
{
    MainWindow window;
    window.show();
    window.UpdateEditMenu();
    EXPECT_FALSE(window.Command(kCmdEditMultiplex)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(OpenDocument(dir_.File("doc.tma"), kRfSourceDocument + "M-1\\ID:SRC;\r\nM-1\\BSG1:PCM;\r\n"));
    Globals().changed = false;
    window.UpdateEditMenu();
    ASSERT_TRUE(window.Command(kCmdEditMultiplex)->isEnabled());
    WhenShown<MultiplexDialog>([](MultiplexDialog* dialog) {
        TypeInto(dialog, 328, "1");
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
    });
    window.Command(kCmdEditMultiplex)->trigger();  // one source: chosen without asking
    EXPECT_TRUE(Globals().changed);
    EXPECT_EQ(ReadGroup(WorkFile(kMFile)).Text("RC"), "1");

    WhenShown<MultiplexDialog>([](MultiplexDialog* dialog) {
        TypeInto(dialog, 328, "2");
        QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
    });
    ASSERT_NO_FATAL_FAILURE(DoubleClickTreeItem("Multiplex/Modulation Definition"));
    EXPECT_EQ(ReadGroup(WorkFile(kMFile)).Text("RC"), "12");

    WhenSheetShown(1, [](QDialog* sheet) {
        WhenShown<MultiplexDialog>([](MultiplexDialog* dialog) {
            ChooseEntry(In<QComboBox>(dialog, 327), "No");
            QTest::mouseClick(In(dialog, 1), Qt::LeftButton);
        });
        ClickButton(sheet, kEditMultiplexButtonId);
        ClickText(sheet, "OK");
    });
    FakeUserInteraction sheetUi;
    EXPECT_TRUE(EditTransmissionAttributes(nullptr, sheetUi, "SRC"));  // the dialog's OK counts as a change
    EXPECT_EQ(ReadGroup(WorkFile(kMFile)).Text("SO"), "N");
}

}  // namespace
}  // namespace vexa::test
