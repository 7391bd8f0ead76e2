// tests/mdb/ui/select_measurement_dialog_test.cpp: choosing a measurement of the database in use, over
// each form of the database, as a user would: the list, Find, OK, double click, Cancel, another database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "document/app_globals.h"
#include "mdb/measurement_db.h"
#include "mdb/ui/select_database_dialog.h"
#include "mdb/ui/select_measurement_dialog.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

using test::ModalScript;

// A record with a value in every slot the text version 1 keeps and in the 1553 slots.
MeasurementRecord FullRecord(const std::string& name, const std::string& mask)
{
    MeasurementRecord record;
    record[kSlotName] = name;
    record[kSlotWordLength] = "12";
    record[kSlotBitMask] = mask;
    record[kSlotTransferOrder] = "L";
    record[kSlotParityTransferOrder] = "T";
    record[kSlotParity] = "OD";
    record[8] = "2";
    record[10] = "17";
    record[26] = "a description";
    record[27] = "DEG C";
    record[kSlotEuType] = "NON";
    return record;
}

class SelectMeasurementDialogTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ResetGlobals();
        globals_.iniPath = dir_.File("vexa.ini");
        globals_.databaseVersion = GetParam();
        globals_.databasePath = dir_.File(GetParam() == kDatabaseXml ? "db.xml" : "db.vxb");
        globals_.databaseEnabled = true;
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGlobals();
    }
    void Write(const std::string& path, std::vector<MeasurementRecord> records)
    {
        test::WriteFileBytes(path, "");
        MeasurementDb db(GetParam());
        ASSERT_TRUE(db.Open(nullptr, path));
        for (MeasurementRecord& record : records)
            ASSERT_TRUE(db.Put(record));
        ASSERT_TRUE(db.Save());
    }
    static ListViewControl* List(QWidget* dialog) { return dialog->findChild<ListViewControl*>(ControlName(kIdPickList)); }
    static QPushButton* Button(QWidget* dialog, int id) { return dialog->findChild<QPushButton*>(ControlName(id)); }

    test::TempDir dir_;
    AppGlobals globals_;
    test::FakeUserInteraction ui_;
};

// The list holds every record's name and mask sorted by name, the first row selected; Find scrolls to
// the first name it begins (without case) and leaves the selection; a double click takes the row's name,
// and the chosen record comes back whole.
TEST_P(SelectMeasurementDialogTest, ListsEveryRecordAndTakesTheChosenOne)
{
    std::vector<MeasurementRecord> records;
    for (int n = 150; n >= 1; --n)
        records.push_back(FullRecord(FormatText("m%03d", n), n % 2 ? "FW" : "1111000011110000"));
    records.push_back(FullRecord("Zeta", ""));
    records.push_back(FullRecord("ALPHA", "1010"));
    Write(globals_.databasePath, records);

    SelectMeasurementDialog dialog(globals_, ui_, nullptr);
    dialog.Fill();
    dialog.resize(420, 360);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Measurement From Database"));
    EXPECT_EQ(Button(&dialog, kIdPickDatabasePath)->text().toStdString(), globals_.databasePath);
    ListViewControl* list = List(&dialog);
    ASSERT_EQ(ListViewColumnCount(&dialog, kIdPickList), 2);
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kIdPickList, 0), "Measurement");
    EXPECT_EQ(ListViewGetColumnTitle(&dialog, kIdPickList, 1), "BitMask");
    const std::vector<std::string> names = test::ColumnTexts(list, 0);
    ASSERT_EQ(names.size(), 152u);
    EXPECT_EQ(names[0], "ALPHA");
    EXPECT_EQ(names[1], "Zeta");  // text order: capitals first
    EXPECT_EQ(names[2], "m001");
    EXPECT_EQ(names[151], "m150");
    EXPECT_EQ(test::ColumnTexts(list, 1)[0], "1010");
    EXPECT_EQ(test::ColumnTexts(list, 1)[1], "");
    EXPECT_EQ(test::ColumnTexts(list, 1)[3], "1111000011110000");
    EXPECT_EQ(test::SelectedLines(list), std::vector<int>{0});
    EXPECT_TRUE(Button(&dialog, 1)->isEnabled());

    auto* find = dialog.findChild<QLineEdit*>(ControlName(kIdPickFind));
    ASSERT_NE(find, nullptr);
    QTest::keyClicks(find, "M14");
    const QRect shown = list->viewport()->rect();
    EXPECT_TRUE(shown.intersects(list->visualItemRect(list->topLevelItem(141))));  // m140
    EXPECT_FALSE(shown.intersects(list->visualItemRect(list->topLevelItem(0))));
    EXPECT_EQ(test::SelectedLines(list), std::vector<int>{0});
    // A text no name begins with, and deleting the text, leave the list where it is.
    const int scrolled = list->verticalScrollBar()->value();
    QTest::keyClicks(find, "x");
    find->clear();
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(test::SelectedLines(list), std::vector<int>{0});

    test::DoubleClickRow(list, 141);
    QTRY_COMPARE(dialog.result(), 1);
    EXPECT_EQ(dialog.ChosenName(), "m140");

    // The same choice through the function the editors call: the record comes back whole.
    ModalScript script;
    script.On<SelectMeasurementDialog>("choose Zeta", [](SelectMeasurementDialog* shownDialog) {
        ListViewSelect(shownDialog, kIdPickList, 1);
        QTest::mouseClick(shownDialog->findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
    });
    const std::optional<MeasurementRecord> chosen = ChooseDatabaseRecord(nullptr, ui_, globals_);
    EXPECT_TRUE(script.Done());
    ASSERT_TRUE(chosen.has_value());
    MeasurementRecord expected = FullRecord("Zeta", "");
    if (GetParam() == kDatabaseTextV1) {
        expected[8] = "";  // version 1 keeps no 1553 fields
        expected[10] = "";
    }
    for (int slot = 0; slot < kRecordSlots; ++slot)
        EXPECT_EQ((*chosen)[slot], expected[slot]) << "slot " << slot;
}

// An empty database: an empty list with its two columns and OK disabled; Cancel chooses nothing.
TEST_P(SelectMeasurementDialogTest, NothingToChooseAndCancelChooseNothing)
{
    Write(globals_.databasePath, {});
    {
        ModalScript script;
        script.On<SelectMeasurementDialog>("Cancel", [](SelectMeasurementDialog* dialog) {
            EXPECT_EQ(ListViewCount(dialog, kIdPickList), 0);
            EXPECT_EQ(ListViewColumnCount(dialog, kIdPickList), 2);
            EXPECT_FALSE(dialog->findChild<QPushButton*>(ControlName(1))->isEnabled());
            QTest::mouseClick(dialog->findChild<QPushButton*>(ControlName(2)), Qt::LeftButton);
        });
        std::string name = "left over";
        EXPECT_EQ(SelectDatabaseMeasurement(nullptr, ui_, globals_, name), 0);
        EXPECT_TRUE(name.empty());
        EXPECT_TRUE(script.Done());
    }
    // Cancel with records and a selection chooses nothing as well.
    Write(globals_.databasePath = dir_.File("full.db"), {FullRecord("ONE", "FW")});
    ModalScript script;
    script.On<SelectMeasurementDialog>("Cancel", [](SelectMeasurementDialog* dialog) {
        EXPECT_EQ(ListViewSelection(dialog, kIdPickList), 0);
        QTest::mouseClick(dialog->findChild<QPushButton*>(ControlName(2)), Qt::LeftButton);
    });
    EXPECT_FALSE(ChooseDatabaseRecord(nullptr, ui_, globals_).has_value());
}

// The path button chooses another database, whose measurements the list then shows.
TEST_P(SelectMeasurementDialogTest, AnotherDatabaseChosenFromThePathButtonIsListed)
{
    Write(globals_.databasePath, {FullRecord("FIRST", "FW")});
    const std::string other = dir_.File(GetParam() == kDatabaseXml ? "other.xml" : "other.vxb");
    Write(other, {FullRecord("SECOND", "11"), FullRecord("THIRD", "1")});
    SelectMeasurementDialog dialog(globals_, ui_, nullptr);
    dialog.Fill();
    dialog.show();
    EXPECT_EQ(test::ColumnTexts(List(&dialog), 0), std::vector<std::string>{"FIRST"});
    ModalScript script;
    script.On<SelectDatabaseDialog>("another file", [other](SelectDatabaseDialog* choose) {
        auto* path = choose->findChild<QLineEdit*>(ControlName(kIdDatabasePath));
        path->selectAll();
        test::TypeText(path, QString::fromStdString(other));
        QTest::mouseClick(choose->findChild<QPushButton*>(ControlName(kIdDatabaseOk)), Qt::LeftButton);
    });
    QTest::mouseClick(Button(&dialog, kIdPickDatabasePath), Qt::LeftButton);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(globals_.databasePath, other);
    EXPECT_EQ(Button(&dialog, kIdPickDatabasePath)->text().toStdString(), other);
    EXPECT_EQ(test::ColumnTexts(List(&dialog), 0), (std::vector<std::string>{"SECOND", "THIRD"}));
    EXPECT_EQ(test::SelectedLines(List(&dialog)), std::vector<int>{0});
    EXPECT_EQ(IniFile(globals_.iniPath).GetText(kSectionVexa, "MDB", ""), other);
}

INSTANTIATE_TEST_SUITE_P(DatabaseForms, SelectMeasurementDialogTest,
                         ::testing::Values(kDatabaseTextV1, kDatabaseTextV2, kDatabaseXml));

// The database buttons of the editors follow the database's on/off setting.
TEST(EnableDatabaseControlTest, FollowsTheSetting)
{
    QWidget dialog;
    auto* button = WithId(new QPushButton(&dialog), kIdDatabaseButton);
    AppGlobals globals;
    for (const bool enabled : {true, false, true}) {
        globals.databaseEnabled = enabled;
        EnableDatabaseControl(&dialog, kIdDatabaseButton, globals);
        EXPECT_EQ(button->isEnabled(), enabled);
    }
    EnableDatabaseControl(&dialog, 4711, globals);  // no such control: nothing happens
}

}  // namespace
}  // namespace vexa
