// tests/toolkit/ui/window_helpers_test.cpp: the discard-changes question, placement and control texts by id.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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

// With the placement rule (as the program runs) a window centred before it shows is placed as it shows;
// without it, at once. Either way it stays ten pixels inside the work area.
TEST(CenterWindow, KeepsTheWindowTenPixelsInsideTheWorkArea)
{
    for (const bool withRule : {false, true}) {
        SCOPED_TRACE(withRule ? "with the placement rule" : "without the placement rule");
        if (withRule)
            InstallWindowPlacementRule();
        else
            RemoveWindowPlacementRule();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The owner is shown (a window goes over its owner's place on the screen), without a frame of
        // its own, so that the window not shown yet counts no frame either.
        QWidget owner(nullptr, Qt::FramelessWindowHint);
        owner.setGeometry(area.right() - 100, area.top() + 100, 100, 100);
        owner.show();
        QWidget window(&owner, Qt::Window);
        window.resize(300, 200);
        CenterWindow(&window, &owner);
        if (withRule)
            window.show();
        EXPECT_EQ(window.frameGeometry().right(), area.right() - 10);
        window.show();
        window.move(area.left() + 20, area.top() + 20);
        CenterWindow(&window, nullptr);  // shown, over the parent window: the same place
        EXPECT_EQ(window.frameGeometry().right(), area.right() - 10);
        RemoveWindowPlacementRule();
    }
}

// A window centred over a window not shown yet (a display that asks a question before it opens) goes over
// that window's owner, the nearest one shown; with none shown, in the middle of the work area. With the
// placement rule and without it.
TEST(CenterWindow, OverAWindowNotShownYetGoesOverItsOwner)
{
    for (const bool withRule : {false, true}) {
        SCOPED_TRACE(withRule ? "with the placement rule" : "without the placement rule");
        if (withRule)
            InstallWindowPlacementRule();
        else
            RemoveWindowPlacementRule();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Frameless, so that the centres compare without frames around them (within the rounding of halves).
        QWidget sheet(nullptr, Qt::FramelessWindowHint);
        sheet.setGeometry(area.left() + 60, area.top() + 60, 300, 200);
        sheet.show();
        QWidget display(&sheet, Qt::Window | Qt::FramelessWindowHint);
        display.setGeometry(area.left() + 400, area.top() + 300, 360, 240);  // never shown
        QWidget options(&display, Qt::Window | Qt::FramelessWindowHint);
        options.resize(100, 50);
        CenterWindow(&options, &display);
        if (withRule)
            options.show();
        EXPECT_LE((options.geometry().center() - sheet.geometry().center()).manhattanLength(), 2)
            << options.geometry().x() << "," << options.geometry().y();

        QWidget unshown(nullptr, Qt::FramelessWindowHint);
        unshown.setGeometry(area.left() + 20, area.top() + 20, 100, 100);
        QWidget alone(&unshown, Qt::Window | Qt::FramelessWindowHint);
        alone.resize(100, 50);
        CenterWindow(&alone, nullptr);
        if (withRule)
            alone.show();
        EXPECT_LE((alone.geometry().center() - area.center()).manhattanLength(), 2);
        RemoveWindowPlacementRule();
    }
}

// As it shows, a dialog is made as wide as its whole title needs in the title bar, where the screen has the
// room; a message box sizes itself, and a dialog that cannot grow keeps its width.
TEST(WindowPlacementRule, ADialogShowsItsWholeTitle)
{
    InstallWindowPlacementRule();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString title = QStringLiteral("Create New ID Counter Definition (FWP: 19)");
    struct Case {
        const char* name;
        QString title;
        int fixedWidth;  // 0: the dialog may grow
        std::function<int(const QDialog&)> width;  // the width it shows at
    };
    const Case kCases[] = {
        {"a short form under a long title", title, 0,
         [](const QDialog& d) { return TitleBarWidth(&d, d.windowTitle()); }},
        {"a title longer than the screen", QString(400, QLatin1Char('W')), 0,
         [area](const QDialog&) { return area.width() - 40; }},
        {"a dialog of a fixed width", title, 120, [](const QDialog&) { return 120; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        dialog.setWindowTitle(c.title);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
        if (c.fixedWidth > 0)
            dialog.setFixedWidth(c.fixedWidth);
        dialog.show();
        EXPECT_EQ(dialog.width(), c.width(dialog));
        dialog.reject();
    }
    RemoveWindowPlacementRule();
}

// A placement is moved onto the work area with its size; only what is larger than the area is cut.
TEST(ClampToMaximizedArea, PullsAPlacementBackOntoTheScreen)
{
    const QRect area(0, 0, 800, 600);
    struct Case {
        const char* name;
        QRect stored, kept;
    };
    const Case kCases[] = {
        {"inside", {40, 50, 500, 400}, {40, 50, 500, 400}},
        {"beyond the right edge", {5000, 100, 400, 300}, {400, 100, 400, 300}},
        {"partly off the bottom right", {700, 500, 300, 200}, {500, 400, 300, 200}},
        {"above and left", {-3000, -2000, 400, 300}, {0, 0, 400, 300}},
        {"larger than the area", {300, 200, 2000, 900}, {0, 0, 800, 600}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeepRectInArea(c.stored, area), c.kept);
    }
    // The in/out forms work on the area of the screen that shows the placement (the primary one when
    // none does).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int x = screen.right() + 4000, y = screen.top() + 10, width = 200, height = 100;
    ClampToMaximizedArea(x, y, width, height);
    EXPECT_TRUE(screen.contains(QRect(x, y, width, height)));
    EXPECT_EQ(QSize(width, height), QSize(200, 100));
    int rect[] = {screen.left() - 500, screen.top(), 100, 50};
    ClampRectToMaximizedArea(rect);
    EXPECT_EQ(QRect(rect[0], rect[1], rect[2], rect[3]), QRect(screen.left(), screen.top(), 100, 50));
    ClampRectToMaximizedArea(nullptr);  // nothing happens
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
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetComboTextBuf(&dialog, 568, 0, buffer, sizeof buffer), 5);  // the whole text's length
    EXPECT_STREQ(buffer, "Bra");                                           // cut and ended
    EXPECT_EQ(GetComboTextBuf(&dialog, 568, 0, nullptr, 4), 5);
    EXPECT_EQ(GetComboTextBuf(&dialog, 999, 0, buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");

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

TEST(ControlHelpers, WindowTextReadsControlsAndTitles)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Edit Stream"));
    auto* edit = new QLineEdit(QStringLiteral("typed"), &dialog);
    auto* button = new QPushButton(QStringLiteral("&Apply"), &dialog);
    EXPECT_EQ(WindowText(&dialog), "Edit Stream");
    EXPECT_EQ(WindowText(edit), "typed");
    EXPECT_EQ(WindowText(button), "&Apply");
    EXPECT_EQ(WindowText(nullptr), "");
}

// A menu command carries its control id and runs its action only while its context lives.
TEST(ControlHelpers, MenuCommandsRunWhileTheirContextLives)
{
    QMenu menu;
    auto* context = new QObject;
    int runs = 0;
    QAction* action = AddMenuCommand(&menu, "&Print", 809, context, [&runs] { ++runs; });
    EXPECT_EQ(action->text(), QStringLiteral("&Print"));
    EXPECT_EQ(menu.findChild<QAction*>(ControlName(809)), action);
    action->trigger();
    EXPECT_EQ(runs, 1);
    delete context;
    action->trigger();
    EXPECT_EQ(runs, 1);
}

TEST(SystemErrorText, TheCallersTextThenTheSystemsReason)
{
    errno = ENOENT;
    EXPECT_EQ(SystemErrorText("Unable to open '%s'", "a.tma"), "Unable to open 'a.tma'\n\nNo such file or directory");
    errno = EACCES;
    EXPECT_EQ(SystemErrorText(nullptr), "Permission denied");
    errno = 0;
    EXPECT_EQ(SystemErrorText("Nothing failed"), "Nothing failed\n\n");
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
