// src/document/ui/ini_control_binding.cpp: dialog controls loaded from INI keys and stored back.
#include "document/ui/ini_control_binding.h"

#include <QAbstractButton>
#include <QComboBox>

#include "document/app_globals.h"
#include "document/ini_reading.h"
#include "document/tmats_attributes.h"
#include "document/ui/edit_control_text.h"
#include "platform/ini_file.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

[[nodiscard]] QAbstractButton* CheckBox(const QWidget* dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(ControlById(dialog, id));
    return button && button->isCheckable() ? button : nullptr;
}

}  // namespace

int IniToCombo(QWidget* dialog, int id, const char* section, const char* key, const char* defaultValue,
               const std::string& iniFile)
{
    auto* combo = qobject_cast<QComboBox*>(ControlById(dialog, id));
    const int current = combo ? combo->currentIndex() : -1;
    if (key == nullptr || defaultValue == nullptr)
        return current;
    std::string value;
    (void)ReadProfileString(section, key, defaultValue, &value, iniFile);
    if (value.empty())
        return current;
    if (combo == nullptr)
        return -1;
    const int index = combo->findText(ToQt(value), Qt::MatchStartsWith);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index;
}

void ControlToIni(QWidget* dialog, int id, const char* section, const char* key, const std::string& iniFile,
                  int maxLength)
{
    if (key == nullptr)
        return;
    std::string text = ControlText(dialog, id);
    TruncateCString(text, maxLength);
    if (!text.empty())
        (void)WriteProfileText(section, key, text.c_str(), iniFile);
}

void IniToEdit(QWidget* dialog, int id, const char* section, const char* key, const char* defaultValue,
               const std::string& iniFile, int maxLength)
{
    if (key == nullptr || defaultValue == nullptr)
        return;
    std::string value;
    (void)ReadProfileString(section, key, defaultValue, &value, iniFile);
    UnescapeNewlines(value);
    TruncateCString(value, maxLength);
    if (!value.empty())
        (void)SetEditControlText(dialog, id, value);
}

void EditToIni(QWidget* dialog, int id, const char* section, const char* key, const std::string& iniFile,
               int maxLength)
{
    if (key == nullptr)
        return;
    std::string text = EditControlText(dialog, id);
    // The work-file escape, so that IniToEdit gives back exactly what was typed.
    EscapeForWorkFile(text);
    TruncateCString(text, maxLength);
    (void)WriteProfileText(section, key, text.empty() ? nullptr : text.c_str(), iniFile);
}

int IniToCheck(QWidget* dialog, int id, const char* key)
{
    if (key == nullptr)
        return 0;
    const AppGlobals& globals = Globals();
    const int on = GetProfileInt(globals.sectionName.c_str(), key, 0, globals.iniPath) != 0 ? 1 : 0;
    if (id > 0)
        if (QAbstractButton* box = CheckBox(dialog, id))
            box->setChecked(on == 1);
    return on;
}

void CheckToIni(QWidget* dialog, int id, const char* key)
{
    const QAbstractButton* box = CheckBox(dialog, id);
    if (key == nullptr || box == nullptr)
        return;
    const AppGlobals& globals = Globals();
    (void)WriteProfileText(globals.sectionName.c_str(), key, box->isChecked() ? "1" : "0", globals.iniPath);
}

}  // namespace vexa
