// tests/reports/ui/report_print_test.cpp: printed reports, written through the print dialog into a PDF file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPrinter>

#include "platform/text_format.h"
#include "reports/measurement_fixture.h"
#include "reports/report_generator.h"
#include "support/fake_user_interaction.h"
#include "toolkit/print_engine.h"
#include "toolkit/ui/pdf_ink.h"
#include "toolkit/ui/pdf_text.h"
#include "toolkit/ui/print_job.h"

namespace vexa {
namespace {

class ReportPrintTest : public test::MeasurementReportTest {
protected:
    void SetUp() override
    {
        MeasurementReportTest::SetUp();
        ResetPrintJob();
        pdf_ = home_.File("report.pdf");
        SetPrintDialogHook([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            printer.setPageOrientation(QPageLayout::Portrait);
            printer.setOutputFileName(QString::fromStdString(pdf_));
            return true;
        });
    }
    void TearDown() override
    {
        SetPrintDialogHook({});
        ResetPrintJob();
        MeasurementReportTest::TearDown();
    }
    std::string pdf_;
};

TEST_F(ReportPrintTest, MeasurementReportPrintsPagesAndAdvancesTheStartingPage)
{
    for (int i = 0; i < 120; ++i)
        Place(4, 1, FormatText("M%03d", i).c_str(), "MF", "FW", "");
    SetReportKey("MesReptTitle", "Flight Test Measurements", ActiveReportSettingsPath());
    TheReportLayoutSettings().startingPageNumber = 1;
    test::FakeUserInteraction ui;
    ReportRequest request;
    request.destination = "Printer (plain text)";
    request.measurementList = true;
    request.fontSize = 10;
    request.fields = Fields({1, 8});
    ReportRunHooks hooks;
    hooks.beginPrint = [] { return BeginPrint(nullptr) > 0; };
    int advanced = 0;
    hooks.startPageAdvanced = [&](int next) { advanced = next; };
    ASSERT_TRUE(GenerateReports(&ui, request, hooks));

    const std::vector<std::string> pages = test::PdfPageTexts(pdf_);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(test::PdfPageObjectCount(pdf_), static_cast<int>(pages.size()));
    test::ExpectReadablePages(pdf_, static_cast<int>(pages.size()));
    EXPECT_EQ(advanced, static_cast<int>(pages.size()) + 1);
    EXPECT_EQ(TheReportLayoutSettings().startingPageNumber, advanced);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_NE(pages[p].find("Flight Test Measurements"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(pages[p].find(FormatText("Page %d", static_cast<int>(p) + 1)), std::string::npos) << pages[p];
    }
    EXPECT_NE(pages.front().find("Data Link: LINK"), std::string::npos);
    EXPECT_NE(pages.front().find("M000 MF 4"), std::string::npos) << pages.front();
    EXPECT_NE(pages.back().find("M119 MF 4"), std::string::npos) << pages.back();
}

// A printed run of the three reports of a PCM stream: each starts on a page of its own under its title.
TEST_F(ReportPrintTest, EveryReportStartsItsOwnPage)
{
    TheReportLayoutSettings().startingPageNumber = 5;
    test::FakeUserInteraction ui;
    ReportRequest request;
    request.destination = "Printer (plain text)";
    request.pcmFormat = true;
    request.majorFrame = true;
    request.measurementList = true;
    request.fontSize = 8;
    request.fields = Fields({1});
    ReportRunHooks hooks;
    hooks.beginPrint = [] { return BeginPrint(nullptr) > 0; };
    ASSERT_TRUE(GenerateReports(&ui, request, hooks));
    const std::vector<std::string> pages = test::PdfPageTexts(pdf_);
    ASSERT_EQ(pages.size(), 3u);
    const char* titles[] = {"PCM Stream Attributes Report", "PCM Major Frame Report", "Measurement Report"};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_NE(pages[p].find(titles[p]), std::string::npos) << pages[p];
        EXPECT_NE(pages[p].find(FormatText("Page %d", static_cast<int>(p) + 5)), std::string::npos) << pages[p];
    }
    EXPECT_NE(pages[1].find("BETA"), std::string::npos);
    EXPECT_EQ(TheReportLayoutSettings().startingPageNumber, 8);
}

}  // namespace
}  // namespace vexa
