// tests/toolkit/ui/file_dialogs_test.cpp: the save dialog's start, type switching and extension completion.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

// Names that are not UTF-8: Qt's dialog lists none of them (it leaves out what it cannot show as it is), and
// looks for the name it shows instead. The dialog says below its list how many names it leaves out and what
// to do instead; a name chosen as Qt shows it (typed, or given to the dialog) is the file of that name, as a
// drop takes it, never a new file under the name Qt shows; a name Qt shows like another name of its folder,
// and a folder, are said and not taken, the dialog staying open.
class NamesNotUtf8Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(Path("files"));
        test::WriteFileBytes(Path("files/\xE9.tma"), "lone");
        test::WriteFileBytes(Path("files/\xE9x.tma"), "twin 1");
        test::WriteFileBytes(Path("files/\xE8x.tma"), "twin 2");
        test::WriteFileBytes(Path("files/plain.tma"), "plain");
        std::filesystem::create_directories(Path("files/bad\xE9"));
    }
    [[nodiscard]] std::string Path(const char* name) const { return dir_.File(name); }

    // Runs |choose| with the next file dialog answered: |typed| in its name field, then |ok| (Open or Save)
    // clicked, or, with no button, the dialog told to take the name; every box is recorded in |boxes_| and
    // answered with |answer| (or its only button); a dialog still open then is cancelled. |note_| receives what the dialog says of
    // the names it leaves out.
    int Choose(const std::function<int()>& choose, const QString& typed,
               std::optional<QDialogButtonBox::StandardButton> ok, const QString& answer = QStringLiteral("OK"))
    {
        boxes_.clear();
        note_.clear();
        test::WhenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(field && buttons);
            if (auto* note = dialog->findChild<QLabel*>(QStringLiteral("unshownNames")); note && !note->isHidden())
                note_ = note->text();
            field->setText(typed);  // as typed: the field tells the dialog of every change
            QTimer answerer;
            QObject::connect(&answerer, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    boxes_ << box->text();
                    QAbstractButton* pressed = box->buttons().value(0);
                    for (QAbstractButton* button : box->buttons())
                        if (button->text().remove(QLatin1Char('&')) == answer)
                            pressed = button;
                    pressed->click();
                }
            });
            answerer.start(5);
            if (ok)
                buttons->button(*ok)->click();
            else
                QMetaObject::invokeMethod(dialog, "accept");  // the name given to the dialog
            answerer.stop();
            stayedOpen_ = dialog->isVisible();
            if (dialog->isVisible())
                dialog->reject();
        });
        return choose();
    }

    test::TempDir dir_;
    QStringList boxes_;
    QString note_;
    bool stayedOpen_ = false;
};

TEST_F(NamesNotUtf8Test, OpenSaysWhatItCannotListAndTakesTheFileOfTheName)
{
    struct Case {
        QString typed;
        const char* chosen;  // the path answered; null: none (the dialog said why and stayed open)
        const char* said;    // part of the box that said why
    };
    const QString replacement(QChar(0xFFFD));
    const Case kCases[] = {
        {replacement + QStringLiteral(".tma"), "files/\xE9.tma", nullptr},
        {QStringLiteral("plain.tma"), "files/plain.tma", nullptr},
        {replacement + QStringLiteral("x.tma"), nullptr, "cannot be opened from here"},
        {QStringLiteral("bad") + replacement, nullptr, "cannot be opened here"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed.toStdString());
        std::string path = Path("files/start.tma");
        const int chosen = Choose(
            [&] { return ChooseOpenFile(nullptr, path, "Open TMATS File", kTmatsFilter, 1, kFileMustExist); },
            c.typed, std::nullopt);
        EXPECT_EQ(note_.toStdString(),
                  "4 names in this folder cannot be shown here: they hold bytes that are not UTF-8. Drop such a "
                  "file on the window to open it, or rename it.");
        EXPECT_EQ(chosen, c.chosen ? 1 : 0);
        EXPECT_EQ(path, c.chosen ? Path(c.chosen) : std::string());
        EXPECT_EQ(stayedOpen_, c.chosen == nullptr);
        if (c.said) {
            ASSERT_EQ(boxes_.size(), 1);
            EXPECT_TRUE(boxes_[0].contains(QString::fromLatin1(c.said))) << boxes_[0].toStdString();
        } else {
            EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(QLatin1Char('|')).toStdString();
        }
    }
    // A folder of names Qt shows says nothing.
    std::string path = dir_.File("start.tma");
    Choose([&] { return ChooseOpenFile(nullptr, path, "Open TMATS File", kTmatsFilter, 1, kFileMustExist); },
           QString(), std::nullopt);
    EXPECT_TRUE(note_.isEmpty()) << note_.toStdString();
}

TEST_F(NamesNotUtf8Test, SaveAsOntoTheFileOfTheNameReplacesThatFile)
{
    struct Case {
        QString typed;
        const char* chosen;  // the path answered; null: none (the dialog said why and stayed open)
        bool asked;          // the replace question came
    };
    const QString replacement(QChar(0xFFFD));
    const Case kCases[] = {
        {replacement + QStringLiteral(".tma"), "files/\xE9.tma", true},
        {replacement, "files/\xE9.tma", true},  // the extension appended
        {QStringLiteral("new") + replacement + QStringLiteral(".tma"), "files/new\xEF\xBF\xBD.tma", false},
        {replacement + QStringLiteral("x.tma"), nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed.toStdString());
        std::string path = Path("files/start.tma");
        const int chosen = Choose(
            [&] {
                return ChooseSaveFile(nullptr, path, "Save TMATS File As", kTmatsFilter, 1,
                                      kFileHideReadOnly | kFileOverwritePrompt);
            },
            c.typed, QDialogButtonBox::Save, QStringLiteral("Yes"));
        EXPECT_EQ(chosen, c.chosen ? 1 : 0);
        EXPECT_EQ(path, c.chosen ? Path(c.chosen) : Path("files/start.tma"));
        EXPECT_EQ(boxes_.join(QLatin1Char('|')).contains(QStringLiteral("already exists")), c.asked)
            << boxes_.join(QLatin1Char('|')).toStdString();
        if (!c.chosen) {
            EXPECT_TRUE(stayedOpen_);
            EXPECT_TRUE(boxes_.join(QLatin1Char('|')).contains(QStringLiteral("cannot be opened from here")));
        }
    }
}

}  // namespace
}  // namespace vexa
