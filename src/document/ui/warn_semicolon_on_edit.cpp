// src/document/ui/warn_semicolon_on_edit.cpp: a user's edit of a field, with the warning for ';'.
#include "document/ui/warn_semicolon_on_edit.h"

#include <QWidget>

#include "document/semicolon_check.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

bool WarnSemicolonOnEdit(const PageCommand& command)
{
    if (!IsFocusedEditChange(command))
        return false;
    (void)ReportSemicolon(command.ui, WindowText(command.control));
    return true;
}

bool WarnSemicolonOnEdit(UserInteraction* ui, const QWidget* control)
{
    if (!HasKeyboardFocus(control))
        return false;
    (void)ReportSemicolon(ui, WindowText(control));
    return true;
}

bool CheckControlForSemicolon(UserInteraction* ui, const QWidget* dialog, int id)
{
    return ReportSemicolon(ui, ControlText(dialog, id));
}

bool PlainPageCommandProc(QWidget* page, const PageCommand& command)
{
    (void)page;
    return WarnSemicolonOnEdit(command);
}

}  // namespace vexa
