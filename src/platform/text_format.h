// src/platform/text_format.h: printf formatting into std::string.
#pragma once

#include <cstdarg>
#include <string>

namespace vexa {

/// The printf text of |format| with its arguments; empty for a null format.
[[nodiscard]] std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// FormatText with a va_list (the list is consumed).
[[nodiscard]] std::string FormatTextV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace vexa
