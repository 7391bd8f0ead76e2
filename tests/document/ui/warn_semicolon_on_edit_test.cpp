// tests/document/ui/warn_semicolon_on_edit_test.cpp: a user's edit of a field, told from the program's, with the ';' warning.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "document/ui/warn_semicolon_on_edit.h"
#include "support/fake_user_interaction.h"
#include "toolkit/ui/sheet_driver.h"

namespace vexa {
namespace {

constexpr const char* kSemicolonWarning = "You are not allowed to use a semi-colon (;)";
constexpr int kNameId = 308;
constexpr int kNoteId = 309;
constexpr int kButtonId = 314;

void BuildPlainPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(WithId(new QLineEdit(page), kNameId));
    layout->addWidget(WithId(new QLineEdit(page), kNoteId));
    layout->addWidget(WithId(new QPushButton(QStringLiteral("Edit"), page), kButtonId));
}

// A page without logic of its own: what the user types is a change, warned about while it holds ';'
// and kept as typed; a click and the program's own texts are no change.
TEST(PlainPageCommandProc, CountsTheUsersEditsAndWarnsOnSemicolons)
{
    ResetPropertySheetStack();
    test::FakeUserInteraction ui;
    std::string applied;
    const SheetPage page{{"RF3", "Page 3", BuildPlainPage},
                         [](QWidget* window) { return SetControlText(window, kNoteId, "set;by program"); },
                         PlainPageCommandProc,
                         [&](QWidget* window) {
                             applied = ControlText(window, kNameId);
                             return true;
                         }};
    ui.Expect(kSemicolonWarning);  // after ';'
    ui.Expect(kSemicolonWarning);  // after 'b': the text still holds it
    test::WhenSheetShown(1, [](QDialog* sheet) {
        test::ClickButton(sheet, kButtonId);
        EXPECT_FALSE(ControlById(sheet, kIdSheetApply)->isEnabled());
        test::TypeInto(sheet, kNameId, QStringLiteral("a;b"));
        EXPECT_TRUE(ControlById(sheet, kIdSheetApply)->isEnabled());
        test::ClickButton(sheet, kIdSheetOk);
    });
    EXPECT_EQ(ShowPropertySheet(nullptr, ui, "Plain", 0, nullptr, nullptr, {}, {page}), SheetResult::Changed);
    EXPECT_EQ(applied, "a;b");
    EXPECT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].caption, "Vexa-9 Warning - Illegal Character Entered");
}

// A plain dialog hangs the check on its field's own change signal.
TEST(WarnSemicolonOnEdit, CountsAChangeOfTheFocusedControlOnly)
{
    test::FakeUserInteraction ui;
    QDialog dialog;
    BuildPlainPage(&dialog);
    auto* name = qobject_cast<QLineEdit*>(ControlById(&dialog, kNameId));
    auto* note = qobject_cast<QLineEdit*>(ControlById(&dialog, kNoteId));
    std::vector<bool> answers;
    QObject::connect(name, &QLineEdit::textEdited, &dialog, [&] { answers.push_back(WarnSemicolonOnEdit(&ui, name)); });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("x"));
    ui.Expect(kSemicolonWarning);
    QTest::keyClick(name, Qt::Key_Semicolon);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(name->text(), QStringLiteral("x;"));
    note->setText(QStringLiteral("n;"));
    EXPECT_FALSE(WarnSemicolonOnEdit(&ui, note));  // not the focused control: no change, no warning
    EXPECT_FALSE(WarnSemicolonOnEdit(&ui, nullptr));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST(CheckControlForSemicolon, ReadsTheControlsText)
{
    test::FakeUserInteraction ui;
    QDialog dialog;
    BuildPlainPage(&dialog);
    SetControlText(&dialog, kNameId, "P;1");
    SetControlText(&dialog, kNoteId, "P1");
    ui.Expect(kSemicolonWarning);
    EXPECT_TRUE(CheckControlForSemicolon(&ui, &dialog, kNameId));
    EXPECT_FALSE(CheckControlForSemicolon(&ui, &dialog, kNoteId));
    EXPECT_FALSE(CheckControlForSemicolon(&ui, &dialog, 999));
    EXPECT_EQ(ui.Messages().size(), 1u);
}

}  // namespace
}  // namespace vexa
