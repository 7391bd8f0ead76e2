// tests/reports/ui/report_print_test.cpp: printed reports, written through the print dialog into a PDF file.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPrinter>

#include "app/document_road.h"
#include "document/tmats_reader.h"
#include "pcm/id_counters.h"
#include "pcm/pcm_stream_load.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/measurement_fixture.h"
#include "reports/report_generator.h"
#include "reports/report_header.h"
#include "support/fake_user_interaction.h"
#include "toolkit/print_engine.h"
#include "toolkit/ui/pdf_ink.h"
#include "toolkit/ui/pdf_text.h"
#include "toolkit/ui/print_file_mode.h"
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

// The words of a page gathered into lines (tops within a point of each other), top to bottom.
struct WordLine {
    double top = 0, bottom = 0;
    std::vector<test::PdfWord> words;
};

std::vector<WordLine> LinesOf(std::vector<test::PdfWord> words)
{
    std::sort(words.begin(), words.end(), [](const test::PdfWord& a, const test::PdfWord& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::vector<WordLine> lines;
    for (test::PdfWord& word : words) {
        if (lines.empty() || word.top - lines.back().top > 1.0)
            lines.push_back({word.top, word.bottom, {}});
        lines.back().bottom = std::max(lines.back().bottom, word.bottom);
        lines.back().words.push_back(std::move(word));
    }
    for (WordLine& line : lines)
        std::sort(line.words.begin(), line.words.end(),
                  [](const test::PdfWord& a, const test::PdfWord& b) { return a.left < b.left; });
    return lines;
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A line of the grid's column headings: two numbers or more, and nothing else.
bool IsHeading(const WordLine& line)
{
    return line.words.size() >= 2 &&
           std::all_of(line.words.begin(), line.words.end(), [](const test::PdfWord& w) { return IsNumber(w.text); });
}

// The x (pixels) of every edge drawn down through the whole line |line| of |page|, |scale| pixels to a
// point: a column inked from near the line's top into its descent, below the letters' feet.
std::vector<int> EdgesThrough(const test::PageInk& page, const WordLine& line, double scale)
{
    const double height = (line.bottom - line.top) * scale;
    const int top = static_cast<int>(line.top * scale + height * 0.15);
    const int bottom = static_cast<int>(line.bottom * scale - height * 0.15);
    std::vector<int> edges;
    for (int x = 0; x < page.width; ++x) {
        bool down = bottom > top;
        for (int y = top; y <= bottom && down; ++y)
            down = page.Dark(x, y);
        if (down && (edges.empty() || x - edges.back() > 2))
            edges.push_back(x);
    }
    return edges;
}

// What a reader of a printed major frame grid needs on every page: no page ends with a column heading;
// each heading number stands in its own cell, at the cell's left edge, on the line under it (a block
// without a cell has the next heading under its own); every cell edge on every page lies on the columns
// of the first block. |blocks|: the headings expected.
void ExpectGridReadsAcrossPages(const std::string& pdf, int blocks)
{
    constexpr int kDpi = 100;
    constexpr double kScale = kDpi / 72.0;
    const auto ink = test::RenderPdfInk(pdf, kDpi);
    const auto words = test::PdfPageWords(pdf);
    ASSERT_TRUE(ink.has_value() && words.has_value());
    ASSERT_EQ(ink->size(), words->size());
    std::vector<int> grid;  // the cell edges under the first heading
    int headings = 0;
    for (std::size_t p = 0; p < words->size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        std::vector<WordLine> lines = LinesOf((*words)[p]);
        if (!lines.empty() && lines.back().words.front().text == "Page")
            lines.pop_back();  // the page number
        // The page header ends with the data link's line.
        const auto header = std::find_if(lines.begin(), lines.end(),
                                         [](const WordLine& line) { return line.words.front().text == "Data"; });
        ASSERT_NE(header, lines.end());
        lines.erase(lines.begin(), header + 1);
        ASSERT_FALSE(lines.empty());
        EXPECT_FALSE(IsHeading(lines.back())) << "the page ends with the heading " << lines.back().words.front().text;
        const test::PageInk& page = (*ink)[p];
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const WordLine& line = lines[i];
            const std::vector<int> edges = EdgesThrough(page, line, kScale);
            if (IsHeading(line) && i + 1 < lines.size() && IsHeading(lines[i + 1])) {
                ++headings;  // a block without a cell: its heading stands over the next one
            } else if (IsHeading(line) && i + 1 < lines.size()) {
                ++headings;
                SCOPED_TRACE("heading " + line.words.front().text);
                const std::vector<int> cells = EdgesThrough(page, lines[i + 1], kScale);
                ASSERT_EQ(cells.size(), line.words.size() + 1) << "cells under the heading";
                const test::PdfWord& number = line.words.front();
                const double character = (number.right - number.left) * kScale / static_cast<double>(number.text.size());
                for (std::size_t k = 0; k < line.words.size(); ++k) {
                    const double left = line.words[k].left * kScale;
                    const double right = line.words[k].right * kScale;
                    EXPECT_GE(left, cells[k] - 1) << line.words[k].text;
                    EXPECT_LT(left, cells[k] + 2 * character) << line.words[k].text;
                    EXPECT_LE(right, cells[k + 1] + 1) << line.words[k].text;
                }
                if (grid.empty())
                    grid = cells;
            } else if (!grid.empty()) {
                for (int edge : edges)
                    EXPECT_TRUE(std::any_of(grid.begin(), grid.end(), [edge](int x) { return std::abs(x - edge) <= 2; }))
                        << "an edge at " << edge << " off the grid, on the line of " << line.words.front().text;
            }
        }
    }
    EXPECT_EQ(headings, blocks);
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

    // A format of |frames| minor frames of 31 words, in three blocks of columns on paper: the ID counter
    // SFID at word 1, a subframe as deep as the major frame at word 2 with a name in every frame (and a
    // second one in |tallFrame|), and a name in each of the words 3 to 30. Every name is 8 characters long.
    static void UseGridFormat(int frames, int tallFrame)
    {
        UseEmptyFormat(frames);
        PcmStream& s = ThePcmStream();
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
        IdCounterDefinition& counter = s.idCounters[0];
        counter.name = "SFID";
        counter.counterLength = "8";
        counter.subframes.push_back(SubframeDefinition{"SUB", 0, "NO", "NA", "", std::to_string(frames)});
        s.SetFwpType(2, kFwpSubframeColumn);
        s.SetFwpIdCounterIndex(2, 0);
        s.SetFwpSubframeIndex(2, 0);
        ASSERT_TRUE(s.AllocateFwpRows(nullptr, 2));
        for (int frame = 1; frame <= frames; ++frame)
            Place(2, frame, FormatText("SUB%05d", frame).c_str(), "SF", "FW", "");
        if (tallFrame > 0)
            Place(2, tallFrame, "SUBEXTRA", "SF", "FW", "");
        for (int fwp = 3; fwp < 31; ++fwp)
            Place(fwp, 1, FormatText("WORD%04d", fwp).c_str(), "MF", "FW", "");
    }
    // A format of |frames| minor frames of 31 words: the ID counter SFID at word 1 and a subframe as deep as
    // the major frame over the words 2 to 30, with a name in every frame in word 2 and in the cells of the
    // other words that |named| (word, frame) takes. Every name is 8 characters long.
    static void UseSubframeGridFormat(int frames, const std::function<bool(int, int)>& named)
    {
        UseEmptyFormat(frames);
        PcmStream& s = ThePcmStream();
        ASSERT_TRUE(AddIdCounterDefinition(nullptr, 1));
        IdCounterDefinition& counter = s.idCounters[0];
        counter.name = "SFID";
        counter.counterLength = "8";
        counter.subframes.push_back(SubframeDefinition{"SUB", 0, "NO", "NA", "", std::to_string(frames)});
        for (int fwp = 2; fwp < 31; ++fwp) {
            s.SetFwpType(fwp, kFwpSubframeColumn);
            s.SetFwpIdCounterIndex(fwp, 0);
            s.SetFwpSubframeIndex(fwp, 0);
            ASSERT_TRUE(s.AllocateFwpRows(nullptr, fwp));
            for (int frame = 1; frame <= frames; ++frame)
                if (fwp == 2 || named(fwp, frame))
                    Place(fwp, frame, FormatText("W%02dF%04d", fwp, frame).c_str(), "SF", "FW", "");
        }
    }
    // A format of |frames| minor frames of 31 words, without measurements.
    static void UseEmptyFormat(int frames)
    {
        ResetPcmStream();
        PcmStream& s = ThePcmStream();
        s.dataLinkName = "LINK";
        s.commonWordLength = 16;
        s.minorFrameCount = frames;
        ASSERT_TRUE(s.SetWordsPerMinorFrame(nullptr, 31, true));
        s.SetFwpType(0, kFwpSyncPattern);
    }
    // The major frame report on paper, 8 points.
    void PrintMajorFrame()
    {
        test::FakeUserInteraction ui;
        ReportRequest request;
        request.destination = "Printer (plain text)";
        request.majorFrame = true;
        request.fontSize = 8;
        ReportRunHooks hooks;
        hooks.beginPrint = [] { return BeginPrint(nullptr) > 0; };
        ASSERT_TRUE(GenerateReports(&ui, request, hooks));
    }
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
    PrintMajorFrame();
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

// Reports printed into a file: the umask's mode for a new one, its own mode kept for one it replaces.
TEST_F(ReportPrintTest, AReportPrintedIntoAFileTakesTheUsersMode)
{
    test::ExpectPrintedFileModes(home_.Path().string(), [this](const std::string& file) {
        pdf_ = file;  // where the print dialog prints
        PrintMajorFrame();
    });
}

// A grid that goes on over pages reads right on each: a heading stands on the page of its cells, over
// them, and a frame keeps its number and its columns. The first print finds how many frames the first
// page holds; the others put the page's end where a heading or a frame's second line would fall.
TEST_F(ReportPrintTest, MajorFrameGridReadsRightAcrossPageBreaks)
{
    VEXA_REQUIRE_PDF_RENDERER();
    UseGridFormat(150, 0);
    PrintMajorFrame();
    const auto probe = test::PdfPageWords(pdf_);
    ASSERT_TRUE(probe.has_value() && probe->size() >= 2);
    const std::vector<WordLine> first = LinesOf(probe->front());
    const auto heading = std::find_if(first.begin(), first.end(), IsHeading);
    ASSERT_NE(heading, first.end());
    const int perPage = static_cast<int>(std::count_if(heading + 1, first.end(), [](const WordLine& line) {
        return line.words.size() > 1 && IsNumber(line.words.front().text);
    }));
    ASSERT_GT(perPage, 10);
    struct Case {
        const char* what;
        int frames;
        int tallFrame;
    };
    const Case kCases[] = {
        {"the second heading on the page's last line", perPage - 2, 0},
        {"the second heading's blank line last on the page", perPage - 1, 0},
        {"a frame of two lines from the page's last line on", perPage + 10, perPage},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        UseGridFormat(c.frames, c.tallFrame);
        PrintMajorFrame();
        ExpectGridReadsAcrossPages(pdf_, 3);
        test::ExpectReadablePages(pdf_);
    }
}

// A heading stands on the page of the first cells printed under it, also where the block's first frames
// show nothing (their empty cells are left out): with a block's heading due on a page's last line, the
// page does not end with it. A block with no cell at all keeps its heading over the next block's.
TEST_F(ReportPrintTest, AHeadingOverFramesThatShowNothingStaysWithItsFirstCells)
{
    VEXA_REQUIRE_PDF_RENDERER();
    const auto everyFrame = [](int, int) { return true; };
    UseSubframeGridFormat(150, everyFrame);
    PrintMajorFrame();
    const auto probe = test::PdfPageWords(pdf_);
    ASSERT_TRUE(probe.has_value() && probe->size() >= 2);
    // The frames the first page holds under the first heading, and the first word of each block.
    const std::vector<WordLine> first = LinesOf(probe->front());
    const auto heading = std::find_if(first.begin(), first.end(), IsHeading);
    ASSERT_NE(heading, first.end());
    const int perPage = static_cast<int>(std::count_if(heading + 1, first.end(), [](const WordLine& line) {
        return line.words.size() > 1 && IsNumber(line.words.front().text);
    }));
    ASSERT_GT(perPage, 10);
    std::vector<int> blockStarts;
    for (const auto& page : *probe)
        for (const WordLine& line : LinesOf(page))
            if (IsHeading(line))
                blockStarts.push_back(std::stoi(line.words.front().text));
    ASSERT_EQ(blockStarts.size(), 3u);
    const int second = blockStarts[1];
    const int third = blockStarts[2];
    // With the first block's frames on every line of the first page but the last two, the second
    // heading is due on the page's last line.
    const int frames = perPage - 2;
    struct Case {
        const char* what;
        int style;
        std::function<bool(int, int)> named;
    };
    const Case kCases[] = {
        {"style 1, names from the middle frame on", 1, [frames](int, int frame) { return frame >= frames / 2; }},
        {"style 2, names from the middle frame on", 2, [frames](int, int frame) { return frame >= frames / 2; }},
        {"style 1, a block without a name", 1, [second, third](int fwp, int) { return fwp < second || fwp >= third; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteProfileText(kSectionReports, "MFReptStyle", std::to_string(c.style).c_str(),
                                     Globals().iniPath));
        UseSubframeGridFormat(frames, c.named);
        PrintMajorFrame();
        ExpectGridReadsAcrossPages(pdf_, 3);
        test::ExpectReadablePages(pdf_);
    }
}

// The headings of narrow cells (a link without measurements) keep a blank between their numbers.
TEST_F(ReportPrintTest, MajorFrameHeadingsOfNarrowCellsStayApart)
{
    VEXA_REQUIRE_PDF_RENDERER();
    UseEmptyFormat(2);
    PrintMajorFrame();
    const auto words = test::PdfPageWords(pdf_);
    ASSERT_TRUE(words.has_value() && !words->empty());
    std::vector<std::string> numbers;
    for (const WordLine& line : LinesOf(words->front()))
        if (IsHeading(line))
            for (const test::PdfWord& word : line.words)
                numbers.push_back(word.text);
    ASSERT_EQ(numbers.size(), 30u);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], std::to_string(i + 1));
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
