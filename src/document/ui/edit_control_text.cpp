// src/document/ui/edit_control_text.cpp: control texts with CR LF line breaks.
#include "document/ui/edit_control_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

[[nodiscard]] bool IsMultiLine(const QWidget* control)
{
    return qobject_cast<const QPlainTextEdit*>(control) != nullptr || qobject_cast<const QTextEdit*>(control) != nullptr;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string EditControlText(const QWidget* dialog, int id)
{
    std::string text = ControlText(dialog, id);
    // Qt's multi-line edits hold a line break as LF alone; values and settings keep CR LF.
    if (IsMultiLine(ControlById(dialog, id)))
        ReplaceAll(text, "\n", "\r\n");
    return text;
}

bool SetEditControlText(QWidget* dialog, int id, std::string_view text)
{
    if (!IsMultiLine(ControlById(dialog, id)))
        return SetControlText(dialog, id, text);
    std::string lines(text);
    ReplaceAll(lines, "\r\n", "\n");
    return SetControlText(dialog, id, lines);
}

bool IsEditControl(const QWidget* dialog, int id)
{
    const QWidget* control = ControlById(dialog, id);
    return qobject_cast<const QLineEdit*>(control) != nullptr || IsMultiLine(control);
}

}  // namespace vexa
