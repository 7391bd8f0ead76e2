// src/reports/spreadsheet_writer.h: a streaming writer of report workbooks as XML Spreadsheet 2003 files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

/// Style flag bits of SpreadsheetWriter::AddStyle.
inline constexpr unsigned kCellCenter = 0x1;
inline constexpr unsigned kCellLeft = 0x2;
inline constexpr unsigned kCellRight = 0x4;
inline constexpr unsigned kCellTop = 0x8;
inline constexpr unsigned kCellMiddle = 0x10;
inline constexpr unsigned kCellBottom = 0x20;
inline constexpr unsigned kCellWrap = 0x40;
inline constexpr unsigned kCellBold = 0x80;
inline constexpr unsigned kCellUnderline = 0x100;
inline constexpr unsigned kCellItalic = 0x200;
inline constexpr unsigned kCellShortDate = 0x400;
inline constexpr unsigned kCellShortTime = 0x800;
inline constexpr unsigned kCellCurrency = 0x1000;
inline constexpr unsigned kCellExponent = 0x2000;
inline constexpr unsigned kCellBorderLeft = 0x10000000;
inline constexpr unsigned kCellBorderTop = 0x20000000;
inline constexpr unsigned kCellBorderRight = 0x40000000;
inline constexpr unsigned kCellBorderBottom = 0x80000000;

/// One report workbook. Rows are streamed: each worksheet's rows go to an anonymous spool file of its
/// own; Close writes the workbook (declaration, style table, then each worksheet with its table size,
/// columns, spooled rows and page setup) into a temporary file beside the output and renames it over
/// the output, so that a workbook on disk is always whole. Cell texts are Windows-1252 and are written
/// as UTF-8. A worksheet index of -1 means the current worksheet; an index naming none is ignored.
class SpreadsheetWriter {
public:
    SpreadsheetWriter();
    virtual ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter&) = delete;
    SpreadsheetWriter& operator=(const SpreadsheetWriter&) = delete;

    /// Starts a workbook at |path| (".xml" appended unless it ends so, without regard to case). False
    /// for an empty path or when no file can be created in its folder.
    [[nodiscard]] bool Open(const std::string& path);
    /// Finishes the workbook; false when it was not open or could not be written whole (the file that
    /// was at the path before then stays as it was).
    bool Close();
    /// Close, then, when at least one cell was written, opens the workbook with the program the system
    /// associates with it (failures of that are not reported).
    bool CloseAndShow(UserInteraction* ui);
    [[nodiscard]] bool IsOpen() const { return open_; }
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] bool HasContent() const { return hasContent_; }

    /// A new worksheet, made current; a name already used (without regard to case) becomes
    /// "<name> (Part 2)", 3, ... Answers its index, or -1 after the message "Unable to create
    /// Worksheet ..." for a column count below 1. Above 256 columns a warning is shown and the
    /// worksheet is made all the same.
    int AddWorksheet(UserInteraction* owner, const std::string& name, int columnCount);
    /// Makes an earlier worksheet current; its further rows follow the ones it has.
    void SelectWorksheet(int index);
    [[nodiscard]] int CurrentWorksheet() const { return current_; }
    [[nodiscard]] int ColumnCount(int sheet) const;
    [[nodiscard]] std::string WorksheetName(int sheet) const;

    /// Width in points; 0 is an automatic width. Columns outside the worksheet are ignored.
    void SetColumnWidth(int sheet, int column, double width);
    void SetHeaderLeft(int sheet, const std::string& text);
    void SetHeaderCenter(int sheet, const std::string& text);
    void SetHeaderRight(int sheet, const std::string& text);
    void SetPageNumberFooter(int sheet, bool on);
    void SetLandscape(int sheet, bool on);
    /// Rows (columns) repeated on every printed page, from 1; -1 keeps a value; below -1 refuses both.
    void SetPrintTitleRows(int sheet, int first, int last);
    void SetPrintTitleColumns(int sheet, int first, int last);

    /// The index of the style equal in all four values, else of a new one. Colours are six hex digits.
    int AddStyle(unsigned flags, int fontSize, const std::string& interiorColour = "",
                 const std::string& fontColour = "");
    /// The style the next cell written carries.
    void SetCellStyle(int style) { pendingStyle_ = style; }

    /// |style| -1 for none; |height| in points, 0 for the default height.
    void BeginRow(int style = -1, double height = 0);
    void EndRow();
    void WriteStringCell(std::string_view text);
    /// |across| columns (-1: every column of the worksheet) and |down| rows.
    void WriteMergedStringCell(int across, int down, std::string_view text);
    void WriteNumberCell(int value);

    /// The cell text as written into the workbook: UTF-8, '&' '<' '>' '"' '\'' as entities, a line
    /// feed as "&#10;", a carriage return and any other control byte as a blank.
    [[nodiscard]] static std::string EscapeCellText(std::string_view text);

private:
    struct Worksheet;
    struct Style {
        unsigned flags = 0;
        int fontSize = 0;
        std::string interior;
        std::string fontColour;
    };

    Worksheet* Sheet(int index);
    [[nodiscard]] const Worksheet* Sheet(int index) const;
    void Spool(std::string_view text);
    void WriteStyle(std::FILE* out, std::size_t index) const;
    [[nodiscard]] bool WriteWorksheet(std::FILE* out, Worksheet& sheet);

    std::string path_;
    std::string tempPath_;   // the workbook being written, renamed over path_ by Close
    std::FILE* temp_ = nullptr;
    bool open_ = false;
    bool hasContent_ = false;
    bool selectedWritten_ = false;
    bool rowIndexPending_ = false;
    int pendingStyle_ = -1;
    int current_ = -1;
    std::vector<std::unique_ptr<Worksheet>> worksheets_;
    std::vector<Style> styles_;
};

}  // namespace vexa
