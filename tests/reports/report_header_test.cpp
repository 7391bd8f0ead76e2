// tests/reports/report_header_test.cpp: report headers in text files and worksheets.
#include "reports/report_header.h"

#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "document/app_globals.h"
#include "pcm/pcm_stream.h"
#include "reports/report_fixture.h"
#include "reports/spreadsheet_writer.h"

namespace vexa {
namespace {

using ReportHeaderTest = test::ReportTest;

// Two headers go into one file because a later header differs from the first: it is set off by a
// line of equals signs. The expected date and time are literals, so the test depends on a fixed
// clock.
TEST_F(ReportHeaderTest, TextHeadersOneAfterAnother)
{
    const std::string settings = home_.File("layout.rpt");
    // The byte pair \x14\x15 is the stored form of a line break and comes out as CR LF. The
    // percent sign must come through unchanged, which it might not if the title were used as a
    // format string.
    SetReportKey("PCMReptTitle", "100% \x14\x15Second", settings);
    ThePcmStream().dataLinkName = "LINK";
    const std::string path = home_.File("out.txt");
    {
        FileStream file = FileStream::Open(path, "w");
        WriteReportHeader(&file, "PCMReptTitle", "PCM Stream Attributes Report", nullptr, nullptr, 8, true, settings);
        // No MFReptTitle is stored, so the default title in the next argument is written.
        WriteReportHeader(&file, "MFReptTitle", "PCM Major Frame Report", nullptr, nullptr, 8, true, settings);
        ASSERT_TRUE(file.Close());
    }
    // No TMATS file open: the subtitle starts with the data link line.
    EXPECT_EQ(test::ReadFileBytes(path),
              "100% \r\nSecond\nDate: 01/31/2011  Time: 09:05:07\n\nData Link: LINK\n\n"
              "\n===============================================================================\n\n"
              "PCM Major Frame Report\nDate: 01/31/2011  Time: 09:05:07\n\nData Link: LINK\n\n");
}

TEST_F(ReportHeaderTest, WorksheetHeaderRowsAndRepeatedTitleRows)
{
    const std::string settings = home_.File("layout.rpt");
    // Each stored break starts a new title row, and blanks around each piece are dropped.
    SetReportKey("PCMReptTitle", " One \x14\x15Two\x14\x15 Three", settings);
    // Only the left page header is stored, so &C and &R stand empty in the expected text.
    SetReportKey("PCMReptLHdr", "Left", settings);
    Globals().currentFile = "/data/f.tmt";
    ThePcmStream().dataLinkName = "LINK";
    SpreadsheetWriter writer;
    ASSERT_TRUE(writer.Open(home_.File("book.xml")));
    ASSERT_EQ(writer.AddWorksheet(nullptr, "PCM Format", 5), 0);
    WriteXmlReportHeader(writer, "PCMReptTitle", "PCM Stream Attributes Report", "PCMReptLHdr", "PCMReptRHdr", 5, 10,
                         true, settings);
    ASSERT_TRUE(writer.Close());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(home_.File("book.xml").c_str()));
    const pugi::xml_node sheet = doc.child("Workbook").child("Worksheet");
    std::vector<std::string> texts;
    for (const pugi::xml_node row : sheet.child("Table").children("Row"))
        texts.emplace_back(row.child("Cell").child("Data").text().get());
    // Three title rows, the file, the data link, the date and one blank row make seven, which is
    // why the print titles are R1:R7.
    EXPECT_EQ(texts, (std::vector<std::string>{"One", "Two", "Three", "TMATS File: /data/f.tmt", "Data Link: LINK",
                                               "Date: 01/31/2011 Time: 09:05:07", ""}));
    EXPECT_EQ(std::string(sheet.child("Names").child("NamedRange").attribute("ss:RefersTo").value()),
              "='PCM Format'!R1:R7");
    EXPECT_EQ(std::string(sheet.child("WorksheetOptions").child("PageSetup").child("Header").attribute("x:Data").value()),
              "&LLeft&C&R");
    // MergeAcross counts the cells added to the first one, so five columns give 4.
    EXPECT_EQ(sheet.child("Table").child("Row").child("Cell").attribute("ss:MergeAcross").as_int(), 4);
}

}  // namespace
}  // namespace vexa
