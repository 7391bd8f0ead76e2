// tests/pcm/ui/subframe_dialog_test.cpp: the Subframe Definition dialog: another ID counter chosen, a rename.
#include <tuple>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "pcm/id_counters.h"
#include "pcm/pcm_grid_fixture.h"
#include "pcm/ui/subframe_dialog.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa::test {
namespace {

class SubframeDialogTest : public PcmGridFixture {
protected:
    void SetUp() override
    {
        PcmGridFixture::SetUp();
        LoadAllTypes();
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 19));  // "SFID2", index 1, depth 8
    }
    // Opens the dialog of SUB1 (word 10), picks the second ID counter as a user does and presses Ok.
    int ChooseSecondCounterAndOk(SubframeDialog& dialog)
    {
        auto* counters = dialog.findChild<QComboBox*>(ControlName(kSubframeIdCounterId));
        EXPECT_NE(counters, nullptr);
        EXPECT_EQ(counters->currentText(), "SFID");
        dialog.show();
        QTest::keyClick(counters, Qt::Key_Down);
        EXPECT_EQ(counters->currentText(), "SFID2");
        QTest::mouseClick(dialog.findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
        return dialog.result();
    }

    FakeUserInteraction ui_;
};

TEST_F(SubframeDialogTest, OkMovesTheSubframeToTheChosenIdCounter)
{
    SubframeDialog dialog(ui_, 10, 0, nullptr);
    EXPECT_EQ(ChooseSecondCounterAndOk(dialog), 1);
    EXPECT_FALSE(dialog.isVisible());
    const PcmStream& s = ThePcmStream();
    EXPECT_EQ(s.GetFwpIdCounterIndex(10), 1);
    ASSERT_NE(GetSubframeEntry(10), nullptr);
    EXPECT_EQ(GetSubframeEntry(10)->name, "SUB1");
    EXPECT_EQ(GetSubframeEntry(10)->depth, "4");
    EXPECT_TRUE(s.idCounters[0].subframes[0].name.empty());
    EXPECT_TRUE(ui_.AllExpectationsMet());
}

// The depth is checked against the chosen counter: 4 fits the first counter's 8 frames but not a
// second counter of 6, so the definition is refused, the dialog stays open and the subframe stays
// where it was.
TEST_F(SubframeDialogTest, ARefusedDefinitionStaysUnderItsIdCounter)
{
    ThePcmStream().idCounters[1].endFrame = "6";
    ui_.Expect("'SFID2' (6)");
    SubframeDialog dialog(ui_, 10, 0, nullptr);
    EXPECT_NE(ChooseSecondCounterAndOk(dialog), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(ui_.AllExpectationsMet());
    const PcmStream& s = ThePcmStream();
    EXPECT_EQ(s.GetFwpIdCounterIndex(10), 0);
    EXPECT_EQ(s.GetFwpSubframeIndex(10), 0);
    EXPECT_EQ(GetSubframeEntry(10)->name, "SUB1");
    for (const SubframeDefinition& slot : s.idCounters[1].subframes)
        EXPECT_TRUE(slot.name.empty());
}

// A rename typed into the dialog of the supercommutated SUB2 keeps the cells of both its columns.
TEST_F(SubframeDialogTest, RenamingASupercommutatedSubframeKeepsBothColumns)
{
    SubframeDialog dialog(ui_, 12, 0, nullptr);
    dialog.show();
    auto* name = dialog.findChild<QLineEdit*>(ControlName(kSubframeNameId));
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, "SUB2X");
    QTest::mouseClick(dialog.findChild<QPushButton*>(ControlName(1)), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    for (const auto& [fwp, row, measurement] : {std::tuple{12, 1, "FLOW"}, std::tuple{12, 3, "FUEL"},
                                                std::tuple{14, 1, "TORQ"}, std::tuple{14, 3, "FUEL"},
                                                std::tuple{14, 4, "TORQ"}}) {
        SCOPED_TRACE(testing::Message() << fwp << "/" << row);
        EXPECT_EQ(GetSubframeEntry(fwp)->name, "SUB2X");
        EXPECT_EQ(GetCellByIndex(fwp, row)->name, measurement);
    }
    EXPECT_EQ(GetCellByIndex(14, 3)->fragmentPosition, 2);
}

// Delete names the measurements the subframe's columns hold: No keeps the dialog open and the subframe
// as it was; Yes ends the dialog with both columns plain data words and the measurements gone.
TEST_F(SubframeDialogTest, DeleteNamesTheMeasurementsThatGoWithTheSubframe)
{
    const char* const question = "Subframe 'SUB2' and the 3 measurement(s) it holds: FLOW, FUEL, TORQ?";
    SubframeDialog dialog(ui_, 12, 0, nullptr);
    dialog.show();
    auto* remove = dialog.findChild<QPushButton*>(ControlName(kSubframeDeleteId));
    ASSERT_NE(remove, nullptr);
    ui_.Expect(question, Answer::No);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_TRUE(dialog.isVisible());
    for (const int fwp : {12, 14}) {
        ASSERT_NE(GetSubframeEntry(fwp), nullptr);
        EXPECT_EQ(GetSubframeEntry(fwp)->name, "SUB2");
    }
    EXPECT_EQ(GetCellByIndex(12, 1)->name, "FLOW");
    ui_.Expect(question, Answer::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(ui_.AllExpectationsMet());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);
    const PcmStream& s = ThePcmStream();
    for (const int fwp : {12, 14})
        EXPECT_EQ(s.GetFwpType(fwp), kFwpDataWord);
    for (const char* name : {"FLOW", "FUEL", "TORQ"}) {
        int fwp = 0;
        int frame = 0;
        EXPECT_EQ(FindNextLocation(name, nullptr, &fwp, &frame, 0), nullptr) << name;
    }
    EXPECT_EQ(GetSubframeEntry(10)->name, "SUB1");  // the other subframe stays
}

}  // namespace
}  // namespace vexa::test
