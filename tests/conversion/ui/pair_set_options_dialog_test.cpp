// tests/conversion/ui/pair_set_options_dialog_test.cpp: the pair-set sort option driven as a user would.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "conversion/ui/pair_set_options_dialog.h"
#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

class PairSetOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        test::WriteFileBytes(dir_.File("vexa.ini"), "[Vexa-9]\nPRSSort=0\n");
    }
    void TearDown() override
    {
        DiscardAllProfiles();
        ResetGlobals();
    }
    template <typename T>
    T* Control(QDialog& dialog, int id)
    {
        T* control = dialog.findChild<T*>(ControlName(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    test::TempDir dir_;
    IniFile ini_{dir_.File("vexa.ini")};
    test::FakeUserInteraction ui_;
};

TEST_F(PairSetOptionsDialogTest, SortChosenIsStoredInTheFileAndTheGlobals)
{
    PairSetOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    EXPECT_TRUE(Control<QRadioButton>(dialog, kIdPairSetKeepOrder)->isChecked());
    QTest::mouseClick(Control<QRadioButton>(dialog, kIdPairSetSort), Qt::LeftButton);
    EXPECT_FALSE(Control<QRadioButton>(dialog, kIdPairSetKeepOrder)->isChecked());
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Globals().prsSort, 1);
    EXPECT_EQ(ini_.GetText("Vexa-9", "PRSSort", "absent"), "1");
}

TEST_F(PairSetOptionsDialogTest, CancelAfterAChangeAsksAndOkWithoutChangeWritesNothing)
{
    const std::string before = test::ReadFileBytes(dir_.File("vexa.ini"));
    {
        PairSetOptionsDialog dialog(ini_, ui_, nullptr);
        dialog.show();
        QTest::mouseClick(Control<QRadioButton>(dialog, kIdPairSetSort), Qt::LeftButton);
        ui_.Expect("Save changes", Answer::No);
        QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
    PairSetOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(Globals().prsSort, 0);
    FlushAllProfiles();
    EXPECT_EQ(test::ReadFileBytes(dir_.File("vexa.ini")), before);
}

}  // namespace
}  // namespace vexa
