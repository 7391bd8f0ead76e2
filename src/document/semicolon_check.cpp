// src/document/semicolon_check.cpp: the warning for a ';' in a field.
#include "document/semicolon_check.h"

#include "document/messages.h"

namespace vexa {

namespace {

constexpr int kMsgSemicolonInField = 402;
constexpr int kCaptionIllegalCharacter = 139;

}  // namespace

bool ReportSemicolon(UserInteraction* ui, std::string_view text)
{
    if (text.find(';') == std::string_view::npos)
        return false;
    (void)DisplayErrorMessage(ui, kMsgSemicolonInField, kCaptionIllegalCharacter, kIconExclamation);
    return true;
}

}  // namespace vexa
