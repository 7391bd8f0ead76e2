// tests/toolkit/ui/window_helpers_test.cpp: the discard-changes question, placement and control texts by id.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "support/fake_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {
namespace {

// A dialog whose OK (id 1) counts how often it was used to save.
class EditDialog : public QDialog {
public:
    EditDialog()
    {
        auto* ok = WithId(new QPushButton(QStringLiteral("Ok"), this), 1);
        connect(ok, &QPushButton::clicked, this, [this] { ++saves; done(1); });
    }
    int saves = 0;
};

TEST(ConfirmDiscardChanges, AnswersActOnTheDialog)
{
    struct Case {
        const char* name;
        bool changed;
        Answer userAnswer;  // None: no question expected
        Answer result;
        int saves;
        bool stillOpen;
        int dialogResult;
    };
    const Case kCases[] = {
        {"unchanged ends at once", false, Answer::None, Answer::Yes, 0, false, 0},
        {"yes saves through ok", true, Answer::Yes, Answer::Yes, 1, false, 1},
        {"no ends without saving", true, Answer::No, Answer::No, 0, false, 0},
        {"cancel stays open", true, Answer::Cancel, Answer::Cancel, 0, true, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::FakeUserInteraction ui;
        if (c.userAnswer != Answer::None)
            ui.Expect("Save changes before closing?", c.userAnswer);
        EditDialog dialog;
        dialog.setResult(-1);
        dialog.show();
        EXPECT_EQ(ConfirmDiscardChanges(&dialog, &ui, 1, c.changed), c.result);
        EXPECT_EQ(dialog.saves, 0);  // a save happens only after the question's event is done
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.saves, c.saves);
        EXPECT_EQ(dialog.isVisible(), c.stillOpen);
        EXPECT_EQ(dialog.result(), c.dialogResult);
    }
}

TEST(CenterWindow, KeepsTheWindowTenPixelsInsideTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.right() - 100, area.top() + 100, 100, 100);
    QWidget window(&owner, Qt::Window);
    window.resize(300, 200);
    CenterWindow(&window, &owner);
    EXPECT_EQ(window.frameGeometry().right(), area.right() - 10);
    CenterWindow(&window, nullptr);  // over the parent window: the same place
    EXPECT_EQ(window.frameGeometry().right(), area.right() - 10);
}

TEST(ControlHelpers, ReadAndFillControlsById)
{
    QDialog dialog;
    auto* edit = WithId(new QLineEdit(&dialog), 101);
    auto* combo = WithId(new QComboBox(&dialog), 568);
    auto* list = WithId(new QListWidget(&dialog), 310);
    auto* add = WithId(new QPushButton(&dialog), 311);
    auto* change = WithId(new QPushButton(&dialog), 312);
    const std::string longText(5000, 'x');
    edit->setText(QString::fromStdString(longText));
    EXPECT_EQ(ControlText(&dialog, 101), longText);
    EXPECT_EQ(ControlText(&dialog, 999), "");

    EXPECT_EQ(ComboAddStrings(&dialog, 568, {"Alpha", "Bravo", "", "Delta"}), 2);
    std::string text = "stale";
    EXPECT_EQ(GetComboText(&dialog, 568, 0, text, 0), 5);  // the first entry added is selected
    EXPECT_EQ(text, "Alpha");
    combo->setCurrentIndex(-1);
    EXPECT_EQ(GetComboText(&dialog, 568, 0, text, 0), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(ComboSelectString(&dialog, 568, "bravo"), -1);  // case counts
    EXPECT_EQ(ComboSelectString(&dialog, 568, "Bravo"), 1);
    EXPECT_EQ(GetComboText(&dialog, 568, 0, text, 3), 3);
    EXPECT_EQ(text, "Bra");

    list->addItems({QStringLiteral("0123456789"), QStringLiteral("other")});
    list->setCurrentRow(0);
    EXPECT_EQ(GetListText(&dialog, 310, -1, text, 4), 10);
    EXPECT_EQ(text, "0123");
    EXPECT_FALSE(IsNameUniqueInList(&dialog, 310, 0, "other"));
    EXPECT_TRUE(IsNameUniqueInList(&dialog, 310, 1, "other"));

    EnableListButtons(&dialog, 310, 311, 312, -1, 2);
    EXPECT_FALSE(add->isEnabled());  // the list is full
    EXPECT_TRUE(change->isEnabled());
    list->clearSelection();
    EnableListButtons(&dialog, 310, 311, 312, -1, 10);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(change->isEnabled());
}

TEST(ControlHelpers, EditLimitsStopAtTheFirstEmptyPair)
{
    QDialog dialog;
    QLineEdit* edits[] = {WithId(new QLineEdit(&dialog), 101), WithId(new QLineEdit(&dialog), 102),
                          WithId(new QLineEdit(&dialog), 103)};
    const int unlimited = edits[2]->maxLength();
    LimitEditTexts(&dialog, {{101, 20}, {102, 0}, {103, 5}});
    EXPECT_EQ(edits[0]->maxLength(), 20);
    EXPECT_EQ(edits[1]->maxLength(), unlimited);
    EXPECT_EQ(edits[2]->maxLength(), unlimited);
    auto* list = WithId(new QListWidget(&dialog), 310);
    EXPECT_EQ(ListBoxAddStrings(&dialog, 310, {"A", "B", "", "D"}), 2);
    EXPECT_EQ(list->count(), 2);
    std::string text = "stale";
    EXPECT_EQ(GetControlText(&dialog, 999, &text), 0);
    EXPECT_EQ(text, "");
}

TEST(ControlHelpers, OwnerButtonsFollowTheChildWindow)
{
    QDialog owner;
    auto* ok = WithId(new QPushButton(&owner), 1);
    auto* other = WithId(new QPushButton(&owner), 3);
    QWidget child(&owner, Qt::Window);
    EnableOwnerButtons(&child, false);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    EnableOwnerButtons(&child, true);
    EXPECT_TRUE(ok->isEnabled());
}

}  // namespace
}  // namespace vexa
