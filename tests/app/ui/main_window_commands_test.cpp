// tests/app/ui/main_window_commands_test.cpp: the main menu: ids and texts, enabling, options and status help.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QAbstractButton>
#include <QStatusTipEvent>

#include <filesystem>
#include <ostream>

#include "app/ui/main_window.h"
#include "app/ui/status_bar.h"
#include "document/app_globals.h"
#include "mdb/database_settings.h"
#include "pcm/measurement_name_registry.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include "toolkit/ui/modal_helper.h"

namespace vexa {
namespace {

class MainWindowCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        Globals().iniPath = dir_.File("vexa.ini");
        SetCheckForDupMeasurements(true, false);  // the state of a first start
        window_.UpdateCheckMarks();
    }
    void TearDown() override
    {
        Globals().fileOpen = false;  // the window's close must not try to close a document it never had
        DiscardAllProfiles();
        ResetGlobals();
    }
    [[nodiscard]] bool Enabled(int id) const
    {
        QAction* action = window_.Command(id);
        return action && action->isEnabled();
    }
    [[nodiscard]] std::string Ini(const char* key) const { return GetProfileText("Vexa-9", key, "", Globals().iniPath); }

    test::TempDir dir_;
    MainWindow window_;
};

// One line of the menu as the user meets it: a pop-up (id 0) or an item, its depth, text, status
// help and whether it can be chosen without a document.
struct MenuLine {
    int depth;
    int id;  // 0: a pop-up
    std::string text;
    bool enabled;
    std::string help;
    bool operator==(const MenuLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuLine& line)
{
    return out << std::string(static_cast<size_t>(line.depth) * 2, ' ') << line.id << " \"" << line.text << "\" "
               << (line.enabled ? "enabled" : "grayed") << " \"" << line.help << "\"";
}

void DumpMenu(const QList<QAction*>& actions, int depth, std::vector<MenuLine>& lines)
{
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            lines.push_back({depth, -1, "-", false, ""});
            continue;
        }
        const QString name = action->objectName();
        const int id = action->menu() ? 0 : name.mid(2).toInt();
        EXPECT_TRUE(action->menu() || name == QStringLiteral("id%1").arg(id)) << name.toStdString();
        lines.push_back({depth, id, action->text().toStdString(), action->isEnabled(),
                         action->statusTip().toStdString()});
        if (action->menu())
            DumpMenu(action->menu()->actions(), depth + 1, lines);
    }
}

// The whole menu without a document: the pop-ups and items in their order with their ids, texts,
// status help (string-table entry n for item n; 66..71 for the pop-ups by their first command) and
// enabling. Items whose feature this program does not have yet stay in place, grayed.
TEST_F(MainWindowCommandsTest, TheWholeMenuMatchesTheMenuTable)
{
    const MenuLine kMenu[] = {
        {0, 0, "&File", true, "TMATS file I/O commands (Create, Open, Save, Close), and exit Vexa-9"},
        {1, 1, "Create &New TMATS File", true, "Create a new TMATS file"},
        {1, 2, "&Open TMATS File", true, "Open an existing TMATS file"},
        {1, 4, "&Save TMATS File", false, "Save TMATS file to disk"},
        {1, 5, "S&ave TMATS File As...", false, "Save TMATS file to disk with a different name"},
        {1, 8, "Convert TMATS file To &Wyle Export Format", true, "Convert TMATS file to Wyle Export format"},
        {1, 9, "Convert TMATS file To &L-3Com 550 Format", true, "Convert TMATS file to L-3Com 550 format"},
        {1, 10, "Convert TMATS file To L-3Com &VTS Format", true, "Convert TMATS file to L-3Com VTS format"},
        {1, 58, "E&xport TMATS File As XML...", false, "Export the TMATS file as a TMATS XML file"},
        {1, 3, "&Import TMATS XML File...", true, "Convert a TMATS XML file into a TMATS file"},
        {1, 11, "&Close TMATS File", false, "Close TMATS File"},
        {1, 12, "&Exit", true, "Exit Vexa-9"},
        {0, 0, "&Edit", true, "View or Edit TMATS file information"},
        {1, 13, "&General Information", false, "Edit GENERAL Information Section"},
        {1, 14, "&Transmission Attributes", false, "Edit TRANSMISSION Attributes"},
        {1, 15, "&Recorder/Reproducer Attributes", false, "Edit Recorder/Reproducer Attributes"},
        {1, 16, "&Multiplexing/Modulation", false, "Edit MULTIPLEX/MODULATION Information"},
        {1, 17, "&Stream Format Information", false, "Edit Stream Format Information"},
        {1, 18, "&Data Conversion Information", false, "Edit Data Conversion Information"},
        {1, 19, "Airborne &Hardware Information", false, "Edit Airborne Hardware Information (H-Section)"},
        {1, 20, "&Vendor Specific Information", false, "Edit Vendor Specific Information (V-Section)"},
        {0, 0, "&Reports", true, "Generate Reports"},
        {1, 22, "Display &Plots For Multiple Measurements", false, "Display plots for multiple measurements"},
        {1, 23, "Print &All Calibration Reports", false, "Print calibration plots for all pair-sets measurements"},
        {0, 0, "&Vexa Options", true, "Change Vexa-9 Options"},
        {1, 0, "Measurement &Database Options", true, "Change Vexa-9 Options"},
        {2, 29, "&Edit Measurement Database", false, "Edit the contents of the Measurement Database"},
        {2, 30, "&Change Measurement Database Version/Location", true, "Change Measurement Database Path Name"},
        {2, 31, "&Import External File Into Vexa Database", true, "Import External File Into Vexa Database"},
        {2, 32, "E&nable Measurement Database", true, "Enable Measurement Database"},
        {2, 33, "&Disable Measurement Database", true, "Disable Measurement Database"},
        {2, 34, "&Automatically Add 'Root Word' When Adding New Measurements", true,
         "When adding a new measurement to PCM stream, automatically add Root Word if not defined"},
        {2, 35, "Do &Not Add 'Root Word' When Adding New Measurements", true,
         "Do NOT add Root Word when adding new measurements to PCM stream"},
        {2, 36, "A&utomatically Add 'Children' When Adding New Measurement Root Words", true,
         "When adding a new measurement (root) to PCM stream, automatically add Children if not defined"},
        {2, 37, "D&o Not Add 'Children' When Adding New Measurement Root Words", true,
         "Do NOT add Children when adding new measurements to PCM stream"},
        {1, 0, "&Measurement EU Options", true, "Control how/if measurement sample rates are automatically calculated."},
        {2, 38, "&Sample Rate Options", true, "Control how/if measurement sample rates are automatically calculated."},
        {2, 39, "&Comment Field Options", true, "Define custom strings that will become part of the EU Comment field"},
        {2, 40, "&Floating Point Precision", true,
         "Select how many digits to display, when displaying floating point data"},
        {1, 0, "Du&plicate Measurement Name Options", true,
         "Allow the same measurement name to be defined in different streams"},
        {2, 44, "&Allow the same measurement name in different streams", true,
         "Allow the same measurement name to be defined in different streams"},
        {2, 43, "&Do not allow the same measurement name in different streams", true,
         "Do not allow the same measurement name to be defined in different streams"},
        {1, 0, "&Backup TMATS files when saving?", true,
         "When overwriting TMATS files, create a backup of the original TMATS file before overwriting"},
        {2, 45, "&Yes - Backup TMATS files, when overwriting existing files", true,
         "When overwriting TMATS files, create a backup of the original TMATS file before overwriting"},
        {2, 46, "&No - Do not create backup files", true,
         "When overwriting TMATS files, do not create a backup of the original TMATS file"},
        {1, 41, "&Vexa-Update Options", true, "Change Vexa-Update Options"},
        {1, 42, "&IRIG TMATS File Version Numbers", true, "Set IRIG 106 versions for TMATS Files"},
        {1, 28, "&Report Options", true, "Change Report Options"},
        {1, 25, "Edit &Wyle Translator Defaults", true, "Edit Wyle Translator Defaults"},
        {1, 26, "Edit &L-3Com Translator Defaults", true, "Edit L-3Com 550 Translator Defaults"},
        {1, 27, "Edit L-3Com &VTS Translator Defaults", true, "Edit L-3Com VTS Translator Defaults"},
        {0, 0, "&View", true, "Change TMATS file tree view display options"},
        {1, 49, "&Expand All", false, "Expand all branches in tree view"},
        {1, 50, "E&xpand Branch", false, "Expand selected branch in tree view"},
        {1, 51, "Ex&pand Branch And Its Children", false, "Expand selected branch and its children in tree view"},
        {1, 52, "&Collapse All", false, "Collapse all branches in tree view"},
        {1, 53, "C&ollapse Branch", false, "Collapse selected branch in tree view"},
        {1, 54, "Co&llapse Branch And Its Children", false, "Collapse selected branch and its children in tree view"},
        {0, 0, "&Help", true, "Display Vexa-9 help information"},
        {1, 55, "&Index", true, "Display Vexa-9 Help"},
        {1, 56, "&About Vexa-9", true, "Display Vexa-9 Information"},
    };
    std::vector<MenuLine> lines;
    DumpMenu(window_.menuBar()->actions(), 0, lines);
    EXPECT_EQ(lines, std::vector<MenuLine>(std::begin(kMenu), std::end(kMenu)));
    // The option pairs are check marks; the defaults of a first start are checked.
    for (int id : {32, 33, 34, 35, 36, 37, 43, 44, 45, 46}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(window_.Command(id)->isCheckable());
        EXPECT_EQ(window_.Command(id)->isChecked(), id == 33 || id == 35 || id == 37 || id == 43 || id == 45);
    }
}

TEST_F(MainWindowCommandsTest, WithoutADocumentTheDocumentCommandsAreDisabled)
{
    for (int id : {4, 5, 11, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 49, 52, 58}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(id));
    }
    for (int id : {2, 12, 45, 46, 55, 56}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Enabled(id));
    }
    Globals().fileOpen = true;
    window_.UpdateFileMenu();
    EXPECT_TRUE(Enabled(4));
    EXPECT_TRUE(Enabled(5));
    EXPECT_TRUE(Enabled(11));
    EXPECT_TRUE(Enabled(58));
    EXPECT_TRUE(Enabled(22));
    EXPECT_TRUE(Enabled(23));
    Globals().fileOpen = false;
    window_.UpdateFileMenu();
    EXPECT_FALSE(Enabled(11));
    EXPECT_FALSE(Enabled(17));
    EXPECT_FALSE(Enabled(22));
    EXPECT_FALSE(Enabled(23));
}

TEST_F(MainWindowCommandsTest, OptionCommandsKeepTheirCheckMarksAndSettings)
{
    window_.RunCommand(kCmdBackupOff);
    EXPECT_EQ(Ini("CreateBackup"), "0");
    EXPECT_TRUE(window_.Command(kCmdBackupOff)->isChecked());
    EXPECT_FALSE(window_.Command(kCmdBackupOn)->isChecked());
    window_.Command(kCmdAllowDuplicateNames)->trigger();  // as the user picks it from the menu
    EXPECT_EQ(Ini("CheckForDupMeasurements"), "0");
    EXPECT_FALSE(window_.Command(kCmdNoDuplicateNames)->isChecked());
    window_.RunCommand(kCmdAddRoot);
    EXPECT_TRUE(Globals().databaseAddRoot);
    EXPECT_TRUE(window_.Command(kCmdAddRoot)->isChecked());
    EXPECT_FALSE(window_.Command(kCmdNoRoot)->isChecked());
    window_.RunCommand(kCmdAddRoot + 100);  // outside the menu: ignored
}

// Answers the message boxes as they come, one button text each, and keeps their texts.
void AnswerBoxes(QStringList buttons, QStringList* texts)
{
    if (buttons.isEmpty())
        return;
    test::WhenModalShown([buttons, texts](QWidget* modal) mutable {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            texts->append(box->text());
        const QString words = buttons.takeFirst();
        AnswerBoxes(buttons, texts);
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->text().remove(QLatin1Char('&')) == words) {
                button->click();
                return;
            }
        modal->close();
    });
}

TEST_F(MainWindowCommandsTest, EnablingAMissingDatabaseAnsweredNoLeavesItDisabled)
{
    Globals().databasePath = dir_.File("absent.vxb");
    QStringList texts;
    AnswerBoxes({QStringLiteral("No"), QStringLiteral("OK")}, &texts);
    window_.Command(kCmdEnableDatabase)->trigger();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("does not exist. Would you like to create it?")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Unable to open measurement database")));
    EXPECT_FALSE(Globals().databaseEnabled);
    EXPECT_EQ(Ini("MDBEnabled"), "0");
    EXPECT_TRUE(window_.Command(kCmdDisableDatabase)->isChecked());
    EXPECT_FALSE(window_.Command(kCmdEnableDatabase)->isChecked());
    EXPECT_FALSE(Enabled(kCmdEditDatabase));
}

TEST_F(MainWindowCommandsTest, EnablingAndDisablingMoveTheCheckMark)
{
    Globals().databasePath = dir_.File("new.xml");
    QStringList texts;
    AnswerBoxes({QStringLiteral("Yes")}, &texts);
    window_.RunCommand(kCmdEnableDatabase);
    EXPECT_EQ(texts.size(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_.File("new.xml")));
    EXPECT_TRUE(Globals().databaseEnabled);
    EXPECT_EQ(Ini("MDBEnabled"), "1");
    EXPECT_TRUE(window_.Command(kCmdEnableDatabase)->isChecked());
    EXPECT_FALSE(window_.Command(kCmdDisableDatabase)->isChecked());
    EXPECT_TRUE(Enabled(kCmdEditDatabase));
    window_.RunCommand(kCmdDisableDatabase);  // no check, no message
    EXPECT_FALSE(Globals().databaseEnabled);
    EXPECT_EQ(Ini("MDBEnabled"), "0");
    EXPECT_TRUE(window_.Command(kCmdDisableDatabase)->isChecked());
    EXPECT_FALSE(window_.Command(kCmdEnableDatabase)->isChecked());
    EXPECT_FALSE(Enabled(kCmdEditDatabase));
}

// Message 456 turns the duplicate check off for the open document only: the menu keeps the user's
// choice, also when a later option command refreshes the check marks.
TEST_F(MainWindowCommandsTest, TheDuplicateNameMarkStaysWhenTheCheckIsOffForOneDocument)
{
    window_.RunCommand(kCmdNoDuplicateNames);
    ASSERT_TRUE(window_.Command(kCmdNoDuplicateNames)->isChecked());
    SetCheckForDupMeasurements(false, false);  // what message 456 does
    window_.RunCommand(kCmdBackupOff);
    window_.RunCommand(kCmdAddRoot);
    EXPECT_TRUE(window_.Command(kCmdNoDuplicateNames)->isChecked());
    EXPECT_FALSE(window_.Command(kCmdAllowDuplicateNames)->isChecked());
    EXPECT_EQ(Ini("CheckForDupMeasurements"), "1");
    SetCheckForDupMeasurements(true, false);
}

TEST_F(MainWindowCommandsTest, FloatingPointPrecisionIsChosenFromTheList)
{
    test::WhenModalShown([](QWidget* modal) {
        auto* list = modal->findChild<QComboBox*>();
        list->setCurrentIndex(list->findText(QStringLiteral("0.123")));
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("OK"))
                button->click();
    });
    window_.RunCommand(kCmdFloatPrecision);
    EXPECT_EQ(Globals().floatPrecision, 3);
    EXPECT_EQ(Ini("FloatPrecision"), "3");
    test::ClickWhenShown(QStringLiteral("Cancel"));
    window_.RunCommand(kCmdFloatPrecision);
    EXPECT_EQ(Globals().floatPrecision, 3);
}

TEST_F(MainWindowCommandsTest, StatusHelpOfItemsAndPopupsGoesToPartTwo)
{
    QStatusTipEvent itemTip(window_.Command(kCmdExit)->statusTip());
    QCoreApplication::sendEvent(&window_, &itemTip);
    EXPECT_EQ(TheStatusBar().PartText(kStatusPartMessage), "Exit Vexa-9");
    QMenu* options = nullptr;
    for (QAction* top : window_.findChildren<QAction*>())
        if (top->menu() && top->text() == QStringLiteral("&Vexa Options"))
            options = top->menu();
    ASSERT_NE(options, nullptr);
    QStatusTipEvent popupTip(options->menuAction()->statusTip());
    QCoreApplication::sendEvent(&window_, &popupTip);
    EXPECT_EQ(TheStatusBar().PartText(kStatusPartMessage), "Change Vexa-9 Options");
    QStatusTipEvent closed{QString()};
    QCoreApplication::sendEvent(&window_, &closed);
    EXPECT_EQ(TheStatusBar().PartText(kStatusPartMessage), "");
}

TEST_F(MainWindowCommandsTest, CloseWithUnsavedChangesCancelledKeepsTheProgramRunning)
{
    Globals().fileOpen = true;
    Globals().changed = true;
    Globals().currentFile = dir_.File("flight.tma");
    window_.show();
    test::ClickWhenShown(QStringLiteral("Cancel"));
    EXPECT_FALSE(window_.close());
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(Globals().fileOpen);
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST_F(MainWindowCommandsTest, IrigVersionsRefusedWhileTheDocumentHasUnsavedChanges)
{
    Globals().fileOpen = true;
    Globals().changed = true;
    Globals().documentEdition = 2007;
    QString text;
    test::ClickWhenShown(QStringLiteral("OK"), &text);
    window_.RunCommand(kCmdIrigVersions);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The current TMATS file is a 106-07 file.")));
    Globals().changed = false;
}

}  // namespace
}  // namespace vexa
