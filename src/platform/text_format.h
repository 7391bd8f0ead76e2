// src/platform/text_format.h: printf formatting into std::string.
#pragma once

#include <cstdarg>
#include <locale.h>
#include <string>

namespace vexa {

/// The printf text of |format| with its arguments, numbers always in the C locale (a '.' before the
/// decimals, whatever the user's locale): the text goes into files. Empty for a null format.
[[nodiscard]] std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// FormatText with a va_list (the list is consumed).
[[nodiscard]] std::string FormatTextV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

/// The leading number of |text| as strtod reads it in the C locale; |end| (when given) receives the
/// position after it.
[[nodiscard]] double CTextToDouble(const char* text, char** end = nullptr);

/// The C locale of the numbers in files, for the *_l functions.
[[nodiscard]] locale_t NumberLocale();

/// Switches the calling thread to the C locale for numbers while it lives (snprintf, strtod).
class NumberLocaleScope {
public:
    NumberLocaleScope();
    ~NumberLocaleScope();
    NumberLocaleScope(const NumberLocaleScope&) = delete;
    NumberLocaleScope& operator=(const NumberLocaleScope&) = delete;

private:
    locale_t previous_;
};

}  // namespace vexa
