// tests/pcm/ui/tagged_data_dialog_test.cpp: the Tagged Data Definitions dialog driven as a user drives it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "conversion/conversion_store.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_test_fixture.h"
#include "pcm/tagged_data.h"
#include "pcm/ui/pcm_display_window.h"
#include "pcm/ui/tagged_data_dialog.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/sheet_driver.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

// Drives the tagged-data dialog over a small D group file and checks what closing it with Ok or
// Cancel leaves behind. SetUp writes two measurements, SPEED with three definitions and HEAT with
// one, which the dialog lists as four rows. The tests click and type through the real widgets,
// then look at the file bytes, the registered names and the stored conversions, which change at
// different moments. Questions are answered through `ui_` and nested windows by scripts; both must
// be set up before the click that leads to them, because a modal window holds that click until it
// closes.
constexpr const char* kFile = "[vexa]DTAG0000.D01";

class TaggedDataDialogTest : public PcmTest {
protected:
    void SetUp() override
    {
        PcmTest::SetUp();
        MakeFormat(8, 4, 2011);
        ThePcmStream().dGroupNumber = 1;
        ThePcmStream().measurementListCount = 1;
        // GRIDM occupies word 3, frame 1 of the grid, so that a tagged measurement of the same
        // name can be refused with exactly that position in the message.
        MeasurementLocation* grid = AddLocationToCell(nullptr, 3, 1);
        ASSERT_NE(grid, nullptr);
        grid->name = "GRIDM";
        grid->locationType = "WDFR";
        // SPEED has tags 1, 2 and 3, HEAT has tag 4. HEAT has no MN1 line, which is why its row
        // reads "Default" where SPEED reads "Even".
        Write(kFile, "D-1\\MN-1-1:SPEED;\nD-1\\MN1-1-1:EV;\nD-1\\LT-1-1:TD;\nD-1\\TD\\N-1-1:3;\nD-1\\TD1-1-1:16;\n"
                     "D-1\\TD2-1-1-1:1;\nD-1\\TD3-1-1-1:FW;\nD-1\\TD2-1-1-2:2;\nD-1\\TD2-1-1-3:3;\n"
                     "D-1\\MN-1-2:HEAT;\nD-1\\TD\\N-1-2:1;\nD-1\\TD2-1-2-1:4;\n");
        // SPEED alone gets a conversion entry; HEAT goes without, so that a later test can watch
        // one being made for it.
        ASSERT_TRUE(RegisterMeasurementName(nullptr, "SPEED", 1));
        ASSERT_TRUE(EnsureConversionEntry("SPEED", nullptr));
    }
    static std::vector<std::string> Column(const TaggedDataDialog& dialog, int column)
    {
        std::vector<std::string> texts;
        auto* list = dialog.findChild<QTreeWidget*>(ControlName(kTaggedListId));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.push_back(list->topLevelItem(i)->text(column).toStdString());
        return texts;
    }
    static void Select(TaggedDataDialog& dialog, int row)
    {
        auto* list = dialog.findChild<QTreeWidget*>(ControlName(kTaggedListId));
        list->setCurrentItem(list->topLevelItem(row));
    }
    // A failed ASSERT leaves just this helper and the calling test runs on. The click is handled
    // before the call returns, so a button that opens a modal window keeps control here until a
    // script closes that window.
    static void Click(QWidget* window, int id)
    {
        auto* button = window->findChild<QPushButton*>(ControlName(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void Type(QWidget* window, int id, const char* text)
    {
        auto* edit = window->findChild<QLineEdit*>(ControlName(id));
        ASSERT_NE(edit, nullptr) << id;
        // With the old text selected, the typed keys replace it; otherwise a "4" typed after a "9"
        // would give "94".
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void Choose(QWidget* window, int id, const char* text)
    {
        auto* combo = window->findChild<QComboBox*>(ControlName(id));
        ASSERT_NE(combo, nullptr) << id;
        // findText gives -1 for an unknown text and the combo then has no current item, so a wrong
        // choice shows up in later checks rather than here.
        combo->setCurrentIndex(combo->findText(QString::fromLatin1(text)));
    }

    FakeUserInteraction ui_;
};

// Rows count from 0: deleting row 2 removes tag 3 and leaves 1, 2 and 4, and deleting row 0 then
// takes both remaining SPEED rows. The name registry follows at once, the conversion not before
// Ok.
TEST_F(TaggedDataDialogTest, RowsPerDefinitionAndDeletingADefinitionOrAMeasurement)
{
    TaggedDataDialog dialog(ui_, nullptr);
    dialog.show();
    EXPECT_EQ(Column(dialog, 0), (std::vector<std::string>{"SPEED", "", "", "HEAT"}));
    EXPECT_EQ(Column(dialog, 1), (std::vector<std::string>{"Even", "", "", "Default"}));
    EXPECT_EQ(Column(dialog, 5), (std::vector<std::string>{"1", "2", "3", "4"}));

    Select(dialog, 2);  // a definition row: only it goes
    ui_.Expect("Delete This Entry?", Answer::Yes);
    Click(&dialog, kTaggedDeleteId);
    EXPECT_EQ(Column(dialog, 5), (std::vector<std::string>{"1", "2", "4"}));
    // Two definitions of SPEED are left, so its name has to stay registered.
    EXPECT_EQ(MeasurementNameLinkNumber("SPEED"), 1);

    Select(dialog, 0);  // the measurement's first row: the measurement and its name go
    ui_.Expect("Delete This Entry?", Answer::Yes);
    Click(&dialog, kTaggedDeleteId);
    EXPECT_EQ(Column(dialog, 0), std::vector<std::string>{"HEAT"});
    EXPECT_EQ(MeasurementNameLinkNumber("SPEED"), 0);
    EXPECT_TRUE(FindConversionFile("SPEED", nullptr));  // goes with the saved file
    // Taken after both deletions and just before Ok, so the difference checked below is what Ok
    // wrote.
    const std::string before = Bytes(kFile);
    Click(&dialog, 1);
    EXPECT_FALSE(FindConversionFile("SPEED", nullptr));
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_NE(Bytes(kFile), before);
    // Asserted rather than expected, because the next check indexes element 0.
    ASSERT_EQ(ReadTaggedMeasurements().size(), 1u);
    EXPECT_EQ(ReadTaggedMeasurements()[0].name, "HEAT");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// A new measurement: a name placed in the grid and a tag number in use are refused and the entry stays
// open; the accepted measurement is saved with its codes.
TEST_F(TaggedDataDialogTest, AddMeasurementChecksNameAndTagAndSavesTheCodes)
{
    TaggedDataDialog dialog(ui_, nullptr);
    dialog.show();
    {
        ModalScript script;
        // The script runs inside the click on the add button below. Tag 9 is free when GRIDM is
        // tried, so the name alone causes the first refusal; then NEWTAG is a free name, so the
        // second comes from tag 4, which HEAT uses.
        script.On<QDialog>("entry", [this](QDialog* entry) {
            EXPECT_NE(entry->findChild<QLineEdit*>(ControlName(101)), nullptr);
            Type(entry, 101, "GRIDM");
            Type(entry, 106, "9");
            ui_.Expect("already in use at Frame Word Position: 3 Frame Number: 1");
            Click(entry, 1);
            EXPECT_TRUE(entry->isVisible());
            Type(entry, 101, "NEWTAG");
            Type(entry, 106, "4");
            ui_.Expect("Another 'Tag Number' exists with this same value.");
            Click(entry, 1);
            EXPECT_TRUE(entry->isVisible());
            Type(entry, 106, "9");
            Choose(entry, 102, "None");
            Choose(entry, 104, "LSB First");
            Type(entry, 107, "0101");
            Click(entry, 1);
        });
        Click(&dialog, kTaggedAddMeasurementId);
    }
    EXPECT_EQ(Column(dialog, 0), (std::vector<std::string>{"SPEED", "", "", "HEAT", "NEWTAG"}));
    // The name is registered as soon as the entry is accepted, before the dialog's own Ok.
    EXPECT_EQ(MeasurementNameLinkNumber("NEWTAG"), 1);
    // A definition row edits only the definition's fields.
    bool nameShown = true;
    {
        ModalScript script;
        script.On<QDialog>("definition entry", [&nameShown](QDialog* entry) {
            nameShown = entry->findChild<QLineEdit*>(ControlName(101)) != nullptr;
            // Closes the entry without a change; until it closes, the click on the edit button
            // does not return.
            entry->reject();
        });
        Select(dialog, 1);
        Click(&dialog, kTaggedEditId);
    }
    // The flag starts as true, so this also fails if the script never ran.
    EXPECT_FALSE(nameShown);
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), 1);
    const std::string file = Bytes(kFile);
    // NEWTAG follows SPEED and HEAT and so gets index 3. Of the script's input, "None" becomes MN1
    // NO, "LSB First" becomes MN3 L, the tag goes to TD2 and 0101 to TD3. The search is for one
    // unbroken run of text, so the order of the lines is checked too.
    EXPECT_NE(file.find("D-1\\MN-1-3:NEWTAG;\nD-1\\MN1-1-3:NO;\nD-1\\MN2-1-3:D;\nD-1\\MN3-1-3:L;\nD-1\\LT-1-3:TD;\n"
                        "D-1\\TD\\N-1-3:1;\nD-1\\TD2-1-3-1:9;\nD-1\\TD3-1-3-1:0101;\nD-1\\TD4-1-3-1:D;\n"
                        "D-1\\TD5-1-3-1:1;\n"),
              std::string::npos)
        << file;
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Cancel after changes asks; No keeps the file, the measurement's name and its conversion.
TEST_F(TaggedDataDialogTest, CancelWithChangesAsksAndKeepsTheFileTheNameAndTheConversion)
{
    const std::string before = Bytes(kFile);
    TaggedDataDialog dialog(ui_, nullptr);
    dialog.show();
    Select(dialog, 0);
    ui_.Expect("Delete This Entry?", Answer::Yes);
    Click(&dialog, kTaggedDeleteId);
    // The name is dropped at once, so the 1 read after Cancel shows a registration put back, not
    // one left untouched.
    EXPECT_EQ(MeasurementNameLinkNumber("SPEED"), 0);
    ui_.Expect("Items have changed", Answer::No);
    Click(&dialog, 2);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Bytes(kFile), before);
    EXPECT_EQ(MeasurementNameLinkNumber("SPEED"), 1);
    EXPECT_TRUE(FindConversionFile("SPEED", nullptr));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Edit Conversion Information on a measurement renamed in the dialog opens its conversion as stored
// (under the earlier name, since the rename reaches the conversions only with OK); OK then moves it with
// the edit made in the sheet.
TEST_F(TaggedDataDialogTest, ConversionOfARenamedMeasurementOpensAsStoredAndMovesAtOk)
{
    TaggedDataDialog dialog(ui_, nullptr);
    dialog.show();
    auto* button = dialog.findChild<QPushButton*>(ControlName(kTaggedConversionId));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Edit Conversion Information");
    {
        ModalScript script;
        script.On<QDialog>("entry", [](QDialog* entry) {
            Type(entry, 101, "FAST");
            Click(entry, 1);
        });
        Select(dialog, 0);
        Click(&dialog, kTaggedEditId);
    }
    std::string caption;
    // Armed before the conversion button is clicked, since the sheet opens within that click. What
    // is typed into control 373 is read back below as the conversion's MN1 value.
    WhenSheetShown(1, [&caption](QDialog* sheet) {
        caption = sheet->windowTitle().toStdString();
        QWidget* edit = ControlById(PropertySheetPage(1), 373);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, "WHEEL");
        ClickButton(sheet, kIdSheetOk);
    });
    Select(dialog, 2);  // a definition row edits its measurement's conversion
    Click(&dialog, kTaggedConversionId);
    EXPECT_EQ(caption, "Data Conversion Attributes: SPEED");
    // Even after the sheet's OK nothing is stored under the new name; the move waits for the
    // dialog's Ok.
    EXPECT_FALSE(FindConversionFile("FAST", nullptr));
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), 1);
    std::string path;
    ASSERT_TRUE(FindConversionFile("FAST", &path));
    EXPECT_EQ(ReadConversionValue("FAST", "MN1", "", path), "WHEEL");
    // The conversion is moved, not copied, so the old name must no longer find one.
    EXPECT_FALSE(FindConversionFile("SPEED", nullptr));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Cancel keeps what the sheet saved under the stored name, and removes the entry the sheet made for a
// measurement that had none; the button needs a selected row.
TEST_F(TaggedDataDialogTest, CancelTakesBackOnlyTheConversionsTheSheetMade)
{
    TaggedDataDialog dialog(ui_, nullptr);
    dialog.show();
    auto* list = dialog.findChild<QTreeWidget*>(ControlName(kTaggedListId));
    list->clearSelection();
    EXPECT_FALSE(dialog.findChild<QPushButton*>(ControlName(kTaggedConversionId))->isEnabled());
    std::vector<std::string> captions;
    // Called once before each sheet is opened. `typed` is captured by value because the handler
    // runs after this call has returned, while `captions` is a reference to a local that outlives
    // both sheets.
    const auto sheet = [&captions](const char* typed) {
        WhenSheetShown(1, [&captions, typed](QDialog* shown) {
            captions.push_back(shown->windowTitle().toStdString());
            QWidget* edit = ControlById(PropertySheetPage(1), 373);
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, typed);
            ClickButton(shown, kIdSheetOk);
        });
    };
    sheet("KEPT");
    Select(dialog, 0);
    Click(&dialog, kTaggedConversionId);
    // Establishes that HEAT has no conversion yet, so the one found after the sheet was made by
    // it.
    ASSERT_FALSE(FindConversionFile("HEAT", nullptr));
    sheet("MADE");
    Select(dialog, 3);
    Click(&dialog, kTaggedConversionId);
    EXPECT_TRUE(FindConversionFile("HEAT", nullptr));
    // No definition was touched here, so the sheets' edits are enough to make Cancel ask.
    ui_.Expect("Items have changed", Answer::No);
    Click(&dialog, 2);
    EXPECT_EQ(dialog.result(), 0);
    // Also proves that both sheets really appeared, in this order.
    EXPECT_EQ(captions, (std::vector<std::string>{"Data Conversion Attributes: SPEED", "Data Conversion Attributes: HEAT"}));
    std::string path;
    ASSERT_TRUE(FindConversionFile("SPEED", &path));
    EXPECT_EQ(ReadConversionValue("SPEED", "MN1", "", path), "KEPT");
    EXPECT_FALSE(FindConversionFile("HEAT", nullptr));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Triggering the action opens the dialog modally, and the script must reject it before trigger()
// returns. Opening and leaving it this way must not mark the display as changed.
TEST_F(TaggedDataDialogTest, TheFormatDisplayOffersTheDialogFrom2011)
{
    PcmDisplayDialog display(ui_, {}, nullptr);
    ASSERT_TRUE(display.InitDialog());
    QAction* action = display.findChild<QAction*>(ControlName(kCmdTaggedDataDefinitions));
    ASSERT_NE(action, nullptr);
    std::string title;
    {
        ModalScript script;
        script.On<TaggedDataDialog>("tagged data", [&title](TaggedDataDialog* box) {
            title = box->windowTitle().toStdString();
            box->reject();
        });
        action->trigger();
    }
    EXPECT_EQ(title, "Tagged Data Definitions");
    EXPECT_FALSE(display.Changed());
    Globals().documentEdition = 2009;
    // A second display is built after the edition has changed, and there the action must not exist
    // at all, rather than be disabled.
    PcmDisplayDialog older(ui_, {}, nullptr);
    ASSERT_TRUE(older.InitDialog());
    EXPECT_EQ(older.findChild<QAction*>(ControlName(kCmdTaggedDataDefinitions)), nullptr);
}

}  // namespace
}  // namespace vexa::test
