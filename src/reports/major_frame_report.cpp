// src/reports/major_frame_report.cpp: the major frame of the loaded PCM stream, delimited and as a report.
#include "reports/major_frame_report.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/app_globals.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/report_header.h"
#include "reports/spreadsheet_writer.h"
#include "toolkit/print_engine.h"
#include "toolkit/progress_pacing.h"

namespace vexa {

namespace {

constexpr int kMaxWorksheetPositions = 255;
constexpr int kTextLineWidth = 75;
constexpr unsigned kBorders = kCellBorderLeft | kCellBorderTop | kCellBorderRight | kCellBorderBottom;

struct MajorFrameOptions {
    int style = 1;
    bool everyName = true;
    bool compact = true;
};

// The options come from the user's own settings, whatever layout file is in use.
MajorFrameOptions ReadOptions()
{
    const std::string& user = Globals().iniPath;
    MajorFrameOptions options;
    options.style = GetProfileInt(kSectionReports, "MFReptStyle", 1, user);
    options.everyName = GetProfileInt(kSectionReports, "MFReptDupMes", 1, user) != 0;
    options.compact = GetProfileInt(kSectionReports, "MFReptCompact", 1, user) != 0;
    return options;
}

bool Cancelled(UserInteraction* owner)
{
    if (owner == nullptr)
        return false;
    owner->Pump();
    return owner->CancelRequested();
}

bool IsIdCounterWord(int fwp)
{
    return ThePcmStream().GetFwpType(fwp) == kFwpIdCounterWord;
}

std::string IdCounterName(int fwp)
{
    const IdCounterDefinition* counter = IsIdCounterWord(fwp) ? GetIdCounterDefinition(fwp) : nullptr;
    return counter != nullptr ? counter->name : std::string();
}

// The measurement names of the cell of |fwp| in |frame|, in chain order.
std::vector<std::string> CellNames(int fwp, int frame)
{
    std::vector<std::string> names;
    for (const MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get())
        if (!record->name.empty() && record->asyncFormat == 0)
            names.push_back(record->name);
    return names;
}

// The depth a grid shows a position to: every frame in style 1, its own depth in style 2 (1 for an ID
// counter word).
int GridDepth(int fwp, int style)
{
    if (style == 1)
        return ThePcmStream().minorFrameCount;
    return IsIdCounterWord(fwp) ? 1 : GetFwpDepth(fwp);
}

// The width of a name column: the longest name plus 1, at least the longest ID counter name, one more
// for the '*' when only the first name is shown. -1 when the user cancels.
int NameWidth(UserInteraction* owner, const MajorFrameOptions& options)
{
    const PcmStream& stream = ThePcmStream();
    std::size_t longest = 0;
    std::size_t counters = 0;
    bool anyCounter = false;
    for (const IdCounterDefinition& counter : stream.idCounters)
        anyCounter = anyCounter || !counter.name.empty();
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp) {
        if (Cancelled(owner))
            return -1;
        if (stream.GetFwpType(fwp) == kFwpSyncPattern)
            continue;
        const int rows = IsIdCounterWord(fwp) ? 1 : GetFwpDepth(fwp);
        for (int row = 1; row <= rows; ++row)
            for (const MeasurementLocation* record = GetCellByIndex(fwp, row); record; record = record->next.get())
                if (record->asyncFormat == 0)
                    longest = std::max(longest, record->name.size());
        counters = std::max(counters, IdCounterName(fwp).size());
    }
    int width = static_cast<int>(longest) + 1;
    if (anyCounter)
        width = std::max(width, static_cast<int>(counters));
    if (!options.everyName)
        ++width;
    return width;
}

std::string PadLeftText(int width, const std::string& text)
{
    if (static_cast<int>(text.size()) >= width)
        return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// ---- Printed cells ------------------------------------------------------------------------------------

// Prints |text| in weight 700, then goes back to 400.
void PrintBold(const std::string& text)
{
    (void)SelectPrintFont("", 0, 700);
    (void)PrintPlainText(text);
    (void)SelectPrintFont("", 0, 400);
}

// Prints one cell as its own block so that the print job draws the edges |edges| around it.
void PrintFramedCell(int edges, const std::string& text)
{
    (void)SetPrintTextFrame(edges);
    (void)PrintPlainText(text);
    (void)SetPrintTextFrame(0);
}

// Ends the page unless |lines| lines fit on it in the bold and in the regular font alike: a line mixes
// the two, and each block of it would end the page by its own font's height.
void KeepGridLinesTogether(int lines)
{
    (void)SelectPrintFont("", 0, 700);
    (void)KeepPrintLinesTogether(lines);
    (void)SelectPrintFont("", 0, 400);
    (void)KeepPrintLinesTogether(lines);
}

// The column headings of a printed page: each number left in a column as wide as a cell, in bold.
void PrintColumnHeadings(int s, int e, int width)
{
    std::string headings;
    for (int fwp = s; fwp < e; ++fwp)
        headings += FormatText("%-*d", width + 1, fwp);
    PrintBold(headings);
}

// ---- Grid styles 1 and 2 ----------------------------------------------------------------------------

bool WriteGridXml(UserInteraction* owner, SpreadsheetWriter& writer, int first, int last, int fontSize,
                  const MajorFrameOptions& options)
{
    const PcmStream& stream = ThePcmStream();
    const int frames = stream.minorFrameCount;
    if (owner != nullptr)
        owner->SetBusyText(FormatText("Creating Major Frame Report (%.0f%%)",
                                      static_cast<double>(first) / std::max(1, stream.wordsPerMinorFrame) * 100.0));
    const int heading = writer.AddStyle(kBorders | kCellBold | kCellLeft, fontSize, "c0c0c0");
    const int framed = writer.AddStyle(kBorders | kCellWrap | kCellTop | kCellLeft, fontSize);
    const int open = writer.AddStyle(kCellTop | kCellLeft, fontSize);
    writer.BeginRow();
    writer.WriteStringCell("");
    for (int fwp = first; fwp <= last; ++fwp) {
        writer.SetCellStyle(heading);
        writer.WriteNumberCell(fwp);
    }
    writer.EndRow();
    for (int frame = 1; frame <= frames; ++frame) {
        if (Cancelled(owner))
            return false;
        writer.BeginRow();
        bool shown = !options.compact;
        for (int fwp = first; fwp <= last && !shown; ++fwp) {
            if (CountLocations(fwp, frame, true) == 0)
                continue;
            const bool subframe = stream.GetFwpType(fwp) == kFwpSubframeColumn;
            shown = options.style == 1 || (!subframe && frame == 1) || (subframe && frame <= GetFwpDepth(fwp));
        }
        if (shown) {
            writer.SetCellStyle(heading);
            writer.WriteNumberCell(frame);
            writer.SetPrintTitleColumns(-1, 1, 1);
            for (int fwp = first; fwp <= last; ++fwp) {
                const int depth = GridDepth(fwp, options.style);
                const std::vector<std::string> names = CellNames(fwp, frame);
                std::string text;
                if (!names.empty() && frame <= depth) {
                    text = names.front();
                    if (options.everyName)
                        for (std::size_t i = 1; i < names.size(); ++i)
                            text += "\n" + names[i];
                    else if (names.size() > 1)
                        text += "*";
                } else if (frame == 1) {
                    text = IdCounterName(fwp);
                }
                writer.SetCellStyle(!text.empty() || frame <= depth ? framed : open);
                writer.WriteStringCell(text);
            }
        }
        writer.EndRow();
    }
    return true;
}

// The headings of column blocks that printed no line under them, first to last: they are printed with
// the next heading that has lines under it, so that none ends a page alone.
using WaitingHeadings = std::vector<std::pair<int, int>>;

// Prints the waiting headings (the last one the block's own) on the page of the |lineCount| lines of the
// frame under them.
void PrintWaitingHeadings(WaitingHeadings& waiting, int width, int lineCount)
{
    // Each heading is a blank line and its numbers.
    KeepGridLinesTogether(2 * static_cast<int>(waiting.size()) + lineCount);
    for (const auto& [first, end] : waiting) {
        (void)PrintPlainText("\n     ");
        PrintColumnHeadings(first, end, width);
        (void)PrintPlainText("\n");
    }
    waiting.clear();
}

// One page of the text grid: positions |s| .. |e| - 1. On paper (no |file|) a heading goes to the page
// of the first frame that prints a line under it; a block in which none does leaves its heading in
// |waiting|.
bool WriteGridPage(UserInteraction* owner, FileStream* file, int s, int e, int width,
                   const MajorFrameOptions& options, WaitingHeadings& waiting)
{
    const PcmStream& stream = ThePcmStream();
    const int frames = stream.minorFrameCount;
    const int n = e - s;
    if (owner != nullptr && OncePerSecond())
        owner->SetBusyText(FormatText("Creating Major Frame Report (%.0f%%)",
                                      static_cast<double>(s) / std::max(1, stream.wordsPerMinorFrame) * 100.0));
    bool headingDone = false;
    bool headingDue = false;
    std::vector<std::vector<std::string>> columns(static_cast<std::size_t>(n));
    for (int frame = 1; frame <= frames; ++frame) {
        if (Cancelled(owner))
            return false;
        bool content = options.style == 1;
        std::size_t lineCount = 0;
        for (int k = 0; k < n; ++k) {
            const int fwp = s + k;
            std::vector<std::string>& lines = columns[static_cast<std::size_t>(k)];
            lines.clear();
            const int depth = GridDepth(fwp, options.style);
            const std::vector<std::string> names = CellNames(fwp, frame);
            if (!names.empty() && frame <= depth) {
                if (options.everyName)
                    lines = names;
                else
                    lines.push_back(names.front() + (names.size() > 1 ? "*" : ""));
                content = true;
            } else if (IsIdCounterWord(fwp)) {
                if (frame == 1) {
                    lines.push_back(IdCounterName(fwp));
                    content = true;
                } else if (options.style == 1) {
                    lines.emplace_back();
                }
            } else if (options.style == 2 && frame <= depth) {
                lines.emplace_back();
                content = true;
            }
            lineCount = std::max(lineCount, lines.size());
        }
        if (!content)
            continue;
        if (options.compact) {
            bool allEmpty = true;
            for (const auto& lines : columns)
                for (const std::string& line : lines)
                    allEmpty = allEmpty && line.empty();
            if (allEmpty)
                lineCount = 0;
        }
        std::string out;
        headingDue = true;
        if (!headingDone) {
            if (file == nullptr) {
                // With compaction a frame whose cells are all empty prints nothing: the heading waits for
                // the first frame that prints a line, and goes to its page.
                if (lineCount == 0)
                    continue;
                headingDone = true;
                waiting.emplace_back(s, e);
                PrintWaitingHeadings(waiting, width, static_cast<int>(lineCount));
            } else {
                headingDone = true;
                out += "\n     ";
                for (int k = 0; k < n; ++k)
                    out += FormatText("%-4d", s + k) + std::string(static_cast<std::size_t>(std::max(0, width - 2)), ' ');
                out += "\n    " + std::string(static_cast<std::size_t>(n * (width + 2) + 1), '=') + "\n";
            }
        } else if (file == nullptr) {
            KeepGridLinesTogether(static_cast<int>(lineCount));  // a frame's lines stand on one page
        }
        // A column carries the bar on line |l| when its cell is boxed there: every cell in style 1 and
        // in frame 1, else the lines the column has.
        const auto barred = [&](int k, std::size_t l) {
            return options.style == 1 || frame == 1 || columns[static_cast<std::size_t>(k)].size() > l;
        };
        if (file == nullptr) {
            // On paper the bars and rules become the edges of each boxed cell: the sides, the top on the
            // frame's first line and the bottom on the last line the column is boxed.
            for (std::size_t l = 0; l < lineCount; ++l) {
                // A frame taller than a page breaks between its lines, never inside one.
                if (l > 0)
                    (void)KeepPrintLinesTogether(1);
                if (l == 0) {
                    PrintBold(FormatText("%3d", frame));
                    (void)PrintPlainText(" ");
                } else {
                    (void)PrintPlainText("    ");
                }
                for (int k = 0; k < n; ++k) {
                    const auto& lines = columns[static_cast<std::size_t>(k)];
                    int edges = 0;
                    if (barred(k, l)) {
                        edges = kPrintFrameLeft | kPrintFrameRight;
                        if (l == 0)
                            edges |= kPrintFrameTop;
                        if (l + 1 == lineCount || !barred(k, l + 1))
                            edges |= kPrintFrameBottom;
                    }
                    PrintFramedCell(edges, " " + PadLeftText(width, l < lines.size() ? lines[l] : std::string()));
                }
                (void)PrintPlainText("\n");
            }
            continue;
        }
        std::vector<bool> bar(static_cast<std::size_t>(n), false);
        for (std::size_t l = 0; l < lineCount; ++l) {
            out += l == 0 ? FormatText("%3d ", frame) : std::string("    ");
            out += '|';
            for (int k = 0; k < n; ++k)
                bar[static_cast<std::size_t>(k)] = barred(k, l);
            for (int k = 0; k < n; ++k) {
                const auto& lines = columns[static_cast<std::size_t>(k)];
                const bool own = bar[static_cast<std::size_t>(k)];
                if (k > 0) {
                    const bool before = bar[static_cast<std::size_t>(k - 1)];
                    if (own && !before)
                        out += '|';
                    else if (!own && !before)
                        out += ' ';
                }
                out += " " + PadLeftText(width, l < lines.size() ? lines[l] : std::string());
                if (own)
                    out += '|';
            }
            out += '\n';
        }
        if (lineCount > 0) {
            const auto rule = [&](bool on, int count) { return std::string(static_cast<std::size_t>(count), on ? '=' : ' '); };
            const bool style1 = options.style == 1;
            out += "    " + rule(style1 || bar[0], width + 2);
            for (int k = 1; k < n; ++k) {
                const bool own = bar[static_cast<std::size_t>(k)];
                out += rule(style1 || own || bar[static_cast<std::size_t>(k - 1)], 1);
                out += rule(style1 || own, k == n - 1 ? width + 2 : width + 1);
            }
            out += '\n';
        }
        (void)ReportWrite(file, out);
    }
    if (file == nullptr && headingDue && !headingDone)
        waiting.emplace_back(s, e);
    return true;
}

int ColumnsPerPage(FileStream* file, int width)
{
    const int line = file != nullptr ? kTextLineWidth : GetPrintCharsPerLine() - 5;
    return line / (width + 1);
}

// The number of decimal digits of |value| (at least 1).
int DigitCount(int value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

bool WriteGridText(UserInteraction* owner, FileStream* file, int width, const MajorFrameOptions& options)
{
    const int words = ThePcmStream().wordsPerMinorFrame;
    // On paper a heading stands in a column as wide as a cell: a cell at least as wide as the largest
    // number keeps a blank between the numbers.
    if (file == nullptr)
        width = std::max(width, DigitCount(words - 1));
    int perPage = ColumnsPerPage(file, width);
    if (perPage < 1)
        perPage = std::max(1, words - 1);
    WaitingHeadings waiting;
    for (int s = 1; s < words; s += perPage)
        if (!WriteGridPage(owner, file, s, std::min(words, s + perPage), width, options, waiting))
            return false;
    // The last blocks printed no line: their headings end the grid, together.
    if (!waiting.empty())
        PrintWaitingHeadings(waiting, width, 0);
    return true;
}

// ---- Style 3: one row of cells -----------------------------------------------------------------------

// The lines of positions |s| .. |e| - 1 for |frameCount| frames; false when the user cancels.
bool CollectSingleRowCells(UserInteraction* owner, int s, int e, int frameCount, const MajorFrameOptions& options,
                           std::vector<std::vector<std::string>>& columns)
{
    const PcmStream& stream = ThePcmStream();
    const int n = e - s;
    columns.assign(static_cast<std::size_t>(n), {});
    int pass = 0;
    for (int frame = 1; frame <= frameCount; ++frame) {
        bool more = true;
        for (int r = 1; more; ++r) {
            more = false;
            ++pass;
            for (int k = 0; k < n; ++k) {
                const int fwp = s + k;
                if (Cancelled(owner))
                    return false;
                // The records of the cell, the r-th of them (the first when only the first is shown).
                int index = 0;
                const MeasurementLocation* record = GetCell(fwp, frame);
                const int wanted = options.everyName ? r : 1;
                for (; record != nullptr && ++index < wanted; record = record->next.get()) {
                }
                std::string text;
                if (record != nullptr && (options.everyName || r == 1) && record->asyncFormat == 0) {
                    text = record->name;
                    if (text.empty() && IsIdCounterWord(fwp) && frame == 1)
                        text = IdCounterName(fwp);
                    if (record->next) {
                        if (options.everyName)
                            more = true;
                        else
                            text += "*";
                    }
                }
                if (IsIdCounterWord(fwp)) {
                    if (pass == 2)
                        text = "(ID Counter)";
                    else if (pass == 3)
                        text = FormatText("(Depth=%d)", GetFwpDepth(fwp));
                }
                if (stream.GetFwpType(fwp) == kFwpSubframeColumn) {
                    if (!text.empty())
                        text = FormatText("%d=%s", frame, text.c_str());
                } else if (frame > 1 && !IsIdCounterWord(fwp)) {
                    text.clear();
                }
                if (!options.compact || !text.empty())
                    columns[static_cast<std::size_t>(k)].push_back(text);
            }
        }
    }
    return true;
}

bool WriteSingleRowPage(UserInteraction* owner, FileStream* file, SpreadsheetWriter* writer, int s, int e, int width,
                        int fontSize, const MajorFrameOptions& options)
{
    const PcmStream& stream = ThePcmStream();
    bool anyCounter = false;
    for (const IdCounterDefinition& counter : stream.idCounters)
        anyCounter = anyCounter || !counter.name.empty();
    int frameCount = anyCounter ? 3 : 1;
    for (int fwp = s; fwp < e; ++fwp)
        if (stream.GetFwpType(fwp) == kFwpSubframeColumn)
            frameCount = stream.minorFrameCount;
    std::vector<std::vector<std::string>> columns;
    if (!CollectSingleRowCells(owner, s, e, frameCount, options, columns))
        return false;
    std::size_t lineCount = options.compact ? 0 : 1;
    for (const auto& lines : columns)
        lineCount = std::max(lineCount, lines.size());
    if (lineCount == 0)
        return true;
    const int n = e - s;
    if (writer != nullptr) {
        const int heading = writer->AddStyle(kBorders | kCellBold | kCellLeft, fontSize, "c0c0c0");
        writer->BeginRow();
        for (int fwp = s; fwp < e; ++fwp) {
            writer->SetCellStyle(heading);
            writer->WriteNumberCell(fwp);
        }
        writer->EndRow();
        for (std::size_t l = 0; l < lineCount; ++l) {
            writer->BeginRow();
            for (int k = 0; k < n; ++k) {
                unsigned flags = kCellBorderRight | kCellTop | kCellLeft;
                if (l == 0)
                    flags |= kCellBorderTop;
                else if (l + 1 == lineCount)
                    flags |= kCellBorderBottom;
                if (k == 0)
                    flags |= kCellBorderLeft;
                writer->SetCellStyle(writer->AddStyle(flags, fontSize));
                const auto& lines = columns[static_cast<std::size_t>(k)];
                writer->WriteStringCell(l < lines.size() ? lines[l] : std::string());
            }
            writer->EndRow();
        }
        return true;
    }
    if (file == nullptr) {
        // The headings go to the page of the cells under them; a row taller than a page breaks between lines.
        KeepGridLinesTogether(1 + static_cast<int>(lineCount));
        PrintColumnHeadings(s, e, width);
        (void)PrintPlainText("\n");
        for (std::size_t l = 0; l < lineCount; ++l) {
            if (l > 0)
                (void)KeepPrintLinesTogether(1);
            for (int k = 0; k < n; ++k) {
                const auto& lines = columns[static_cast<std::size_t>(k)];
                int edges = kPrintFrameLeft | kPrintFrameRight;
                if (l == 0)
                    edges |= kPrintFrameTop;
                if (l + 1 == lineCount)
                    edges |= kPrintFrameBottom;
                PrintFramedCell(edges, " " + PadLeftText(width, l < lines.size() ? lines[l] : std::string()));
            }
            (void)PrintPlainText("\n");
        }
        (void)PrintPlainText("\n");
        return true;
    }
    std::string out;
    for (int fwp = s; fwp < e; ++fwp)
        out += FormatText("%-4d", fwp) + std::string(static_cast<std::size_t>(std::max(0, width - 2)), ' ');
    out += "\n" + std::string(static_cast<std::size_t>(n * (width + 2)), '=') + "\n";
    for (std::size_t l = 0; l < lineCount; ++l) {
        for (int k = 0; k < n; ++k) {
            const auto& lines = columns[static_cast<std::size_t>(k)];
            out += " " + PadLeftText(width, l < lines.size() ? lines[l] : std::string()) + "|";
        }
        out += '\n';
    }
    out += std::string(static_cast<std::size_t>(n * (width + 2)), '=') + "\n\n";
    (void)ReportWrite(file, out);
    return true;
}

bool WriteSingleRow(UserInteraction* owner, FileStream* file, SpreadsheetWriter* writer, int first, int last,
                    int width, int fontSize, const MajorFrameOptions& options)
{
    const PcmStream& stream = ThePcmStream();
    const std::string bitRate = stream.GetBitRate().empty() ? std::string("(not specified)") : stream.GetBitRate();
    if (writer != nullptr) {
        const int left = writer->AddStyle(kCellLeft, fontSize);
        writer->BeginRow();
        writer->SetCellStyle(left);
        writer->WriteStringCell("Frame Sync Pattern: " + stream.syncPattern);
        writer->EndRow();
        writer->BeginRow();
        writer->SetCellStyle(left);
        writer->WriteStringCell("Bit Rate: " + bitRate);
        writer->EndRow();
        writer->BeginRow();
        writer->EndRow();
        return WriteSingleRowPage(owner, file, writer, first, last + 1, width, fontSize, options);
    }
    bool anyCounter = false;
    for (const IdCounterDefinition& counter : stream.idCounters)
        anyCounter = anyCounter || !counter.name.empty();
    width += 4;
    if (anyCounter)
        width = std::max(width, 12);
    if (file != nullptr) {
        (void)file->Write("Frame Sync Pattern:\t" + stream.syncPattern + "\nBit Rate:\t\t" + bitRate + "\n\n");
    } else {
        (void)SelectPrintFont("Arial", 0, 700);
        (void)PrintPlainText("Frame Sync Pattern: ");
        (void)SelectPrintFont("", 0, 400);
        (void)PrintPlainText(stream.syncPattern + "\n");
        (void)SelectPrintFont("", 0, 700);
        (void)PrintPlainText("Bit Rate: ");
        (void)SelectPrintFont("", 0, 400);
        (void)PrintPlainText(bitRate + "\n\n");
        (void)SelectPrintFont("Courier", 0, 0);
    }
    int perPage = ColumnsPerPage(file, width);
    if (perPage < 1)
        perPage = std::max(1, last - first + 1);
    for (int s = first; s <= last; s += perPage) {
        if (owner != nullptr && OncePerSecond())
            owner->SetBusyText(FormatText("Creating Major Frame Report (%.0f%%)",
                                          static_cast<double>(s) / std::max(1, stream.wordsPerMinorFrame) * 100.0));
        if (!WriteSingleRowPage(owner, file, nullptr, s, std::min(last + 1, s + perPage), width, fontSize, options))
            return false;
    }
    return true;
}

}  // namespace

bool WriteDelimitedMajorFrame(UserInteraction* owner, FileStream& file)
{
    const PcmStream& stream = ThePcmStream();
    const bool everyName = GetProfileInt(kSectionReports, "MFReptDupMes", 1, Globals().iniPath) != 0;
    for (int frame = 1; frame <= stream.minorFrameCount; ++frame) {
        std::string line;
        bool lineHasText = false;
        for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp) {
            if (Cancelled(owner))
                return false;
            bool cellHasText = false;
            for (const MeasurementLocation* record = GetCell(fwp, frame); record; record = record->next.get()) {
                std::string text;
                bool hasText = !record->name.empty() || record->asyncFormat != 0;
                if (hasText) {
                    text = record->name;
                } else if (IsIdCounterWord(fwp) && frame == 1 && !IdCounterName(fwp).empty()) {
                    text = IdCounterName(fwp);
                    hasText = true;
                }
                if (!hasText) {
                    line += ';';
                    continue;
                }
                if (cellHasText) {
                    if (!everyName) {
                        line += '*';
                        break;
                    }
                    line += '/';
                } else if (lineHasText) {
                    line += ';';
                }
                line += text;
                cellHasText = true;
                lineHasText = true;
            }
        }
        line += '\n';
        if (!file.Write(line))
            return false;
    }
    return true;
}

bool WriteMajorFrameReport(UserInteraction* owner, FileStream* textFile, SpreadsheetWriter* writer, int fontSize,
                           const std::string& settingsFile)
{
    const PcmStream& stream = ThePcmStream();
    const int last = stream.wordsPerMinorFrame - 1;
    std::vector<int> sheets;
    if (writer != nullptr) {
        for (int first = 1; first <= std::max(1, last); first += kMaxWorksheetPositions) {
            const int end = std::min(last, first + kMaxWorksheetPositions - 1);
            const std::string name = last <= kMaxWorksheetPositions
                                         ? std::string("PCM Major Frame")
                                         : FormatText("PCM Major Frame (%d-%d)", first, end);
            const int sheet = writer->AddWorksheet(owner, name, std::max(1, end - first + 1) + 1);
            sheets.push_back(sheet);
            if (sheet >= 0)
                WriteXmlReportHeader(*writer, "MFReptTitle", "PCM Major Frame Report", "MFReptLHdr", "MFReptRHdr", 9,
                                     fontSize, true, settingsFile);
        }
    } else {
        WriteReportHeader(textFile, "MFReptTitle", "PCM Major Frame Report", "MFReptLHdr", "MFReptRHdr", fontSize, true,
                          settingsFile);
    }
    const MajorFrameOptions options = ReadOptions();
    const int width = NameWidth(owner, options);
    if (width < 0)
        return false;
    if (options.style < 1 || options.style > 3 || last < 1)
        return true;
    if (writer != nullptr) {
        for (std::size_t g = 0; g < sheets.size(); ++g) {
            if (sheets[g] < 0)
                continue;
            writer->SelectWorksheet(sheets[g]);
            const int first = 1 + static_cast<int>(g) * kMaxWorksheetPositions;
            const int end = std::min(last, first + kMaxWorksheetPositions - 1);
            const bool ok = options.style == 3 ? WriteSingleRow(owner, nullptr, writer, first, end, width, fontSize, options)
                                               : WriteGridXml(owner, *writer, first, end, fontSize, options);
            if (!ok)
                return false;
        }
        return true;
    }
    if (options.style == 3)
        return WriteSingleRow(owner, textFile, nullptr, 1, last, width, fontSize, options);
    return WriteGridText(owner, textFile, width, options);
}

}  // namespace vexa
