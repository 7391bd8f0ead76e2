// src/document/ui/edit_control_text.h: control texts with the CR LF line breaks that TMATS values and settings hold.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace vexa {

/// The text of control |id| of |dialog| (see ControlText); a multi-line edit gives its line breaks as
/// CR LF, the way values hold them. Empty when there is no such control.
[[nodiscard]] std::string EditControlText(const QWidget* dialog, int id);

/// Sets the text of control |id| (see SetControlText); CR LF line breaks become the line breaks of a
/// multi-line edit. False when there is no such control or it has no text.
bool SetEditControlText(QWidget* dialog, int id, std::string_view text);

/// True when control |id| is a text edit (single- or multi-line): the controls whose changes the
/// edit-change helpers act on.
[[nodiscard]] bool IsEditControl(const QWidget* dialog, int id);

}  // namespace vexa
