// tests/reports/spreadsheet_writer_test.cpp: report workbooks: names, styles, merges, page setup, whole files.
#include "reports/spreadsheet_writer.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "support/fake_user_interaction.h"
#include "support/test_env.h"

namespace vexa {
namespace {

using test::FakeUserInteraction;
using test::ReadFileBytes;
using test::TempDir;

// The extension is compared without regard to case and the given spelling is kept. Another
// extension is not replaced but added to, so r.csv becomes r.csv.xml.
TEST(SpreadsheetWriterTest, OpenAppendsXmlOnlyWhenMissing)
{
    TempDir dir;
    struct Case {
        const char* given;
        const char* written;
    };
    for (const Case& c : {Case{"day", "day.xml"}, Case{"DAY.XML", "DAY.XML"}, Case{"r.csv", "r.csv.xml"}}) {
        SpreadsheetWriter writer;
        ASSERT_TRUE(writer.Open(dir.File(c.given)));
        EXPECT_EQ(writer.Path(), dir.File(c.written));
        EXPECT_TRUE(writer.Close());
        EXPECT_TRUE(std::filesystem::exists(dir.File(c.written))) << c.given;
    }
    // Open fails for an empty path and for a folder that does not exist; it does not create
    // folders.
    SpreadsheetWriter writer;
    EXPECT_FALSE(writer.Open(""));
    EXPECT_FALSE(writer.Open(dir.File("missing/folder/day.xml")));
}

// Compares the whole file byte for byte, so a change in indentation, namespace order or line ends
// shows up here. The Default style is written even when no style was added.
TEST(SpreadsheetWriterTest, EmptyWorkbookIsHeaderStylesAndEnd)
{
    TempDir dir;
    SpreadsheetWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("w")));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(ReadFileBytes(dir.File("w.xml")),
              "<?xml version=\"1.0\"?>\n"
              "<?mso-application progid=\"Excel.Sheet\"?>\n"
              "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
              " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
              " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
              " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
              " <Styles>\n"
              "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
              "   <Alignment ss:Vertical=\"Bottom\"/>\n"
              "  </Style>\n"
              " </Styles>\n"
              "</Workbook>\n");
}

// Covers the five XML special characters, line ends and bytes outside ASCII. In the last check the
// literal is split after \xB0 because the C that follows is a hex digit and would otherwise become
// part of the escape.
TEST(SpreadsheetWriterTest, EscapesTextAsUtf8Xml)
{
    EXPECT_EQ(SpreadsheetWriter::EscapeCellText("Fish & Chips <2>"), "Fish &amp; Chips &lt;2&gt;");
    // The carriage return becomes a blank and the line feed a character reference, so CR LF turns
    // into a blank followed by &#10;.
    EXPECT_EQ(SpreadsheetWriter::EscapeCellText("a\"b'c\r\nd"), "a&quot;b&apos;c &#10;d");
    // Windows-1252 degree sign and o-umlaut become UTF-8; control bytes (stored line-break marks) blanks.
    EXPECT_EQ(SpreadsheetWriter::EscapeCellText("\xB0" "C \xF6\x14\x15"), "\xC2\xB0" "C \xC3\xB6  ");
}

// Builds one workbook with three sheets, then parses the file to check that each setting landed on
// the right sheet. Where a call takes a sheet index, -1 means the selected sheet.
TEST(SpreadsheetWriterTest, WorksheetNamesStylesAndRows)
{
    TempDir dir;
    FakeUserInteraction ui;
    SpreadsheetWriter writer;
    ASSERT_TRUE(writer.Open(dir.File("book.xml")));
    EXPECT_EQ(writer.AddWorksheet(&ui, "PCM Major Frame", 5), 0);
    // Names are compared without regard to case, as Excel requires them to be unique in that way.
    // The second sheet therefore gets a part number, while its own spelling is kept.
    EXPECT_EQ(writer.AddWorksheet(&ui, "pcm major frame", 1), 1);
    EXPECT_EQ(writer.WorksheetName(1), "pcm major frame (Part 2)");
    ui.Expect("Number of columns is 0");
    // A refused sheet returns -1 and uses up no index, so the next one added is number 2.
    EXPECT_EQ(writer.AddWorksheet(&ui, "None", 0), -1);
    ui.Expect("limited to 256 columns");
    // Going over the limit only brings a warning: the sheet is still added, and its 300 columns
    // are checked at the end.
    EXPECT_EQ(writer.AddWorksheet(&ui, "Wide", 300), 2);

    const int bold = writer.AddStyle(kCellBold | kCellLeft | kCellTop, 12);
    EXPECT_EQ(bold, 0);
    EXPECT_EQ(writer.AddStyle(kCellBold | kCellLeft | kCellTop, 12), 0);  // same four values: same style
    // Other values give a new style with the next index. In the file the index is offset by 21, so
    // styles 0 and 1 appear as s21 and s22.
    const int grey = writer.AddStyle(0xF0000082u, 10, "c0c0c0");
    EXPECT_EQ(grey, 1);

    // The sheet added last was the wide one, so the first must be selected before anything is
    // written to it.
    writer.SelectWorksheet(0);
    writer.SetColumnWidth(-1, 0, 12.5);
    // A width of 0 asks for automatic fitting instead of a fixed width.
    writer.SetColumnWidth(-1, 1, 0);
    writer.SetColumnWidth(-1, 7, 3);   // beyond the columns: ignored
    writer.BeginRow(bold);
    // Here -1 stands for all the columns, not for a sheet. Five columns by three rows are written
    // as MergeAcross 4 and MergeDown 2, since both count the cells beyond the first.
    writer.WriteMergedStringCell(-1, 3, "Title");   // across every column, three rows down
    writer.EndRow();
    // No row style, but a height of 15 points, written as 15.00.
    writer.BeginRow(-1, 15);
    writer.SetCellStyle(grey);
    writer.WriteNumberCell(42);
    writer.WriteStringCell("x");
    writer.EndRow();
    writer.SetPrintTitleRows(-1, 1, 5);
    writer.SetPrintTitleColumns(-1, 1, 1);
    writer.SetHeaderLeft(-1, "L&R");
    writer.SetPageNumberFooter(-1, true);
    writer.SetLandscape(-1, true);
    writer.SelectWorksheet(1);
    writer.BeginRow();
    // A merge of one column and one row covers a single cell, so no merge attribute may be
    // written.
    writer.WriteMergedStringCell(-1, 1, "one column");
    writer.EndRow();
    ASSERT_TRUE(writer.Close());

    const std::string bytes = ReadFileBytes(dir.File("book.xml"));
    pugi::xml_document doc;
    // Parsed from the bytes already read, so that a failure can print the whole document.
    ASSERT_TRUE(doc.load_string(bytes.c_str())) << bytes;
    const pugi::xml_node book = doc.child("Workbook");
    EXPECT_EQ(std::string(book.child("Styles").find_child_by_attribute("Style", "ss:ID", "s21").child("Font").attribute("ss:Size").value()), "12");
    const pugi::xml_node grid = book.child("Styles").find_child_by_attribute("Style", "ss:ID", "s22");
    EXPECT_EQ(std::string(grid.child("Interior").attribute("ss:Color").value()), "#c0c0c0");
    EXPECT_EQ(std::distance(grid.child("Borders").children("Border").begin(), grid.child("Borders").children("Border").end()), 4);
    // Only two styles may exist: the repeated AddStyle call must not have added a third.
    EXPECT_FALSE(book.child("Styles").find_child_by_attribute("Style", "ss:ID", "s23"));

    const pugi::xml_node first = book.child("Worksheet");
    EXPECT_EQ(std::string(first.attribute("ss:Name").value()), "PCM Major Frame");
    // Title columns come before title rows in the range, although the rows were set first.
    EXPECT_EQ(std::string(first.child("Names").child("NamedRange").attribute("ss:RefersTo").value()),
              "='PCM Major Frame'!C1:C1,'PCM Major Frame'!R1:R5");
    const pugi::xml_node table = first.child("Table");
    EXPECT_EQ(table.attribute("ss:ExpandedColumnCount").as_int(), 5);
    EXPECT_EQ(table.attribute("ss:ExpandedRowCount").as_int(), 4);  // 2 rows + 2 covered by the merge
    EXPECT_EQ(std::string(table.child("Column").attribute("ss:Width").value()), "12.50");
    EXPECT_TRUE(table.child("Column").next_sibling("Column").attribute("ss:AutoFitWidth"));
    const pugi::xml_node row1 = table.child("Row");
    EXPECT_EQ(row1.child("Cell").attribute("ss:MergeAcross").as_int(), 4);
    EXPECT_EQ(row1.child("Cell").attribute("ss:MergeDown").as_int(), 2);
    const pugi::xml_node row2 = row1.next_sibling("Row");
    // The merge covers rows 1 to 3, so the second row written belongs at 4. Without an explicit
    // index a reader would place it at row 2, underneath the merged title.
    EXPECT_EQ(row2.attribute("ss:Index").as_int(), 4);
    EXPECT_EQ(std::string(row2.attribute("ss:Height").value()), "15.00");
    EXPECT_EQ(std::string(row2.child("Cell").attribute("ss:StyleID").value()), "s22");
    EXPECT_EQ(std::string(row2.child("Cell").child("Data").attribute("ss:Type").value()), "Number");
    EXPECT_FALSE(row2.child("Cell").next_sibling("Cell").attribute("ss:StyleID"));  // the style was for one cell
    const pugi::xml_node options = first.child("WorksheetOptions");
    EXPECT_TRUE(options.child("Selected"));
    EXPECT_TRUE(options.child("DoNotDisplayGridlines"));
    EXPECT_EQ(std::string(options.child("PageSetup").child("Header").attribute("x:Data").value()), "&LL&R&C&R");
    EXPECT_EQ(std::string(options.child("PageSetup").child("Footer").attribute("x:Data").value()), "Page &P of &N");
    EXPECT_EQ(std::string(options.child("PageSetup").child("Layout").attribute("x:Orientation").value()), "Landscape");

    const pugi::xml_node second = first.next_sibling("Worksheet");
    // One sheet only should be marked as selected; the first has the mark, so it must be missing
    // here.
    EXPECT_FALSE(second.child("WorksheetOptions").child("Selected"));
    EXPECT_TRUE(second.child("WorksheetOptions").child("DoNotDisplayGridlines"));
    EXPECT_FALSE(second.child("Table").child("Row").child("Cell").attribute("ss:MergeAcross"));
    // Header text belongs to the sheet it was set on, and a sheet without any gets no Header
    // element.
    EXPECT_FALSE(second.child("WorksheetOptions").child("PageSetup").child("Header"));
    const pugi::xml_node third = second.next_sibling("Worksheet");
    EXPECT_EQ(std::distance(third.child("Table").children("Column").begin(), third.child("Table").children("Column").end()), 300);
}

// Two ways for a workbook to end: a Close that cannot finish must return false, and a writer that
// is never closed must still leave a complete file.
TEST(SpreadsheetWriterTest, FailedCloseKeepsTheEarlierFileAndDestructorCompletes)
{
    TempDir dir;
    const std::string path = dir.File("keep.xml");
    test::WriteFileBytes(path, "old");
    {
        SpreadsheetWriter writer;
        ASSERT_TRUE(writer.Open(path));
        writer.AddWorksheet(nullptr, "A", 1);
        writer.BeginRow();
        writer.WriteStringCell("a");
        writer.EndRow();
        EXPECT_EQ(ReadFileBytes(path), "old");  // nothing replaces the file before the close
        // The earlier file disappears together with its folder, so from here on only the result of
        // Close can be checked.
        std::filesystem::remove_all(dir.Path());  // the folder goes: the workbook cannot be finished
        EXPECT_FALSE(writer.Close());
    }
    TempDir other;
    {
        SpreadsheetWriter writer;
        ASSERT_TRUE(writer.Open(other.File("auto")));
        writer.AddWorksheet(nullptr, "A", 1);
    }  // the destructor completes the workbook
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(other.File("auto.xml").c_str()));
    EXPECT_TRUE(doc.child("Workbook").child("Worksheet"));
}

TEST(SpreadsheetWriterTest, PrintTitleBoundsOfMinusOneAreKeptAndOtherNegativeCallsChangeNothing)
{
    // Each case: rows 2..4 and columns 1..3 set first, then one more call on the rows and on the columns.
    const struct {
        int first;
        int last;
        const char* refersTo;
    } cases[] = {
        {5, 6, "='S'!C5:C6,'S'!R5:R6"},
        {-1, 7, "='S'!C1:C7,'S'!R2:R7"},   // -1 keeps the first bound
        {3, -1, "='S'!C3:C3,'S'!R3:R4"},   // -1 keeps the last bound
        {-2, 9, "='S'!C1:C3,'S'!R2:R4"},   // any other negative bound: the call is ignored
        {8, -5, "='S'!C1:C3,'S'!R2:R4"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        SpreadsheetWriter writer;
        ASSERT_TRUE(writer.Open(dir.File("titles.xml")));
        // The sheet has two columns, yet ranges up to C7 are expected: title bounds are not cut to
        // the size of the sheet.
        writer.AddWorksheet(nullptr, "S", 2);
        writer.SetPrintTitleRows(-1, 2, 4);
        writer.SetPrintTitleColumns(-1, 1, 3);
        // The same pair goes to rows and columns. Their starting values differ, so a bound kept
        // from the wrong one would show.
        writer.SetPrintTitleRows(-1, c.first, c.last);
        writer.SetPrintTitleColumns(-1, c.first, c.last);
        ASSERT_TRUE(writer.Close());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(dir.File("titles.xml").c_str()));
        EXPECT_EQ(std::string(doc.child("Workbook").child("Worksheet").child("Names").child("NamedRange")
                                  .attribute("ss:RefersTo").value()),
                  c.refersTo)
            << c.first << "," << c.last;
    }
}

}  // namespace
}  // namespace vexa
