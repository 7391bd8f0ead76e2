// src/document/ui/tmats_attribute_controls.h: TMATS attributes into dialog controls and back, and edit-change handling.
#pragma once

#include <optional>
#include <string>

#include "platform/file_stream.h"

class QWidget;

namespace vexa {

// The value searches use the program's command reader (FindValue): the search wraps around the file
// and codes compare without regard to case; |prefix| ("P-1\") and |code| are given apart and the code
// is used as it stands. Length reports go to message boxes owned by |dialog| (silent without one) or
// to the reader's log.

/// The value of prefix + |code| found with |maxLength| as the reader's limit, its line breaks
/// unescaped; with a dialog it also becomes the text of control |controlId| (a multi-line edit shows
/// the line breaks). Nothing when the command is missing or empty.
std::optional<std::string> LoadAttributeToEdit(QWidget* dialog, FileStream& file, const char* prefix, const char* code,
                                               int controlId, int maxLength);

/// The value as found (line breaks left escaped); with a dialog, combo box |controlId| selects its
/// first entry that begins with it, without regard to case (the selection stays when none does).
std::optional<std::string> LoadAttributeToCombo(QWidget* dialog, FileStream& file, const char* prefix,
                                                const char* code, int controlId, int maxLength);

/// Control |controlId| shows |value| as "%d".
void SetDlgItemNumber(QWidget* dialog, int controlId, int value);

/// Writes the text of edit |controlId| (cut to |maxLength| characters when that is above 0, a line
/// break counting as CR LF) as the command prefix + |code| (WriteTmatsAttribute: nothing for an empty
/// text). True when a command was written.
bool SaveEditToAttribute(QWidget* dialog, FileStream& file, const char* prefix, const char* code, int controlId,
                         int maxLength);

/// Writes the selected entry of combo box |controlId|, trailing blanks removed and cut to |maxLength|
/// characters when that is above 0. Nothing when no entry is selected. True when a command was written.
bool SaveComboToAttribute(QWidget* dialog, FileStream& file, const char* prefix, const char* code, int controlId,
                          int maxLength);

// The edit-change helpers are what an editor calls when the user changed the text of an edit (connect
// them to the edit's textEdited signal, so that the program's own fills do not count). A control that
// is not a text edit makes them do nothing. They warn (message 402) while the text holds ';', which
// would end a TMATS command early; the text stays as typed.

/// The edit's text into |buffer|: at most |size| - 1 characters, or the whole text when |size| is 0;
/// |changed| becomes true. Answers |buffer|.
const std::string& OnEditChangeText(QWidget* dialog, int controlId, std::string& buffer, int size, bool& changed);

/// The edit's whole text into |text|; |changed| becomes true.
void OnEditChangeCString(QWidget* dialog, int controlId, std::string& text, bool& changed);

}  // namespace vexa
