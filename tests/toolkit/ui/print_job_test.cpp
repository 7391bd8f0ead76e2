// tests/toolkit/ui/print_job_test.cpp: the print job through QPrinter into PDF files, with the dialog stood in for.
#include "toolkit/ui/print_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QPrinter>

#include "support/test_env.h"
#include "toolkit/print_engine.h"
#include "toolkit/ui/modal_helper.h"
#include "toolkit/ui/pdf_text.h"

namespace vexa {
namespace {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class PrintJobToPdf : public testing::Test {
protected:
    void SetUp() override { ResetPrintJob(); }
    void TearDown() override
    {
        SetPrintDialogHook({});
        ResetPrintJob();
    }

    // The next BeginPrint prints into |path| as if the user had chosen "Print to File" there.
    static void ChoosePdf(const std::string& path)
    {
        SetPrintDialogHook([path](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(path));
            return true;
        });
    }

    test::TempDir dir_;
};

TEST_F(PrintJobToPdf, AThreePageDocumentCarriesItsHeaderAndPageNumberOnEveryPage)
{
    const std::string pdf = dir_.File("report.pdf");
    ChoosePdf(pdf);
    SetPrintTitles("Vexa Print Test", "TMATS File: three.tma");
    SetPrintHeaderTexts("Left Text", "Right Text");
    ASSERT_EQ(BeginPrint(nullptr), 1);
    ASSERT_TRUE(SetPrintMargins(0.1, 0.05, 0.9, 0.95));
    int count = 0;
    while (GetPrintPageNumber() < 3) {
        ASSERT_LT(count, 10000) << "the pages never end";
        ASSERT_TRUE(PrintText("Line %d of the body\n", ++count));
    }
    ASSERT_TRUE(PrintText("Last line\n"));
    ASSERT_TRUE(EndPrint(true));

    EXPECT_EQ(test::PdfPageObjectCount(pdf), 3);
    const std::vector<std::string> pages = test::PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 3u);
    std::vector<std::string> body;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page + 1);
        const std::vector<std::string> lines = SplitLines(pages[page]);
        ASSERT_GE(lines.size(), 7u);
        EXPECT_EQ(lines[0], "Vexa Print Test");
        EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Date: \d\d/\d\d/\d{4} Time: \d\d:\d\d:\d\d)"))) << lines[1];
        EXPECT_EQ(lines[2], "TMATS File: three.tma");
        EXPECT_EQ(lines[3], "Left Text");
        EXPECT_EQ(lines[4], "Right Text");
        EXPECT_EQ(lines.back(), "Page " + std::to_string(page + 1));
        body.insert(body.end(), lines.begin() + 5, lines.end() - 1);
    }
    // Every line once, in order, across the three pages.
    ASSERT_EQ(body.size(), static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(body[i], "Line " + std::to_string(i + 1) + " of the body");
    EXPECT_EQ(body.back(), "Last line");
}

TEST_F(PrintJobToPdf, CancelledDroppedOrEmptyJobsWriteNothing)
{
    const std::string pdf = dir_.File("kept.pdf");
    test::WriteFileBytes(pdf, "the file as it was");

    SetPrintDialogHook([](QPrinter&) { return false; });  // the user cancels the dialog
    EXPECT_EQ(BeginPrint(nullptr), 0);
    EXPECT_FALSE(CurrentPrintJob().open);

    ChoosePdf(pdf);
    ASSERT_EQ(BeginPrint(nullptr), 1);
    ASSERT_TRUE(PrintText("dropped\n"));
    ASSERT_TRUE(EndPrint(false));  // abandoned: nothing of it is written
    ASSERT_EQ(BeginPrint(nullptr), 1);
    ASSERT_TRUE(EndPrint(true));  // nothing printed: no pages to write
    EXPECT_EQ(test::ReadFileBytes(pdf), "the file as it was");

    ASSERT_EQ(BeginPrint(nullptr), 1);
    ASSERT_TRUE(PrintText("kept\n"));
    ASSERT_TRUE(EndPrint(true));
    EXPECT_EQ(test::PdfPageObjectCount(pdf), 1);
    EXPECT_NE(test::PdfPageTexts(pdf).at(0).find("kept"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
        EXPECT_EQ(entry.path().filename(), "kept.pdf");  // no scratch file left beside it
}

TEST_F(PrintJobToPdf, AFileThatCannotBeWrittenStopsTheJobAtTheStart)
{
    ChoosePdf(dir_.File("no such folder/out.pdf"));
    QString shown;
    test::ClickWhenShown(QStringLiteral("OK"), &shown);
    EXPECT_EQ(BeginPrint(nullptr), 0);
    EXPECT_EQ(shown, QStringLiteral("StartDoc Error"));
    EXPECT_FALSE(CurrentPrintJob().open);
}

}  // namespace
}  // namespace vexa
