// src/document/tmats_date_fields.cpp: TMATS date and date-time texts of the document's edition.
#include "document/tmats_date_fields.h"

#include "document/app_globals.h"
#include "platform/text_format.h"

namespace vexa {

namespace {

// The first edition written with four-digit years.
constexpr int kFirstFourDigitYearEdition = 1997;

[[nodiscard]] bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Two digits at |at|: the first within |firstMax|, the value within [low, high].
[[nodiscard]] bool TwoDigits(std::string_view text, size_t at, char firstMax, int low, int high)
{
    const char first = text[at];
    const char second = text[at + 1];
    if (first < '0' || first > firstMax || !IsDigit(second))
        return false;
    const int value = (first - '0') * 10 + (second - '0');
    return value >= low && value <= high;
}

[[nodiscard]] std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

[[nodiscard]] int ShownYear(const std::tm& when, int edition)
{
    const int year = when.tm_year + 1900;
    return DateYearDigits(edition) == 2 ? year % 100 : year;
}

}  // namespace

int DateYearDigits(int edition)
{
    return edition < kFirstFourDigitYearEdition ? 2 : 4;
}

int DateTextLength(bool withTime, int edition)
{
    return 6 + DateYearDigits(edition) + (withTime ? 9 : 0);
}

const char* DateFormText(bool withTime, int edition)
{
    if (DateYearDigits(edition) == 2)
        return withTime ? "MM-DD-YY-HH-MM-SS" : "MM-DD-YY";
    return withTime ? "MM-DD-YYYY-HH-MM-SS" : "MM-DD-YYYY";
}

std::string DatePromptText(bool withTime, int edition)
{
    return std::string(withTime ? "Enter Date & Time (" : "Enter Date (") + DateFormText(withTime, edition) + ")";
}

std::string TodayText(const std::tm& when, int edition)
{
    return FormatText(DateYearDigits(edition) == 2 ? "%2.2d-%2.2d-%2.2d" : "%2.2d-%2.2d-%4.4d", when.tm_mon + 1,
                      when.tm_mday, ShownYear(when, edition));
}

std::string TodayText()
{
    return TodayText(LocalNow(), Globals().documentEdition);
}

std::string NowText(const std::tm& when, int edition)
{
    return FormatText(DateYearDigits(edition) == 2 ? "%2.2d-%2.2d-%2.2d-%2.2d-%2.2d-%2.2d"
                                                   : "%2.2d-%2.2d-%4.4d-%2.2d-%2.2d-%2.2d",
                      when.tm_mon + 1, when.tm_mday, ShownYear(when, edition), when.tm_hour, when.tm_min,
                      when.tm_sec);
}

std::string NowText()
{
    return NowText(LocalNow(), Globals().documentEdition);
}

bool IsValidDateText(std::string_view text, bool withTime, int edition)
{
    if (text.empty())
        return true;
    if (text.size() != static_cast<size_t>(DateTextLength(withTime, edition)))
        return false;
    if (text[2] != '-' || text[5] != '-')
        return false;
    if (!TwoDigits(text, 0, '1', 1, 12) || !TwoDigits(text, 3, '3', 1, 31))
        return false;
    const size_t yearDigits = static_cast<size_t>(DateYearDigits(edition));
    for (size_t i = 6; i < 6 + yearDigits; ++i)
        if (!IsDigit(text[i]))
            return false;
    if (!withTime)
        return true;
    const size_t hour = 7 + yearDigits;  // after the year and its '-'
    if (text[hour - 1] != '-' || text[hour + 2] != '-' || text[hour + 5] != '-')
        return false;
    return TwoDigits(text, hour, '2', 0, 23) && TwoDigits(text, hour + 3, '5', 0, 59) &&
           TwoDigits(text, hour + 6, '5', 0, 59);
}

bool IsValidDateText(std::string_view text, bool withTime)
{
    return IsValidDateText(text, withTime, Globals().documentEdition);
}

std::string DateTimeDisplayText(std::string_view text, int edition)
{
    const size_t length = static_cast<size_t>(DateTextLength(true, edition));
    const size_t year = static_cast<size_t>(DateYearDigits(edition));
    // Both forms hold hour, minute and second at the same places, after the date and one separator.
    const size_t time = year + 7;
    if (text.size() != length)
        return std::string(text);
    std::string clock(text.substr(time));
    if (text[length - 6] == ':' && text[length - 3] == ':') {
        clock[2] = clock[5] = '-';
        return std::string(text.substr(year + 1, 2)) + '-' + std::string(text.substr(year + 4, 2)) + '-' +
               std::string(text.substr(0, year)) + '-' + clock;
    }
    if (!IsValidDateText(text, true, edition))
        return std::string(text);
    clock[2] = clock[5] = ':';
    return std::string(text.substr(6, year)) + '/' + std::string(text.substr(0, 2)) + '/' +
           std::string(text.substr(3, 2)) + ' ' + clock;
}

std::string DateTimeDisplayText(std::string_view text)
{
    return DateTimeDisplayText(text, Globals().documentEdition);
}

}  // namespace vexa
