// src/toolkit/row_editor_fields.cpp: the fields of a row editor, and the lines and checks of an open editor.
#include "toolkit/row_editor_fields.h"

#include <algorithm>
#include <cstdarg>

#include "platform/text_format.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

bool AgreesOverShorter(std::string_view a, std::string_view b)
{
    const size_t length = std::min(a.size(), b.size());
    return EqualNoCase(a.substr(0, length), b.substr(0, length));
}

void CutTo(std::string& value, int maxLength)
{
    if (maxLength > 0 && value.size() > static_cast<size_t>(maxLength))
        value.resize(static_cast<size_t>(maxLength));
}

void ToUpperAscii(std::string& value)
{
    for (char& c : value)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

std::string TextAt(const std::vector<std::string>& texts, int index)
{
    return index >= 0 && static_cast<size_t>(index) < texts.size() ? texts[static_cast<size_t>(index)] : std::string();
}

RowEditorProblem Refusal(std::string text, MessageStyle style)
{
    return {kRowEditorErrorTitle, std::move(text), kButtonsOk | style};
}

}  // namespace

bool IsEditableKind(int kind)
{
    switch (kind) {
    case kRowValueText:
    case kRowValueBinary:
    case kRowValueInteger:
    case kRowValueFloat:
    case kRowValueChoice:
        return true;
    default:
        return false;
    }
}

std::string ForbiddenCharacterMessage(char character)
{
    std::string text = "Error: The value you entered can not contain ";
    if (character == ';')
        return text + "a semi-colon";
    return text + "the '" + character + "' character";
}

std::string MatchChoice(const std::vector<std::string>& choices, std::string_view value)
{
    if (value.empty())
        return std::string(value);
    for (const std::string& choice : choices)
        if (EqualNoCase(choice, value))
            return choice;
    for (const std::string& choice : choices)
        if (AgreesOverShorter(choice, value))
            return choice;
    return std::string(value);
}

// ---- The fields -------------------------------------------------------------------------------------

RowEditorFields::RowEditorFields(int count, bool listRow) : listRow_(listRow)
{
    if (count > 0 && count <= kMaxRowEditorFields)
        fields_.resize(static_cast<size_t>(count));
}

RowEditorFields::~RowEditorFields() = default;

RowEditorFields::Field* RowEditorFields::At(int field)
{
    return field >= 0 && field < GetFieldCount() ? &fields_[static_cast<size_t>(field)] : nullptr;
}

const RowEditorFields::Field* RowEditorFields::At(int field) const
{
    return field >= 0 && field < GetFieldCount() ? &fields_[static_cast<size_t>(field)] : nullptr;
}

void RowEditorFields::ForFields(int field, const std::function<void(Field&)>& apply)
{
    if (field < 0) {
        for (Field& each : fields_)
            apply(each);
    } else if (Field* one = At(field)) {
        apply(*one);
    }
}

void RowEditorFields::SetTitles(std::string_view title, std::string_view firstHeading, std::string_view secondHeading)
{
    if (!title.empty())
        title_ = title;
    if (!firstHeading.empty())
        firstHeading_ = firstHeading;
    if (!secondHeading.empty())
        secondHeading_ = secondHeading;
}

void RowEditorFields::SetCheckMode(bool on, int bitmapId, int imageWidth, int imageHeight, unsigned maskColour)
{
    checkMode_ = on;
    checkBitmap_ = bitmapId;
    checkImageWidth_ = imageWidth;
    checkImageHeight_ = imageHeight;
    checkMaskColour_ = maskColour;
}

void RowEditorFields::SetChecked(int field, bool flag)
{
    if (Field* f = At(field))
        f->checked = flag;
}

void RowEditorFields::SetValueKind(int field, int kind)
{
    if (Field* f = At(field))
        f->kind = kind;
}

void RowEditorFields::SetMaxLength(int field, int length)
{
    if (Field* f = At(field))
        f->maxLength = length;
}

void RowEditorFields::SetReadOnly(int field)
{
    if (Field* f = At(field))
        f->editable = false;
}

void RowEditorFields::SetHidden(int field, bool flag)
{
    if (Field* f = At(field))
        f->hidden = flag;
}

void RowEditorFields::SetUnique(int field)
{
    if (Field* f = At(field); f != nullptr && listRow_)
        f->unique = true;
}

void RowEditorFields::SetChoices(int field, std::string_view choices)
{
    if (Field* f = At(field); f != nullptr && !choices.empty())
        f->choices = choices;
}

void RowEditorFields::SetChoiceArray(int field, const std::vector<std::string>& choices)
{
    Field* f = At(field);
    if (f == nullptr)
        return;
    std::string joined;
    for (const std::string& choice : choices)
        if (!choice.empty())
            joined += choice + "\n";
    if (!joined.empty())
        f->choices = std::move(joined);
}

void RowEditorFields::SetUpperCase(int field, bool flag)
{
    ForFields(field, [flag](Field& f) { f.upperCase = flag; });
}

void RowEditorFields::SetForbiddenChars(int field, std::string_view characters)
{
    if (!characters.empty())
        ForFields(field, [characters](Field& f) { f.forbidden = characters; });
}

void RowEditorFields::SetRequired(int field, bool flag)
{
    ForFields(field, [flag](Field& f) { f.required = flag; });
}

void RowEditorFields::SetFieldName(int field, std::string_view name)
{
    if (Field* f = At(field); f != nullptr && !name.empty())
        f->name = name;
}

void RowEditorFields::SetFieldNameF(int field, const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string name = FormatTextV(format, arguments);
    va_end(arguments);
    SetFieldName(field, name);
}

void RowEditorFields::SetValue(int field, std::string_view value)
{
    Field* f = At(field);
    if (f == nullptr)
        return;
    f->value = value;
    f->setValue = value;
    // A list-row field's original is its row's text; the value set is only its default.
    if (!listRow_ && f->original.empty())
        f->original = value;
}

void RowEditorFields::SetValueF(int field, const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string value = FormatTextV(format, arguments);
    va_end(arguments);
    SetValue(field, value);
}

void RowEditorFields::SetOriginalValues(const std::vector<std::string>& texts)
{
    for (int field = 0; field < GetFieldCount(); ++field)
        fields_[static_cast<size_t>(field)].original = TextAt(texts, field);
    originalsKnown_ = true;
}

std::string RowEditorFields::GetValue(int field) const
{
    const Field* f = At(field);
    return f ? f->value : std::string();
}

std::string RowEditorFields::GetOriginalValue(int field) const
{
    const Field* f = At(field);
    return f ? f->original : std::string();
}

std::string RowEditorFields::GetTitle(int which) const
{
    switch (which) {
    case 0:
        return title_.empty() ? kRowEditorDefaultTitle : title_;
    case 1:
        return firstHeading_.empty() ? kRowEditorDefaultFirstHeading : firstHeading_;
    case 2:
        return secondHeading_.empty() ? kRowEditorDefaultSecondHeading : secondHeading_;
    default:
        return {};
    }
}

int RowEditorFields::GetValueKind(int field) const
{
    const Field* f = At(field);
    return f ? f->kind : 0;
}

int RowEditorFields::GetMaxLength(int field) const
{
    const Field* f = At(field);
    return f ? f->maxLength : 0;
}

bool RowEditorFields::IsEditable(int field) const
{
    const Field* f = At(field);
    return f && f->editable;
}

bool RowEditorFields::IsUnique(int field) const
{
    const Field* f = At(field);
    return f && f->unique;
}

bool RowEditorFields::IsUpperCase(int field) const
{
    const Field* f = At(field);
    return f && f->upperCase;
}

bool RowEditorFields::IsRequired(int field) const
{
    const Field* f = At(field);
    return f && f->required;
}

bool RowEditorFields::IsHidden(int field) const
{
    const Field* f = At(field);
    return f && f->hidden;
}

bool RowEditorFields::IsChecked(int field) const
{
    const Field* f = At(field);
    return f && f->checked;
}

std::string RowEditorFields::GetForbiddenChars(int field) const
{
    const Field* f = At(field);
    return f ? f->forbidden : std::string();
}

std::vector<std::string> RowEditorFields::GetChoiceArray(int field) const
{
    std::vector<std::string> choices;
    const Field* f = At(field);
    if (f == nullptr)
        return choices;
    std::string_view rest = f->choices;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view piece = rest.substr(0, end);
        if (!piece.empty())
            choices.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return choices;
}

std::string RowEditorFields::GetFieldName(int field) const
{
    const Field* f = At(field);
    return f ? f->name : std::string();
}

int RowEditorFields::FieldOfRow(int row) const
{
    if (row < 0)
        return -1;
    for (int field = 0; field < GetFieldCount(); ++field) {
        if (fields_[static_cast<size_t>(field)].hidden)
            continue;
        if (row-- == 0)
            return field;
    }
    return -1;
}

bool RowEditorFields::UserCanEdit(int field) const
{
    const Field* f = At(field);
    return f && f->editable && IsEditableKind(f->kind);
}

// ---- An open editor ---------------------------------------------------------------------------------

RowEditorForm::RowEditorForm(const RowEditorFields& fields, const std::vector<std::string>& names,
                             const std::vector<std::string>& current)
    : fields_(fields)
{
    bool marked = false;
    for (int field = 0; field < fields.GetFieldCount(); ++field) {
        bool filled = false;
        std::string value = OpeningValue(field, TextAt(current, field), filled);
        // A hidden field is neither shown nor written: what it was given changes nothing.
        if (fields.IsHidden(field))
            continue;
        marked = marked || filled;
        lines_.push_back({field, TextAt(names, field), std::move(value), !fields.IsEditable(field),
                          fields.IsChecked(field)});
    }
    changed_ = marked && !fields.IgnoresDefaultChanges();
}

std::string RowEditorForm::OpeningValue(int field, std::string value, bool& marked) const
{
    const RowEditorFields::Field& f = fields_.fields_[static_cast<size_t>(field)];
    const bool choice = f.kind == kRowValueChoice;
    const std::vector<std::string> choices = choice ? fields_.GetChoiceArray(field) : std::vector<std::string>();
    // A choice put in for the user keeps to the field's length, as a choice the user makes does.
    const auto asChoice = [&](std::string_view text) {
        std::string matched = MatchChoice(choices, text);
        if (matched != text)
            CutTo(matched, f.maxLength);
        return matched;
    };
    if (choice)
        value = asChoice(value);
    if (value.empty() && fields_.IsListRow() && !f.setValue.empty()) {
        value = choice ? asChoice(f.setValue) : f.setValue;
        marked = true;
    }
    if (value.empty() && choice && !f.hidden && f.editable && !choices.empty()) {
        value = choices.front();
        CutTo(value, f.maxLength);
        marked = marked || !value.empty();
    }
    return value;
}

RowEditorProblem RowEditorForm::CheckEntry(int line, std::string& value, const RowEditorUniqueTest& unique) const
{
    if (line < 0 || line >= LineCount())
        return {};
    const RowEditorLine& shown = lines_[static_cast<size_t>(line)];
    const RowEditorFields::Field& f = fields_.fields_[static_cast<size_t>(shown.field)];
    if (f.kind == kRowValueChoice)
        CutTo(value, f.maxLength);
    if (f.upperCase)
        ToUpperAscii(value);
    // An empty value is no value: it cannot repeat another row's.
    if (f.unique && unique && !value.empty() && !unique(shown.field, value))
        return Refusal(FormatText("Another '%s' exists with this same value.", shown.name.c_str()), kIconExclamation);
    const size_t forbidden = value.find_first_of(f.forbidden);
    if (!f.forbidden.empty() && forbidden != std::string::npos)
        return Refusal(ForbiddenCharacterMessage(value[forbidden]), kIconExclamation);
    return {};
}

void RowEditorForm::SetLineValue(int line, std::string value)
{
    if (line < 0 || line >= LineCount())
        return;
    lines_[static_cast<size_t>(line)].value = std::move(value);
    changed_ = true;
}

void RowEditorForm::ToggleCheck(int line)
{
    if (line < 0 || line >= LineCount())
        return;
    RowEditorLine& shown = lines_[static_cast<size_t>(line)];
    shown.checked = !shown.checked;
    changed_ = true;
}

RowEditorProblem RowEditorForm::CheckOk(const RowEditorUniqueTest& unique, int* line)
{
    if (line != nullptr)
        *line = -1;
    // A field the user cannot change cannot be made to pass: it is not held against OK.
    for (int i = 0; i < LineCount(); ++i) {
        const RowEditorLine& shown = lines_[static_cast<size_t>(i)];
        if (fields_.IsRequired(shown.field) && fields_.UserCanEdit(shown.field) && shown.value.empty()) {
            if (line != nullptr)
                *line = i;
            return Refusal(
                FormatText("\"%s\" is a required field. Please enter a value, before continuing", shown.name.c_str()),
                kIconInformation);
        }
    }
    for (int i = 0; i < LineCount(); ++i) {
        RowEditorLine& shown = lines_[static_cast<size_t>(i)];
        if (!fields_.UserCanEdit(shown.field))
            continue;
        std::string value = shown.value;
        RowEditorProblem problem = CheckEntry(i, value, unique);
        if (value != shown.value) {
            shown.value = std::move(value);
            changed_ = true;
        }
        if (problem.Refused()) {
            if (line != nullptr)
                *line = i;
            return problem;
        }
    }
    return {};
}

void RowEditorForm::Commit(RowEditorFields& fields) const
{
    for (const RowEditorLine& shown : lines_) {
        RowEditorFields::Field* f = fields.At(shown.field);
        if (f == nullptr)
            continue;
        f->value = shown.value;
        if (fields.GetCheckMode())
            f->checked = shown.checked;
    }
}

std::vector<std::pair<int, std::string>> RowEditorForm::SourceRowTexts() const
{
    std::vector<std::pair<int, std::string>> texts;
    if (!changed_)
        return texts;
    for (const RowEditorLine& shown : lines_)
        texts.emplace_back(shown.field, shown.value);
    return texts;
}

}  // namespace vexa
