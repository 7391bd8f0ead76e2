// src/groups/group_form.cpp: the fields and numbered rows of a group editor, read and written back in place.
#include "groups/group_form.h"

#include <algorithm>

namespace vexa {

namespace {

// Moves the values of an editor's controls and lists to and from a group's commands, driven by
// tables of fields and columns. What the read functions return serves twice: it fills the editor,
// and it comes back as the "before" state that the write functions compare with, so both must be
// given the same tables. Rows are numbered from 1 up to a stated count, which is bounded by the
// number of commands. Rows past the limit travel along uncut and are numbered on after the edited
// ones.
int StatedCount(const GroupWorkFile& group, const char* code)
{
    return group.Count(code, static_cast<int>(std::min<size_t>(group.Commands().size(), 1'000'000)));
}

}  // namespace

std::vector<std::string> ReadFormFields(const GroupWorkFile& group, std::span<const FormField> fields)
{
    std::vector<std::string> values;
    values.reserve(fields.size());
    for (const FormField& field : fields) {
        std::string text = group.Text(field.code, field.width);
        if (!field.choices.empty()) {
            const int index = SelectByPrefix(field.choices, text);
            text = index < 0 ? std::string() : std::string(field.choices[static_cast<size_t>(index)].text);
        }
        values.push_back(std::move(text));
    }
    return values;
}

void WriteFormFields(GroupWorkFile& group, std::span<const FormField> fields, const std::vector<std::string>& before,
                     const std::vector<std::string>& after)
{
    // Fields past the end of the new values are left alone, while a field with no earlier value
    // counts as changed.
    for (size_t i = 0; i < fields.size() && i < after.size(); ++i) {
        const FormField& field = fields[i];
        if (i < before.size() && before[i] == after[i])
            continue;
        if (field.choices.empty()) {
            group.SetText(field.code, after[i], field.width);
            continue;
        }
        // A text that equals no entry writes nothing, so the stored value remains.
        for (const CodedChoice& choice : field.choices)
            if (choice.text == after[i]) {
                group.SetText(field.code, choice.code, field.width);
                break;
            }
    }
}

std::string CompleteText(const std::vector<std::string>& completions, const std::string& text)
{
    // Every entry begins with an empty text, so without this test an empty value would become the
    // first entry.
    if (text.empty())
        return text;
    for (const std::string& entry : completions)
        if (entry.compare(0, text.size(), text) == 0)
            return entry;
    return text;
}

FormRows ReadFormRows(const GroupWorkFile& group, const char* countCode, std::span<const RowColumn> columns, int limit)
{
    FormRows rows;
    const int count = StatedCount(group, countCode);
    for (int n = 1; n <= count; ++n) {
        const bool shown = n <= limit;
        FormRow row;
        for (const RowColumn& column : columns) {
            const std::string code = NumberedCode(column.stem, n);
            if (!group.StoredValue(code).has_value() && column.missing != nullptr && shown) {
                row.emplace_back(column.missing);
                continue;
            }
            std::string text = group.Text(code, shown ? column.readWidth : 0);
            row.push_back(shown ? CompleteText(column.completions, text) : text);
        }
        (shown ? rows.shown : rows.unshown).push_back(std::move(row));
    }
    return rows;
}

void WriteFormRows(GroupWorkFile& group, const char* countCode, std::span<const RowColumn> columns,
                   const FormRows& before, const std::vector<FormRow>& rows, bool alwaysCount)
{
    std::vector<const FormRow*> all;
    for (const FormRow& row : rows)
        all.push_back(&row);
    for (const FormRow& row : before.unshown)
        all.push_back(&row);
    for (size_t i = 0; i < all.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const bool shownRow = i < rows.size();
        // A row as the group shows it at this number keeps its commands (values shown cut included).
        if (shownRow && i < before.shown.size() && before.shown[i] == *all[i])
            continue;
        for (size_t c = 0; c < columns.size(); ++c) {
            const RowColumn& column = columns[c];
            // A row with fewer cells than there are columns counts the rest as empty, which
            // removes their commands.
            const std::string text = c < all[i]->size() ? (*all[i])[c] : std::string();
            const std::string code = NumberedCode(column.stem, n);
            // Without this step, the text shown for a missing command would be stored as soon as
            // another column of its row changed. A stored value equal to that text is removed too
            // when its row is rewritten.
            if (shownRow && column.missingStaysMissing && column.missing != nullptr && text == column.missing) {
                group.Remove(code);
                continue;
            }
            group.SetText(code, text, shownRow ? column.writeWidth : 0);
        }
    }
    const int oldCount = static_cast<int>(before.shown.size() + before.unshown.size());
    // Numbers past the new end still hold the old rows: going from five rows to three removes 4
    // and 5 in each column.
    for (int n = static_cast<int>(all.size()) + 1; n <= oldCount; ++n)
        for (const RowColumn& column : columns)
            group.Remove(NumberedCode(column.stem, n));
    const int count = static_cast<int>(all.size());
    const bool stated = group.StoredValue(countCode).has_value();
    // Where no count is stated and there are no rows, |alwaysCount| decides whether a 0 is
    // written.
    if (stated ? group.Count(countCode, 1'000'000) != count : (alwaysCount || count > 0))
        group.SetText(countCode, std::to_string(count));
}

}  // namespace vexa
