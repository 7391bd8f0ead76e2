// tests/toolkit/ui/messages_window_test.cpp: the messages window shows a file's lines and consumes a work file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <QKeyEvent>
#include <QListWidget>
#include <QPrinter>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "document/work_folder.h"
#include "support/test_env.h"
#include "toolkit/print_engine.h"
#include "toolkit/ui/messages_window.h"
#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/pdf_ink.h"
#include "toolkit/ui/pdf_text.h"
#include "toolkit/ui/print_file_mode.h"
#include "toolkit/ui/print_job.h"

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

// Each button shows its whole caption, and every line can be read without scrolling sideways: the window
// opens wide enough for a line of up to about 100 characters, and a longer line (an export log's 170
// characters) goes on over the next lines of its row instead of widening the window past that.
TEST(MessagesWindow, ButtonsShowTheirCaptionsAndLongLinesCanBeRead)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int extra : {0, 60, 400}) {
        SCOPED_TRACE(extra);
        std::string line = "The TMATS command 'D-1\\MN2-1-1:DE;' was too long.";
        for (int i = 0; i < extra / 5; ++i)
            line += " word";
        MessagesWindow window(nullptr, "Vexa-9 Error Messages", "TMATS File: a.tma");
        window.SetLines({"ERROR Parsing TMATS File:", line, "Last line"});
        window.show();
        QCoreApplication::processEvents();
        for (QPushButton* button : window.findChildren<QPushButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        auto* list = window.findChild<QListWidget*>(QStringLiteral("id101"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";
        EXPECT_LE(window.frameGeometry().width(), area.width());
        const int needed = list->fontMetrics().horizontalAdvance(QString::fromStdString(line));
        const int oneLine = list->visualItemRect(list->item(0)).height();
        const QRect row = list->visualItemRect(list->item(1));
        if (needed + 100 < std::min(area.width(), 100 * list->fontMetrics().averageCharWidth())) {
            EXPECT_GE(list->viewport()->width(), needed);  // on one line where it is short enough
            EXPECT_EQ(row.height(), oneLine);
        } else {
            // Wrapped: as many lines as the text needs at the list's width, the whole line kept.
            EXPECT_GE(row.height(), oneLine * (needed / list->viewport()->width() + 1) * 9 / 10);
            EXPECT_LT(window.width(), needed);
        }
        EXPECT_EQ(window.Lines().at(1), line);  // Save As and Print write the line as it is
    }
}

TEST(MessagesWindow, PrintPrintsEveryLineUnderTheTitleAndTheHeading)
{
    test::TempDir dir;
    const std::string pdf = dir.File("messages.pdf");
    SetPrintDialogHook([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    std::vector<std::string> lines;
    for (int i = 1; i <= 150; ++i)
        lines.push_back("Message number " + std::to_string(i));
    lines.push_back("Temperature 25\xB0" "C");  // Windows-1252, as the program holds its texts
    MessagesWindow window(nullptr, "", "TMATS File: a.tma");  // no title: "Messages"
    window.SetLines(lines);
    window.show();
    auto* print = window.findChild<QPushButton*>(QStringLiteral("id102"));
    ASSERT_TRUE(print && print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    SetPrintDialogHook({});
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(CurrentPrintJob().open);

    const std::vector<std::string> pages = test::PdfPageTexts(pdf);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(test::PdfPageObjectCount(pdf), static_cast<int>(pages.size()));
    test::ExpectReadablePages(pdf, static_cast<int>(pages.size()));
    std::vector<std::string> printed;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page + 1);
        std::vector<std::string> pageLines;
        std::istringstream in(pages[page]);
        for (std::string line; std::getline(in, line);)
            pageLines.push_back(line);
        ASSERT_GE(pageLines.size(), 5u);
        EXPECT_EQ(pageLines[0], "Messages");
        EXPECT_EQ(pageLines[1].rfind("Date: ", 0), 0u) << pageLines[1];
        EXPECT_EQ(pageLines[2], "TMATS File: a.tma");
        EXPECT_EQ(pageLines.back(), "Page " + std::to_string(page + 1));
        printed.insert(printed.end(), pageLines.begin() + 3, pageLines.end() - 1);
    }
    lines.back() = "Temperature 25\xC2\xB0" "C";  // read back from the PDF as UTF-8
    EXPECT_EQ(printed, lines);
    // Into a file: the umask's mode for a new one, its own mode kept for one it replaces.
    test::ExpectPrintedFileModes(dir.Path().string(), [print](const std::string& file) {
        SetPrintDialogHook([file](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(file));
            return true;
        });
        QTest::mouseClick(print, Qt::LeftButton);
        SetPrintDialogHook({});
    });
}

}  // namespace
}  // namespace vexa
