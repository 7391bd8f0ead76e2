// src/platform/text_format.cpp: printf formatting into std::string.
#include "platform/text_format.h"

#include <cstdio>
#include <cstdlib>

namespace vexa {

locale_t NumberLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

NumberLocaleScope::NumberLocaleScope() : previous_(uselocale(NumberLocale())) {}

NumberLocaleScope::~NumberLocaleScope()
{
    uselocale(previous_);
}

double CTextToDouble(const char* text, char** end)
{
    return strtod_l(text, end, NumberLocale());
}

std::string FormatTextV(const char* format, va_list args)
{
    if (format == nullptr)
        return {};
    const NumberLocaleScope numbers;
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return {};
    if (static_cast<size_t>(length) < sizeof small)
        return std::string(small, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

}  // namespace vexa
