// tests/support/recording_print_device.h: a print device that records the text runs and lines drawn on it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/print_engine.h"

namespace vexa::test {

// What the recording device saw; it lives in the test while the job owns the device.
struct PrintLog {
    struct Run {
        int page = 0;
        std::string text;
        int x = 0;
        int y = 0;
        PrintFont font;
    };
    struct Line {
        int page = 0;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool operator==(const Line&) const = default;
    };
    std::vector<std::string> events;
    std::vector<Run> runs;
    std::vector<Line> lines;
    int pages = 0;
    bool failStartDocument = false;
    bool failEndDocument = false;
    long endPageError = 0;

    // The runs drawn on |page| (from 1) in |face|, or in any face when it is empty.
    [[nodiscard]] std::vector<Run> RunsOn(int page, const std::string& face = "") const
    {
        std::vector<Run> found;
        for (const Run& run : runs)
            if (run.page == page && (face.empty() || run.font.face == face))
                found.push_back(run);
        return found;
    }
};

// A 4800 x 6600 pixel page at 720 pixels per inch: a font of p points is 10p pixels high with 2.5p of
// leading, every character 5p wide (Courier 8: 80 high, line height 100, 40 per character, 120 per line).
class RecordingDevice : public PrintDevice {
public:
    explicit RecordingDevice(PrintLog& log, int orientation = kPrintPortrait) : log_(log), orientation_(orientation) {}
    int PrintableWidth() const override { return 4800; }
    int PrintableHeight() const override { return 6600; }
    int PixelsPerInchY() const override { return 720; }
    PrintDevMode Settings() const override { return {orientation_, 3}; }
    bool StartDocument(const std::string& name) override
    {
        log_.events.push_back("StartDocument " + name);
        return !log_.failStartDocument;
    }
    bool StartPage() override
    {
        log_.events.push_back("StartPage");
        ++log_.pages;
        return true;
    }
    long EndPage() override
    {
        log_.events.push_back("EndPage");
        return log_.endPageError;
    }
    bool EndDocument() override
    {
        log_.events.push_back("EndDocument");
        return !log_.failEndDocument;
    }
    bool AbortDocument() override
    {
        log_.events.push_back("AbortDocument");
        return true;
    }
    bool SelectFont(const PrintFont& font, PrintFontMetrics& metrics) override
    {
        font_ = font;
        metrics.height = font.pixelHeight;
        metrics.externalLeading = font.pixelHeight / 4;
        metrics.averageCharWidth = font.pixelHeight / 2;
        metrics.advances.fill(font.pixelHeight / 2.0);
        return true;
    }
    void SetTextColor(PrintColor) override {}
    void DrawTextRun(std::string_view run, int x, int y, const PrintRect&) override
    {
        log_.runs.push_back({log_.pages, std::string(run), x, y, font_});
    }
    void DrawLine(int x1, int y1, int x2, int y2) override { log_.lines.push_back({log_.pages, x1, y1, x2, y2}); }

private:
    PrintLog& log_;
    int orientation_;
    PrintFont font_;
};

}  // namespace vexa::test
