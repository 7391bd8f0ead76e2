// src/document/ui/tmats_date_field_edit.h: date and date-time edit fields: today's date, and asking for a valid one.
#pragma once

class QWidget;

namespace vexa {

/// The date field |controlId| of |dialog| (the edition of the open document decides the form). An
/// empty field becomes today's date; without |prompt| that is the whole work and the answer is true
/// (false, with nothing changed, for a field that holds text). With |prompt| the input box "Enter Date
/// (MM-DD-YYYY)" opens at the field with its text (today's date for an empty field) and asks again,
/// after message 447, until the entry is a valid date; OK writes it into the field and answers true,
/// Cancel leaves the field as it was (an empty field stays empty) and answers false. False for id 0
/// or a missing control.
bool EditDateField(QWidget* dialog, int controlId, bool prompt);

/// EditDateField for a date-time field ("Enter Date & Time (MM-DD-YYYY-HH-MM-SS)", the time now).
bool EditDateTimeField(QWidget* dialog, int controlId, bool prompt);

}  // namespace vexa
