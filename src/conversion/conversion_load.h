// src/conversion/conversion_load.h: the steps of loading C groups into the conversion store.
#pragma once

#include <string>
#include <string_view>

#include "platform/user_interaction.h"

namespace vexa {

/// Checks a C group value against the longest value its code allows in edition |edition|. A longer value
/// is cut to the limit and message 315 (measurement |name|, "<name not defined>" when empty; group
/// |group|; the code; the value's first 80 characters) goes to the work-file log |logName| (null: shown
/// through |owner|). A coded field (IsUnknownCodedValue) whose first characters are none of its codes is
/// not cut: the value is kept whole and a note goes to the log. True when the value is kept whole,
/// false when it was cut.
[[nodiscard]] bool CheckConversionFieldLength(UserInteraction* owner, const char* logName, int group,
                                              std::string_view name, std::string_view code, std::string_view& value,
                                              int edition);

}  // namespace vexa
