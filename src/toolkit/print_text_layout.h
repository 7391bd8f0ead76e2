// src/toolkit/print_text_layout.h: line breaking, tab stops, font heights and page-number texts of printed text.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

/// Advance widths in device pixels of the 256 byte values of a font (the text is Windows-1252).
using PrintAdvances = std::array<double, 256>;

/// One line of a laid-out text block: the bytes [begin, end) of the block's text (line feeds and the
/// blanks at a word-wrap break excluded), its left edge and its width in device pixels.
struct PrintTextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    int left = 0;
    int width = 0;
};

/// The pen position after a tab at |position|: the next multiple of |tabWidth| (at least 1 pixel).
[[nodiscard]] double NextTabStop(double position, int tabWidth);

/// The width of |text| as one line, each tab moving on to the next stop every |tabWidth| pixels
/// counted from the line's start.
[[nodiscard]] int PrintTextWidth(std::string_view text, const PrintAdvances& advances, int tabWidth);

/// Breaks |text| into lines. Every line feed (LF, CR LF or a lone CR) ends a line, so a text that
/// ends with one has an empty last line. The first line starts at |firstLeft|, the lines after a line
/// feed at |left|; all end at |right|. With |wordBreak| a line that would pass |right| is broken at
/// the blanks after its last word that fits (those blanks are dropped), and a word longer than a
/// whole line is cut where it reaches |right| (at least one character per line); without it only the
/// line feeds break lines. A line's width counts its trailing blanks (and tabs) unless it was broken there.
[[nodiscard]] std::vector<PrintTextLine> BreakPrintText(std::string_view text, const PrintAdvances& advances,
                                                        int tabWidth, bool wordBreak, int firstLeft, int left,
                                                        int right);

/// |text| with every '^' replaced by |number| in decimal.
[[nodiscard]] std::string PageNumberText(std::string_view text, int number);

/// The character height in pixels of a font of |points| on a device of |pixelsPerInch|:
/// points x pixelsPerInch / 72, rounded to the nearest pixel (halves away from zero). 0 when either
/// is not above 0 or the height would pass kMaxPrintFontPixels.
[[nodiscard]] int PointsToPixels(int points, int pixelsPerInch);

/// The tallest font the print engine makes, in device pixels (a larger size is refused).
inline constexpr int kMaxPrintFontPixels = 32767;

}  // namespace vexa
