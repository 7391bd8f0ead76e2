// src/document/tmats_date_fields.h: TMATS date and date-time values: today, now, checks and the display form.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace vexa {

// TMATS dates are month first: "MM-DD-YYYY", and with the time "MM-DD-YYYY-HH-MM-SS". Documents of
// editions before 1997 write two-digit years ("MM-DD-YY", "MM-DD-YY-HH-MM-SS"). The display form of
// a date-time is "YYYY/MM/DD HH:MM:SS" (two-digit years alike). The functions without an edition
// argument use the edition of the open document (AppGlobals).

/// Digits of the year: 2 for an edition before 1997, else 4.
[[nodiscard]] int DateYearDigits(int edition);

/// Length of a date (8 or 10) or a date-time (17 or 19) of |edition|.
[[nodiscard]] int DateTextLength(bool withTime, int edition);

/// "MM-DD-YYYY", "MM-DD-YY", "MM-DD-YYYY-HH-MM-SS" or "MM-DD-YY-HH-MM-SS".
[[nodiscard]] const char* DateFormText(bool withTime, int edition);

/// The title of the box that asks for a date: "Enter Date (MM-DD-YYYY)", "Enter Date & Time
/// (MM-DD-YYYY-HH-MM-SS)", with two-digit years alike.
[[nodiscard]] std::string DatePromptText(bool withTime, int edition);

/// |when| as a date of |edition| (the year modulo 100 for two-digit years).
[[nodiscard]] std::string TodayText(const std::tm& when, int edition);
/// Today's local date.
[[nodiscard]] std::string TodayText();

/// |when| as a date-time of |edition|, 24-hour clock.
[[nodiscard]] std::string NowText(const std::tm& when, int edition);
/// The local date and time now.
[[nodiscard]] std::string NowText();

/// True for the empty text, and for a text of the form's exact length whose separators are '-' and
/// whose month (01-12), day (01-31), year digits, hour (00-23), minute and second (00-59) are two
/// digits each within range. The day is not checked against the month.
[[nodiscard]] bool IsValidDateText(std::string_view text, bool withTime, int edition);
[[nodiscard]] bool IsValidDateText(std::string_view text, bool withTime);

/// A text of the date-time length with ':' where the display form has its colons is turned from the
/// display form into the TMATS form; a valid TMATS date-time into the display form; any other text
/// comes back unchanged.
[[nodiscard]] std::string DateTimeDisplayText(std::string_view text, int edition);
[[nodiscard]] std::string DateTimeDisplayText(std::string_view text);

}  // namespace vexa
