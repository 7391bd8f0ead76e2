// src/document/ui/tmats_attribute_controls.cpp: TMATS attributes into dialog controls and back.
#include "document/semicolon_check.h"
#include "document/ui/tmats_attribute_controls.h"

#include <QComboBox>

#include "document/data_links.h"
#include "document/tmats_attributes.h"
#include "document/tmats_reader.h"
#include "document/ui/edit_control_text.h"
#include "platform/text_format.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

[[nodiscard]] std::optional<std::string> FindAttribute(QWidget* dialog, FileStream& file, const char* prefix,
                                                       const char* code, int maxLength)
{
    if (code == nullptr)
        return std::nullopt;
    QtUserInteraction owner(dialog);
    const char* value = Reader().FindValue(dialog ? &owner : nullptr, file, prefix, "%s", maxLength, code);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// The semicolon warning of an edit's new text, then the text.
[[nodiscard]] std::string CheckedEditText(QWidget* dialog, int controlId)
{
    const std::string text = EditControlText(dialog, controlId);
    QtUserInteraction ui(dialog);
    (void)ReportSemicolon(&ui, text);
    return text;
}

}  // namespace

std::optional<std::string> LoadAttributeToEdit(QWidget* dialog, FileStream& file, const char* prefix, const char* code,
                                               int controlId, int maxLength)
{
    std::optional<std::string> value = FindAttribute(dialog, file, prefix, code, maxLength);
    if (!value)
        return value;
    UnescapeNewlines(*value);
    if (dialog)
        (void)SetEditControlText(dialog, controlId, *value);
    return value;
}

std::optional<std::string> LoadAttributeToCombo(QWidget* dialog, FileStream& file, const char* prefix,
                                                const char* code, int controlId, int maxLength)
{
    std::optional<std::string> value = FindAttribute(dialog, file, prefix, code, maxLength);
    if (value && dialog)
        if (auto* combo = qobject_cast<QComboBox*>(ControlById(dialog, controlId))) {
            const int index = combo->findText(ToQt(*value), Qt::MatchStartsWith);
            if (index >= 0)
                combo->setCurrentIndex(index);
        }
    return value;
}

void SetDlgItemNumber(QWidget* dialog, int controlId, int value)
{
    (void)SetControlText(dialog, controlId, FormatText("%d", value));
}

bool SaveEditToAttribute(QWidget* dialog, FileStream& file, const char* prefix, const char* code, int controlId,
                         int maxLength)
{
    if (code == nullptr)
        return false;
    std::string text = EditControlText(dialog, controlId);
    TruncateCString(text, maxLength);
    return WriteTmatsAttribute(file, prefix, "%s", text.c_str(), code);
}

bool SaveComboToAttribute(QWidget* dialog, FileStream& file, const char* prefix, const char* code, int controlId,
                          int maxLength)
{
    std::string text;
    if (code == nullptr || GetComboText(dialog, controlId, 0, text, 0) < 0)
        return false;
    TrimTrailingBlanks(text);
    TruncateCString(text, maxLength);
    return WriteTmatsAttribute(file, prefix, "%s", text.c_str(), code);
}

const std::string& OnEditChangeText(QWidget* dialog, int controlId, std::string& buffer, int size, bool& changed)
{
    if (!IsEditControl(dialog, controlId))
        return buffer;
    buffer = CheckedEditText(dialog, controlId);
    if (size > 0)
        TruncateCString(buffer, size - 1);
    if (size == 1)
        buffer.clear();  // room for the closing zero only
    changed = true;
    return buffer;
}

void OnEditChangeCString(QWidget* dialog, int controlId, std::string& text, bool& changed)
{
    if (!IsEditControl(dialog, controlId))
        return;
    text = CheckedEditText(dialog, controlId);
    changed = true;
}

}  // namespace vexa
