// tests/pcm/ui/data_word_dialog_test.cpp: the data word editor driven as a user drives it, from the grid and
// on cells of a format of every location type.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "conversion/ui/data_conversion_sheet.h"
#include "document/app_globals.h"
#include "pcm/data_word_edit.h"
#include "pcm/id_counters.h"
#include "pcm/pcm_d_writer.h"
#include "pcm/pcm_grid_fixture.h"
#include "pcm/ui/bit_mask_entry.h"
#include "pcm/ui/data_word_dialog.h"
#include "pcm/ui/measurement_picker.h"
#include "pcm/ui/pcm_display_window.h"
#include "pcm/ui/pcm_format_editors.h"
#include "pcm/word_frame_lists.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_fit.h"
#include "toolkit/ui/modal_script.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

// "fwp/row fragment" of every record of |name|.
std::vector<std::string> Places(const std::string& name)
{
    std::vector<std::string> places;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < static_cast<int>(s.fwps.size()); ++fwp)
        for (size_t row = 0; row < s.fwps[static_cast<size_t>(fwp)].rows.size(); ++row)
            for (const MeasurementLocation* r = &s.fwps[static_cast<size_t>(fwp)].rows[row]; r; r = r->next.get())
                if (r->name == name)
                    places.push_back(std::to_string(fwp) + "/" + std::to_string(row + 1) +
                                     (r->fragmentPosition > 0 ? " #" + std::to_string(r->fragmentPosition) : ""));
    return places;
}

// Every record of the grid as text.
std::vector<std::string> Grid()
{
    std::vector<std::string> all;
    const PcmStream& s = ThePcmStream();
    for (int fwp = 1; fwp < static_cast<int>(s.fwps.size()); ++fwp)
        for (size_t row = 0; row < s.fwps[static_cast<size_t>(fwp)].rows.size(); ++row)
            for (const MeasurementLocation* r = &s.fwps[static_cast<size_t>(fwp)].rows[row]; r; r = r->next.get())
                all.push_back(std::to_string(fwp) + "/" + std::to_string(row + 1) + " " + r->name + " " +
                              r->locationType + " " + r->bitMask + " " + r->locationDefinition + " " +
                              std::to_string(r->locationCount) + " " + std::to_string(r->fragmentPosition));
    return all;
}

class DataWordDialogTest : public PcmGridFixture {
protected:
    void SetUp() override
    {
        PcmGridFixture::SetUp();
        LoadAllTypes();
    }
    // The editor on cell (fwp, row): the first measurement there, else a new one.
    std::unique_ptr<DataWordDialog> Open(int fwp, int row)
    {
        auto dialog = std::make_unique<DataWordDialog>(ui_, ReadDataWord(fwp, row, GetNthLocation(fwp, row, 1, true)),
                                                       nullptr);
        dialog->show();
        return dialog;
    }
    static void Click(QWidget* window, int id)
    {
        auto* button = window->findChild<QPushButton*>(ControlName(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The dialog's own button (the panels have buttons of the same ids).
    static void ClickOwn(QWidget* dialog, int id)
    {
        auto* button = dialog->findChild<QPushButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A click on the radio's indicator (its middle may lie beyond its text, where a click does nothing).
    static void ClickRadio(QRadioButton* radio)
    {
        ASSERT_NE(radio, nullptr);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    static void TypeName(QWidget* dialog, const char* name)
    {
        auto* edit = dialog->findChild<QLineEdit*>(ControlName(kDataWordNameId));
        edit->selectAll();
        QTest::keyClicks(edit, name);
    }
    // Chooses entry |index| of combo |id| of |window| as a user does.
    static void Choose(QWidget* window, int id, int index)
    {
        auto* combo = window->findChild<QComboBox*>(ControlName(id));
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void ChooseText(QWidget* window, int id, const char* text)
    {
        auto* combo = window->findChild<QComboBox*>(ControlName(id));
        ASSERT_NE(combo, nullptr) << id;
        const int index = combo->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        Choose(window, id, index);
    }

    [[nodiscard]] static std::string Ini(const char* key)
    {
        return GetProfileText(kSectionVexa, key, "<none>", Globals().iniPath);
    }

    FakeUserInteraction ui_;
};

// From the grid: an empty cell's "Create New Measurement" opens the editor, which defines the measurement
// there; a click on a cell holding one opens the editor on it.
TEST_F(DataWordDialogTest, TheGridOpensTheEditorForANewAndForAnExistingMeasurement)
{
    SetIni("PCMScroll", "40");
    PcmDisplayDialog display(ui_, PcmFormatEditorHooks(ui_), nullptr);
    ASSERT_TRUE(display.InitDialog());
    display.resize(1100, 700);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    const auto clickCell = [&display](int fwp, int frame) {
        const PcmGridView& grid = *display.Grid();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          QPoint(grid.GridXFromColumn(fwp) + grid.CellWidth() / 2,
                                 grid.GridYFromRow(frame) + grid.CellHeight() / 2));
    };
    std::string caption;
    {
        ModalScript script;
        script.On<QDialog>("new cell kind", [](QDialog* box) { Click(box, 285); });
        script.On<DataWordDialog>("editor", [&caption](DataWordDialog* editor) {
            caption = editor->windowTitle().toStdString();
            TypeName(editor, "NEWM");
            ClickOwn(editor, 1);
        });
        clickCell(19, 3);
    }
    EXPECT_NE(caption.find("(FWP: 19  FN: 3)"), std::string::npos) << caption;
    EXPECT_EQ(Places("NEWM"), std::vector<std::string>{"19/1"});
    EXPECT_TRUE(display.Changed());

    std::string shown;
    int listed = 0;
    {
        ModalScript script;
        script.On<QDialog>("picker", [&listed](QDialog* picker) {
            EXPECT_EQ(picker->objectName(), "SELECTMeasurement");
            listed = picker->findChild<QTreeWidget*>(ControlName(kCellPickerListId))->topLevelItemCount();
            Click(picker, 1);
        });
        script.On<DataWordDialog>("editor on PRES", [&shown](DataWordDialog* editor) {
            shown = editor->findChild<QLineEdit*>(ControlName(kDataWordNameId))->text().toStdString();
            ClickOwn(editor, 2);  // nothing changed: closes at once
        });
        script.On<QDialog>("picker closed", [](QDialog* picker) { Click(picker, 2); });
        clickCell(5, 1);
    }
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(shown, "PRES");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// A minor-frame fragmented measurement of two fragments: the panel starts with the edited word, Add
// gives the second fragment in the entry dialog.
TEST_F(DataWordDialogTest, TwoMinorFrameFragmentsAreDefinedInThePanel)
{
    auto dialog = Open(19, 1);
    TypeName(dialog.get(), "FRAG");
    ChooseText(dialog.get(), kDataWordLocationTypeId, "MFFR  - Minor Frame Fragmented");
    QGroupBox* panel = dialog->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "MFFR");
    Choose(panel, kLocationMethodId, 1);  // E - Every Location
    auto* rows = panel->findChild<QTreeWidget*>(ControlName(kLocationListId));
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(rows->topLevelItem(0)->text(2), "19");
    {
        ModalScript script;
        script.On<QDialog>("fragment entry", [](QDialog* entry) {
            EXPECT_EQ(entry->objectName(), "MFFREditEntry");
            ChooseText(entry, 332, "2");
            ChooseText(entry, 333, "LSB");
            Click(entry, 1);
        });
        Click(panel, kLocationAddId);
    }
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(1)->text(0), "2");
    EXPECT_EQ(rows->topLevelItem(1)->text(1), "LSB");
    EXPECT_EQ(panel->findChild<QLineEdit*>(ControlName(kDataWordLengthId))->text(), "32");  // two whole words
    ClickOwn(dialog.get(), 1);
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(Places("FRAG"), (std::vector<std::string>{"2/1 #2", "19/1 #1"}));
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// A word/frame location of two fragments: the entry of the location's first row raises its number of
// fragments, the second row's entry moves that fragment to another word.
TEST_F(DataWordDialogTest, AWordFrameLocationGetsTwoFragments)
{
    auto dialog = Open(19, 1);
    TypeName(dialog.get(), "WF");
    ChooseText(dialog.get(), kDataWordLocationTypeId, "WDFR  - Word/Frame");
    QGroupBox* panel = dialog->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "WORD_FRAME_LOCATIONS");
    auto* rows = panel->findChild<QTreeWidget*>(ControlName(kLocationListId));
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(rows->columnCount(), 10);  // before 106-09: no end word or end frame
    {
        ModalScript script;
        script.On<QDialog>("location entry", [](QDialog* entry) {
            EXPECT_EQ(entry->objectName(), "WDFREditEntry");
            ChooseText(entry, 580, "2");
            Click(entry, 1);
        });
        script.On<QDialog>("second fragment", [](QDialog* entry) {
            EXPECT_FALSE(entry->findChild<QComboBox*>(ControlName(580))->isEnabled());
            ChooseText(entry, 581, "17");
            Click(entry, 1);
        });
        rows->setCurrentItem(rows->topLevelItem(0));
        Click(panel, kWordFrameEditId);
        ASSERT_EQ(rows->topLevelItemCount(), 2);
        EXPECT_EQ(rows->topLevelItem(1)->text(0), "");
        EXPECT_EQ(rows->topLevelItem(1)->text(3), "2");
        rows->setCurrentItem(rows->topLevelItem(1));
        Click(panel, kWordFrameEditId);
    }
    ClickOwn(dialog.get(), 1);
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(Places("WF"), (std::vector<std::string>{"17/1", "19/1"}));
    const WordFrameDefinition* definition = GetWordFrameDefinition(GetNthLocation(19, 1, 1, true)->wordFrameIndex);
    ASSERT_NE(definition, nullptr);
    ASSERT_EQ(definition->locations.size(), 1u);
    ASSERT_EQ(definition->locations[0].fragments.size(), 2u);
    EXPECT_EQ(definition->locations[0].fragments[0].startWord, 19);
    EXPECT_EQ(definition->locations[0].fragments[1].startWord, 17);
    EXPECT_EQ(definition->locations[0].fragments[1].endWord, 17);
    EXPECT_EQ(definition->locations[0].fragments[1].fragmentPosition, 2);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// A word/frame location of one fragment shows the word length it has (the bits its mask takes of the
// word) while it is defined, once committed and after the format is written and read again; the group
// holds no word length for it.
TEST_F(DataWordDialogTest, AOneFragmentWordFrameLocationShowsItsWordLength)
{
    const auto lengthShown = [](DataWordDialog* dialog) {
        auto* rows = dialog->Panel() ? dialog->Panel()->findChild<QTreeWidget*>(ControlName(kLocationListId))
                                     : nullptr;
        return rows && rows->topLevelItemCount() == 1 ? rows->topLevelItem(0)->text(1).toStdString() : "<no row>";
    };
    {
        auto dialog = Open(19, 1);
        TypeName(dialog.get(), "WF");
        ChooseText(dialog.get(), kDataWordLocationTypeId, "WDFR  - Word/Frame");
        EXPECT_EQ(lengthShown(dialog.get()), "16");
        ClickOwn(dialog.get(), 1);
        ASSERT_EQ(dialog->result(), 1);
    }
    EXPECT_EQ(lengthShown(Open(19, 1).get()), "16");
    ASSERT_TRUE(WriteMeasurementDescription(nullptr));
    const std::string written = Bytes("[vexa]PCMMEAS.D01");
    const size_t name = written.find(":WF;\n");
    ASSERT_NE(name, std::string::npos) << written;
    const std::string measurement = written.substr(0, name).substr(written.rfind("\\MN-", name));  // "\MN-1-m"
    const std::string indexes = measurement.substr(3);                                              // "-1-m"
    EXPECT_NE(written.find("\\MNF\\N" + indexes + "-1:1;\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("\\MWL" + indexes + "-"), std::string::npos) << written;
    ThePcmStream().Clear();
    ThePcmStream().Reset();
    ThePcmStream().dataLinkName = "LINK";
    ASSERT_GE(ReadPcmFormat(nullptr), 0);
    ASSERT_EQ(LoadMeasurementGroup(nullptr), 0);
    EXPECT_EQ(lengthShown(Open(19, 1).get()), "16");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Supercommutation: an interval measurement becomes an every-location one, loses an entry and gains
// one typed in.
TEST_F(DataWordDialogTest, SupercomLocationsAreEditedInTheEveryLocationList)
{
    auto dialog = Open(3, 1);
    QGroupBox* panel = dialog->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "SuperComWindow");
    Choose(panel, kLocationMethodId, 1);
    auto* every = panel->findChild<QListWidget*>(ControlName(kLocationListId));
    ASSERT_EQ(every->count(), 3);
    every->setCurrentRow(0);  // word 3
    Click(panel, kLocationDeleteId);
    {
        ModalScript script;
        script.On<QDialog>("new location", [](QDialog* box) {
            auto* edit = box->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, "19");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        Click(panel, kLocationAddId);
    }
    ASSERT_EQ(every->count(), 3);
    EXPECT_EQ(every->item(2)->text(), "19");
    EXPECT_EQ(panel->findChild<QLineEdit*>(ControlName(kLocationCountId))->text(), "3");
    ClickOwn(dialog.get(), 1);
    EXPECT_EQ(Places("PRES"), (std::vector<std::string>{"5/1", "7/1", "19/1"}));
    EXPECT_EQ(GetNthLocation(19, 1, 1, true)->locationDefinition, "E");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// A new measurement in a subframe column starts as a subframe location of that cell.
TEST_F(DataWordDialogTest, ANewSubframeMeasurementIsPlacedInItsRow)
{
    auto dialog = Open(10, 3);
    auto* type = dialog->findChild<QComboBox*>(ControlName(kDataWordLocationTypeId));
    EXPECT_EQ(type->currentText(), "SF    - Sub Frame");
    EXPECT_EQ(type->count(), 4);  // SF, SFSC, SFFR and, in 2007, WDFR
    TypeName(dialog.get(), "SUBM");
    ClickOwn(dialog.get(), 1);
    EXPECT_EQ(Places("SUBM"), std::vector<std::string>{"10/3"});
}

// A name: renamed everywhere, refused when taken (the dialog stays open), deleted after a Yes.
TEST_F(DataWordDialogTest, RenameRefuseAndDelete)
{
    {
        auto dialog = Open(12, 1);  // FLOW, at 12/1 and 12/2
        TypeName(dialog.get(), "RPM");
        ui_.Expect("already in use at Frame Word Position: 10 Frame Number: 2");
        ClickOwn(dialog.get(), 1);
        EXPECT_TRUE(dialog->isVisible());
        TypeName(dialog.get(), "FLOW2");
        ClickOwn(dialog.get(), 1);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), 1);
    }
    EXPECT_TRUE(Places("FLOW").empty());
    EXPECT_EQ(Places("FLOW2"), (std::vector<std::string>{"12/1", "12/2"}));

    auto dialog = Open(4, 1);  // TEMP
    ui_.Expect("permanently delete the definition for measurement 'TEMP'", Answer::Yes);
    ClickOwn(dialog.get(), kDataWordDeleteId);
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_TRUE(Places("TEMP").empty());
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Cancel after changes asks; No leaves the stream as it was, panels and fragments included.
TEST_F(DataWordDialogTest, CancelLeavesTheStreamUnchanged)
{
    const std::vector<std::string> before = Grid();
    auto dialog = Open(11, 1);  // CURR, two fragments
    TypeName(dialog.get(), "CURRENT");
    QGroupBox* panel = dialog->Panel();
    ASSERT_NE(panel, nullptr);
    panel->findChild<QTreeWidget*>(ControlName(kLocationListId))->setCurrentItem(
        panel->findChild<QTreeWidget*>(ControlName(kLocationListId))->topLevelItem(0));
    Click(panel, kLocationDeleteId);
    ChooseText(dialog.get(), kDataWordLocationTypeId, "MF    - Minor Frame");
    EXPECT_EQ(dialog->Panel(), nullptr);
    ui_.Expect("Items have changed", Answer::No);
    ClickOwn(dialog.get(), 2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(Grid(), before);
    EXPECT_FALSE(ThePcmStream().changed);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The picker of a cell with two measurements: Edit opens the chosen one, Delete removes the chosen one
// after a Yes and the list follows; Close answers whether anything was edited.
TEST_F(DataWordDialogTest, ThePickerEditsAndDeletesTheCellsMeasurements)
{
    std::vector<std::string> names;
    int result = -1;
    {
        ModalScript script;
        script.On<QDialog>("picker", [&names](QDialog* picker) {
            auto* list = picker->findChild<QTreeWidget*>(ControlName(kCellPickerListId));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                names.push_back(list->topLevelItem(i)->text(0).toStdString());
            list->setCurrentItem(list->topLevelItem(1));
            Click(picker, 1);
        });
        script.On<DataWordDialog>("editor on ALT2", [](DataWordDialog* editor) {
            EXPECT_EQ(editor->Edit().savedName, "ALT2");
            ClickOwn(editor, 2);
        });
        script.On<QDialog>("delete ALT2", [](QDialog* picker) {
            auto* list = picker->findChild<QTreeWidget*>(ControlName(kCellPickerListId));
            list->setCurrentItem(list->topLevelItem(1));
            Click(picker, kCellPickerDeleteId);
            EXPECT_EQ(list->topLevelItemCount(), 1);
            Click(picker, 2);
        });
        ui_.Expect("measurement 'ALT2'", Answer::Yes);
        result = SelectMeasurementAtLocation(nullptr, ui_, 2, 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ALT", "ALT2"}));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Places("ALT2").empty());
    EXPECT_EQ(Places("ALT"), std::vector<std::string>{"2/1"});
    EXPECT_EQ(SelectMeasurementAtLocation(nullptr, ui_, 0, 1), 0);  // the sync word has no cell
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The data word editor's word/frame locations and the cell's measurement picker widen to show every
// column whole where the screen has the room (on a screen 1280 wide or more it has).
TEST_F(DataWordDialogTest, TheListsShowTheirColumnsWhereTheScreenHasRoom)
{
    const auto check = [](QTreeWidget* list) {
        ASSERT_NE(list, nullptr);
        QCoreApplication::processEvents();  // the window's layout follows the list
        if (list->screen()->availableGeometry().width() >= 1280) {
            EXPECT_TRUE(ListHasRoomForItsColumns(list->header())) << list->header()->length();
        }
        EXPECT_EQ(ColumnCutAtListEdge(list->header()), "");
    };
    {
        SCOPED_TRACE("Edit Data Word, word/frame locations");
        auto dialog = Open(19, 1);
        TypeName(dialog.get(), "WF");
        ChooseText(dialog.get(), kDataWordLocationTypeId, "WDFR  - Word/Frame");
        ASSERT_NE(dialog->Panel(), nullptr);
        check(dialog->Panel()->findChild<QTreeWidget*>(ControlName(kLocationListId)));
    }
    {
        SCOPED_TRACE("Select Measurement");
        // A name of the full 32 characters with a mask of each bit, as real formats have them.
        MeasurementLocation* second = FindLocationInCell(2, 1, "ALT2");
        ASSERT_NE(second, nullptr);
        second->name = "ENGINE_OIL_PRESSURE_SENSOR_NO_12";
        second->bitMask = "1111000011110000";
        ModalScript script;
        script.On<QDialog>("picker", [&check](QDialog* picker) {
            check(picker->findChild<QTreeWidget*>(ControlName(kCellPickerListId)));
            Click(picker, 2);
        });
        EXPECT_EQ(SelectMeasurementAtLocation(nullptr, ui_, 2, 1), 0);
    }
}

// By name the editor opens on the measurement's first location wherever the given cell is; an unknown
// name opens nothing; without a name the cell's picker runs. A change is reported through the flag.
TEST_F(DataWordDialogTest, EditDataWordAtCellOpensANamedMeasurementWhereverItIs)
{
    const std::vector<std::string> before = Places("RPM");
    ASSERT_FALSE(before.empty());
    const std::string cell = before.front();
    const std::string expectedCaption =
        "(FWP: " + cell.substr(0, cell.find('/')) + "  FN: " + cell.substr(cell.find('/') + 1) + ")";
    std::string caption;
    std::string shown;
    bool changed = false;
    {
        ModalScript script;
        script.On<DataWordDialog>("editor on RPM", [&](DataWordDialog* editor) {
            caption = editor->windowTitle().toStdString();
            shown = editor->findChild<QLineEdit*>(ControlName(kDataWordNameId))->text().toStdString();
            TypeName(editor, "RPM2");
            ClickOwn(editor, 1);
        });
        EXPECT_EQ(EditDataWordAtCell(nullptr, ui_, 19, 3, "rpm", &changed), 1);
    }
    EXPECT_NE(caption.find(expectedCaption), std::string::npos) << caption;
    EXPECT_EQ(shown, "RPM");
    EXPECT_TRUE(changed);
    EXPECT_EQ(Places("RPM2"), before);

    changed = false;
    const std::vector<std::string> grid = Grid();
    EXPECT_EQ(EditDataWordAtCell(nullptr, ui_, 5, 1, "NOSUCH", &changed), 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(Grid(), grid);

    std::string picker;
    {
        ModalScript script;
        script.On<QDialog>("picker", [&picker](QDialog* box) {
            picker = box->objectName().toStdString();
            Click(box, 2);
        });
        EXPECT_EQ(EditDataWordAtCell(nullptr, ui_, 5, 1, "", &changed), 0);
    }
    EXPECT_EQ(picker, "SELECTMeasurement");
    EXPECT_FALSE(changed);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The fragment panels and their entry forms switch the program's mask radix: a mask typed in
// hexadecimal is kept in binary, and every mask shown follows the radix.
TEST_F(DataWordDialogTest, AHexadecimalFragmentMaskIsStoredInBinary)
{
    SetIni("HexBM", "564");
    int curr = 0;
    int frame = 0;
    ASSERT_NE(FindNextLocation("CURR", nullptr, &curr, &frame, 0), nullptr);
    auto dialog = std::make_unique<DataWordDialog>(ui_, ReadDataWord(curr, frame, GetNthLocation(curr, frame, 1, true)),
                                                   nullptr);
    dialog->show();
    QGroupBox* panel = dialog->Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->objectName(), "MFFR");
    auto* rows = panel->findChild<QTreeWidget*>(ControlName(kLocationListId));
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(0)->text(3), "1111111100000000");

    ClickRadio(panel->findChild<QRadioButton*>(ControlName(kMaskHexRadioId)));
    EXPECT_EQ(Ini("HexBM"), "565");
    EXPECT_EQ(rows->topLevelItem(0)->text(3), "FF00");
    EXPECT_EQ(rows->topLevelItem(1)->text(3), "00FF");

    bool hexInEntry = false;
    {
        ModalScript script;
        script.On<QDialog>("fragment entry", [&hexInEntry](QDialog* entry) {
            EXPECT_EQ(entry->objectName(), "MFFREditEntry");
            hexInEntry = entry->findChild<QRadioButton*>(ControlName(kMaskHexRadioId))->isChecked();
            Click(entry, kFragmentMaskId);
            Click(entry, 1);
        });
        script.On<EnterValueBox>("hex mask", [](EnterValueBox* box) {
            TypeAndEnter(box->findChild<QLineEdit*>(QStringLiteral("id101")), QStringLiteral("F0F0"));
        });
        rows->setCurrentItem(rows->topLevelItem(0));
        Click(panel, kLocationEditId);
    }
    EXPECT_TRUE(hexInEntry);
    EXPECT_EQ(rows->topLevelItem(0)->text(3), "F0F0");
    ASSERT_EQ(dialog->Edit().minorFragments.size(), 2u);
    EXPECT_EQ(dialog->Edit().minorFragments[0].mask, "1111000011110000");

    // Back to binary in the entry form: the panel list follows when the form closes.
    {
        ModalScript script;
        script.On<QDialog>("fragment entry", [](QDialog* entry) {
            ClickRadio(entry->findChild<QRadioButton*>(ControlName(kMaskBinaryRadioId)));
            EXPECT_EQ(entry->findChild<QPushButton*>(ControlName(kFragmentMaskId))->text(), "0000000011111111");
            Click(entry, 2);
        });
        rows->setCurrentItem(rows->topLevelItem(1));
        Click(panel, kLocationEditId);
    }
    EXPECT_EQ(Ini("HexBM"), "564");
    EXPECT_EQ(rows->topLevelItem(0)->text(3), "1111000011110000");
    EXPECT_TRUE(panel->findChild<QRadioButton*>(ControlName(kMaskBinaryRadioId))->isChecked());

    ClickOwn(dialog.get(), 1);
    EXPECT_EQ(dialog->result(), 1);
    const MeasurementLocation* first = FindLocationInCell(11, 1, "CURR");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bitMask, "1111000011110000");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The location types a cell offers; word/frame is refused in a supercommutated subframe column and the
// type chosen before comes back.
TEST_F(DataWordDialogTest, LocationTypesOfACellAndWordFrameRefusedInASupercomSubframe)
{
    const auto types = [](QWidget* dialog) {
        std::vector<std::string> texts;
        auto* combo = dialog->findChild<QComboBox*>(ControlName(kDataWordLocationTypeId));
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdString().substr(0, 4));
        return texts;
    };
    EXPECT_EQ(types(Open(1, 1).get()), (std::vector<std::string>{"MF  ", "WDFR"}));  // the ID counter word
    Globals().documentEdition = 2001;
    EXPECT_EQ(types(Open(19, 1).get()), (std::vector<std::string>{"MF  ", "MFSC", "MFFR"}));
    Globals().documentEdition = 2007;

    auto dialog = Open(12, 4);  // SUB2 is supercommutated
    auto* combo = dialog->findChild<QComboBox*>(ControlName(kDataWordLocationTypeId));
    EXPECT_EQ(combo->currentText().toStdString().substr(0, 4), "SFSC");
    ui_.Expect("using the 'Word/Frame' method");
    ChooseText(dialog.get(), kDataWordLocationTypeId, "WDFR  - Word/Frame");
    EXPECT_EQ(combo->currentText().toStdString().substr(0, 4), "SFSC");
    ASSERT_NE(dialog->Panel(), nullptr);
    EXPECT_EQ(dialog->Panel()->objectName(), "SuperComWindow");
    // A new subframe supercom measurement starts its list with the edited cell's position (7).
    Choose(dialog->Panel(), kLocationMethodId, 1);
    auto* every = dialog->Panel()->findChild<QListWidget*>(ControlName(kLocationListId));
    ASSERT_EQ(every->count(), 1);
    EXPECT_EQ(every->item(0)->text(), "7");
    // A location below 1 is refused and the list stays.
    {
        ModalScript script;
        script.On<QDialog>("location 0", [](QDialog* box) {
            auto* edit = box->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, "0");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        ui_.Expect("You must enter a number greater than 0.");
        Click(dialog->Panel(), kLocationAddId);
    }
    EXPECT_EQ(every->count(), 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The dialog's own "Bit Mask:" row: label, button and radios, as far as they are shown.
std::vector<bool> MaskRowShown(QWidget* dialog)
{
    std::vector<bool> shown;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == "Bit Mask:" && label->parentWidget() == dialog)
            shown.push_back(label->isVisible());
    shown.push_back(dialog->findChild<QPushButton*>(ControlName(kDataWordMaskId))->isVisible());
    for (const int radio : {kMaskBinaryRadioId, kMaskHexRadioId})
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>(ControlName(radio)))
            if (button->parentWidget()->parentWidget() == dialog)
                shown.push_back(button->isVisible());
    return shown;
}

// A location type whose fragments carry their own masks hides the measurement's mask row, its label
// with it; choosing a type with one mask shows the row again.
TEST_F(DataWordDialogTest, TheBitMaskLabelGoesAndComesWithItsButton)
{
    auto dialog = Open(19, 1);
    struct Case {
        const char* type;
        bool shown;
    };
    for (const Case& c : {Case{"MFFR  - Minor Frame Fragmented", false}, Case{"MF    - Minor Frame", true},
                          Case{"WDFR  - Word/Frame", false}, Case{"MFSC  - Minor Frame Supercommutated", true}}) {
        SCOPED_TRACE(c.type);
        ChooseText(dialog.get(), kDataWordLocationTypeId, c.type);
        EXPECT_EQ(MaskRowShown(dialog.get()), std::vector<bool>(4, c.shown));
    }
}

// In a column the program made for a word/frame range the editor offers the word/frame type alone: its
// subframe is never written, and a subframe location there would be lost. A column of the file's own
// subframe offers the subframe types.
TEST_F(DataWordDialogTest, AColumnTheProgramMadeOffersOnlyWordFrame)
{
    ASSERT_TRUE(SelectIdCounter(nullptr, 19, nullptr, 1, 0, 1, 0));
    const auto offered = [this](int fwp, int row) {
        auto dialog = Open(fwp, row);
        auto* combo = dialog->findChild<QComboBox*>(ControlName(kDataWordLocationTypeId));
        std::vector<std::string> items;
        for (int i = 0; combo != nullptr && i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        return items;
    };
    EXPECT_EQ(offered(19, 2), std::vector<std::string>{"WDFR  - Word/Frame"});
    EXPECT_EQ(offered(10, 2), (std::vector<std::string>{"SF    - Sub Frame", "SFSC  - Sub Frame Supercommutated",
                                                         "SFFR  - Sub Frame Fragmented", "WDFR  - Word/Frame"}));
}

// The parity chosen becomes the default of the next new data word.
// Edit Conversion Information writes the edited word into the grid first and opens the sheet of the
// name as saved; what was written stays after the editor's Cancel.
TEST_F(DataWordDialogTest, EditConversionInformationSavesTheWordFirst)
{
    auto dialog = Open(19, 1);
    TypeName(dialog.get(), "NEWC");
    ui_.AllowAnyMessage(Answer::No);  // the new entry's sheet asks before it is left
    std::string title;
    std::vector<int> fwps;
    {
        ModalScript script;
        script.On<QDialog>("conversion sheet", [&title, &fwps](QDialog* sheet) {
            title = sheet->windowTitle().toStdString();
            fwps = ConversionLocationFwps();  // printed on its calibration data sheet
            sheet->reject();
        });
        ClickOwn(dialog.get(), kDataWordConversionId);
    }
    EXPECT_EQ(Places("NEWC"), std::vector<std::string>{"19/1"});
    EXPECT_NE(title.find("NEWC"), std::string::npos) << title;
    EXPECT_EQ(fwps, std::vector<int>(8, 19));  // met in each of the 8 minor frames; printed once
    ClickOwn(dialog.get(), 2);
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(Places("NEWC"), std::vector<std::string>{"19/1"});

    auto counter = Open(1, 1);  // the ID counter word before 106-11: no conversion
    EXPECT_FALSE(counter->findChild<QPushButton*>(ControlName(kDataWordConversionId))->isEnabled());
}

TEST_F(DataWordDialogTest, TheLastParityChosenIsTheNextDefault)
{
    {
        auto dialog = Open(19, 1);
        EXPECT_EQ(dialog->findChild<QComboBox*>(ControlName(kDataWordParityId))->currentText(), "DEFAULT");
        ChooseText(dialog.get(), kDataWordParityId, "ODD");
        ChooseText(dialog.get(), kDataWordMeasurementOrderId, "LSB");
    }
    auto dialog = Open(19, 1);
    EXPECT_EQ(dialog->findChild<QComboBox*>(ControlName(kDataWordParityId))->currentText(), "ODD");
    EXPECT_EQ(dialog->findChild<QComboBox*>(ControlName(kDataWordMeasurementOrderId))->currentText(), "LSB");
    TypeName(dialog.get(), "NEXT");
    ClickOwn(dialog.get(), 1);
    const MeasurementLocation* record = GetNthLocation(19, 1, 1, true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->parity, "OD");
    EXPECT_EQ(record->measurementTransferOrder, "L");
    // An existing measurement shows its own values.
    auto alt = Open(2, 1);
    EXPECT_EQ(alt->findChild<QComboBox*>(ControlName(kDataWordParityId))->currentText(), "EVEN");
}

// Move is offered for a minor-frame or subframe measurement while its name is the one in the grid, and
// moves it to the word chosen.
TEST_F(DataWordDialogTest, MoveTakesTheMeasurementToTheChosenWord)
{
    {
        auto dialog = Open(3, 1);  // PRES, supercommutated: no Move
        EXPECT_FALSE(dialog->findChild<QPushButton*>(ControlName(kDataWordMoveId))->isVisible());
    }
    auto dialog = Open(2, 1);  // ALT
    auto* move = dialog->findChild<QPushButton*>(ControlName(kDataWordMoveId));
    EXPECT_TRUE(move->isVisible());
    EXPECT_TRUE(move->isEnabled());
    TypeName(dialog.get(), "ALTX");
    EXPECT_FALSE(move->isEnabled());
    TypeName(dialog.get(), "alt");
    EXPECT_TRUE(move->isEnabled());
    ui_.ExpectChoice("Move This Measurement To:", 18);  // the last: word 19
    ClickOwn(dialog.get(), kDataWordMoveId);
    EXPECT_EQ(dialog->result(), 1);
    ASSERT_EQ(ui_.ChoicesOffered().size(), 1u);
    EXPECT_EQ(ui_.ChoicesOffered()[0].first.back(), "Word #19 (every frame)");
    EXPECT_TRUE(Places("ALT").empty());
    EXPECT_EQ(Places("alt"), std::vector<std::string>{"19/1"});
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The entry form of a subframe fragment lying in another subframe's column, of another word length than
// the cell the editor was opened at, takes a mask of that column's bits: a mask typed in a box of the
// opened cell's 16 bits set bits an 8-bit word does not have.
TEST_F(DataWordDialogTest, ASubframeFragmentsMaskHasTheBitsOfItsOwnColumn)
{
    ThePcmStream().SetFwpWordLength(10, 8);  // the column of SUB1; FUEL lies in SUB2, of 16-bit words
    int fwp = 0;
    int frame = 0;
    ASSERT_NE(FindNextLocation("FUEL", nullptr, &fwp, &frame, 0), nullptr);
    DataWordEdit moved = ReadDataWord(fwp, frame, FindLocationInCell(fwp, frame, "FUEL"));
    ASSERT_EQ(moved.subframeFragments.size(), 2u);
    moved.subframeFragments[1] = {2, "SUB1", 4, "L", "FW"};
    ASSERT_TRUE(CommitDataWord(&ui_, moved));

    auto dialog = Open(fwp, frame);
    auto* rows = dialog->Panel()->findChild<QTreeWidget*>(ControlName(kLocationListId));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    std::string shown;
    {
        ModalScript script;
        script.On<QDialog>("fragment entry", [&shown](QDialog* entry) {
            Click(entry, kFragmentMaskId);
            shown = entry->findChild<QPushButton*>(ControlName(kFragmentMaskId))->text().toStdString();
            Click(entry, 1);
        });
        script.On<EnterValueBox>("binary mask", [](EnterValueBox* box) {
            TypeAndEnter(box->findChild<QLineEdit*>(QStringLiteral("id101")), QStringLiteral("1"));
        });
        rows->setCurrentItem(rows->topLevelItem(1));
        Click(dialog->Panel(), kLocationEditId);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(shown, "10000000");
    ClickOwn(dialog.get(), 1);
    EXPECT_EQ(dialog->result(), 1);
    int sub1 = 0;
    int row = 0;
    ASSERT_EQ(GetSubframeOccurrence("SUB1", 4, &sub1, &row), 1);
    for (const char* when : {"shown", "written and read again"}) {
        SCOPED_TRACE(when);
        const MeasurementLocation* fragment = FindLocationInCell(sub1, row, "FUEL");
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(fragment->bitMask, "10000000");
        if (std::string_view(when) != "shown")
            continue;
        // The format and its measurements written as a save does, and read again.
        ASSERT_TRUE(WritePcmFormat(&ui_));
        ASSERT_TRUE(WriteMeasurementDescription(&ui_));
        ResetPcmStream();
        Globals().documentEdition = 2007;
        ThePcmStream().dataLinkName = "LINK";
        ASSERT_GE(ReadPcmFormat(nullptr), 0);
        ASSERT_GE(LoadMeasurementGroup(nullptr), 0);
        ASSERT_EQ(ThePcmStream().GetFwpWordLength(10), 8);
    }
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// From 106-11 every measurement is placed by word and frame; with two ID counters the location list
// names the counter, and the choice is stored with the measurement.
class DataWordDialog2011Test : public PcmTest {};

TEST_F(DataWordDialog2011Test, TheWordFrameListChoosesTheIdCounter)
{
    MakeFormat(20, 8, 2011);
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
    ASSERT_TRUE(AddIdCounterDefinition(nullptr, 2));
    FakeUserInteraction ui;
    DataWordDialog dialog(ui, ReadDataWord(5, 1, nullptr), nullptr);
    dialog.show();
    EXPECT_FALSE(dialog.findChild<QComboBox*>(ControlName(kDataWordLocationTypeId))->isVisible());
    EXPECT_EQ(MaskRowShown(&dialog), std::vector<bool>(4, false));  // the masks are the fragments'
    QGroupBox* panel = dialog.Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "WORD_FRAME_LOCATIONS");
    EXPECT_EQ(panel->findChild<QTreeWidget*>(ControlName(kLocationListId))->columnCount(), 12);
    auto* counter = panel->findChild<QComboBox*>(ControlName(kWordFrameIdCounterId));
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(counter->count(), 2);
    const std::string second = counter->itemText(1).toStdString();
    counter->setCurrentIndex(1);
    emit counter->activated(1);
    auto* name = dialog.findChild<QLineEdit*>(ControlName(kDataWordNameId));
    QTest::keyClicks(name, "TIME");
    QTest::mouseClick(dialog.findChild<QPushButton*>(ControlName(1), Qt::FindDirectChildrenOnly), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    const MeasurementLocation* record = GetNthLocation(5, 1, 1, true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "TIME");
    ASSERT_NE(GetWordFrameDefinition(record->wordFrameIndex), nullptr);
    EXPECT_EQ(GetWordFrameDefinition(record->wordFrameIndex)->idCounterName, second);
    EXPECT_TRUE(ui.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa::test
