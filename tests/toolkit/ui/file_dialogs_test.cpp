// tests/toolkit/ui/file_dialogs_test.cpp: the save dialog's start, type switching and extension completion.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "support/test_env.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/modal_helper.h"

namespace vexa {
namespace {

constexpr char kTmatsFilter[] =
    "TMATS Files (*.tma;*.tmt)\n*.tma;*.tmt\nText Files (*.txt)\n*.txt\nAll Files (*.*)\n*.*\n";

TEST(FileDialogs, FilterListBecomesQtNameFilters)
{
    EXPECT_EQ(QtNameFilters(kTmatsFilter),
              (QStringList{QStringLiteral("TMATS Files (*.tma *.tmt)"), QStringLiteral("Text Files (*.txt)"),
                           QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(QtNameFilters(std::string_view("Text Files\0*.txt\0\0", 18)),
              QStringList{QStringLiteral("Text Files (*.txt)")});
}

class SaveDialogTest : public ::testing::Test {
protected:
    std::string Name(const char* name) const { return dir_.File(name); }
    QString FileName(QFileDialog& dialog) const
    {
        return QFileInfo(QString::fromStdString(SaveDialogResult(dialog, kTmatsFilter))).fileName();
    }
    test::TempDir dir_;
};

TEST_F(SaveDialogTest, StartsInTheFolderOfThePathWithItsName)
{
    QFileDialog dialog;
    EXPECT_EQ(PrepareSaveDialog(dialog, Name("flight.tmt"), "Save TMATS File", kTmatsFilter, 1), 1);
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir_.Path().string());
    EXPECT_EQ(FileName(dialog), QStringLiteral("flight.tmt"));
    QFileDialog text;
    EXPECT_EQ(PrepareSaveDialog(text, Name("notes.TXT"), "Save", kTmatsFilter, 1), 2);  // the entry of its extension
}

TEST_F(SaveDialogTest, ANameWithoutExtensionGetsTheSelectedEntrysExtension)
{
    QFileDialog dialog;
    PrepareSaveDialog(dialog, Name("run1"), "Save", kTmatsFilter, 1);
    EXPECT_EQ(FileName(dialog), QStringLiteral("run1.tma"));
    dialog.selectNameFilter(QtNameFilters(kTmatsFilter).last());
    EXPECT_EQ(FileName(dialog), QStringLiteral("run1"));  // "All Files" has no extension
}

TEST_F(SaveDialogTest, ChangingTheTypeChangesTheTypedExtension)
{
    struct Case {
        const char* typed;
        const char* afterSwitch;
    };
    const Case kCases[] = {{"flight.tma", "flight.txt"}, {"a.b.tma", "a.txt"}, {"plain", "plain.txt"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        QFileDialog dialog;
        PrepareSaveDialog(dialog, Name(c.typed), "Save", kTmatsFilter, 1);
        dialog.show();
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);  // the user picks "Text Files"
        EXPECT_EQ(FileName(dialog), QString::fromLatin1(c.afterSwitch));
        dialog.reject();
    }
}

// Types |name| into the open save dialog and presses its Save button, as the user would.
void TypeAndSave(QWidget* modal, const QString& name)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(field && buttons);
    field->setText(name);
    buttons->button(QDialogButtonBox::Save)->click();
}

// The question comes for the name the dialog answers, extension included: a name typed without
// extension over an existing "name.tma" must not replace it unasked.
TEST_F(SaveDialogTest, ReplacingTheFinalNameIsAskedAlsoWhenTheExtensionIsAppended)
{
    const std::string existing = Name("existing.tma");
    struct Case {
        const char* typed;
        const char* answer;      // the button pressed in the question; null: no question expected
        int result;              // ChooseSaveFile's answer
        const char* chosen;      // the file name answered (result 1)
    };
    const Case kCases[] = {
        {"existing", "No", 0, nullptr},            // the dialog stays open; the user then cancels
        {"existing", "Yes", 1, "existing.tma"},
        {"existing.tma", "No", 0, nullptr},
        {"fresh", nullptr, 1, "fresh.tma"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + (c.answer ? c.answer : "no question"));
        test::WriteFileBytes(existing, "PRECIOUS CONTENT");
        QString question;
        bool openAfterNo = false;
        test::WhenModalShown([&](QWidget* modal) {
            if (c.answer)
                test::ClickWhenShown(QString::fromLatin1(c.answer), &question);
            TypeAndSave(modal, QString::fromLatin1(c.typed));
            openAfterNo = modal->isVisible();
            if (modal->isVisible())
                qobject_cast<QDialog*>(modal)->reject();
        });
        std::string path = Name("start.tma");
        EXPECT_EQ(ChooseSaveFile(nullptr, path, "Save TMATS File As", kTmatsFilter, 1,
                                 kFileHideReadOnly | kFileOverwritePrompt),
                  c.result);
        if (c.answer) {
            EXPECT_TRUE(question.contains(QStringLiteral("existing.tma")));
            EXPECT_TRUE(question.contains(QStringLiteral("already exists")));
        } else {
            EXPECT_TRUE(question.isEmpty());
        }
        if (c.result == 0) {
            EXPECT_TRUE(openAfterNo);  // No keeps the dialog open for another name
            EXPECT_EQ(path, Name("start.tma"));
        } else {
            EXPECT_EQ(path, Name(c.chosen));
        }
        EXPECT_EQ(test::ReadFileBytes(existing), "PRECIOUS CONTENT");
        for (int i = 0; i < 250; ++i)  // let an unused answerer run out before the next case
            QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace vexa
