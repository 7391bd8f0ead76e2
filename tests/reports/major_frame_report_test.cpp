// tests/reports/major_frame_report_test.cpp: the major frame, delimited, as text grids and single rows, and as
// worksheets.
#include "reports/major_frame_report.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "reports/measurement_fixture.h"
#include "reports/spreadsheet_writer.h"
#include "support/fake_user_interaction.h"
#include "support/recording_print_device.h"
#include "toolkit/print_engine.h"

namespace vexa {
namespace {

// The edges drawn on |page| as a picture over the distinct coordinates they use: '-' along a horizontal
// edge, '+' where one ends or crosses, '|' along a vertical edge. Rows crossed by no horizontal edge are
// left out between the lines of text, so each text line shows as one row.
std::vector<std::string> EdgePicture(const test::PrintLog& log, int page)
{
    std::vector<int> xs;
    std::vector<int> ys;
    std::vector<test::PrintLog::Line> lines;
    for (const test::PrintLog::Line& line : log.lines) {
        if (line.page != page)
            continue;
        lines.push_back(line);
        xs.insert(xs.end(), {line.x1, line.x2});
        ys.insert(ys.end(), {line.y1, line.y2});
    }
    if (lines.empty())
        return {};
    const auto unique = [](std::vector<int>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(xs);
    unique(ys);
    const auto index = [](const std::vector<int>& v, int value) {
        return static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), value) - v.begin()) * 2;
    };
    std::vector<std::string> rows(ys.size() * 2 - 1, std::string(xs.size() * 2 - 1, ' '));
    for (const auto& line : lines) {
        if (line.y1 != line.y2)
            continue;
        const std::size_t row = index(ys, line.y1);
        const auto [from, to] = std::minmax({index(xs, line.x1), index(xs, line.x2)});
        for (std::size_t c = from; c <= to; ++c)
            rows[row][c] = c % 2 == 0 ? '+' : '-';
    }
    for (const auto& line : lines) {
        if (line.x1 != line.x2)
            continue;
        const std::size_t column = index(xs, line.x1);
        const auto [from, to] = std::minmax({index(ys, line.y1), index(ys, line.y2)});
        for (std::size_t r = from; r <= to; ++r)
            if (rows[r][column] == ' ')
                rows[r][column] = '|';
    }
    std::vector<std::string> picture;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (r % 2 == 1 || rows[r].find('-') != std::string::npos)
            picture.push_back(rows[r]);
    return picture;
}

class MajorFrameReportTest : public test::MeasurementReportTest {
protected:
    void Options(const char* style, const char* everyName, const char* compact)
    {
        SetReportKey("MFReptStyle", style, Globals().iniPath);
        SetReportKey("MFReptDupMes", everyName, Globals().iniPath);
        SetReportKey("MFReptCompact", compact, Globals().iniPath);
    }
    std::string Text()
    {
        const std::string path = home_.File("frame.txt");
        {
            FileStream out = FileStream::Open(path, "w");
            EXPECT_TRUE(WriteMajorFrameReport(nullptr, &out, nullptr, 8, ActiveReportSettingsPath()));
            EXPECT_TRUE(out.Close());
        }
        const std::string text = test::ReadFileBytes(path);
        const std::string header = "PCM Major Frame Report\nDate: 01/31/2011  Time: 09:05:07\nTMATS File: /data/f.tmt\n"
                                   "Data Link: LINK\n\n";
        EXPECT_EQ(text.substr(0, header.size()), header);
        return text.substr(std::min(header.size(), text.size()));
    }
    static std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
    static std::string Rule(int n) { return std::string(static_cast<std::size_t>(n), '='); }
};

TEST_F(MajorFrameReportTest, DelimitedLines)
{
    struct Case {
        const char* everyName;
        const char* text;
    };
    for (const Case& c : {Case{"1", "SFID;ALT;TEMP;BETA/ALPHA;TEMP\n;ALT;PRES;BETA/ALPHA;\n"
                                    ";ALT;TEMP;BETA/ALPHA;TEMP\n;ALT;PRES;BETA/ALPHA;\n"},
                          Case{"0", "SFID;ALT;TEMP;BETA*;TEMP\n;ALT;PRES;BETA*;\n;ALT;TEMP;BETA*;TEMP\n;ALT;PRES;BETA*;\n"}}) {
        Options("1", c.everyName, "1");
        const std::string path = home_.File("frame.csv");
        {
            FileStream out = FileStream::Open(path, "w");
            ASSERT_TRUE(WriteDelimitedMajorFrame(nullptr, out));
            ASSERT_TRUE(out.Close());
        }
        EXPECT_EQ(test::ReadFileBytes(path), c.text) << c.everyName;
    }
}

TEST_F(MajorFrameReportTest, WholeGridRepeatsEveryFrame)
{
    Options("1", "1", "1");
    const std::string heading = "\n     1       2       3       4       5       \n    " + Rule(41) + "\n";
    const std::string second = "    |       |       |       |  ALPHA|       |\n    " + Rule(41) + "\n";
    EXPECT_EQ(Text(), heading +
                          "  1 |   SFID|    ALT|   TEMP|   BETA|   TEMP|\n" + second +
                          "  2 |       |    ALT|   PRES|   BETA|       |\n" + second +
                          "  3 |       |    ALT|   TEMP|   BETA|   TEMP|\n" + second +
                          "  4 |       |    ALT|   PRES|   BETA|       |\n" + second);
}

TEST_F(MajorFrameReportTest, DepthGridStopsEachWordAtItsDepth)
{
    Options("2", "1", "1");
    EXPECT_EQ(Text(), "\n     1       2       3       4       5       \n    " + Rule(41) + "\n" +
                          "  1 |   SFID|    ALT|   TEMP|   BETA|   TEMP|\n"
                          "    |       |       |       |  ALPHA|       |\n    " + Rule(41) + "\n" +
                          "  2 |               |   PRES|       |       |\n" +
                          "    " + Blanks(16) + Rule(9) + Blanks(7) + Rule(9) + "\n");
}

TEST_F(MajorFrameReportTest, SingleRowListsSubcommutatedNamesByFrame)
{
    Options("3", "1", "1");
    const std::string heading = "1" + Blanks(13) + "2" + Blanks(13) + "3" + Blanks(13) + "4" + Blanks(13) + "5" +
                                Blanks(13) + "\n" + Rule(70) + "\n";
    const std::string empty = Blanks(13) + "|";
    EXPECT_EQ(Text(), "Frame Sync Pattern:\t\nBit Rate:\t\t(not specified)\n\n" + heading +
                          "         SFID|          ALT|       1=TEMP|         BETA|       1=TEMP|\n" +
                          " (ID Counter)|" + empty + "       2=PRES|        ALPHA|       3=TEMP|\n" +
                          "    (Depth=4)|" + empty + "       3=TEMP|" + empty + empty + "\n" +
                          empty + empty + "       4=PRES|" + empty + empty + "\n" + Rule(70) + "\n\n");
}

TEST_F(MajorFrameReportTest, OtherStyleWritesTheHeaderOnly)
{
    Options("4", "1", "1");
    EXPECT_EQ(Text(), "");
}

TEST_F(MajorFrameReportTest, WorksheetGrid)
{
    Options("2", "0", "0");
    SpreadsheetWriter writer;
    ASSERT_TRUE(writer.Open(home_.File("book.xml")));
    ASSERT_TRUE(WriteMajorFrameReport(nullptr, nullptr, &writer, 10, ActiveReportSettingsPath()));
    ASSERT_TRUE(writer.Close());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(home_.File("book.xml").c_str()));
    const pugi::xml_node sheet = doc.child("Workbook").child("Worksheet");
    EXPECT_EQ(std::string(sheet.attribute("ss:Name").value()), "PCM Major Frame");
    EXPECT_EQ(sheet.child("Table").attribute("ss:ExpandedColumnCount").as_int(), 6);
    std::vector<std::string> rows;
    for (const pugi::xml_node row : sheet.child("Table").children("Row")) {
        std::string line;
        for (const pugi::xml_node cell : row.children("Cell"))
            line += std::string(cell.child("Data").text().get()) + "|";
        rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 10u);  // 4 header rows, the empty row, the positions, 4 frames
    EXPECT_EQ(rows[5], "|1|2|3|4|5|");
    EXPECT_EQ(rows[6], "1|SFID|ALT|TEMP|BETA*|TEMP|");
    EXPECT_EQ(rows[7], "2|||PRES|||");
    EXPECT_EQ(rows[8], "3||||||");  // shown without compaction, below every depth
    EXPECT_EQ(std::string(sheet.child("Names").child("NamedRange").attribute("ss:RefersTo").value()),
              "='PCM Major Frame'!C1:C1,'PCM Major Frame'!R1:R9");
}

TEST_F(MajorFrameReportTest, WideFormatsSplitIntoWorksheetsOf255Words)
{
    struct Case {
        int words;
        std::vector<std::string> names;
    };
    const Case cases[] = {{256, {"PCM Major Frame"}},
                          {257, {"PCM Major Frame (1-255)", "PCM Major Frame (256-256)"}},
                          {301, {"PCM Major Frame (1-255)", "PCM Major Frame (256-300)"}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ThePcmStream().SetWordsPerMinorFrame(nullptr, c.words, true));
        SpreadsheetWriter writer;
        ASSERT_TRUE(writer.Open(home_.File("wide.xml")));
        ASSERT_TRUE(WriteMajorFrameReport(nullptr, nullptr, &writer, 10, ActiveReportSettingsPath()));
        ASSERT_TRUE(writer.Close());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(home_.File("wide.xml").c_str()));
        std::vector<std::string> names;
        for (const pugi::xml_node sheet : doc.child("Workbook").children("Worksheet"))
            names.emplace_back(sheet.attribute("ss:Name").value());
        EXPECT_EQ(names, c.names) << c.words;
    }
}

// On paper the report has no '|' or '=': each cell is boxed by drawn edges as the text form shows it with
// bars and rules, and the column headings and frame numbers are bold.
TEST_F(MajorFrameReportTest, PrintedReportBoxesCellsAndBoldsHeadings)
{
    struct Case {
        const char* style;
        const char* everyName;
        std::vector<std::string> picture;
        std::vector<std::string> bold;  // between the page title and the page number
    };
    const std::string all = "+-+-+-+-+-+";
    const std::string sides = "| | | | | |";
    const Case cases[] = {
        {"1", "0", {all, sides, all, sides, all, sides, all, sides, all},
         {"1       2       3       4       5       ", "  1", "  2", "  3", "  4"}},
        // Frame 2 boxes only the subframe columns, which are still within their depth.
        {"2", "1", {all, sides, sides, all, "    | | | |", "    +-+ +-+"},
         {"1      2      3      4      5      ", "  1", "  2"}},
        {"3", "1", {all, sides, sides, sides, sides, all},
         {"Frame Sync Pattern: ", "Bit Rate: ",
          "1            2            3            4            5            "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("style ") + c.style);
        Options(c.style, c.everyName, "1");
        ResetPrintJob();
        test::PrintLog log;
        test::FakeUserInteraction ui;
        ASSERT_EQ(OpenPrintJob(&ui, std::make_unique<test::RecordingDevice>(log)), 1);
        ASSERT_TRUE(WriteMajorFrameReport(nullptr, nullptr, nullptr, 8, ActiveReportSettingsPath()));
        ASSERT_TRUE(EndPrint(true));
        ASSERT_EQ(log.pages, 1);
        EXPECT_EQ(EdgePicture(log, 1), c.picture);
        std::vector<std::string> bold;
        std::string printed;
        for (const test::PrintLog::Run& run : log.runs) {
            if (run.font.weight == 700)
                bold.push_back(run.text);
            if (run.text.find("SFID") != std::string::npos) {
                EXPECT_EQ(run.font.face, "Courier");
            }
            printed += run.text;
        }
        std::vector<std::string> wanted = c.bold;
        wanted.insert(wanted.begin(), "PCM Major Frame Report");
        wanted.emplace_back("Page 1");
        EXPECT_EQ(bold, wanted);
        EXPECT_EQ(printed.find('|'), std::string::npos) << printed;
        EXPECT_EQ(printed.find("=="), std::string::npos) << printed;  // no rules ("1=TEMP" is a name)
        for (const char* name : {"SFID", "ALT", "BETA", "PRES"})
            EXPECT_NE(printed.find(name), std::string::npos) << name;
    }
    ResetPrintJob();
}

}  // namespace
}  // namespace vexa
