// tests/toolkit/ui/property_sheet_test.cpp: property sheets driven as a user would: pages, changes, OK/Apply/Cancel, nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "support/fake_user_interaction.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa {
namespace {

using test::ClickButton;
using test::ClickTab;
using test::Control;
using test::PressKey;
using test::ShownPage;
using test::TypeInto;
using test::WhenSheetShown;

constexpr const char* kCancelQuestion = "Save changes before closing?";

// Controls of test page n: a line edit, a text edit, a push button, a combo box and a list.
int EditId(int n) { return 100 + n; }
int TextId(int n) { return 150 + n; }
int ButtonId(int n) { return 200 + n; }
int ComboId(int n) { return 300 + n; }
int ListId(int n) { return 400 + n; }

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPropertySheetStack(); }
    void TearDown() override
    {
        EXPECT_EQ(SheetStack().Count(), 0);
        ResetPropertySheetStack();
    }

    // "sheet", "page<k>" of the current sheet, or "other".
    static std::string Who(const QWidget* window)
    {
        if (window != nullptr && window == PropertySheetPage(0))
            return "sheet";
        for (int k = 1; k <= kMaxSheetPages; ++k)
            if (window != nullptr && window == PropertySheetPage(k))
                return "page" + std::to_string(k);
        return "other";
    }

    static void BuildTestPage(QWidget* page, int n)
    {
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(WithId(new QLineEdit(page), EditId(n)));
        layout->addWidget(WithId(new QPlainTextEdit(page), TextId(n)));
        layout->addWidget(WithId(new QPushButton(QStringLiteral("Button"), page), ButtonId(n)));
        auto* combo = WithId(new QComboBox(page), ComboId(n));
        combo->addItems({QStringLiteral("First"), QStringLiteral("Second")});
        layout->addWidget(combo);
        auto* list = WithId(new QListWidget(page), ListId(n));
        list->addItems({QStringLiteral("Row 0"), QStringLiteral("Row 1")});
        layout->addWidget(list);
    }

    // Page n with logging procedures: init fills the line edit (a program change), a command is a change
    // when it is a user's edit or a combo choice, apply answers from applyAnswers_ (true when none is queued).
    SheetPage Page(int n)
    {
        SheetPage page;
        page.pageTemplate = {"PAGE" + std::to_string(n), "Page " + std::to_string(n),
                             [n](QWidget* window) { BuildTestPage(window, n); }};
        page.init = [this, n](QWidget* window) {
            log_.push_back("init" + std::to_string(n) + " " + Who(window));
            if (auto* edit = qobject_cast<QLineEdit*>(ControlById(window, EditId(n))))
                edit->setText(QStringLiteral("filled"));
            return InitAnswer(n);
        };
        page.command = [this, n](QWidget* window, const PageCommand& command) {
            commands_.push_back({n, Who(window), command.controlId, command.code, command.row});
            return IsFocusedEditChange(command) || command.code == PageNotification::SelectionChange;
        };
        page.apply = [this, n](QWidget* window) {
            log_.push_back("apply" + std::to_string(n) + " " + Who(window));
            auto& answers = applyAnswers_[n];
            if (answers.empty())
                return true;
            const bool answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        return page;
    }

    std::vector<SheetPage> Pages(int count)
    {
        std::vector<SheetPage> pages;
        for (int n = 1; n <= count; ++n)
            pages.push_back(Page(n));
        return pages;
    }

    bool InitAnswer(int n)
    {
        const auto found = initAnswers_.find(n);
        return found == initAnswers_.end() || found->second;
    }

    SheetResult Run(int flags, const std::vector<SheetPage>& pages, std::function<void(QDialog*)> user,
                    int* startPage = nullptr, bool* unapplied = nullptr, const SheetHelpProc& help = {})
    {
        if (user)
            WhenSheetShown(1, std::move(user));
        return ShowPropertySheet(nullptr, ui_, "Test Sheet", flags, startPage, unapplied, help, pages);
    }

    static bool ApplyEnabled(QDialog* sheet) { return Control<QPushButton>(sheet, kIdSheetApply)->isEnabled(); }

    struct Command {
        int page;
        std::string window;
        int controlId;
        PageNotification code;
        int row;
    };

    test::FakeUserInteraction ui_;
    std::vector<std::string> log_;
    std::vector<Command> commands_;
    std::map<int, std::vector<bool>> applyAnswers_;
    std::map<int, bool> initAnswers_;
};

using Log = std::vector<std::string>;

TEST_F(PropertySheetTest, SheetsThatCannotBeShownFail)
{
    std::vector<SheetPage> unbuildable = Pages(2);
    unbuildable[1].pageTemplate.build = nullptr;
    std::vector<SheetPage> hundred;
    for (int n = 1; n <= 100; ++n)
        hundred.push_back(Page(1));
    struct Case {
        const char* name;
        int flags;
        std::vector<SheetPage> pages;
        const char* message;  // null: none
    };
    const Case kCases[] = {
        {"no page", 0, {}, nullptr},
        {"first template without a name", 0, [this] { auto p = Pages(2); p[0].pageTemplate.name.clear(); return p; }(), nullptr},
        {"a hundred pages", 0, hundred, nullptr},
        {"modeless", kSheetModeless, Pages(1), nullptr},
        {"a page without a template", 0, unbuildable, "Unable to display dialog"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.message)
            ui_.Expect(c.message);
        bool unapplied = true;
        EXPECT_EQ(Run(c.flags, c.pages, nullptr, nullptr, &unapplied), SheetResult::Failed);
        EXPECT_FALSE(unapplied);
        EXPECT_EQ(SheetStack().Count(), 0);
        EXPECT_TRUE(log_.empty());
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
    EXPECT_EQ(ui_.Messages().at(0).caption, "System Error");
}

TEST_F(PropertySheetTest, TheListOfPagesEndsAtTheFirstTemplateWithoutAName)
{
    std::vector<SheetPage> pages = Pages(3);
    pages[1].pageTemplate.name.clear();
    int tabs = 0;
    EXPECT_EQ(Run(0, pages, [&](QDialog* sheet) {
        tabs = sheet->findChild<QTabWidget*>()->count();
        ClickButton(sheet, kIdSheetOk);
    }), SheetResult::Unchanged);
    EXPECT_EQ(tabs, 1);
}

TEST_F(PropertySheetTest, StartsOnTheStartPageAndReportsThePageShownLast)
{
    struct Case {
        int start;
        int shownFirst;
    };
    for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{-2, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.start);
        log_.clear();
        int start = c.start;
        int shownFirst = 0;
        bool laterPageNotCreated = false;
        EXPECT_EQ(Run(0, Pages(3), [&](QDialog* sheet) {
            shownFirst = ShownPage(sheet);
            // Pages not shown yet do not exist; the one the user clicks is created and filled then.
            const int other = shownFirst == 3 ? 1 : 3;
            laterPageNotCreated = PropertySheetPage(other) == nullptr;
            ClickTab(sheet, 1);
            ClickTab(sheet, 3);
            EXPECT_NE(PropertySheetPage(3), nullptr);
            ClickButton(sheet, kIdSheetOk);
        }, &start), SheetResult::Unchanged);
        EXPECT_EQ(shownFirst, c.shownFirst);
        EXPECT_TRUE(laterPageNotCreated);
        EXPECT_EQ(start, 3);
        // Each page's init ran once, when it was first shown, with its own window.
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "init1 page1"), 1);
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "init3 page3"), 1);
        EXPECT_EQ(log_.front(), "init" + std::to_string(c.shownFirst) + " page" + std::to_string(c.shownFirst));
    }
}

TEST_F(PropertySheetTest, OnlyTheUsersEditsMarkAPageChanged)
{
    bool unapplied = true;
    EXPECT_EQ(Run(0, Pages(2), [&](QDialog* sheet) {
        // The init procedure's text and the program's later texts are no change.
        EXPECT_EQ(Control<QLineEdit>(sheet, EditId(1))->text(), QStringLiteral("filled"));
        Control<QLineEdit>(sheet, EditId(1))->setText(QStringLiteral("by the program"));
        Control<QPlainTextEdit>(sheet, TextId(1))->setPlainText(QStringLiteral("by the program"));
        EXPECT_FALSE(ApplyEnabled(sheet));
        // A click on a button goes to the page but changes nothing.
        ClickButton(sheet, ButtonId(1));
        EXPECT_FALSE(ApplyEnabled(sheet));
        TypeInto(sheet, TextId(1), QStringLiteral("x"));
        EXPECT_TRUE(ApplyEnabled(sheet));
        ClickButton(sheet, kIdSheetOk);
    }, nullptr, &unapplied), SheetResult::Changed);
    EXPECT_EQ(log_, (Log{"init1 page1", "apply1 page1"}));
    EXPECT_FALSE(unapplied);
    // The program's text edit change reached the page too (unfocused, so not counted), then the click,
    // then the user's typing.
    ASSERT_EQ(commands_.size(), 3u);
    EXPECT_EQ(commands_[0].controlId, TextId(1));
    EXPECT_EQ(commands_[1].controlId, ButtonId(1));
    EXPECT_EQ(commands_[1].code, PageNotification::Clicked);
    EXPECT_EQ(commands_[2].controlId, TextId(1));
    EXPECT_EQ(commands_[2].window, "page1");
}

TEST_F(PropertySheetTest, ControlsReportTheirUserActions)
{
    ui_.Expect(kCancelQuestion, Answer::No);
    EXPECT_EQ(Run(0, Pages(1), [&](QDialog* sheet) {
        TypeInto(sheet, EditId(1), QStringLiteral("ab"));
        auto* combo = Control<QComboBox>(sheet, ComboId(1));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        auto* list = Control<QListWidget>(sheet, ListId(1));
        const QPoint row1 = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row1);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row1);
        ClickButton(sheet, kIdSheetCancel);
    }), SheetResult::Unchanged);
    std::vector<std::tuple<int, PageNotification, int>> seen;
    for (const Command& c : commands_)
        seen.emplace_back(c.controlId, c.code, c.row);
    const std::vector<std::tuple<int, PageNotification, int>> expected{
        {EditId(1), PageNotification::EditChange, -1},     {EditId(1), PageNotification::EditChange, -1},
        {ComboId(1), PageNotification::SelectionChange, 1}, {ListId(1), PageNotification::ListClick, 1},
        {ListId(1), PageNotification::ListDoubleClick, 1},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(PropertySheetTest, ApplySavesTheChangedPagesAndCancelThenAsksNothing)
{
    bool unapplied = true;
    EXPECT_EQ(Run(0, Pages(3), [&](QDialog* sheet) {
        EXPECT_FALSE(ApplyEnabled(sheet));
        TypeInto(sheet, EditId(1), QStringLiteral("x"));
        ClickTab(sheet, 3);
        TypeInto(sheet, EditId(3), QStringLiteral("y"));
        ClickTab(sheet, 2);  // shown, not changed
        EXPECT_TRUE(ApplyEnabled(sheet));
        ClickButton(sheet, kIdSheetApply);
        EXPECT_FALSE(ApplyEnabled(sheet));
        EXPECT_EQ(ShownPage(sheet), 2);
        PressKey(sheet, Qt::Key_Escape);  // nothing left to lose: no question
    }, nullptr, &unapplied), SheetResult::Changed);  // the applied changes are kept
    EXPECT_EQ(log_, (Log{"init1 page1", "init3 page3", "init2 page2", "apply1 page1", "apply3 page3"}));
    EXPECT_FALSE(unapplied);
}

TEST_F(PropertySheetTest, OkAppliesTheChangedPagesInOrder)
{
    struct Case {
        const char* name;
        std::vector<int> typedOn;  // pages the user types on, in this order
        SheetResult result;
        Log applied;
    };
    const Case kCases[] = {
        {"no change", {}, SheetResult::Unchanged, {}},
        {"one page", {2}, SheetResult::Changed, {"apply2 page2"}},
        {"pages typed on out of order", {3, 1}, SheetResult::Changed, {"apply1 page1", "apply3 page3"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        bool unapplied = true;
        EXPECT_EQ(Run(kSheetCreateAllPages, Pages(3), [&](QDialog* sheet) {
            for (int n : c.typedOn) {
                ClickTab(sheet, n);
                TypeInto(sheet, EditId(n), QStringLiteral("z"));
            }
            PressKey(sheet, Qt::Key_Return);  // the default button: OK
        }, nullptr, &unapplied), c.result);
        EXPECT_FALSE(unapplied);
        Log applied;
        std::copy_if(log_.begin(), log_.end(), std::back_inserter(applied),
                     [](const std::string& line) { return line.rfind("apply", 0) == 0; });
        EXPECT_EQ(applied, c.applied);
    }
}

// A page whose apply refuses (it has told the user why) keeps the sheet open on that page.
TEST_F(PropertySheetTest, ARefusedApplyKeepsTheSheetOpenOnItsPage)
{
    struct Case {
        const char* name;
        int flags;
        int pressedOnPage;  // the page the user is on when pressing the button
        int button;
        int shownAfter;
        const char* refusal;
    };
    const Case kCases[] = {
        {"OK on the refusing page", 0, 2, kIdSheetOk, 2, "apply2 page2"},
        {"Apply on the refusing page", 0, 2, kIdSheetApply, 2, "apply2 page2"},
        {"OK on another page shows the refusing page", 0, 3, kIdSheetOk, 2, "apply2 page2"},
        {"one apply for the sheet keeps the user's page", kSheetSingleApply | kSheetCreateAllPages, 3, kIdSheetOk, 3,
         "apply1 sheet"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        applyAnswers_[1] = {false};
        applyAnswers_[2] = {false};
        EXPECT_EQ(Run(c.flags, Pages(3), [&](QDialog* sheet) {
            ClickTab(sheet, 2);
            TypeInto(sheet, EditId(2), QStringLiteral("bad"));
            ClickTab(sheet, c.pressedOnPage);
            ClickButton(sheet, c.button);
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(ShownPage(sheet), c.shownAfter);
            EXPECT_TRUE(ApplyEnabled(sheet));
            EXPECT_EQ(log_.back(), c.refusal);
            // The user corrects the page; now OK saves and closes.
            TypeInto(sheet, EditId(c.shownAfter), QStringLiteral("good"));
            ClickButton(sheet, kIdSheetOk);
            EXPECT_FALSE(sheet->isVisible());
        }), SheetResult::Changed);
        EXPECT_EQ(log_.back(), c.refusal);
        EXPECT_EQ(std::count(log_.begin(), log_.end(), c.refusal), 2);
    }
}

TEST_F(PropertySheetTest, CancelAfterAChangeAsksWhetherToSave)
{
    enum class Close { CancelButton, Escape, WindowClose };
    struct Case {
        const char* name;
        Close how;
        Answer answer;
        SheetResult result;
        bool unapplied;
        Log applied;
    };
    const Case kCases[] = {
        {"yes applies", Close::CancelButton, Answer::Yes, SheetResult::Changed, false, {"apply2 page2"}},
        {"no discards", Close::Escape, Answer::No, SheetResult::Unchanged, true, {}},
        {"no after the window's close button", Close::WindowClose, Answer::No, SheetResult::Unchanged, true, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        bool unapplied = !c.unapplied;
        ui_.Expect(kCancelQuestion, Answer::Cancel);
        ui_.Expect(kCancelQuestion, c.answer);
        EXPECT_EQ(Run(0, Pages(2), [&](QDialog* sheet) {
            ClickTab(sheet, 2);
            TypeInto(sheet, EditId(2), QStringLiteral("x"));
            const auto close = [&] {
                if (c.how == Close::CancelButton)
                    ClickButton(sheet, kIdSheetCancel);
                else if (c.how == Close::Escape)
                    PressKey(sheet, Qt::Key_Escape);
                else
                    sheet->close();
            };
            close();
            EXPECT_TRUE(sheet->isVisible());  // Cancel in the question: back to the sheet
            EXPECT_EQ(ShownPage(sheet), 2);
            close();
        }, nullptr, &unapplied), c.result);
        EXPECT_EQ(unapplied, c.unapplied);
        Log applied;
        std::copy_if(log_.begin(), log_.end(), std::back_inserter(applied),
                     [](const std::string& line) { return line.rfind("apply", 0) == 0; });
        EXPECT_EQ(applied, c.applied);
        EXPECT_TRUE(ui_.AllExpectationsMet());
        ASSERT_FALSE(ui_.Messages().empty());
        EXPECT_EQ(ui_.Messages().back().caption, "Cancel Operation?");
        EXPECT_EQ(ui_.Messages().back().style, kButtonsYesNoCancel | kIconQuestion);
    }
}

TEST_F(PropertySheetTest, YesToTheCancelQuestionWithARefusedApplyStaysOpen)
{
    applyAnswers_[1] = {false};
    ui_.Expect(kCancelQuestion, Answer::Yes);
    ui_.Expect(kCancelQuestion, Answer::No);
    EXPECT_EQ(Run(0, Pages(2), [&](QDialog* sheet) {
        TypeInto(sheet, EditId(1), QStringLiteral("x"));
        ClickTab(sheet, 2);
        ClickButton(sheet, kIdSheetCancel);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(ShownPage(sheet), 1);
        ClickButton(sheet, kIdSheetCancel);
    }), SheetResult::Unchanged);
    EXPECT_EQ(log_.back(), "apply1 page1");
}

// A page created on its first showing: what its init procedure does to the controls reaches no
// command procedure, even a click; the same click by the user does.
TEST_F(PropertySheetTest, WhatAnInitProcedureDoesIsNoChange)
{
    std::vector<SheetPage> pages = Pages(2);
    pages[1].init = [&](QWidget* window) {
        log_.push_back("init2 " + Who(window));
        if (auto* button = qobject_cast<QPushButton*>(ControlById(window, ButtonId(2))))
            button->click();
        return true;
    };
    pages[1].command = [&](QWidget* window, const PageCommand& command) {
        commands_.push_back({2, Who(window), command.controlId, command.code, command.row});
        return true;  // everything that arrives counts
    };
    ui_.Expect(kCancelQuestion, Answer::No);
    EXPECT_EQ(Run(0, pages, [&](QDialog* sheet) {
        ClickTab(sheet, 2);
        EXPECT_FALSE(ApplyEnabled(sheet));
        EXPECT_TRUE(commands_.empty());
        ClickButton(sheet, ButtonId(2));
        EXPECT_TRUE(ApplyEnabled(sheet));
        ClickButton(sheet, kIdSheetCancel);
    }), SheetResult::Unchanged);
    EXPECT_EQ(log_, (Log{"init1 page1", "init2 page2"}));
    ASSERT_EQ(commands_.size(), 1u);
    EXPECT_EQ(commands_[0].controlId, ButtonId(2));
}

// Flag 0x04: every page exists before page 1's init runs, once, with the sheet window; what it fills in
// on any page is no change.
TEST_F(PropertySheetTest, SingleInitFillsEveryPageOnceWithoutMarkingChanges)
{
    std::vector<SheetPage> pages = Pages(4);
    bool allPagesExisted = false;
    pages[0].init = [&](QWidget* window) {
        log_.push_back("init1 " + Who(window));
        allPagesExisted = PropertySheetPage(1) && PropertySheetPage(2) && PropertySheetPage(3) && PropertySheetPage(4);
        for (int n = 1; n <= 4; ++n)
            SetControlText(window, EditId(n), "filled");
        // A click made by the program while filling reaches no command procedure.
        if (auto* button = qobject_cast<QPushButton*>(ControlById(window, ButtonId(3))))
            button->click();
        return true;
    };
    EXPECT_EQ(Run(kSheetSingleInit, pages, [&](QDialog* sheet) {
        for (int n = 1; n <= 4; ++n)
            ClickTab(sheet, n);
        EXPECT_EQ(Control<QLineEdit>(sheet, EditId(4))->text(), QStringLiteral("filled"));
        EXPECT_FALSE(ApplyEnabled(sheet));
        ClickButton(sheet, kIdSheetOk);
    }), SheetResult::Unchanged);
    EXPECT_EQ(log_, (Log{"init1 sheet"}));  // the other pages' init procedures are not used
    EXPECT_TRUE(allPagesExisted);
    EXPECT_TRUE(commands_.empty());
}

TEST_F(PropertySheetTest, CreateAllPagesRunsEveryInitAtTheStart)
{
    EXPECT_EQ(Run(kSheetCreateAllPages, Pages(3), [&](QDialog* sheet) { ClickButton(sheet, kIdSheetOk); }),
              SheetResult::Unchanged);
    EXPECT_EQ(log_, (Log{"init1 page1", "init2 page2", "init3 page3"}));
}

// Flag 0x08: a change on any page is page 1's; only page 1's apply runs, once, with the sheet window.
TEST_F(PropertySheetTest, SingleApplyAppliesThroughPageOne)
{
    struct Case {
        const char* name;
        bool cancel;
    };
    for (const Case& c : {Case{"ok", false}, Case{"yes to the cancel question", true}}) {
        SCOPED_TRACE(c.name);
        log_.clear();
        if (c.cancel)
            ui_.Expect(kCancelQuestion, Answer::Yes);
        bool unapplied = true;
        EXPECT_EQ(Run(kSheetSingleInit | kSheetSingleApply, Pages(3), [&](QDialog* sheet) {
            ClickTab(sheet, 3);
            TypeInto(sheet, EditId(3), QStringLiteral("x"));
            ClickTab(sheet, 2);
            TypeInto(sheet, EditId(2), QStringLiteral("y"));
            ClickButton(sheet, c.cancel ? kIdSheetCancel : kIdSheetOk);
        }, nullptr, &unapplied), SheetResult::Changed);
        EXPECT_EQ(log_, (Log{"init1 sheet", "apply1 sheet"}));
        EXPECT_FALSE(unapplied);
        EXPECT_TRUE(ui_.AllExpectationsMet());
    }
}

// Flag 0x10: the sheet starts changed; OK without a user change applies and answers Changed.
TEST_F(PropertySheetTest, StartChangedAppliesWithoutAUserChange)
{
    EXPECT_EQ(Run(kSheetSingleInit | kSheetSingleApply | kSheetStartChanged, Pages(2), [&](QDialog* sheet) {
        EXPECT_TRUE(ApplyEnabled(sheet));
        ClickButton(sheet, kIdSheetOk);
    }), SheetResult::Changed);
    EXPECT_EQ(log_, (Log{"init1 sheet", "apply1 sheet"}));
}

TEST_F(PropertySheetTest, FlagsShapeTheWindow)
{
    struct Case {
        int flags;
        bool applyShown;
        bool minimizeBox;
    };
    for (const Case& c : {Case{0x00, true, false}, Case{0x0D, false, false}, Case{0x2D, false, true}}) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Run(c.flags, Pages(2), [&](QDialog* sheet) {
            EXPECT_EQ(Control<QPushButton>(sheet, kIdSheetApply)->isVisible(), c.applyShown);
            EXPECT_EQ(sheet->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), c.minimizeBox);
            EXPECT_FALSE(sheet->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
            EXPECT_FALSE(Control<QPushButton>(sheet, kIdSheetHelp)->isVisible());  // no help procedure
            EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Test Sheet"));
            ClickButton(sheet, kIdSheetOk);
        }), SheetResult::Unchanged);
    }
}

TEST_F(PropertySheetTest, AFailedInitAtTheStartClosesTheSheetUnchangedUnseen)
{
    initAnswers_ = {{1, false}, {2, false}};
    struct Case {
        int flags;
        int start;
        Log inits;
    };
    const Case kCases[] = {
        {0x00, 2, {"init2 page2"}},
        {kSheetSingleInit | kSheetSingleApply | kSheetStartChanged, 1, {"init1 sheet"}},  // started changed
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.flags);
        log_.clear();
        int start = c.start;
        bool unapplied = true;
        // No user script: the sheet must never be shown (a shown sheet would wait for ever).
        EXPECT_EQ(Run(c.flags, Pages(2), nullptr, &start, &unapplied), SheetResult::Unchanged);
        EXPECT_FALSE(unapplied);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(log_, c.inits);
    }
}

// A page first shown while the user works fails its init: it is dropped and the sheet closes as Cancel
// would, so the changes made on another page are not lost without a question.
TEST_F(PropertySheetTest, AFailedInitOfALaterPageClosesAsCancel)
{
    initAnswers_[2] = false;
    ui_.Expect(kCancelQuestion, Answer::Yes);
    EXPECT_EQ(Run(0, Pages(2), [&](QDialog* sheet) {
        TypeInto(sheet, EditId(1), QStringLiteral("x"));
        ClickTab(sheet, 2);
    }), SheetResult::Changed);
    EXPECT_EQ(log_, (Log{"init1 page1", "init2 page2", "apply1 page1"}));
}

TEST_F(PropertySheetTest, ExtraButtonsAreAddedAtMostTwiceAndTheirChangesCount)
{
    std::vector<std::string> answers;
    std::vector<std::string> clicks;
    const SheetButtonProc changes = [&](QWidget* sheet, int id) {
        clicks.push_back(Who(sheet) + " " + std::to_string(id));
        return id == 331;
    };
    std::vector<SheetPage> pages = Pages(2);
    pages[0].init = [&](QWidget*) {
        for (const auto& [id, text, proc] : std::vector<std::tuple<int, std::string, SheetButtonProc>>{
                 {0, "Zero", changes}, {331, "", changes}, {331, "Edit Multiplex Info", nullptr},
                 {331, "Edit Multiplex Info", changes}, {316, "Edit Message Data", changes}, {317, "Third", changes}})
            answers.push_back(std::to_string(id) + (AddPropertySheetButton(id, text, proc) ? " added" : " refused"));
        return true;
    };
    struct Case {
        const char* name;
        int flags;
        int clicked;
        SheetResult result;
        Log applied;
    };
    const Case kCases[] = {
        {"a button that changes nothing", 0, 316, SheetResult::Unchanged, {}},
        {"a change marks the sheet", 0, 331, SheetResult::Changed, {}},
        {"a change is page 1's with one apply", kSheetSingleInit | kSheetSingleApply, 331, SheetResult::Changed,
         {"apply1 sheet"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        clicks.clear();
        log_.clear();
        EXPECT_EQ(Run(c.flags, pages, [&](QDialog* sheet) {
            EXPECT_EQ(Control<QPushButton>(sheet, 316)->text(), QStringLiteral("Edit Message Data"));
            EXPECT_EQ(ControlById(sheet, 317), nullptr);
            ClickButton(sheet, c.clicked);
            EXPECT_EQ(ApplyEnabled(sheet), c.clicked == 331);
            ClickButton(sheet, kIdSheetOk);
        }), c.result);
        EXPECT_EQ(answers, (std::vector<std::string>{"0 refused", "331 refused", "331 refused", "331 added",
                                                      "316 added", "317 refused"}));
        EXPECT_EQ(clicks, (std::vector<std::string>{"sheet " + std::to_string(c.clicked)}));
        Log applied;
        std::copy_if(log_.begin(), log_.end(), std::back_inserter(applied),
                     [](const std::string& line) { return line.rfind("apply", 0) == 0; });
        EXPECT_EQ(applied, c.applied);
    }
    EXPECT_FALSE(AddPropertySheetButton(331, "No sheet", changes));
}

TEST_F(PropertySheetTest, HelpIsCalledWithThePageShown)
{
    std::vector<std::string> helped;
    const SheetHelpProc help = [&](QWidget* page) { helped.push_back(Who(page)); };
    EXPECT_EQ(Run(0, Pages(3), [&](QDialog* sheet) {
        ClickButton(sheet, kIdSheetHelp);
        ClickTab(sheet, 3);
        ClickButton(sheet, kIdSheetHelp);
        ClickButton(sheet, kIdSheetOk);
    }, nullptr, nullptr, help), SheetResult::Unchanged);
    EXPECT_EQ(helped, (std::vector<std::string>{"page1", "page3"}));
}

TEST_F(PropertySheetTest, CtrlTabTurnsThePagesFromAnyControl)
{
    std::vector<int> shown;
    EXPECT_EQ(Run(0, Pages(3), [&](QDialog* sheet) {
        TypeInto(sheet, EditId(1), QString());  // the focus in page 1's field
        PressKey(sheet, Qt::Key_Tab, Qt::ControlModifier);
        shown.push_back(ShownPage(sheet));
        Control(sheet, kIdSheetOk)->setFocus();  // from the buttons too
        PressKey(sheet, Qt::Key_Tab, Qt::ControlModifier);
        shown.push_back(ShownPage(sheet));
        PressKey(sheet, Qt::Key_Tab, Qt::ControlModifier);  // round to the first page
        shown.push_back(ShownPage(sheet));
        PressKey(sheet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        shown.push_back(ShownPage(sheet));
        ClickButton(sheet, kIdSheetOk);
    }), SheetResult::Unchanged);
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 1, 3}));
    EXPECT_EQ(log_, (Log{"init1 page1", "init2 page2", "init3 page3"}));
}

TEST_F(PropertySheetTest, AccessorsAddressTheCurrentSheet)
{
    EXPECT_EQ(PropertySheetPage(0), nullptr);
    EXPECT_EQ(PropertySheetPage(1), nullptr);
    MarkPageChanged(1);  // no sheet: nothing
    EXPECT_EQ(Run(0, Pages(2), [&](QDialog* sheet) {
        EXPECT_EQ(PropertySheetPage(0), sheet);
        EXPECT_EQ(PropertySheetPage(1)->objectName(), QStringLiteral("PAGE1"));
        EXPECT_EQ(PropertySheetPage(2), nullptr);  // not shown yet
        EXPECT_EQ(PropertySheetPage(3), nullptr);
        EXPECT_EQ(PropertySheetPage(-1), nullptr);
        EXPECT_EQ(PropertySheetPageAt(1, 1), nullptr);  // no sheet below
        MarkPageChanged(3);
        MarkPageChanged(0);
        EXPECT_FALSE(ApplyEnabled(sheet));
        MarkPageChanged(2);  // not shown yet: marked, but there is nothing to apply it from
        EXPECT_TRUE(ApplyEnabled(sheet));
        ClickButton(sheet, kIdSheetOk);
    }), SheetResult::Changed);
    EXPECT_EQ(log_, (Log{"init1 page1"}));
}

// A page's button opens a second sheet: while it is open every accessor addresses it, and the first
// sheet is one level below; once it has returned, the first sheet is current again.
TEST_F(PropertySheetTest, ANestedSheetIsTheCurrentSheetUntilItCloses)
{
    std::vector<SheetPage> outer = Pages(2);
    QWidget* outerSheet = nullptr;
    QWidget* outerPage1 = nullptr;
    SheetResult innerResult = SheetResult::Failed;
    bool outerCurrentAgain = false;
    outer[0].command = [&](QWidget*, const PageCommand& command) {
        if (command.controlId != ButtonId(1))
            return IsFocusedEditChange(command);
        outerSheet = PropertySheetPage(0);
        outerPage1 = PropertySheetPage(1);
        std::vector<SheetPage> inner = Pages(3);
        for (SheetPage& page : inner)
            page.pageTemplate.caption = "Inner " + page.pageTemplate.caption;
        WhenSheetShown(2, [&](QDialog* sheet) {
            EXPECT_EQ(SheetStack().Count(), 2);
            EXPECT_EQ(PropertySheetPage(0), sheet);
            EXPECT_NE(sheet, outerSheet);
            EXPECT_EQ(PropertySheetPageAt(0, 1), outerSheet);
            EXPECT_EQ(PropertySheetPageAt(1, 1), outerPage1);
            EXPECT_EQ(PropertySheetPageAt(1, 2), nullptr);
            MarkPageChanged(1);  // the inner sheet's page 1
            TypeInto(sheet, EditId(1), QStringLiteral("inner"));
            ClickButton(sheet, kIdSheetOk);
        });
        innerResult = ShowPropertySheet(PropertySheetPage(0), ui_, "Inner", 0, nullptr, nullptr, {}, inner);
        outerCurrentAgain = PropertySheetPage(0) == outerSheet && SheetStack().Count() == 1;
        return innerResult == SheetResult::Changed;
    };
    ui_.Expect(kCancelQuestion, Answer::No);
    EXPECT_EQ(Run(0, outer, [&](QDialog* sheet) {
        EXPECT_FALSE(ApplyEnabled(sheet));  // the inner sheet's change did not touch this one yet
        ClickButton(sheet, ButtonId(1));
        EXPECT_TRUE(ApplyEnabled(sheet));   // the page's procedure counted the inner sheet's result
        ClickButton(sheet, kIdSheetCancel);
    }), SheetResult::Unchanged);
    EXPECT_EQ(innerResult, SheetResult::Changed);
    EXPECT_TRUE(outerCurrentAgain);
    EXPECT_EQ(log_, (Log{"init1 page1", "init1 page1", "apply1 page1"}));
}

// Ten sheets may be open; the eleventh is refused with a message and the ten stay as they were.
TEST_F(PropertySheetTest, AnEleventhNestedSheetIsRefused)
{
    std::vector<SheetResult> results;
    SheetResult eleventh = SheetResult::Changed;
    int opened = 0;
    int openAtRefusal = 0;
    QWidget* currentAfterRefusal = nullptr;
    QWidget* tenth = nullptr;
    std::function<SheetResult()> open;
    std::vector<SheetPage> pages = Pages(1);
    pages[0].init = [&](QWidget*) {
        if (++opened < kMaxPropertySheets) {
            results.push_back(open());
            return true;  // the inner sheet has closed: this one is shown, and the user closes it
        }
        tenth = PropertySheetPage(0);
        eleventh = open();
        openAtRefusal = SheetStack().Count();
        currentAfterRefusal = PropertySheetPage(0);
        return false;  // closes the tenth sheet unseen
    };
    open = [&] { return ShowPropertySheet(nullptr, ui_, "Nested", 0, nullptr, nullptr, {}, pages); };
    ui_.Expect("Too many property sheets defined");
    for (int depth = kMaxPropertySheets - 1; depth >= 1; --depth)
        WhenSheetShown(depth, [](QDialog* sheet) { ClickButton(sheet, kIdSheetOk); });
    results.push_back(open());
    EXPECT_EQ(eleventh, SheetResult::Failed);
    EXPECT_EQ(opened, kMaxPropertySheets);
    EXPECT_EQ(openAtRefusal, kMaxPropertySheets);
    EXPECT_NE(tenth, nullptr);
    EXPECT_EQ(currentAfterRefusal, tenth);
    EXPECT_EQ(ui_.Messages().at(0).caption, "Unable To Create Property Sheet");
    EXPECT_EQ(results, std::vector<SheetResult>(kMaxPropertySheets, SheetResult::Unchanged));
}

TEST_F(PropertySheetTest, ARecordLostFromTheStackIsReported)
{
    std::vector<SheetPage> pages = Pages(1);
    pages[0].init = [](QWidget*) {
        ResetPropertySheetStack();
        return false;
    };
    ui_.Expect("Unable to free memory from Property Sheet");
    EXPECT_EQ(Run(0, pages, nullptr), SheetResult::Unchanged);
    EXPECT_EQ(ui_.Messages().at(0).caption, "Internal Error");
}

// Controls the sheet does not watch hand their notifications over themselves.
TEST_F(PropertySheetTest, SendPageCommandReachesThePageOfTheControl)
{
    std::vector<SheetPage> pages = Pages(2);
    const auto build = pages[1].pageTemplate.build;
    pages[1].pageTemplate.build = [build](QWidget* page) {
        build(page);
        page->layout()->addWidget(WithId(new QLabel(QStringLiteral("Grid"), page), 806));
    };
    pages[1].command = [&](QWidget* window, const PageCommand& command) {
        commands_.push_back({2, Who(window), command.controlId, command.code, command.row});
        return command.controlId == 806 && command.code == PageNotification::ListClick;
    };
    QLabel outside(QStringLiteral("Not on a page"));
    EXPECT_FALSE(SendPageCommand(&outside, PageNotification::ListClick, 1, 1));
    EXPECT_EQ(Run(kSheetCreateAllPages, pages, [&](QDialog* sheet) {
        auto* grid = Control<QLabel>(sheet, 806);
        EXPECT_FALSE(SendPageCommand(grid, PageNotification::ListDoubleClick, 3, 1));
        EXPECT_FALSE(ApplyEnabled(sheet));
        EXPECT_TRUE(SendPageCommand(grid, PageNotification::ListClick, 4, 1));
        EXPECT_TRUE(ApplyEnabled(sheet));
        ClickButton(sheet, kIdSheetOk);
    }), SheetResult::Changed);
    ASSERT_EQ(commands_.size(), 2u);
    EXPECT_EQ(commands_[1].window, "page2");
    EXPECT_EQ(commands_[1].row, 4);
    EXPECT_EQ(log_.back(), "apply2 page2");
}

}  // namespace
}  // namespace vexa
