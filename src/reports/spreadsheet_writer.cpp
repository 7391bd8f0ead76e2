// src/reports/spreadsheet_writer.cpp: a streaming writer of report workbooks as XML Spreadsheet 2003 files.
#include "reports/spreadsheet_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/temporary_name.h"
#include "platform/text_codec.h"
#include "platform/text_format.h"
#include "toolkit/file_helpers.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Builds a workbook in two stages, because the XML needs the whole style table and each table's
// row count ahead of the rows. Open creates a temporary file beside the target; BeginRow, the cell
// writers and EndRow then append finished XML to the spool file of the current sheet. Close writes
// the styles, lets WriteWorksheet copy each spool behind its table header and renames the result
// over the target. The calls share the current sheet, a style pending for one cell and a mark that
// the next row must state its number. Callers must write cells between BeginRow and EndRow.
constexpr int kMaxWorksheetColumns = 256;
// Added to an AddStyle index to form the style ID: index 0 is "s21", index 3 is "s24".
// StyleAttribute and WriteStyle must use the same base, or cells would name styles that the table
// lacks.
constexpr int kStyleIdBase = 21;

// Lets a unique_ptr own a C stream. The pointer calls its deleter only when it holds a stream, so
// fclose never receives null here.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The length test comes first because the subtraction in substr would wrap round for a text
// shorter than the ending.
bool EndsWithNoCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

// A failed write is not reported here; it stays in the stream's error flag, which Close tests for
// the workbook and WriteWorksheet for a spool.
void Put(std::FILE* out, std::string_view text)
{
    if (out != nullptr && !text.empty())
        (void)std::fwrite(text.data(), 1, text.size(), out);
}

// The StyleID attribute of a row or cell in |style| (an AddStyle index); none for -1.
std::string StyleAttribute(int style)
{
    // The leading blank lets callers append the result straight after an element name or another
    // attribute.
    return style >= 0 ? FormatText(" ss:StyleID=\"s%d\"", style + kStyleIdBase) : std::string();
}

// A print title range: -1 keeps a bound as it is; any other negative bound changes neither.
void SetTitleRange(int first, int last, int& rangeFirst, int& rangeLast)
{
    // With a range of 1 to 2, the bounds (-1, 4) give 1 to 4, while (-2, 4) leave 1 to 2.
    if (first < -1 || last < -1)
        return;
    if (first != -1)
        rangeFirst = first;
    if (last != -1)
        rangeLast = last;
}

}  // namespace

// What a worksheet gathers until Close. Its rows are already finished XML in the spool, while
// widths, headers and page settings stay in memory and may still change after rows have been
// written.
struct SpreadsheetWriter::Worksheet {
    std::string name;
    // The last row number taken, including rows covered by a cell merged downwards; it becomes the
    // row count in the table header.
    int rowCount = 0;
    std::vector<std::string> columnWidths;   // "%.2f" points, or empty for an automatic width
    std::string headerLeft;
    std::string headerCenter;
    std::string headerRight;
    bool pageNumberFooter = false;
    bool landscape = false;
    // Title bounds count from 1 and 0 means not set; WriteWorksheet writes a range only when both
    // of its bounds are above 0.
    int titleRowFirst = 0;
    int titleRowLast = 0;
    int titleColumnFirst = 0;
    int titleColumnLast = 0;
    // An anonymous temporary file, which the system deletes once it is closed.
    std::unique_ptr<std::FILE, FileCloser> spool;
};

SpreadsheetWriter::SpreadsheetWriter() = default;

// Destroying an open writer finishes the workbook instead of discarding it. The result is lost, so
// a caller that needs it must call Close itself.
SpreadsheetWriter::~SpreadsheetWriter()
{
    Close();
}

// Also refuses while another workbook is open. The state of the previous workbook is reset here
// and not in Close, so that Path and HasContent still answer for it afterwards. The style table is
// not reset, so AddStyle indexes stay valid for the next workbook of the same writer.
bool SpreadsheetWriter::Open(const std::string& path)
{
    if (path.empty() || open_)
        return false;
    // "runs.XML" stays as it is, "runs" becomes "runs.xml" and "runs.txt" becomes "runs.txt.xml".
    std::string target = path;
    if (!EndsWithNoCase(target, ".xml"))
        target += ".xml";
    std::string temp = TemporaryNameBeside(target);
    // mkstemp completes the name in place, so |temp| holds the real file name only after this
    // call.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    (void)::fchmod(fd, ReplacementFileMode(target));  // as a saved file: the replaced file's mode, or the umask's
    temp_ = ::fdopen(fd, "w");
    // fdopen takes over the descriptor only when it succeeds; otherwise both the descriptor and
    // the new empty file have to be cleared away here.
    if (temp_ == nullptr) {
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
    path_ = target;
    tempPath_ = temp;
    open_ = true;
    hasContent_ = false;
    selectedWritten_ = false;
    rowIndexPending_ = false;
    pendingStyle_ = -1;
    current_ = -1;
    worksheets_.clear();
    return true;
}

bool SpreadsheetWriter::Close()
{
    if (!open_)
        return false;
    // Cleared before anything is written, so that a second Close, such as the destructor's,
    // returns false and touches nothing.
    open_ = false;
    std::FILE* out = temp_;
    temp_ = nullptr;
    Put(out, "<?xml version=\"1.0\"?>\n"
             "<?mso-application progid=\"Excel.Sheet\"?>\n"
             "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
             " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
             " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
             " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
             " <Styles>\n"
             "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
             "   <Alignment ss:Vertical=\"Bottom\"/>\n"
             "  </Style>\n");
    // Written in index order, which gives each style the ID that the spooled rows and cells
    // already carry.
    for (std::size_t i = 0; i < styles_.size(); ++i)
        WriteStyle(out, i);
    Put(out, " </Styles>\n");
    bool ok = true;
    // The call stands left of the && so that later worksheets are still written after one has
    // failed. The fclose below is placed the same way, so the stream is closed in every case.
    for (auto& sheet : worksheets_)
        ok = WriteWorksheet(out, *sheet) && ok;
    Put(out, "</Workbook>\n");
    // The error flag gathers the failures of the Put calls, and fclose reports those of the last
    // flush. Both must pass before the rename, or a cut-off file would replace a good one.
    ok = std::ferror(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    std::error_code error;
    if (ok)
        std::filesystem::rename(tempPath_, path_, error);
    // A failed rename ends here too. The remove call reuses |error| and clears it when it
    // succeeds, so the failure has to be kept in |ok|.
    if (!ok || error) {
        std::filesystem::remove(tempPath_, error);
        ok = false;
    }
    tempPath_.clear();
    current_ = -1;
    return ok;
}

bool SpreadsheetWriter::CloseAndShow(UserInteraction* ui)
{
    const bool ok = Close();
    // Close leaves hasContent_ and path_ alone, so both can still be read. Rows without cells do
    // not count as content.
    if (ok && hasContent_)
        (void)OpenDocument(ui, path_);
    return ok;
}

// Resolves the index for the other methods. current_ is itself -1 before the first AddWorksheet
// and after Close, so -1 then fails the range test and gives null.
SpreadsheetWriter::Worksheet* SpreadsheetWriter::Sheet(int index)
{
    if (index == -1)
        index = current_;
    if (index < 0 || index >= static_cast<int>(worksheets_.size()))
        return nullptr;
    return worksheets_[static_cast<std::size_t>(index)].get();
}

// Shares the lookup of the other overload, which changes no member; the result becomes const again
// on return.
const SpreadsheetWriter::Worksheet* SpreadsheetWriter::Sheet(int index) const
{
    return const_cast<SpreadsheetWriter*>(this)->Sheet(index);
}

int SpreadsheetWriter::AddWorksheet(UserInteraction* owner, const std::string& name, int columnCount)
{
    if (!open_)
        return -1;
    // Excel treats names that differ only in case as the same, so the comparison ignores it.
    auto used = [this](const std::string& candidate) {
        for (const auto& sheet : worksheets_)
            if (EqualNoCase(sheet->name, candidate))
                return true;
        return false;
    };
    std::string unique = name;
    // The suffix goes on the original name each time: a third "Data" finds "Data (Part 2)" used
    // and becomes "Data (Part 3)".
    for (int part = 2; used(unique); ++part)
        unique = FormatText("%s (Part %d)", name.c_str(), part);
    // Without an owner there is nobody to tell: the worksheet is then refused here, or made with
    // more than 256 columns below, without a message.
    if (columnCount <= 0) {
        if (owner != nullptr)
            (void)owner->ShowMessage("Unable To Create Excel File",
                                     FormatText("Unable to create Worksheet '%s'. Number of columns is %d",
                                                name.c_str(), columnCount),
                                     kButtonsOk | kIconExclamation);
        return -1;
    }
    if (columnCount > kMaxWorksheetColumns && owner != nullptr)
        (void)owner->ShowMessage("Warning",
                                 FormatText("Error trying to create the Excel worksheet named '%s'. This worksheet "
                                            "is being created with %d columns, but Excel worksheets are limited to "
                                            "256 columns.",
                                            name.c_str(), columnCount),
                                 kButtonsOk | kIconExclamation);
    auto sheet = std::make_unique<Worksheet>();
    sheet->name = unique;
    sheet->columnWidths.assign(static_cast<std::size_t>(columnCount), std::string());
    sheet->spool.reset(std::tmpfile());
    worksheets_.push_back(std::move(sheet));
    current_ = static_cast<int>(worksheets_.size()) - 1;
    return current_;
}

void SpreadsheetWriter::SelectWorksheet(int index)
{
    // Sheet accepts -1 as the current worksheet, so the second test is needed to keep -1 itself
    // out of current_.
    if (Sheet(index) != nullptr && index >= 0)
        current_ = index;
}

int SpreadsheetWriter::ColumnCount(int sheet) const
{
    const Worksheet* s = Sheet(sheet);
    return s != nullptr ? static_cast<int>(s->columnWidths.size()) : 0;
}

std::string SpreadsheetWriter::WorksheetName(int sheet) const
{
    const Worksheet* s = Sheet(sheet);
    return s != nullptr ? s->name : std::string();
}

void SpreadsheetWriter::SetColumnWidth(int sheet, int column, double width)
{
    Worksheet* s = Sheet(sheet);
    // Columns count from 0 here, unlike the print title bounds, which count from 1.
    if (s == nullptr || column < 0 || column >= static_cast<int>(s->columnWidths.size()))
        return;
    s->columnWidths[static_cast<std::size_t>(column)] = width == 0 ? std::string() : FormatText("%.2f", width);
}

void SpreadsheetWriter::SetHeaderLeft(int sheet, const std::string& text)
{
    if (Worksheet* s = Sheet(sheet))
        s->headerLeft = text;
}

void SpreadsheetWriter::SetHeaderCenter(int sheet, const std::string& text)
{
    if (Worksheet* s = Sheet(sheet))
        s->headerCenter = text;
}

void SpreadsheetWriter::SetHeaderRight(int sheet, const std::string& text)
{
    if (Worksheet* s = Sheet(sheet))
        s->headerRight = text;
}

void SpreadsheetWriter::SetPageNumberFooter(int sheet, bool on)
{
    if (Worksheet* s = Sheet(sheet))
        s->pageNumberFooter = on;
}

void SpreadsheetWriter::SetLandscape(int sheet, bool on)
{
    if (Worksheet* s = Sheet(sheet))
        s->landscape = on;
}

void SpreadsheetWriter::SetPrintTitleRows(int sheet, int first, int last)
{
    if (Worksheet* s = Sheet(sheet))
        SetTitleRange(first, last, s->titleRowFirst, s->titleRowLast);
}

void SpreadsheetWriter::SetPrintTitleColumns(int sheet, int first, int last)
{
    if (Worksheet* s = Sheet(sheet))
        SetTitleRange(first, last, s->titleColumnFirst, s->titleColumnLast);
}

// Styles are only ever appended, so an index handed out earlier keeps its meaning, as the rows
// already spooled require.
int SpreadsheetWriter::AddStyle(unsigned flags, int fontSize, const std::string& interiorColour,
                                const std::string& fontColour)
{
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        const Style& s = styles_[i];
        if (s.flags == flags && s.fontSize == fontSize && s.interior == interiorColour && s.fontColour == fontColour)
            return static_cast<int>(i);
    }
    styles_.push_back({flags, fontSize, interiorColour, fontColour});
    return static_cast<int>(styles_.size()) - 1;
}

// Text goes to the current worksheet's own spool, which is why worksheets can be filled by turns
// with SelectWorksheet.
void SpreadsheetWriter::Spool(std::string_view text)
{
    Worksheet* s = Sheet(-1);
    if (s != nullptr && s->spool)
        Put(s->spool.get(), text);
}

void SpreadsheetWriter::BeginRow(int style, double height)
{
    Worksheet* s = Sheet(-1);
    if (s == nullptr)
        return;
    ++s->rowCount;
    std::string line = "   <Row";
    // Rows covered by a downward merge are not written, so the position of the next row no longer
    // follows from counting elements; the explicit index skips them.
    if (rowIndexPending_) {
        rowIndexPending_ = false;
        line += FormatText(" ss:Index=\"%d\"", s->rowCount);
    }
    line += StyleAttribute(style);
    if (height != 0)
        line += FormatText(" ss:Height=\"%.2f\"", height);
    line += ">\n";
    Spool(line);
}

void SpreadsheetWriter::EndRow()
{
    Spool("   </Row>\n");
}

void SpreadsheetWriter::WriteStringCell(std::string_view text)
{
    WriteMergedStringCell(1, 1, text);
}

void SpreadsheetWriter::WriteMergedStringCell(int across, int down, std::string_view text)
{
    Worksheet* s = Sheet(-1);
    if (s == nullptr)
        return;
    hasContent_ = true;
    const int columns = static_cast<int>(s->columnWidths.size());
    if (across == -1)
        across = columns;
    std::string line = "    <Cell";
    // The attribute counts the cells added to the first one, so |across| 3 gives "2". A width of
    // 1, or one beyond the worksheet's columns, gives an unmerged cell.
    if (across > 1 && across <= columns)
        line += FormatText(" ss:MergeAcross=\"%d\"", across - 1);
    // In row 3, |down| 3 writes "2" and raises rowCount from 3 to 5; the next BeginRow counts 6
    // and states it as its index.
    if (down > 1) {
        line += FormatText(" ss:MergeDown=\"%d\"", down - 1);
        s->rowCount += down - 1;
        rowIndexPending_ = true;
    }
    line += StyleAttribute(pendingStyle_);
    // A cell style serves one cell; without the reset it would pass to the next cell as well.
    pendingStyle_ = -1;
    line += "><Data ss:Type=\"String\">" + EscapeCellText(text) + "</Data></Cell>\n";
    Spool(line);
}

void SpreadsheetWriter::WriteNumberCell(int value)
{
    if (Sheet(-1) == nullptr)
        return;
    hasContent_ = true;
    std::string line = "    <Cell";
    line += StyleAttribute(pendingStyle_);
    pendingStyle_ = -1;
    line += FormatText("><Data ss:Type=\"Number\">%d</Data></Cell>\n", value);
    Spool(line);
}

std::string SpreadsheetWriter::EscapeCellText(std::string_view text)
{
    // Converted before escaping: the bytes of a multi-byte UTF-8 character are all 0x80 or above,
    // so none is mistaken for a special character below.
    const std::string utf8 = Cp1252ToUtf8(text);
    std::string out;
    out.reserve(utf8.size() + 16);
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\n': out += "&#10;"; break;
        case '\t': out += c; break;
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, count as below 0x20 and turn into a blank.
        default:
            // XML 1.0 has no other control characters: a carriage return (and any such byte) is a blank.
            out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
            break;
        }
    }
    return out;
}

void SpreadsheetWriter::WriteStyle(std::FILE* out, std::size_t index) const
{
    const Style& s = styles_[index];
    std::string text = FormatText("  <Style ss:ID=\"s%d\">\n   <Alignment", static_cast<int>(index) + kStyleIdBase);
    // When several flags of one direction are set, the first test wins: right, left, centre
    // across, and bottom, top, middle down.
    if (s.flags & kCellRight)
        text += " ss:Horizontal=\"Right\"";
    else if (s.flags & kCellLeft)
        text += " ss:Horizontal=\"Left\"";
    else if (s.flags & kCellCenter)
        text += " ss:Horizontal=\"Center\"";
    if (s.flags & kCellBottom)
        text += " ss:Vertical=\"Bottom\"";
    else if (s.flags & kCellTop)
        text += " ss:Vertical=\"Top\"";
    else if (s.flags & kCellMiddle)
        text += " ss:Vertical=\"Center\"";
    if (s.flags & kCellWrap)
        text += " ss:WrapText=\"1\"";
    text += "/>\n";
    if (s.flags & kCellShortDate)
        text += "  <NumberFormat ss:Format=\"Short Date\"/>\n";
    if (s.flags & kCellShortTime)
        text += "  <NumberFormat ss:Format=\"Short Time\"/>\n";
    if (s.flags & kCellCurrency)
        text += "  <NumberFormat ss:Format=\"Currency\"/>\n";
    if (s.flags & kCellExponent)
        text += "  <NumberFormat ss:Format=\"0.####################E+00\"/>\n";
    const unsigned borders = kCellBorderLeft | kCellBorderTop | kCellBorderRight | kCellBorderBottom;
    if (s.flags & borders) {
        text += "   <Borders>\n";
        if (s.flags & kCellBorderLeft)
            text += "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n";
        if (s.flags & kCellBorderRight)
            text += "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n";
        if (s.flags & kCellBorderTop)
            text += "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n";
        if (s.flags & kCellBorderBottom)
            text += "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n";
        text += "   </Borders>\n";
    }
    text += "   <Font x:Family=\"Swiss\"";
    if (s.fontSize != 0)
        text += FormatText(" ss:Size=\"%d\"", s.fontSize);
    if (s.flags & kCellBold)
        text += " ss:Bold=\"1\"";
    if (s.flags & kCellUnderline)
        text += " ss:Underline=\"Single\"";
    if (s.flags & kCellItalic)
        text += " ss:Italic=\"1\"";
    if (!s.fontColour.empty())
        text += " ss:Color=\"#" + EscapeCellText(s.fontColour) + "\"";
    text += "/>\n";
    if (!s.interior.empty())
        text += "   <Interior ss:Color=\"#" + EscapeCellText(s.interior) + "\"  ss:Pattern=\"Solid\"/>\n";
    text += "  </Style>\n";
    Put(out, text);
}

// Uses the worksheet up: the spool is closed and the name cleared, and a worksheet without a name
// is passed over.
bool SpreadsheetWriter::WriteWorksheet(std::FILE* out, Worksheet& sheet)
{
    if (sheet.name.empty())
        return true;
    Put(out, " <Worksheet ss:Name=\"" + EscapeCellText(sheet.name) + "\">\n");
    std::string reference;
    // For "Data" with title columns 1 to 2 and rows 1 to 3 the reference is
    // 'Data'!C1:C2,'Data'!R1:R3.
    if (sheet.titleColumnFirst > 0 && sheet.titleColumnLast > 0)
        reference = FormatText("'%s'!C%d:C%d", sheet.name.c_str(), sheet.titleColumnFirst, sheet.titleColumnLast);
    if (sheet.titleRowFirst > 0 && sheet.titleRowLast > 0) {
        if (!reference.empty())
            reference += ',';
        reference += FormatText("'%s'!R%d:R%d", sheet.name.c_str(), sheet.titleRowFirst, sheet.titleRowLast);
    }
    if (!reference.empty())
        Put(out, "  <Names>\n   <NamedRange ss:Name=\"Print_Titles\" ss:RefersTo=\"=" + EscapeCellText(reference) +
                     "\"/>\n  </Names>\n");
    // The header states the final row count, which is known only now; this is why the rows were
    // spooled and not written directly.
    Put(out, FormatText("  <Table ss:ExpandedColumnCount=\"%d\" ss:ExpandedRowCount=\"%d\">\n",
                        static_cast<int>(sheet.columnWidths.size()), sheet.rowCount));
    for (const std::string& width : sheet.columnWidths)
        Put(out, width.empty() ? std::string("   <Column ss:AutoFitWidth=\"1\"/>\n")
                               : "   <Column ss:Width=\"" + width + "\"/>\n");
    bool ok = true;
    if (sheet.spool) {
        std::FILE* spool = sheet.spool.get();
        // Must come before rewind, which clears the error flag and would hide an earlier failed
        // write to the spool.
        ok = std::fflush(spool) == 0 && std::ferror(spool) == 0;
        std::rewind(spool);
        char buffer[65536];
        std::size_t n = 0;
        // Copying in blocks keeps memory use the same however many rows the worksheet has.
        while ((n = std::fread(buffer, 1, sizeof buffer, spool)) > 0)
            ok = std::fwrite(buffer, 1, n, out) == n && ok;
        sheet.spool.reset();
    }
    Put(out, "  </Table>\n"
             "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
             "   <DoNotDisplayGridlines/>\n");
    // The flag belongs to the workbook, so the first worksheet written is the one marked as
    // selected.
    if (!selectedWritten_) {
        selectedWritten_ = true;
        Put(out, "   <Selected/>\n");
    }
    Put(out, "   <ProtectObjects>False</ProtectObjects>\n"
             "   <ProtectScenarios>False</ProtectScenarios>\n"
             "      <PageSetup>\n");
    if (sheet.landscape)
        Put(out, "         <Layout x:Orientation=\"Landscape\" x:CenterHorizontal=\"1\" x:CenterVertical=\"0\"/>\n");
    // In Excel's header code &L, &C and &R begin the left, centre and right parts. Escaping
    // follows the joining, since their ampersands need it as well inside the attribute.
    if (!sheet.headerLeft.empty() || !sheet.headerCenter.empty() || !sheet.headerRight.empty())
        Put(out, "         <Header x:Data=\"" +
                     EscapeCellText("&L" + sheet.headerLeft + "&C" + sheet.headerCenter + "&R" + sheet.headerRight) +
                     "\"/>\n");
    if (sheet.pageNumberFooter)
        Put(out, "         <Footer x:Data=\"" + EscapeCellText("Page &P of &N") + "\"/>\n");
    Put(out, "      </PageSetup>\n"
             "  </WorksheetOptions>\n"
             " </Worksheet>\n");
    sheet.name.clear();
    return ok;
}

}  // namespace vexa
