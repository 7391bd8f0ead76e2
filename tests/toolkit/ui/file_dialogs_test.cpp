// tests/toolkit/ui/file_dialogs_test.cpp: the save dialog's start, type switching and extension completion.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>

#include "support/test_env.h"
#include "toolkit/ui/file_dialogs.h"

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

}  // namespace
}  // namespace vexa
