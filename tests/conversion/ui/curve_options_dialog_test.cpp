// tests/conversion/ui/curve_options_dialog_test.cpp: the global curve fitting options driven as a user would.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "conversion/ui/curve_options_dialog.h"
#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "support/fake_user_interaction.h"
#include "support/test_env.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

class CurveOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        Globals().curveAllPairs = 0;
        Globals().useLsbfSolution = 0;
        Globals().lsbfMaxOrder = 5;
        test::WriteFileBytes(dir_.File("vexa.ini"),
                             "[Vexa-9]\nCurveAllPairs=0\nCurveDefBits=12\nUseLSBFSolution=0\nLSBFMaxOrder=5\n");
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
    void Click(QDialog& dialog, int id) { QTest::mouseClick(Control<QWidget>(dialog, id), Qt::LeftButton); }
    // The check box toggled from the keyboard.
    void ToggleBestFit(QDialog& dialog)
    {
        QCheckBox* box = Control<QCheckBox>(dialog, kIdCurveUseBestFit);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }
    void TypeBits(QDialog& dialog, const char* text)
    {
        QLineEdit* bits = Control<QLineEdit>(dialog, kIdCurveDefaultBits);
        bits->setFocus();
        bits->selectAll();
        QTest::keyClicks(bits, QString::fromLatin1(text));
    }
    [[nodiscard]] std::string Stored(const char* key) const { return ini_.GetText("Vexa-9", key, "absent"); }

    test::TempDir dir_;
    IniFile ini_{dir_.File("vexa.ini")};
    test::FakeUserInteraction ui_;
};

// The options shown; a number of bits of 0 is refused with message 405 and nothing is stored (not even
// the other choices); corrected, OK stores every option in the file and the globals.
TEST_F(CurveOptionsDialogTest, InvalidBitsAreRefusedThenEveryOptionIsStored)
{
    const std::string before = test::ReadFileBytes(dir_.File("vexa.ini"));
    CurveOptionsDialog dialog(ini_, ui_, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Global Curve Fitting Options"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, kIdCurvePairsOnly)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(dialog, kIdCurveDefaultBits)->text(), QStringLiteral("12"));
    QComboBox* order = Control<QComboBox>(dialog, kIdCurveMaxOrder);
    ASSERT_EQ(order->count(), 10);
    EXPECT_EQ(order->itemText(9), QStringLiteral("10th"));
    EXPECT_EQ(order->currentText(), QStringLiteral("5th"));

    Click(dialog, kIdCurveAllPoints);
    EXPECT_FALSE(Control<QRadioButton>(dialog, kIdCurvePairsOnly)->isChecked());
    ToggleBestFit(dialog);
    TypeBits(dialog, "0");
    ui_.Expect("Invalid 'Number Of Bits' value entered. This value must be an integer number greater than zero.");
    Click(dialog, 1);
    EXPECT_TRUE(dialog.isVisible());
    FlushAllProfiles();
    EXPECT_EQ(test::ReadFileBytes(dir_.File("vexa.ini")), before);
    EXPECT_EQ(Globals().curveAllPairs, 0);

    TypeBits(dialog, "20");
    order->setFocus();
    QTest::keyClick(order, Qt::Key_Down);
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(Stored("CurveAllPairs"), "1");
    EXPECT_EQ(Stored("CurveDefBits"), "20");
    EXPECT_EQ(Stored("UseLSBFSolution"), "1");
    EXPECT_EQ(Stored("LSBFMaxOrder"), "6");
    EXPECT_EQ(Globals().curveAllPairs, 1);
    EXPECT_EQ(Globals().useLsbfSolution, 1);
    EXPECT_EQ(Globals().lsbfMaxOrder, 6);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// Cancel after a change asks; No leaves the file as it was; OK without a change ends with 0.
TEST_F(CurveOptionsDialogTest, CancelAfterAChangeAsksAndOkWithoutChangeWritesNothing)
{
    const std::string before = test::ReadFileBytes(dir_.File("vexa.ini"));
    {
        CurveOptionsDialog dialog(ini_, ui_, nullptr);
        dialog.show();
        ToggleBestFit(dialog);
        ui_.Expect("", Answer::No);
        Click(dialog, 2);
        EXPECT_EQ(dialog.result(), 0);
    }
    {
        CurveOptionsDialog dialog(ini_, ui_, nullptr);
        dialog.show();
        Click(dialog, 1);
        EXPECT_EQ(dialog.result(), 0);
    }
    FlushAllProfiles();
    EXPECT_EQ(test::ReadFileBytes(dir_.File("vexa.ini")), before);
    EXPECT_EQ(Globals().useLsbfSolution, 0);
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

}  // namespace
}  // namespace vexa
