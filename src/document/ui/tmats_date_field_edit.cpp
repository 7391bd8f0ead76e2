// src/document/ui/tmats_date_field_edit.cpp: filling and asking for TMATS date and date-time fields.
#include "document/ui/tmats_date_field_edit.h"

#include <string>

#include "document/app_globals.h"
#include "document/messages.h"
#include "document/tmats_date_fields.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kMsgInvalidDate = 447;

bool EditDateControl(QWidget* dialog, int controlId, bool prompt, bool withTime)
{
    if (controlId == 0 || ControlById(dialog, controlId) == nullptr)
        return false;
    const int edition = Globals().documentEdition;
    std::string text = ControlText(dialog, controlId);
    if (text.empty()) {
        text = withTime ? NowText() : TodayText();
        if (!prompt)
            return SetControlText(dialog, controlId, text);
    } else if (!prompt) {
        return false;
    }
    QtUserInteraction ui(dialog);
    const std::string title = DatePromptText(withTime, edition);
    // Anchored negatively: the box opens at the field and shows the text to correct, not the field's.
    while (EnterString(dialog, -controlId, text, DateTextLength(withTime, edition), title)) {
        if (IsValidDateText(text, withTime, edition))
            return SetControlText(dialog, controlId, text);
        (void)DisplayErrorMessage(&ui, kMsgInvalidDate, kCaptionVexaError, kIconExclamation,
                                  DateFormText(withTime, edition));
    }
    return false;
}

}  // namespace

bool EditDateField(QWidget* dialog, int controlId, bool prompt)
{
    return EditDateControl(dialog, controlId, prompt, false);
}

bool EditDateTimeField(QWidget* dialog, int controlId, bool prompt)
{
    return EditDateControl(dialog, controlId, prompt, true);
}

}  // namespace vexa
