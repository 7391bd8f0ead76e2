// tests/conversion/ui/sample_rate_options_dialog_test.cpp: the sample rate options driven as a user would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "conversion/ui/sample_rate_options_dialog.h"
#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/settings_dialog_fixture.h"
#include "support/test_env.h"

namespace vexa {
namespace {

class SampleRateOptionsDialogTest : public test::SettingsDialogTest {
protected:
    SampleRateOptionsDialogTest() : SettingsDialogTest("[Vexa-9]\nChkSR=0\nSRPrec=3\n") {}
};

TEST_F(SampleRateOptionsDialogTest, ShowsTheStoredOptions)
{
    SampleRateOptionsDialog dialog(ini_, ui_, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sample Rate Options"));
    EXPECT_FALSE(Control<QRadioButton>(dialog, 566)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 567)->isChecked());
    QComboBox* precision = Control<QComboBox>(dialog, 568);
    ASSERT_EQ(precision->count(), 6);
    EXPECT_EQ(precision->itemText(0), QStringLiteral("0"));
    EXPECT_EQ(precision->itemText(5), QStringLiteral("5"));
    EXPECT_EQ(precision->currentText(), QStringLiteral("3"));
}

TEST_F(SampleRateOptionsDialogTest, OkStoresTheChangeAndItTakesEffectAtOnce)
{
    SampleRateOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Control<QRadioButton>(dialog, 566), Qt::LeftButton);
    EXPECT_FALSE(Control<QRadioButton>(dialog, 567)->isChecked());
    QComboBox* precision = Control<QComboBox>(dialog, 568);
    precision->setFocus();
    QTest::keyClick(precision, Qt::Key_Home);
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Stored("ChkSR"), "1");
    EXPECT_EQ(Stored("SRPrec"), "0");
    EXPECT_EQ(Globals().checkSampleRates, 1);
    EXPECT_EQ(Globals().sampleRatePrecision, 0);
}

TEST_F(SampleRateOptionsDialogTest, OkWithoutChangeStoresNothing)
{
    test::WriteFileBytes(dir_.File("vexa.ini"), "[Vexa-9]\n");
    DiscardAllProfiles();
    SampleRateOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    EXPECT_EQ(Control<QComboBox>(dialog, 568)->currentText(), QStringLiteral("2"));  // the default
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Stored("ChkSR"), "absent");
    EXPECT_EQ(Stored("SRPrec"), "absent");
}

TEST_F(SampleRateOptionsDialogTest, CancelAfterAChangeAsksAndNoDiscards)
{
    SampleRateOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Control<QRadioButton>(dialog, 566), Qt::LeftButton);
    ui_.Expect("Save changes before closing?", Answer::No);
    Click(dialog, 2);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Stored("ChkSR"), "0");
    EXPECT_EQ(Globals().checkSampleRates, 0);
}

}  // namespace
}  // namespace vexa
