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
#include "support/test_env.h"

namespace vexa {
namespace {

class SampleRateOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        test::WriteFileBytes(dir_.File("vexa.ini"), "[Vexa-9]\nChkSR=0\nSRPrec=3\n");
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGlobals();
    }
    template <typename T>
    T* Control(QDialog& dialog, int id)
    {
        T* control = dialog.findChild<T*>(QStringLiteral("id%1").arg(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    [[nodiscard]] std::string Stored(const char* key) const { return ini_.GetText("Vexa-9", key, "absent"); }

    test::TempDir dir_;
    IniFile ini_{dir_.File("vexa.ini")};
    test::FakeUserInteraction ui_;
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
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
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
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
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
    QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Stored("ChkSR"), "0");
    EXPECT_EQ(Globals().checkSampleRates, 0);
}

}  // namespace
}  // namespace vexa
