// tests/app/ui/edit_irig_version_dialog_test.cpp: the edition settings dialog driven as a user would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/ui/edit_irig_version_dialog.h"
#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/settings_dialog_fixture.h"
#include "support/test_env.h"

namespace vexa {
namespace {

class EditIrigVersionDialogTest : public test::SettingsDialogTest {
protected:
    EditIrigVersionDialogTest() : SettingsDialogTest("[Vexa-9]\nIRIGInputVersion=2007\nIRIGOutputMethod=1\n"
                                                    "IRIGOutputVersion=99\n") {}
    [[nodiscard]] std::string Stored(const char* key) const { return SettingsDialogTest::Stored(key, ""); }
};

TEST_F(EditIrigVersionDialogTest, ShowsTheStoredSettings)
{
    Globals().fileOpen = true;
    Globals().documentEdition = 2004;
    EditIrigVersionDialog dialog(ini_, ui_, nullptr);
    EXPECT_EQ(Control<QComboBox>(dialog, 568)->currentText(), QStringLiteral("106-07 (2007)"));
    EXPECT_EQ(Control<QComboBox>(dialog, 570)->currentText(), QStringLiteral("106-99 (1999)"));  // 99 is 1999
    EXPECT_TRUE(Control<QRadioButton>(dialog, 571)->isChecked());
    EXPECT_FALSE(Control<QComboBox>(dialog, 570)->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("TMATS Version Numbers (Current file is 106-04)"));
}

TEST_F(EditIrigVersionDialogTest, OkStoresTheChosenEditionsAndMethod)
{
    EditIrigVersionDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Control<QRadioButton>(dialog, 572), Qt::LeftButton);
    EXPECT_TRUE(Control<QComboBox>(dialog, 570)->isEnabled());
    QComboBox* output = Control<QComboBox>(dialog, 570);
    output->setFocus();
    QTest::keyClick(output, Qt::Key_End);  // the user picks the newest edition
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Stored("IRIGOutputMethod"), "2");
    EXPECT_EQ(Stored("IRIGOutputVersion"), "2011");
    EXPECT_EQ(Stored("IRIGInputVersion"), "2007");
}

TEST_F(EditIrigVersionDialogTest, OkWithoutChangeEndsWithZeroAndStoresNothing)
{
    EditIrigVersionDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    ui_.Expect("Help topic: 27");
    Click(dialog, 55);
    EXPECT_TRUE(dialog.isVisible());
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Stored("IRIGOutputVersion"), "99");
}

TEST_F(EditIrigVersionDialogTest, CancelAfterAChangeAsksAndNoKeepsTheSettings)
{
    EditIrigVersionDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QComboBox* input = Control<QComboBox>(dialog, 568);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Home);
    ui_.Expect("Save changes before closing?", Answer::Cancel);
    Click(dialog, 2);
    EXPECT_TRUE(dialog.isVisible());  // Cancel in the question: the dialog stays
    ui_.Expect("Save changes before closing?", Answer::No);
    Click(dialog, 2);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Stored("IRIGInputVersion"), "2007");
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa
