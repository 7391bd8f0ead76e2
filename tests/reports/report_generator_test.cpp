// tests/reports/report_generator_test.cpp: runs of the generator: destinations, delimited files, failures.
#include "reports/report_generator.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "reports/measurement_fixture.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;
using test::ReadFileBytes;

class ReportGeneratorTest : public test::MeasurementReportTest {
protected:
    ReportRequest Request(const char* destination)
    {
        ReportRequest request;
        request.destination = destination;
        request.fields = Fields({8});
        request.reportPath = home_.File("report");
        request.delimitedPath = home_.File("list.csv");
        request.fontSize = 10;
        return request;
    }
    ReportRunHooks Hooks()
    {
        ReportRunHooks hooks;
        hooks.beginPrint = [this] {
            ++printDialogs_;
            return false;  // the print dialog is cancelled
        };
        hooks.busyPopup = [this](bool show) { busy_ += show ? 1 : -1; };
        hooks.showText = [this](const std::string& path) { shown_ = path; };
        hooks.showWorkbook = [this](const std::string& path) { shown_ = path; };
        hooks.supportFolder = home_.File("support/");
        return hooks;
    }
    static constexpr const char* kList = "Name;Start Word\nSFID;1\nALT;2\nTEMP;3\nPRES;3\nBETA;4\nALPHA;4\nTEMP;5\n";

    int printDialogs_ = 0;
    int busy_ = 0;
    std::string shown_;
};

TEST_F(ReportGeneratorTest, DelimitedListAloneOpensNoDestination)
{
    FakeUserInteraction ui;
    ReportRequest request = Request("Printer (plain text)");
    request.delimitedMeasurementList = true;
    ui.Expect("The reports were written to:\n\n" + request.delimitedPath);  // said, not opened
    EXPECT_TRUE(GenerateReports(&ui, request, Hooks()));
    EXPECT_TRUE(ui.AllExpectationsMet());
    EXPECT_EQ(ReadFileBytes(request.delimitedPath), kList);
    EXPECT_EQ(printDialogs_, 0);
    EXPECT_EQ(busy_, 0);  // shown and closed again
}

TEST_F(ReportGeneratorTest, MissingPathsStopBeforeAnythingIsWritten)
{
    FakeUserInteraction ui;
    ReportRequest request = Request("File (plain text)");
    request.delimitedMeasurementList = true;
    request.delimitedPath.clear();
    ui.Expect("Please enter a pathname for ASCII delimited reports first");
    EXPECT_FALSE(GenerateReports(&ui, request, Hooks()));
    request = Request("file (PLAIN text)");
    request.measurementList = true;
    request.reportPath.clear();
    ui.Expect("Please enter a pathname for printed reports first");
    EXPECT_FALSE(GenerateReports(&ui, request, Hooks()));
    EXPECT_FALSE(std::filesystem::exists(home_.File("list.csv")));
    EXPECT_FALSE(std::filesystem::exists(WorkFilePath("%s", kScreenReportText)));
}

TEST_F(ReportGeneratorTest, CancelledPrintDialogKeepsTheDelimitedFile)
{
    FakeUserInteraction ui;
    ReportRequest request = Request("anything else prints");
    request.delimitedMeasurementList = true;
    request.measurementList = true;
    EXPECT_TRUE(GenerateReports(&ui, request, Hooks()));
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(ReadFileBytes(request.delimitedPath), kList);
    EXPECT_EQ(busy_, 0);
}

TEST_F(ReportGeneratorTest, ScreenTextIsShownFromTheWorkFolder)
{
    FakeUserInteraction ui;
    ReportRequest request = Request("Screen (plain text)");
    request.measurementList = true;
    EXPECT_TRUE(GenerateReports(&ui, request, Hooks()));
    EXPECT_EQ(shown_, WorkFilePath("%s", kScreenReportText));
    const std::string text = ReadFileBytes(shown_);
    EXPECT_EQ(text.rfind("Measurement Report\n", 0), 0u);
    EXPECT_NE(text.find("\nALPHA 4\n"), std::string::npos);
}

TEST_F(ReportGeneratorTest, WorkbookDestinationsAddXml)
{
    FakeUserInteraction ui;
    ReportRequest request = Request("File (Excel XML)");
    request.measurementList = true;
    ui.Expect("The reports were written to:\n\n" + request.reportPath + ".xml");
    EXPECT_TRUE(GenerateReports(&ui, request, Hooks()));
    EXPECT_TRUE(ui.AllExpectationsMet());
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((request.reportPath + ".xml").c_str()));
    EXPECT_TRUE(shown_.empty());  // a file destination is not shown
    std::filesystem::create_directory(home_.File("support"));
    request.destination = "Screen (Excel XML)";
    EXPECT_TRUE(GenerateReports(&ui, request, Hooks()));
    EXPECT_EQ(shown_, home_.File("support/Vexa9Report.xml"));
    EXPECT_TRUE(doc.load_file(shown_.c_str()));
}

// Report files and workbooks are written as other saved files: a new one with the mode the user's
// umask gives, a replaced one keeping its own.
TEST_F(ReportGeneratorTest, ReportFilesTakeTheUmaskOrTheReplacedFilesMode)
{
    const mode_t before = ::umask(027);
    for (const char* destination : {"File (plain text)", "File (Excel XML)"}) {
        SCOPED_TRACE(destination);
        FakeUserInteraction ui;
        ui.AllowAnyMessage(Answer::Yes);
        ReportRequest request = Request(destination);
        request.delimitedMeasurementList = true;
        request.measurementList = true;
        const bool workbook = std::string(destination).find("XML") != std::string::npos;
        const std::string report = request.reportPath + (workbook ? ".xml" : "");
        std::filesystem::remove(report);
        std::filesystem::remove(request.delimitedPath);
        EXPECT_TRUE(GenerateReports(&ui, request, Hooks()));
        const auto mode = [](const std::string& path) {
            return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
        };
        using std::filesystem::perms;
        EXPECT_EQ(mode(report), perms::owner_read | perms::owner_write | perms::group_read);
        EXPECT_EQ(mode(request.delimitedPath), perms::owner_read | perms::owner_write | perms::group_read);
        std::filesystem::permissions(report, perms::owner_read | perms::owner_write | perms::others_read);
        EXPECT_TRUE(GenerateReports(&ui, request, Hooks()));
        EXPECT_EQ(mode(report), perms::owner_read | perms::owner_write | perms::others_read);
    }
    ::umask(before);
}

TEST_F(ReportGeneratorTest, FailedRunLeavesEarlierFilesAlone)
{
    FakeUserInteraction ui;
    ReportRequest request = Request("File (plain text)");
    request.delimitedMeasurementList = true;
    request.measurementList = true;
    request.reportPath = home_.File("report.txt");
    test::WriteFileBytes(request.delimitedPath, "earlier list");
    test::WriteFileBytes(request.reportPath, "earlier report");
    ui.Expect("list.csv' already exists", Answer::Yes);
    ui.Expect("report.txt' already exists", Answer::No);
    ui.Expect("Error creating report\n\nCan't open '" + request.reportPath + "'");
    EXPECT_FALSE(GenerateReports(&ui, request, Hooks()));
    EXPECT_EQ(ReadFileBytes(request.delimitedPath), "earlier list");
    EXPECT_EQ(ReadFileBytes(request.reportPath), "earlier report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.Path()), {}), 3);  // no files left behind
}

TEST_F(ReportGeneratorTest, DestinationTexts)
{
    EXPECT_EQ(ReportTargetFromText("screen (excel xml)"), ReportTarget::ScreenXml);
    EXPECT_EQ(ReportTargetFromText("File (plain text)"), ReportTarget::FileText);
    EXPECT_EQ(ReportTargetFromText("Plotter"), ReportTarget::Printer);
    EXPECT_STREQ(ReportDestinationText(ReportTarget::ScreenText), "Screen (plain text)");
}

// The workbook opens in a real spreadsheet program: converted to CSV its cells are those written.
TEST_F(ReportGeneratorTest, WorkbookOpensInSpreadsheetProgram)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "soffice not installed (Debian package libreoffice-calc)";
    FakeUserInteraction ui;
    ReportRequest request = Request("File (Excel XML)");
    request.measurementList = true;
    request.fields = Fields({1, 8, 23});
    request.reportPath = home_.File("book.xml");
    ASSERT_TRUE(GenerateReports(&ui, request, Hooks()));
    const std::string profile = home_.File("lo-profile");
    const std::string command = "cd '" + home_.Path().string() + "' && HOME='" + profile +
                                "' soffice -env:UserInstallation=file://" + profile +
                                " --headless --infilter='MS Excel 2003 XML' --convert-to csv book.xml >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string csv = ReadFileBytes(home_.File("book.csv"));
    EXPECT_NE(csv.find("Sorted by: FWP/FN"), std::string::npos) << csv;
    EXPECT_NE(csv.find("ALT,MF,2,2,1.5,0.25"), std::string::npos) << csv;
    EXPECT_NE(csv.find("TEMP,SF,3,0=OFF"), std::string::npos) << csv;
}

}  // namespace
}  // namespace vexa
