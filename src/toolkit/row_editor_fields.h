// src/toolkit/row_editor_fields.h: the fields of a row editor ("Edit Entry") with their rules, and the lines of
// an open editor with the checks made on what the user enters.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

/// What a field holds; each kind has its own input box. The values are single bits, not a set: a field
/// of any other kind is shown but cannot be edited.
enum RowEditorValueKind : int {
    kRowValueText = 1,          ///< a text of at most the maximum length
    kRowValueBinary = 16,       ///< '0' and '1' digits, padded with '0' to the maximum length
    kRowValueInteger = 256,     ///< an integer of at most the maximum length
    kRowValueFloat = 4096,      ///< a floating-point number
    kRowValueChoice = 0x10000,  ///< one of the field's choices
};

/// True for the kinds that have an input box.
[[nodiscard]] bool IsEditableKind(int kind);

/// The texts shown while the caller has set none.
inline constexpr const char* kRowEditorDefaultTitle = "Edit Entry";
inline constexpr const char* kRowEditorDefaultFirstHeading = "Item";
inline constexpr const char* kRowEditorDefaultSecondHeading = "Current Value";
/// Column 2 of a read-only field's line.
inline constexpr const char* kRowEditorReadOnlyText = "(editing not allowed)";
/// The title of the editor's refusals.
inline constexpr const char* kRowEditorErrorTitle = "Error";

/// The most fields an editor takes. An editor asked for more (a count from a damaged file, say) has
/// none, so that it cannot run.
inline constexpr int kMaxRowEditorFields = 1000;

/// "Error: The value you entered can not contain " and "a semi-colon" for ';', else "the 'c' character".
[[nodiscard]] std::string ForbiddenCharacterMessage(char character);

/// The choice that |value| stands for: the choice equal to it without regard to case; failing that, the
/// first choice that agrees with it without regard to case over the shorter of the two lengths; failing
/// that (and for an empty value) |value| itself.
[[nodiscard]] std::string MatchChoice(const std::vector<std::string>& choices, std::string_view value);

/// The fields of a row editor and what the caller set for each: kind, limits, choices, checks, name,
/// value. Made for the columns of a list row (a list-row editor) or as free fields. Setters with a field
/// outside 0..count - 1 do nothing; getters then answer 0, false or the empty text. The window that
/// shows the fields is ListRowEditor (toolkit/ui).
class RowEditorFields {
public:
    /// |count| fields (none for a count below 1 or above kMaxRowEditorFields). |listRow|: the fields
    /// stand for the columns of a list row, whose texts are their values when the editor opens.
    RowEditorFields(int count, bool listRow);
    virtual ~RowEditorFields();
    RowEditorFields(const RowEditorFields&) = delete;
    RowEditorFields& operator=(const RowEditorFields&) = delete;

    /// Each non-empty text replaces the window title, the first or the second heading.
    void SetTitles(std::string_view title, std::string_view firstHeading, std::string_view secondHeading);
    /// Check mode: the lines carry marks the user ticks, drawn from the state images of |bitmapId|.
    void SetCheckMode(bool on, int bitmapId, int imageWidth, int imageHeight, unsigned maskColour);
    void SetChecked(int field, bool flag);
    void SetValueKind(int field, int kind);
    /// The longest value (0: no limit).
    void SetMaxLength(int field, int length);
    /// The field is shown with "(editing not allowed)" and cannot be edited.
    void SetReadOnly(int field);
    /// A hidden field is not shown, and its column of a list row is never written.
    void SetHidden(int field, bool flag);
    /// The field's value may not stand in the same column of another row of the source list (compared
    /// without regard to case). Only a list-row editor takes it.
    void SetUnique(int field);
    /// A non-empty text of "\n"-separated entries becomes the field's choices.
    void SetChoices(int field, std::string_view choices);
    /// The non-empty entries of |choices| become the field's choices; nothing when all are empty.
    void SetChoiceArray(int field, const std::vector<std::string>& choices);
    /// The next three: a |field| below 0 sets every field.
    void SetUpperCase(int field, bool flag);
    /// A non-empty set of characters that a value may not hold (";" or ";," usually).
    void SetForbiddenChars(int field, std::string_view characters);
    void SetRequired(int field, bool flag);
    /// A non-empty name (the printf text of |format|) becomes the field's name.
    void SetFieldName(int field, std::string_view name);
    void SetFieldNameF(int field, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /// Sets the value. Of a free field it also becomes the original value while that is empty; of a
    /// list-row field it is the default shown when the row's cell is empty.
    void SetValue(int field, std::string_view value);
    void SetValueF(int field, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /// Defaults filled into empty fields when the editor opens do not count as a change.
    void IgnoreDefaultChanges() { ignoreDefaultChanges_ = true; }

    /// The value after the last run confirmed with OK (before: the value set).
    [[nodiscard]] std::string GetValue(int field) const;
    /// A list-row field: its row's text when the editor was made; a free field: its first value set.
    [[nodiscard]] std::string GetOriginalValue(int field) const;

    /// 0 the window title, 1 the first heading, 2 the second heading, with the defaults filled in.
    [[nodiscard]] std::string GetTitle(int which) const;
    [[nodiscard]] int GetValueKind(int field) const;
    [[nodiscard]] int GetMaxLength(int field) const;
    [[nodiscard]] bool IsEditable(int field) const;
    [[nodiscard]] bool IsUnique(int field) const;
    [[nodiscard]] bool IsUpperCase(int field) const;
    [[nodiscard]] bool IsRequired(int field) const;
    [[nodiscard]] bool IsHidden(int field) const;
    [[nodiscard]] bool IsChecked(int field) const;
    [[nodiscard]] std::string GetForbiddenChars(int field) const;
    /// The choices split at "\n", empty pieces skipped.
    [[nodiscard]] std::vector<std::string> GetChoiceArray(int field) const;
    [[nodiscard]] std::string GetFieldName(int field) const;
    [[nodiscard]] int GetFieldCount() const { return static_cast<int>(fields_.size()); }
    [[nodiscard]] bool GetCheckMode() const { return checkMode_; }
    [[nodiscard]] int GetCheckBitmap() const { return checkBitmap_; }
    [[nodiscard]] int GetCheckImageWidth() const { return checkImageWidth_; }
    [[nodiscard]] int GetCheckImageHeight() const { return checkImageHeight_; }
    [[nodiscard]] unsigned GetCheckMaskColour() const { return checkMaskColour_; }
    [[nodiscard]] bool IgnoresDefaultChanges() const { return ignoreDefaultChanges_; }
    [[nodiscard]] bool IsListRow() const { return listRow_; }
    /// The field shown on line |row| of the editor (hidden fields have no line); -1 for none.
    [[nodiscard]] int FieldOfRow(int row) const;
    /// True when the user can change the field: it is editable and of a kind with an input box.
    [[nodiscard]] bool UserCanEdit(int field) const;

protected:
    /// A list-row editor's row texts when it was made; they become the original values, known from
    /// then on. Missing texts count as empty.
    void SetOriginalValues(const std::vector<std::string>& texts);
    [[nodiscard]] bool OriginalValuesKnown() const { return originalsKnown_; }

private:
    friend class RowEditorForm;

    struct Field {
        int kind = kRowValueText;
        int maxLength = 0;
        bool unique = false;
        bool editable = true;
        bool required = false;
        bool upperCase = false;
        bool hidden = false;
        bool checked = false;
        std::string choices;
        std::string forbidden;
        std::string name;
        std::string value;
        std::string setValue;  // the last value the caller set: a list-row field's default
        std::string original;
    };

    [[nodiscard]] Field* At(int field);
    [[nodiscard]] const Field* At(int field) const;
    // |apply| on |field|, or on every field when |field| is below 0.
    void ForFields(int field, const std::function<void(Field&)>& apply);

    std::vector<Field> fields_;
    bool listRow_ = false;
    bool originalsKnown_ = false;
    bool ignoreDefaultChanges_ = false;
    bool checkMode_ = false;
    int checkBitmap_ = 0;
    int checkImageWidth_ = 0;
    int checkImageHeight_ = 0;
    unsigned checkMaskColour_ = 0;
    std::string title_;
    std::string firstHeading_;
    std::string secondHeading_;
};

/// One line of an open editor: the field it shows, with the name, value and mark shown.
struct RowEditorLine {
    int field = -1;
    std::string name;
    std::string value;
    bool readOnly = false;
    bool checked = false;
};

/// A refusal of the editor: the message box to show (no text: accepted).
struct RowEditorProblem {
    std::string title;
    std::string text;
    MessageStyle style = kButtonsOk;
    [[nodiscard]] bool Refused() const { return !text.empty(); }
};

/// Answers true when |value| stands in no row of the source list other than the row edited, in the
/// column of |field|.
using RowEditorUniqueTest = std::function<bool(int field, std::string_view value)>;

/// What an open editor holds: one line per field that is not hidden, and the changed mark. The
/// changed mark decides whether the source row is written at OK and whether Cancel asks first.
class RowEditorForm {
public:
    /// The lines at opening, from |names| and |current| (one per field; missing entries count as
    /// empty): a list-row editor passes the column titles and the cells of the selected row, an editor
    /// of free fields the fields' names and values. A choice field's value becomes the choice it stands
    /// for (MatchChoice); an empty list-row value takes the field's default; an empty choice field that
    /// is shown and editable takes its first choice. A choice put in is cut to the maximum length. A
    /// default or first choice put in a shown field marks the form changed, unless the fields ignore
    /// default changes.
    RowEditorForm(const RowEditorFields& fields, const std::vector<std::string>& names,
                  const std::vector<std::string>& current);

    [[nodiscard]] const std::vector<RowEditorLine>& Lines() const { return lines_; }
    [[nodiscard]] int LineCount() const { return static_cast<int>(lines_.size()); }
    [[nodiscard]] bool Changed() const { return changed_; }

    /// Makes |value| what line |line|'s field would store (a choice cut to the maximum length, upper
    /// case for an upper-case field) and checks it: a non-empty value of a unique field must pass
    /// |unique|, and the value may hold none of the field's forbidden characters. A refusal keeps the
    /// value as refused, to be asked again.
    [[nodiscard]] RowEditorProblem CheckEntry(int line, std::string& value, const RowEditorUniqueTest& unique) const;
    /// Line |line| takes |value| (as CheckEntry made it); the form is changed.
    void SetLineValue(int line, std::string value);
    /// Flips the mark of line |line|; the form is changed.
    void ToggleCheck(int line);

    /// The checks at OK. First every line in order: a required field that the user can edit must not be
    /// empty. Then each value the user can edit is made and checked as CheckEntry does, since defaults,
    /// first choices and the row's own texts reached the lines without an input box; an upper-case
    /// conversion changes the line and the form. Answers the first refusal and its line in |line|.
    [[nodiscard]] RowEditorProblem CheckOk(const RowEditorUniqueTest& unique, int* line);

    /// After OK: each shown field takes its line's value and, in check mode, its mark. Hidden fields
    /// keep theirs.
    void Commit(RowEditorFields& fields) const;
    /// After OK of a changed list-row editor: the (column, text) pairs to write into the source row,
    /// one per shown field; none when the form is unchanged.
    [[nodiscard]] std::vector<std::pair<int, std::string>> SourceRowTexts() const;

private:
    [[nodiscard]] std::string OpeningValue(int field, std::string value, bool& marked) const;

    const RowEditorFields& fields_;
    std::vector<RowEditorLine> lines_;
    bool changed_ = false;
};

}  // namespace vexa
