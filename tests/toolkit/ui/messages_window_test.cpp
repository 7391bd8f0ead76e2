// tests/toolkit/ui/messages_window_test.cpp: the messages window shows a file's lines and consumes a work file.
#include <gtest/gtest.h>

#include <filesystem>

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "document/work_folder.h"
#include "support/test_env.h"
#include "toolkit/ui/messages_window.h"
#include "toolkit/ui/modal_helper.h"

namespace vexa {
namespace {

std::vector<std::string> ShownLines(QWidget* modal)
{
    std::vector<std::string> lines;
    auto* list = modal->findChild<QListWidget*>(QStringLiteral("id101"));
    for (int i = 0; list && i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

TEST(MessagesWindow, ShowsTheLinesWithoutTrailingBlanksAndDeletesTheWorkFile)
{
    ResetWorkFolder();
    ASSERT_TRUE(CreateWorkFolder(nullptr, "MessagesTest"));
    const std::string log = WorkFilePath("VEXA9TMP.TMP");
    test::WriteFileBytes(log, "first line   \r\n\tsecond\t \nthird");
    std::vector<std::string> shown;
    QString title;
    test::WhenModalShown([&](QWidget* modal) {
        shown = ShownLines(modal);
        title = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Return);  // Enter closes the window
    });
    EXPECT_EQ(ShowMessagesFile(nullptr, "", "TMATS File: a.tma", log), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"first line", "\tsecond", "third"}));
    EXPECT_EQ(title, QStringLiteral("Messages"));
    EXPECT_FALSE(std::filesystem::exists(log));
    RemoveWorkFolder();
}

TEST(MessagesWindow, AnEmptyOrMissingFileShowsNothing)
{
    test::TempDir dir;
    test::WriteFileBytes(dir.File("empty.log"), "");
    EXPECT_EQ(ShowMessagesTextFile(nullptr, "T", "H", dir.File("empty.log")), 0);
    EXPECT_EQ(ShowMessagesTextFile(nullptr, "T", "H", dir.File("missing.log")), 0);
    EXPECT_EQ(ShowMessagesFile(nullptr, "T", "H", ""), 0);  // no working folder at all
}

TEST(MessagesWindow, EscLeavesItOpenAndResizingMovesTheControls)
{
    MessagesWindow window(nullptr, "Vexa-9 Error Messages", "heading");
    window.SetLines({"a", "b"});
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    auto* list = window.findChild<QListWidget*>(QStringLiteral("id101"));
    auto* print = window.findChild<QPushButton*>(QStringLiteral("id102"));
    auto* saveAs = window.findChild<QPushButton*>(QStringLiteral("id103"));
    auto* close = window.findChild<QPushButton*>(QStringLiteral("id1"));
    ASSERT_TRUE(list && print && saveAs && close);
    EXPECT_EQ(close->text(), QStringLiteral("Close Window"));
    const QRect listBefore = list->geometry(), printBefore = print->geometry(), saveBefore = saveAs->geometry(),
                closeBefore = close->geometry();
    window.resize(window.width() + 100, window.height() + 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->size(), listBefore.size() + QSize(100, 50));
    EXPECT_EQ(print->pos(), printBefore.topLeft() + QPoint(0, 50));
    EXPECT_EQ(saveAs->pos(), saveBefore.topLeft() + QPoint(0, 50));
    EXPECT_EQ(close->pos(), closeBefore.topLeft() + QPoint(100, 50));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace vexa
