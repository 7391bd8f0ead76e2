// src/document/ui/ini_control_binding.h: dialog controls loaded from INI keys and stored back, one line per field.
#pragma once

#include <string>

class QWidget;

namespace vexa {

// Every function takes the dialog and the control id first. The keys are used as they stand.

/// Reads |key| of |section| in |iniFile| (|defaultValue| when missing) and, when the value is not
/// empty, selects the first entry of combo box |id| that begins with it, without regard to case.
/// Answers the index selected; -1 when no entry matches (the selection stays); the current selection
/// when the value is empty or |key| or |defaultValue| is null.
int IniToCombo(QWidget* dialog, int id, const char* section, const char* key, const char* defaultValue,
               const std::string& iniFile);

/// Writes the text of control |id| to |key|, cut to |maxLength| characters when that is 1 or more. An
/// empty text writes nothing: the key keeps its value.
void ControlToIni(QWidget* dialog, int id, const char* section, const char* key, const std::string& iniFile,
                  int maxLength);

/// Reads |key| (|defaultValue| when missing), turns the escaped line breaks back into CR LF, cuts the
/// text to |maxLength| characters when that is above 0 and, when it is not empty, makes it the text
/// of edit |id| (an empty value leaves the edit as it was). Nothing when |key| or |defaultValue| is null.
void IniToEdit(QWidget* dialog, int id, const char* section, const char* key, const char* defaultValue,
               const std::string& iniFile, int maxLength);

/// Writes the text of edit |id| to |key| as one line: its line breaks stored as the bytes 0x14 and 0x15
/// (as in work files), then cut to |maxLength| characters when that is above 0 (a plain cut, even
/// inside an escape). An empty text deletes the key.
void EditToIni(QWidget* dialog, int id, const char* section, const char* key, const std::string& iniFile,
               int maxLength);

/// 1 when |key| of the program's section and INI file holds a nonzero integer (0 when missing), else
/// 0; with |id| above 0, check box |id| is checked or unchecked to match. 0 for a null key.
int IniToCheck(QWidget* dialog, int id, const char* key);

/// Writes "1" when check box |id| is checked, else "0", to |key| of the program's section and INI file.
/// Nothing for a null key or when the dialog has no such check box.
void CheckToIni(QWidget* dialog, int id, const char* key);

}  // namespace vexa
