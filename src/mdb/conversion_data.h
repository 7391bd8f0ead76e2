// src/mdb/conversion_data.h: the conversion data text of a database record (field 35), read by EU type.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa {

/// The blank-separated tokens of |text| (a run of blanks is one separator).
[[nodiscard]] std::vector<std::string> SplitBlankTokens(std::string_view text);

/// The events of discrete conversion data as (value, event text) pairs. The form with '=' and '"'
/// (value="event text" ...) is taken when the text holds both characters; otherwise value and event
/// text alternate as blank-separated tokens with '_' standing for a blank in the event text. A value
/// without an event text gives an empty one.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ParseDiscreteEvents(std::string_view text);

/// The form with '=' and '"' of |events|: value="event text", separated by blanks.
[[nodiscard]] std::string FormatDiscreteEvents(const std::vector<std::pair<std::string, std::string>>& events);

}  // namespace vexa
