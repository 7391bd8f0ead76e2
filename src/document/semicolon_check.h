// src/document/semicolon_check.h: the warning for a ';' in a field, which would end a TMATS command early.
#pragma once

#include <string_view>

#include "platform/user_interaction.h"

namespace vexa {

/// When |text| holds ';': message 402 ("You are not allowed to use a semi-colon (;) ...") captioned 139,
/// with an exclamation icon, and true. The text itself is not altered. False, and nothing shown, for a
/// text without ';'. Owner rule as DisplayErrorMessage.
bool ReportSemicolon(UserInteraction* ui, std::string_view text);

}  // namespace vexa
