// The bus measurement and location dialogs, reached from the Edit Bus Message sheet's measurements page and
// driven offscreen as a user drives them.
#include "bus/ui/bus_measurement_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "bus/ui/bus_list_dialog.h"
#include "bus/ui/bus_message_sheet.h"
#include "bus/ui/bus_sheet.h"
#include "bus/ui/bus_ui_test_support.h"
#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/open_save_fixture.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/pcm_sheet_test_support.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/list_user_actions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

constexpr const char* kBFile = "[vexa]PCM1553.B01";
const std::string& kGroup = kOneMessageBusGroup;

class BusMeasurementTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Globals().documentEdition = 2009;
        ThePcmStream().dataLinkName = "BUS1";
        WriteWorkFile(kBFile, kGroup);
    }
    void TearDown() override
    {
        ++StepGeneration();
        DocumentTest::TearDown();
    }
    // Opens the measurements page of bus 1's message 1 through the bus list and the Edit Bus sheet, runs
    // |script| on it and OKs every window on the way back.
    bool RunOnMeasurements(std::function<void(QDialog* message, QWidget* page)> script)
    {
        WhenShown<BusListDialog>([script = std::move(script)](BusListDialog* list) {
            EditBusMessage(list, 0, 0, [script](QDialog* message) {
                ClickTab(message, 2);
                script(message, PropertySheetPage(2));
                ClickText(message, "OK");
            });
            Click(list, 1);
        });
        return EditBusLink(nullptr, ui_, "BUS1");
    }
    FakeUserInteraction ui_;
};

// A new measurement: the conversion button wants a name first (message 326); with a name it opens the
// data conversion sheet of that name, whose OK makes its conversion. A location added with "Yes" for
// the full word shows "FW" and a disabled mask; OK stores the measurement after SPEED with its keys.
TEST_F(BusMeasurementTest, ANewMeasurementWithALocationAndAConversion)
{
    std::string sheetTitle, shownMask;
    bool maskEnabled = true;
    std::vector<std::string> locations, names;
    ui_.Expect("Please enter a measurement name first.");
    ui_.AllowAnyMessage(Answer::No);
    EXPECT_TRUE(RunOnMeasurements([&](QDialog*, QWidget* page) {
        WhenShown<BusMeasurementDialog>([&](BusMeasurementDialog* dialog) {
            Click(dialog, kMeasurementConversionId);  // no name yet
            auto* name = qobject_cast<QLineEdit*>(ControlById(dialog, kMeasurementNameId));
            name->setFocus();
            QTest::keyClicks(name, "ALT1");
            ChooseEntry(ComboOf(dialog, kMeasurementParityId), "EVEN");
            WhenShown<BusLocationDialog>([&](BusLocationDialog* location) {
                AnswerValueBox("5");
                Click(location, kLocationWordId);
                // On the button's mark, where a user clicks it.
                QWidget* yes = ControlById(location, kLocationFullYesId);
                QTest::mouseClick(yes, Qt::LeftButton, Qt::NoModifier, QPoint(6, yes->height() / 2));
                auto* mask = qobject_cast<QLineEdit*>(ControlById(location, kLocationMaskId));
                shownMask = mask->text().toStdString();
                maskEnabled = mask->isEnabled();
                Click(location, 1);
            });
            Click(dialog, kBusLocationAddId);
            locations = ListRows(dialog, kBusLocationListId);
            WhenSheetShown(3, [&](QDialog* conversion) {
                sheetTitle = conversion->windowTitle().toStdString();
                ClickText(conversion, "OK");
            });
            Click(dialog, kMeasurementConversionId);
            Click(dialog, 1);
        });
        Click(page, kMeasurementAddId);
        auto* list = qobject_cast<QListWidget*>(ControlById(page, kMeasurementListId));
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
    }));
    EXPECT_EQ(shownMask, "FW");
    EXPECT_FALSE(maskEnabled);
    EXPECT_EQ(locations, (std::vector<std::string>{"5|FW|MSB|1"}));
    EXPECT_NE(sheetTitle.find("ALT1"), std::string::npos) << sheetTitle;
    std::string path;
    EXPECT_TRUE(FindConversionFile("ALT1", &path));
    EXPECT_EQ(names, (std::vector<std::string>{"SPEED", "ALT1"}));
    const std::string group = ReadWorkFile(kBFile);
    for (const char* line : {"B-1\\MN\\N-1-1:2", "B-1\\MN-1-1-2:ALT1", "B-1\\MN1-1-1-2:EV", "B-1\\MT-1-1-2:D",
                             "B-1\\NML\\N-1-1-2:1", "B-1\\MWN-1-1-2-1:5", "B-1\\MBM-1-1-2-1:FW",
                             "B-1\\MTO-1-1-2-1:MSB", "B-1\\MFP-1-1-2-1:1", "B-1\\MN-1-1-1:SPEED",
                             "B-1\\MN1-1-1-1:OD", "B-1\\MWN-1-1-1-1:2"})
        EXPECT_TRUE(HasLine(group, line)) << line << "\n" << group;
}

// Editing SPEED shows its stored values; a name another entry has is refused with message 321, and one
// another data link uses with message 455; deleting its location and OK leaves it without locations.
TEST_F(BusMeasurementTest, AnExistingMeasurementShowsItsValuesAndRefusesATakenName)
{
    ThePcmStream().pGroupNumber = 1;
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "ELSEWHERE", 4));
    ASSERT_TRUE(RegisterMeasurementName(nullptr, "SPEED", 1));
    std::vector<std::string> shown;
    ui_.Expect("This measurement name number or name is already defined");
    ui_.Expect("Measurement 'ELSEWHERE' is already being used in stream #4");
    EXPECT_TRUE(RunOnMeasurements([&](QDialog*, QWidget* page) {
        auto* list = qobject_cast<QListWidget*>(ControlById(page, kMeasurementListId));
        list->addItem("OTHER");  // as if another measurement were listed
        WhenShown<BusMeasurementDialog>([&](BusMeasurementDialog* dialog) {
            shown = {qobject_cast<QLineEdit*>(ControlById(dialog, kMeasurementNameId))->text().toStdString(),
                     ComboOf(dialog, kMeasurementParityId)->currentText().toStdString(),
                     ComboOf(dialog, kMeasurementParityOrderId)->currentText().toStdString(),
                     ComboOf(dialog, kMeasurementTypeId)->currentText().toStdString()};
            for (const std::string& row : ListRows(dialog, kBusLocationListId))
                shown.push_back(row);
            auto* name = qobject_cast<QLineEdit*>(ControlById(dialog, kMeasurementNameId));
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, "OTHER");
            Click(dialog, 1);
            name->selectAll();
            QTest::keyClicks(name, "ELSEWHERE");
            Click(dialog, 1);
            name->selectAll();
            QTest::keyClicks(name, "SPEED2");
            ClickRow(ListViewById(dialog, kBusLocationListId), 0);
            Click(dialog, kBusLocationDeleteId);
            Click(dialog, 1);
        });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(0)).center());
        Click(page, kMeasurementEditId);
        delete list->takeItem(1);
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"SPEED", "ODD", "Trails Word", "Data Word", "2|FW|MSB|1"}));
    const std::string group = ReadWorkFile(kBFile);
    for (const char* line : {"B-1\\MN\\N-1-1:1", "B-1\\MN-1-1-1:SPEED2", "B-1\\NML\\N-1-1-1:0"})
        EXPECT_TRUE(HasLine(group, line)) << line << "\n" << group;
    EXPECT_EQ(group.find("MWN-1-1-1-1"), std::string::npos) << group;
    EXPECT_EQ(MeasurementNameLinkNumber("SPEED2"), 1);
    EXPECT_EQ(MeasurementNameLinkNumber("SPEED"), 0);
    EXPECT_EQ(MeasurementNameLinkNumber("ELSEWHERE"), 4);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Cancel of the message sheet after a measurement was deleted puts the store back: OK of the changed
// bus and of the bus list write SPEED with its location.
TEST_F(BusMeasurementTest, CancelOfTheMessageSheetKeepsADeletedMeasurement)
{
    std::vector<std::string> namesAfterDelete;
    ui_.Expect("Delete This Entry?", Answer::Yes);
    ui_.Expect("all changes will be lost", Answer::No);  // the message sheet's Cancel: discard
    WhenShown<BusListDialog>([&](BusListDialog* list) {
        WhenSheetShown(1, [&](QDialog* sheet) {
            ClickTab(sheet, 2);
            WhenSheetShown(2, [&](QDialog* message) {
                ClickTab(message, 2);
                auto* names = qobject_cast<QListWidget*>(ControlById(PropertySheetPage(2), kMeasurementListId));
                QTest::mouseClick(names->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  names->visualItemRect(names->item(0)).center());
                Click(PropertySheetPage(2), kMeasurementDeleteId);
                namesAfterDelete.push_back(std::to_string(names->count()));
                ClickText(message, "Cancel");
            });
            ClickRow(ListViewById(PropertySheetPage(2), kBusMessageListId), 0);
            Click(PropertySheetPage(2), kBusMessageEditId);
            // A change of the bus itself: its OK stores the store as it then is.
            sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
            ClickTab(sheet, 1);
            auto* name = qobject_cast<QLineEdit*>(ControlById(PropertySheetPage(1), kBusNameId));
            QTest::mouseClick(name, Qt::LeftButton);
            QTest::keyClick(name, Qt::Key_End);
            QTest::keyClicks(name, " X");
            ClickText(sheet, "OK");
        });
        ClickRow(ListViewById(list, kBusListId), 0);
        Click(list, kBusEditId);
        Click(list, 1);
    });
    EXPECT_TRUE(EditBusLink(nullptr, ui_, "BUS1"));
    EXPECT_EQ(namesAfterDelete, std::vector<std::string>{"0"});
    const std::string group = ReadWorkFile(kBFile);
    for (const char* line : {"B-1\\BNA-1:Only X", "B-1\\MN\\N-1-1:1", "B-1\\MN-1-1-1:SPEED", "B-1\\MWN-1-1-1-1:2"})
        EXPECT_TRUE(HasLine(group, line)) << line << "\n" << group;
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// A measurement renamed in its dialog takes its conversion to the new name, and a deleted one takes
// its conversion away, when the bus list's OK keeps the edit; a rename in a message sheet that is then
// cancelled is forgotten: the measurement deleted afterwards takes its conversion away.
TEST_F(BusMeasurementTest, RenamesAndDeletesReachTheConversionAtOk)
{
    enum class Step { Delete, Rename, RenameCancelled };
    for (const Step step : {Step::Delete, Step::RenameCancelled, Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        ResetConversionStore();
        ASSERT_TRUE(CreateConversionFromDefaults("SPEED", false));
        WriteWorkFile(kBFile, kGroup);
        FakeUserInteraction ui;
        if (step == Step::RenameCancelled)
            ui.Expect("all changes will be lost", Answer::No);  // the message sheet's Cancel: discard
        ui.AllowAnyMessage(Answer::Yes);
        WhenShown<BusListDialog>([step](BusListDialog* list) {
            WhenSheetShown(1, [step](QDialog* sheet) {
                ClickTab(sheet, 2);
                WhenSheetShown(2, [step](QDialog* message) {
                    message->activateWindow();
                    ClickTab(message, 2);
                    QWidget* page = PropertySheetPage(2);
                    auto* names = qobject_cast<QListWidget*>(ControlById(page, kMeasurementListId));
                    QTest::mouseClick(names->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      names->visualItemRect(names->item(0)).center());
                    if (step == Step::Delete) {
                        Click(page, kMeasurementDeleteId);
                    } else {
                        WhenShown<BusMeasurementDialog>([](BusMeasurementDialog* dialog) {
                            dialog->activateWindow();
                            auto* name = qobject_cast<QLineEdit*>(ControlById(dialog, kMeasurementNameId));
                            name->setFocus();
                            name->selectAll();
                            QTest::keyClicks(name, "SPEED2");
                            Click(dialog, 1);
                        });
                        Click(page, kMeasurementEditId);
                    }
                    ClickText(message, step == Step::RenameCancelled ? "Cancel" : "OK");
                });
                ClickRow(ListViewById(PropertySheetPage(2), kBusMessageListId), 0);
                Click(PropertySheetPage(2), kBusMessageEditId);
                if (step == Step::RenameCancelled) {
                    // The cancelled rename must not lead the later delete astray.
                    WhenSheetShown(2, [](QDialog* message) {
                        message->activateWindow();
                        ClickTab(message, 2);
                        QWidget* page = PropertySheetPage(2);
                        auto* names = qobject_cast<QListWidget*>(ControlById(page, kMeasurementListId));
                        QTest::mouseClick(names->viewport(), Qt::LeftButton, Qt::NoModifier,
                                          names->visualItemRect(names->item(0)).center());
                        Click(page, kMeasurementDeleteId);
                        ClickText(message, "OK");
                    });
                    Click(PropertySheetPage(2), kBusMessageEditId);
                }
                ClickText(sheet, "OK");
            });
            ClickRow(ListViewById(list, kBusListId), 0);
            Click(list, kBusEditId);
            ChooseEntry(ComboOf(list, kBusParityId), "ODD");  // the list is changed either way
            Click(list, 1);
        });
        EXPECT_TRUE(EditBusLink(nullptr, ui, "BUS1"));
        EXPECT_TRUE(ui.AllExpectationsMet());
        const std::string group = ReadWorkFile(kBFile);
        EXPECT_TRUE(HasLine(group, "B-1\\BP:OD")) << group;
        EXPECT_EQ(HasLine(group, "B-1\\MN-1-1-1:SPEED2"), step == Step::Rename);
        EXPECT_FALSE(HasLine(group, "B-1\\MN-1-1-1:SPEED"));
        EXPECT_FALSE(FindConversionFile("SPEED", nullptr));
        EXPECT_EQ(FindConversionFile("SPEED2", nullptr), step == Step::Rename);
    }
}

}  // namespace
}  // namespace vexa::test
