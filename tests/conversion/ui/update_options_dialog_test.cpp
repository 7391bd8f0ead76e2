// tests/conversion/ui/update_options_dialog_test.cpp: the update file options driven as a user would.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "conversion/ui/update_options_dialog.h"
#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/settings_dialog_fixture.h"
#include "support/test_env.h"

namespace vexa {
namespace {

class UpdateOptionsDialogTest : public test::SettingsDialogTest {
protected:
    UpdateOptionsDialogTest() : SettingsDialogTest("[Vexa-9]\nEnableUpd=1\nUpdPath=/tmp/eu.txt\nUpdAppend=0\n") {}
};

TEST_F(UpdateOptionsDialogTest, ShowsTheStoredOptions)
{
    UpdateOptionsDialog dialog(ini_, ui_, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("VEXA-Update Options"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, 488)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dialog, 489)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(dialog, 490)->text(), QStringLiteral("/tmp/eu.txt"));
    EXPECT_FALSE(Control<QRadioButton>(dialog, 492)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 493)->isChecked());
}

TEST_F(UpdateOptionsDialogTest, OkStoresEachChoiceAndAnEmptyPathRemovesTheKey)
{
    UpdateOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Control<QRadioButton>(dialog, 489), Qt::LeftButton);
    QTest::mouseClick(Control<QRadioButton>(dialog, 492), Qt::LeftButton);
    EXPECT_FALSE(Control<QRadioButton>(dialog, 488)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dialog, 493)->isChecked());
    QLineEdit* path = Control<QLineEdit>(dialog, 490);
    path->setFocus();
    path->selectAll();
    QTest::keyClick(path, Qt::Key_Delete);
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Stored("EnableUpd"), "0");
    EXPECT_EQ(Stored("UpdAppend"), "1");
    EXPECT_EQ(Stored("UpdPath"), "absent");
}

TEST_F(UpdateOptionsDialogTest, TypedPathIsAChange)
{
    UpdateOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QLineEdit* path = Control<QLineEdit>(dialog, 490);
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, "/data/updates.txt");
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Stored("UpdPath"), "/data/updates.txt");
    EXPECT_EQ(Stored("EnableUpd"), "1");
    EXPECT_EQ(Stored("UpdAppend"), "0");
}

TEST_F(UpdateOptionsDialogTest, OkWithoutChangeWritesNothing)
{
    const std::string before = test::ReadFileBytes(dir_.File("vexa.ini"));
    UpdateOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 0);
    FlushAllProfiles();
    EXPECT_EQ(test::ReadFileBytes(dir_.File("vexa.ini")), before);
}

class StoredPathOutsideUtf8Test : public test::SettingsDialogTest {
protected:
    StoredPathOutsideUtf8Test() : SettingsDialogTest("[Vexa-9]\nEnableUpd=0\nUpdPath=/tmp/Donn\xE9" "es/upd.txt\n") {}
};

// A stored path whose bytes are not UTF-8 (a hand-edited settings file, a home folder so named) is shown
// as Qt can; another option changed and Ok: the path goes back as it was stored, not as it was shown.
TEST_F(StoredPathOutsideUtf8Test, AnotherOptionChangedKeepsThePathsBytes)
{
    UpdateOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Control<QRadioButton>(dialog, 488), Qt::LeftButton);
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Stored("EnableUpd"), "1");
    EXPECT_EQ(Stored("UpdPath"), "/tmp/Donn\xE9" "es/upd.txt");
}

}  // namespace
}  // namespace vexa
