// src/platform/text_format.cpp: printf formatting into std::string.
#include "platform/text_format.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace {

// Text made in a buffer on the stack and copied once, as most texts are short.
class ShortText {
public:
    void Put(char c)
    {
        if (used_ == sizeof small_)
            Spill();
        small_[used_++] = c;
    }
    void Put(const char* text, size_t count)
    {
        if (count > sizeof small_ - used_) {
            Spill();
            if (count > sizeof small_) {
                large_.append(text, count);
                return;
            }
        }
        std::memcpy(small_ + used_, text, count);
        used_ += count;
    }
    [[nodiscard]] std::string Take()
    {
        if (large_.empty())
            return std::string(small_, used_);
        Spill();
        return std::move(large_);
    }

private:
    void Spill()
    {
        large_.append(small_, used_);
        used_ = 0;
    }
    char small_[256];
    size_t used_ = 0;
    std::string large_;
};

// |format| written as vsnprintf would write it when its only conversions are %d, %s and %%: neither
// depends on the locale, and most of the program's texts (the codes of every command it reads and
// writes) use nothing else. False at any other conversion (|text| is then to be dropped).
[[nodiscard]] bool FormatPlain(const char* format, va_list args, ShortText& text)
{
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            text.Put(*at);
            continue;
        }
        ++at;
        if (*at == 'd') {
            char digits[16];
            const char* end = std::to_chars(digits, digits + sizeof digits, va_arg(args, int)).ptr;
            text.Put(digits, static_cast<size_t>(end - digits));
        } else if (*at == 's') {
            const char* value = va_arg(args, const char*);
            if (value == nullptr)
                value = "(null)";  // as the C library writes it
            text.Put(value, std::strlen(value));
        } else if (*at == '%') {
            text.Put('%');
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string FormatTextV(const char* format, va_list args)
{
    if (format == nullptr)
        return {};
    va_list plainArgs;
    va_copy(plainArgs, args);
    ShortText plain;
    const bool isPlain = FormatPlain(format, plainArgs, plain);
    va_end(plainArgs);
    if (isPlain)
        return plain.Take();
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
