// tests/mdb/ui/database_editor_dialog_test.cpp: the database editor driven as a user would: rows added,
// edited and deleted, the table written by OK, and the file put back when no save completes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "mdb/database_table.h"
#include "mdb/measurement_db.h"
#include "mdb/text_database.h"
#include "mdb/ui/database_editor_dialog.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;

MeasurementRecord Record(const char* name, const char* parity, const char* description)
{
    MeasurementRecord record;
    record[kSlotName] = name;
    record[kSlotBitMask] = "FF";
    record[kSlotParity] = parity;
    record[26] = description;
    return record;
}

// In the row editor: double click on |line|, then type |text| (or pick it from the choices), Enter.
void SetInEditor(ModalScript& script, int line, const QString& text, QStringList* choices = nullptr)
{
    script
        .On<RowEditorDialog>("double click on line " + std::to_string(line),
                             [line](RowEditorDialog* editor) {
                                 auto* list = editor->findChild<ListViewControl*>(ControlName(kRowEditorListId));
                                 list->scrollToItem(list->topLevelItem(line));
                                 test::DoubleClickRow(list, line);
                             })
        .On<EnterValueBox>("enter " + text.toStdString(), [text, choices](EnterValueBox* box) {
            if (auto* list = box->findChild<QComboBox*>(ControlName(kValueFieldId))) {
                if (choices)
                    for (int i = 0; i < list->count(); ++i)
                        choices->push_back(list->itemText(i));
                list->setCurrentIndex(list->findText(text));
                ASSERT_EQ(list->currentText(), text);
                QTest::keyClick(list, Qt::Key_Return);
                return;
            }
            auto* edit = box->findChild<QLineEdit*>(ControlName(kValueFieldId));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        });
}

void EditorButton(ModalScript& script, int id)
{
    script.On<RowEditorDialog>(id == kRowEditorOkId ? "editor OK" : "editor Cancel", [id](RowEditorDialog* editor) {
        QTest::mouseClick(editor->findChild<QPushButton*>(ControlName(id)), Qt::LeftButton);
    });
}

// The table column of record slot |slot| in |version| (version 1 has no slots 7 to 14).
int ColumnOf(int slot, int version)
{
    return version == kDatabaseTextV1 && slot >= 15 ? slot - 8 : slot;
}

void EnterNumber(ModalScript& script, const QString& text)
{
    script.On<EnterValueBox>("enter " + text.toStdString(), [text](EnterValueBox* box) {
        auto* edit = box->findChild<QLineEdit*>(ControlName(kValueFieldId));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

class DatabaseEditorDialogTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ResetGlobals();
        ASSERT_TRUE(MakeWorkFolder(nullptr, "vexa-mdb-editor-test", false));
        Globals().databaseVersion = GetParam();
        Globals().databasePath = dir_.File(GetParam() == kDatabaseXml ? "db.xml" : "db.vxb");
        Globals().databaseEnabled = true;
    }
    void TearDown() override
    {
        ResetWorkFolder();
        DiscardAllProfiles();
        ResetGlobals();
    }
    void Write(std::vector<MeasurementRecord> records)
    {
        test::WriteFileBytes(Globals().databasePath, "");
        MeasurementDb db(GetParam());
        ASSERT_TRUE(db.Open(nullptr, Globals().databasePath));
        for (MeasurementRecord& record : records)
            ASSERT_TRUE(db.Put(record));
        ASSERT_TRUE(db.Save());
    }
    [[nodiscard]] static std::vector<std::string> Names(QWidget* dialog)
    {
        return test::ColumnTexts(ListViewById(dialog, kIdEditorList), 0);
    }
    [[nodiscard]] static int RowOf(QWidget* dialog, const char* name)
    {
        return ListViewFindRow(dialog, kIdEditorList, 0, name);
    }
    static void Click(QWidget* dialog, int id)
    {
        auto* button = dialog->findChild<QPushButton*>(ControlName(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    [[nodiscard]] static bool BackupExists() { return std::filesystem::exists(WorkFilePath("%s", kDatabaseBackupName)); }

    test::TempDir dir_;
    test::FakeUserInteraction ui_;
};

// The fields of every record of the database, in file order.
std::vector<std::vector<std::string>> ReadInOrder(int version, const std::string& path)
{
    std::vector<std::vector<std::string>> records;
    MeasurementDb db(version);
    if (!db.Open(nullptr, path) || !db.Restart())
        return records;
    MeasurementRecord record;
    while (records.size() < 1000 && db.Get(nullptr, record))
        records.emplace_back(record.fields.begin(), record.fields.end());
    return records;
}

TEST_P(DatabaseEditorDialogTest, ShowsEveryRecordSortedWithTheColumnsOfItsVersion)
{
    Write({Record("Zeta", "EV", "z"), Record("alpha", "", "a"), Record("Mid", "OD", "m")});
    DatabaseEditorDialog dialog(Globals(), ui_, nullptr);
    ASSERT_TRUE(dialog.Fill());
    // The path as the file system names it (the test folder's name may hold letters beyond ASCII).
    EXPECT_EQ(dialog.findChild<QLineEdit*>(ControlName(kIdEditorDatabasePath))->text(),
              QStringLiteral("Current Database: ") + QFile::decodeName(QByteArray::fromStdString(Globals().databasePath)));
    const int columns = GetParam() == kDatabaseTextV1 ? 28 : 36;
    EXPECT_EQ(ListViewColumnCount(&dialog, kIdEditorList), columns);
    // Version 1 has no 1553 fields: its column 7 is the field after them.
    const MeasurementFieldTable table(Globals().documentEdition);
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kIdEditorList, 7), table.GetName(GetParam() == kDatabaseTextV1 ? 15 : 7));
    EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Mid", "Zeta", "alpha"}));  // text order, case counts
    std::string cell;
    ListViewGetText(&dialog, kIdEditorList, RowOf(&dialog, "Mid"), 6, &cell);
    EXPECT_EQ(cell, "OD");
    EXPECT_FALSE(dialog.findChild<QPushButton*>(ControlName(kIdEditorEdit))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(ControlName(kIdEditorAdd))->isEnabled());
    EXPECT_FALSE(dialog.Changed());
}

TEST_P(DatabaseEditorDialogTest, AddEditAndDeleteAreWrittenByOk)
{
    Write({Record("Zeta", "EV", "z"), Record("alpha", "", "a"), Record("Mid", "OD", "m")});
    const int inputFormat = ColumnOf(kSlotBinaryFormat, GetParam());
    EditMeasurementDatabase(&ui_, Globals(), nullptr, [&] {
        DatabaseEditorDialog dialog(Globals(), ui_, nullptr);
        ASSERT_TRUE(dialog.Fill());
        dialog.show();
        QStringList parityChoices;
        QStringList formatChoices;
        {
            ModalScript script;
            SetInEditor(script, 0, QStringLiteral("NEW1"));
            SetInEditor(script, 6, QStringLiteral("NO"), &parityChoices);
            SetInEditor(script, inputFormat, QStringLiteral("UNS"), &formatChoices);
            EditorButton(script, kRowEditorOkId);
            Click(&dialog, kIdEditorAdd);
            EXPECT_TRUE(script.Done());
        }
        // Field choices lead with the one that keeps a field empty; the input formats of the edition.
        EXPECT_EQ(parityChoices, (QStringList{"(none)", "EV", "OD", "NO", "DE"}));
        EXPECT_TRUE(formatChoices.contains(QStringLiteral("BWT")));
        EXPECT_TRUE(dialog.Changed());
        test::ClickRow(ListViewById(&dialog, kIdEditorList), RowOf(&dialog, "alpha"));
        {
            ModalScript script;
            SetInEditor(script, ColumnOf(26, GetParam()), QStringLiteral("edited"));
            EditorButton(script, kRowEditorOkId);
            Click(&dialog, kIdEditorEdit);
            EXPECT_TRUE(script.Done());
        }
        test::ClickRow(ListViewById(&dialog, kIdEditorList), RowOf(&dialog, "Zeta"));
        ui_.Expect("Delete This Entry?", Answer::Yes);
        Click(&dialog, kIdEditorDelete);
        EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Mid", "alpha", "NEW1"}));
        Click(&dialog, 1);
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_FALSE(BackupExists());
    });
    EXPECT_TRUE(ui_.AllExpectationsMet());
    MeasurementRecord added;
    added[kSlotName] = "NEW1";
    added[kSlotParity] = "NO";
    added[kSlotBinaryFormat] = "UNS";  // every other choice field stays empty
    MeasurementRecord edited = Record("alpha", "", "edited");
    std::vector<std::vector<std::string>> expected;
    for (MeasurementRecord record : {Record("Mid", "OD", "m"), edited, added}) {
        if (GetParam() == kDatabaseXml)
            record[kSlotEuType] = "NON";  // the XML form gives every record a conversion type
        expected.emplace_back(record.fields.begin(), record.fields.end());
    }
    EXPECT_EQ(ReadInOrder(GetParam(), Globals().databasePath), expected);
}

TEST_P(DatabaseEditorDialogTest, CancelledAddAndSampleCountZeroAddNothing)
{
    Write({Record("Mid", "OD", "m")});
    const std::string original = test::ReadFileBytes(Globals().databasePath);
    EditMeasurementDatabase(&ui_, Globals(), nullptr, [&] {
        DatabaseEditorDialog dialog(Globals(), ui_, nullptr);
        ASSERT_TRUE(dialog.Fill());
        dialog.show();
        {
            // OK without a name is refused (the name is required); Cancel then removes the new row.
            ModalScript script;
            EditorButton(script, kRowEditorOkId);
            QString refusal;
            script.AnswerMessage(QStringLiteral("OK"), &refusal);
            EditorButton(script, kRowEditorCancelId);
            Click(&dialog, kIdEditorAdd);
            EXPECT_TRUE(script.Done());
            EXPECT_TRUE(refusal.contains(QStringLiteral("is a required field"))) << refusal.toStdString();
        }
        EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Mid"}));
        EXPECT_FALSE(dialog.Changed());
        // Sample entries appended with the count 0: nothing added, but the table counts as changed.
        ui_.Expect("This function will create sample database entries", Answer::Yes);
        ui_.ExpectWithCaptions("This database already contains data", 2);
        {
            ModalScript script;
            EnterNumber(script, QStringLiteral("0"));
            Click(&dialog, kIdEditorCreateSample);
            EXPECT_TRUE(script.Done());
        }
        EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Mid"}));
        EXPECT_TRUE(dialog.Changed());
        // Overwritten by three sample entries, then all deleted.
        ui_.Expect("This function will create sample database entries", Answer::Yes);
        ui_.ExpectWithCaptions("This database already contains data", 1);
        {
            ModalScript script;
            EnterNumber(script, QStringLiteral("3"));
            Click(&dialog, kIdEditorCreateSample);
            EXPECT_TRUE(script.Done());
        }
        EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Measurement_1", "Measurement_2", "Measurement_3"}));
        EXPECT_EQ(dialog.Rows()[1], RecordToRow(SampleRecord(2), GetParam()));
        ui_.Expect("You are about to delete all entries", Answer::Yes);
        Click(&dialog, kIdEditorDeleteAll);
        EXPECT_TRUE(Names(&dialog).empty());
        // Leaving without saving: the discard question, answered No.
        ui_.Expect("Items have changed", Answer::No);
        Click(&dialog, 2);
        EXPECT_EQ(dialog.result(), 0);
    });
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(test::ReadFileBytes(Globals().databasePath), original);
    EXPECT_FALSE(BackupExists());
}

INSTANTIATE_TEST_SUITE_P(DatabaseForms, DatabaseEditorDialogTest,
                         ::testing::Values(kDatabaseTextV1, kDatabaseTextV2, kDatabaseXml));

class DatabaseEditorRestoreTest : public DatabaseEditorDialogTest {};

// A save the file check refuses rewrites the file; leaving afterwards puts the old bytes back.
TEST_P(DatabaseEditorRestoreTest, LeavingAfterARefusedSavePutsTheFileBack)
{
    // "XX" is no parity: written straight into the file, the check refuses it.
    const std::string original = FormatTextRecordLine(Record("Bad", "XX", "b"), GetParam()) + "\r\n" +
                                 FormatTextRecordLine(Record("Good", "EV", "g"), GetParam()) + "\r\n";
    test::WriteFileBytes(Globals().databasePath, original);
    EditMeasurementDatabase(&ui_, Globals(), nullptr, [&] {
        DatabaseEditorDialog dialog(Globals(), ui_, nullptr);
        ASSERT_TRUE(dialog.Fill());
        dialog.show();
        test::ClickRow(ListViewById(&dialog, kIdEditorList), RowOf(&dialog, "Good"));
        ui_.Expect("Delete This Entry?", Answer::Yes);
        Click(&dialog, kIdEditorDelete);
        ui_.Expect("these changes have not been permanently saved");
        Click(&dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(BackupExists());
        EXPECT_EQ(test::ReadFileBytes(Globals().databasePath),
                  FormatTextRecordLine(Record("Bad", "XX", "b"), GetParam()) + "\r\n");
        // A discrete text that fails the check: named, its row selected, nothing written.
        ListViewSetText(&dialog, kIdEditorList, 0, ColumnOf(kSlotEuType, GetParam()), "DIS");
        ListViewSetText(&dialog, kIdEditorList, 0, ColumnOf(kSlotConversionData, GetParam()), "0=\"OFF");
        ui_.Expect("for measurement 'Bad'");
        Click(&dialog, 1);
        EXPECT_EQ(ListViewSelection(&dialog, kIdEditorList), 0);
        ui_.Expect("Items have changed", Answer::No);
        Click(&dialog, 2);
    });
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(test::ReadFileBytes(Globals().databasePath), original);
    EXPECT_FALSE(BackupExists());
}

TEST_P(DatabaseEditorRestoreTest, CancelWhileReadingEndsBeforeTheDialogShows)
{
    std::string bytes;
    for (int k = 1; k <= 5; ++k)
        bytes += FormatTextRecordLine(SampleRecord(k), GetParam()) + "\r\n";
    test::WriteFileBytes(Globals().databasePath, bytes);
    ui_.CancelAfterPolls(2);
    DatabaseEditorDialog dialog(Globals(), ui_, nullptr);
    EXPECT_FALSE(dialog.Fill());
    EXPECT_EQ(test::ReadFileBytes(Globals().databasePath), bytes);
}

INSTANTIATE_TEST_SUITE_P(TextForms, DatabaseEditorRestoreTest, ::testing::Values(kDatabaseTextV1, kDatabaseTextV2));

}  // namespace
}  // namespace vexa
