// tests/reports/ui/report_print_test.cpp: printed reports, written through the print dialog into a PDF file.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPrinter>

#include "app/document_road.h"
#include "document/tmats_reader.h"
#include "pcm/pcm_stream_load.h"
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

// The name of the first PCM data link (a P group's DLN) of the TMATS file at |path|; empty when none.
std::string FirstPcmLink(const std::string& path)
{
    FileStream file = FileStream::Open(path, "rb");
    TmatsReader reader;
    std::string command;
    while (reader.NextCommand(file, command)) {
        std::string prefix;
        std::string code;
        std::string value;
        TmatsReader::SplitCommand(command, &prefix, &code, &value);
        if (!prefix.empty() && prefix[0] == 'P' && code == "DLN" && !value.empty())
            return value;
    }
    return {};
}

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

// The printed major frame grid is boxed by drawn lines, long straight runs of ink across the five
// columns and down the four frames of two lines each, and its text holds no '|' or '=' rules.
TEST_F(ReportPrintTest, MajorFrameReportPrintsItsGridAsLines)
{
    VEXA_REQUIRE_PDF_RENDERER();
    test::FakeUserInteraction ui;
    ReportRequest request;
    request.destination = "Printer (plain text)";
    request.majorFrame = true;
    request.fontSize = 8;
    ReportRunHooks hooks;
    hooks.beginPrint = [] { return BeginPrint(nullptr) > 0; };
    ASSERT_TRUE(GenerateReports(&ui, request, hooks));
    const std::vector<std::string> pages = test::PdfPageTexts(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("ALPHA"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find('|'), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("=="), std::string::npos) << pages[0];
    const auto ink = test::RenderPdfInk(pdf_, 100);
    ASSERT_TRUE(ink.has_value());
    ASSERT_EQ(ink->size(), 1u);
    // At 100 dpi: 35 characters of 8-point Courier are about 230 pixels, eight lines about 100.
    EXPECT_GE(ink->front().longestRowRun, 200);
    EXPECT_GE(ink->front().longestColumnRun, 80);
    test::ExpectReadablePages(pdf_, 1);
}

// A real file's PCM link printed as its attributes and major frame reports: every page readable, the
// grid drawn without bar characters.
TEST_F(ReportPrintTest, RealPcmLinkPrintsReadablePages)
{
    VEXA_REQUIRE_ANCHOR_FOLDER("samples/text");
    VEXA_REQUIRE_PDF_RENDERER();
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(test::AnchorPath("samples/text")))
        samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    std::string sample;
    std::string link;
    for (const std::filesystem::path& path : samples) {
        link = FirstPcmLink(path.string());
        if (!link.empty()) {
            sample = path.string();
            break;
        }
    }
    ASSERT_FALSE(link.empty()) << "no sample holds a PCM data link";
    SCOPED_TRACE(sample + " " + link);
    test::FakeUserInteraction ui;
    ui.AllowAnyMessage();  // what the load repairs is not the subject here
    ASSERT_TRUE(ProcessTmatsFile(&ui, sample, false, false));
    ASSERT_EQ(LoadStream(&ui, link.c_str()), kLoadPcm);
    ReportRequest request;
    request.destination = "Printer (plain text)";
    request.pcmFormat = true;
    request.majorFrame = true;
    request.fontSize = 8;
    ReportRunHooks hooks;
    hooks.beginPrint = [] { return BeginPrint(nullptr) > 0; };
    ASSERT_TRUE(GenerateReports(&ui, request, hooks));
    const std::vector<std::string> pages = test::PdfPageTexts(pdf_);
    ASSERT_FALSE(pages.empty());
    bool grid = false;
    for (const std::string& page : pages) {
        grid = grid || page.find("PCM Major Frame Report") != std::string::npos;
        EXPECT_EQ(page.find('|'), std::string::npos) << page;  // cells are boxed by lines, not characters
    }
    EXPECT_TRUE(grid);
    test::ExpectReadablePages(pdf_, static_cast<int>(pages.size()));
    EXPECT_EQ(CloseTmatsFile(nullptr, false), CloseResult::Closed);
}

}  // namespace
}  // namespace vexa
