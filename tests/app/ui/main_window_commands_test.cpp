// tests/app/ui/main_window_commands_test.cpp: the main menu: ids and texts, enabling, options and status help.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStatusTipEvent>

#include "app/ui/main_window.h"
#include "app/ui/status_bar.h"
#include "document/app_globals.h"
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

TEST_F(MainWindowCommandsTest, TheWholeMenuIsThereWithItsIdsAndTexts)
{
    const std::pair<int, const char*> kSamples[] = {
        {1, "Create &New TMATS File"}, {12, "&Exit"}, {20, "&Vendor Specific Information"},
        {33, "&Disable Measurement Database"}, {42, "&IRIG TMATS File Version Numbers"},
        {46, "&No - Do not create backup files"}, {54, "Co&llapse Branch And Its Children"}, {56, "&About Vexa-9"},
    };
    for (const auto& [id, text] : kSamples) {
        SCOPED_TRACE(id);
        ASSERT_NE(window_.Command(id), nullptr);
        EXPECT_EQ(window_.Command(id)->text().toStdString(), text);
        EXPECT_EQ(window_.Command(id)->objectName().toStdString(), "id" + std::to_string(id));
    }
    int count = 0;
    for (int id = 1; id <= 56; ++id)
        count += window_.Command(id) != nullptr ? 1 : 0;
    EXPECT_EQ(count, 49);  // 1..56 less the project, PAM, lock-down and login items (3 6 7 21 24 47 48)
}

TEST_F(MainWindowCommandsTest, WithoutADocumentTheDocumentCommandsAreDisabled)
{
    for (int id : {5, 11, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 49, 52}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(id));
    }
    for (int id : {2, 4, 12, 45, 46, 55, 56}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Enabled(id));
    }
    Globals().fileOpen = true;
    window_.UpdateFileMenu();
    EXPECT_TRUE(Enabled(5));
    EXPECT_TRUE(Enabled(11));
    Globals().fileOpen = false;
    window_.UpdateFileMenu();
    EXPECT_FALSE(Enabled(11));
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
