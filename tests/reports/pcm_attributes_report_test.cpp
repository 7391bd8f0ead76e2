// tests/reports/pcm_attributes_report_test.cpp: the PCM stream attributes report as text and as a worksheet.
#include "reports/pcm_attributes_report.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "reports/measurement_fixture.h"
#include "reports/report_generator.h"
#include "reports/spreadsheet_writer.h"
#include "support/fake_user_interaction.h"

namespace vexa {
namespace {

class PcmAttributesReportTest : public test::MeasurementReportTest {
protected:
    void SetUp() override
    {
        MeasurementReportTest::SetUp();
        PcmStream& s = ThePcmStream();
        s.pcmCode = "other";  // compared without regard to case: the description follows
        s.nonStandardPcmCode = "Bi-phase";
        s.encrypted = "e";    // codes compare with case: no text
        s.bitRate = "1000000";
        s.dataDirection = "N";
        s.polarity = "I";
        s.dataRandomized = "Y";
        s.autoPolarity = "N";
        s.randomizerLength = "STD";
        s.typeFormat = "ONE";
        s.parity = "OD";
        s.wordTransferOrder = "M";
        s.parityTransferOrder = "T";
        s.bitsPerMinorFrame = 96;
        s.syncType = "FPT";
        s.syncPatternLength = 16;
        s.syncPattern = "1110101110010000";
        s.syncCriteria = {"1", "0", "2", "1"};
    }
};

TEST_F(PcmAttributesReportTest, TextMatchesGoldenAndAFollowingReportGetsTheRule)
{
    const std::string path = home_.File("attributes.txt");
    {
        FileStream out = FileStream::Open(path, "w");
        ASSERT_TRUE(WritePcmAttributesReport(&out, 8, ActiveReportSettingsPath()));
        ASSERT_TRUE(out.Close());
    }
    test::ExpectMatchesGolden(test::ReadFileBytes(path), "reports/pcm_attributes_report.txt");

    // One run of the generator: the attributes report, then the measurement report after a rule.
    test::FakeUserInteraction ui;
    ReportRequest request;
    request.destination = "File (plain text)";
    request.pcmFormat = true;
    request.measurementList = true;
    request.reportPath = home_.File("run.txt");
    request.fields = Fields({});
    ReportRunHooks hooks;
    ui.Expect("The reports were written to:\n\n" + request.reportPath);
    ASSERT_TRUE(GenerateReports(&ui, request, hooks));
    EXPECT_TRUE(ui.AllExpectationsMet());
    const std::string run = test::ReadFileBytes(request.reportPath);
    const std::string attributes = test::ReadFileBytes(path);
    EXPECT_EQ(run.substr(0, attributes.size()), attributes);
    EXPECT_EQ(run.substr(attributes.size(), 82), "\n" + std::string(79, '=') + "\n\n");
    EXPECT_EQ(run.substr(attributes.size() + 82, 19), "Measurement Report\n");
}

TEST_F(PcmAttributesReportTest, WorksheetRowsAndColumns)
{
    SpreadsheetWriter writer;
    ASSERT_TRUE(writer.Open(home_.File("book.xml")));
    ASSERT_TRUE(WritePcmAttributesXmlReport(writer, 10, ActiveReportSettingsPath()));
    ASSERT_TRUE(writer.Close());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(home_.File("book.xml").c_str()));
    const pugi::xml_node sheet = doc.child("Workbook").child("Worksheet");
    EXPECT_EQ(std::string(sheet.attribute("ss:Name").value()), "PCM Format");
    std::vector<std::string> widths;
    for (const pugi::xml_node column : sheet.child("Table").children("Column"))
        widths.emplace_back(column.attribute("ss:Width") ? column.attribute("ss:Width").value() : "auto");
    EXPECT_EQ(widths, (std::vector<std::string>{"75.00", "120.00", "80.00", "100.00", "auto"}));
    std::vector<std::string> rows;
    for (const pugi::xml_node row : sheet.child("Table").children("Row")) {
        std::string line;
        for (const pugi::xml_node cell : row.children("Cell"))
            line += std::string(cell.child("Data").attribute("ss:Type").value()) == "Number"
                        ? std::string("#") + cell.child("Data").text().get() + "|"
                        : std::string(cell.child("Data").text().get()) + "|";
        rows.push_back(line);
    }
    const std::vector<std::string> expected = {
        "PCM Stream Attributes Report|", "TMATS File: /data/f.tmt|", "Data Link: LINK|",
        "Date: 01/31/2011 Time: 09:05:07|", "",
        "Input Data|", "", "|PCM Code:|other (Bi-phase)|", "|Encryption:||", "|Bit Rate:|1000000 (bps)|",
        "|Data Direction:|Normal|", "|Polarity:|Inverted|", "|Data Randomized:|Yes|", "|Auto Polarity Correction:|No|",
        "|Randomizer Length:|Standard|", "",
        "Format Data|", "", "|Type Format:|ONE|", "|Common Word Length:|#16|", "|Parity:|Odd|",
        "|Word Transfer Order:|MSB|", "|Parity Transfer Order:|Trails Word|", "",
        "Minor Frame|", "", "|Number Of Minor Frames:|#4|", "|Bits Per Minor Frame:|#96|",
        "|Words Per Minor Frame:|#6|", "",
        "Frame Sync|", "", "|Sync Type:|Fixed Pattern|", "|Sync Pattern Length:|#16|",
        "|Sync Pattern:|1110101110010000|", "",
        "|Sync Criteria|", "||In Sync|", "", "|||Criteria:|1|", "|||Sync Pattern:|0|", "", "||Out Of Sync|", "",
        "|||Number Of Disagrees:|2|", "|||Sync Pattern:|1|", ""};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(std::string(sheet.child("Names").child("NamedRange").attribute("ss:RefersTo").value()),
              "='PCM Format'!R1:R5");
}

}  // namespace
}  // namespace vexa
