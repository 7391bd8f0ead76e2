// tests/toolkit/ui/pdf_text.h: the pages of a PDF file written by Qt and the text drawn on each.
#pragma once

#include <string>
#include <vector>

namespace vexa::test {

/// The pages of the PDF file at |path| in page order: per page, the text of each text object drawn
/// on it (in drawing order, one per line of the result), read back through the fonts' Unicode maps.
/// Tabs and other blanks come back as single spaces. Empty when the file cannot be read.
/// Holds what Qt's PDF writer produces (Flate-compressed streams, Identity-H fonts with ToUnicode
/// maps), not every PDF.
[[nodiscard]] std::vector<std::string> PdfPageTexts(const std::string& path);

/// The drawing operators of each page of the PDF file at |path| (its content stream, decompressed), in
/// page order. Empty when the file cannot be read.
[[nodiscard]] std::vector<std::string> PdfPageContents(const std::string& path);

/// The number of page objects ("/Type /Page") in the PDF file at |path|.
[[nodiscard]] int PdfPageObjectCount(const std::string& path);

}  // namespace vexa::test
