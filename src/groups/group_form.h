// src/groups/group_form.h: the fields and numbered rows of a group editor, read from and written back
// into the group's commands in place.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "groups/coded_choices.h"
#include "groups/group_work_file.h"

namespace vexa {

/// One field of an editor: its code, its control, the width with which its value is read and written
/// and, for a drop-down list, the entries offered (none: a text field).
struct FormField {
    const char* code = "";
    int controlId = 0;
    int width = 0;
    std::vector<CodedChoice> choices;
    int page = 0;           // the editor's page that shows it
    const char* label = "";
};

/// The value of each field as its control shows it: the text, or the text of the list entry that the
/// value read begins with (empty when none does).
[[nodiscard]] std::vector<std::string> ReadFormFields(const GroupWorkFile& group, std::span<const FormField> fields);

/// Writes the fields whose value differs from |before| (what ReadFormFields showed): a text cut to its
/// width, a list entry as its code; an empty text removes the command. Fields left alone keep their
/// commands as they are, values the lists do not know included.
void WriteFormFields(GroupWorkFile& group, std::span<const FormField> fields, const std::vector<std::string>& before,
                     const std::vector<std::string>& after);

/// One column of a numbered row: the stem of its codes ("SCO1" gives "SCO1-n"), the widths read and
/// written, the text shown when the command is missing (null: empty), and the entries that a value
/// read is completed to (the first one that begins with it, with regard to case).
struct RowColumn {
    const char* stem = "";
    int readWidth = 0;
    int writeWidth = 0;
    const char* missing = nullptr;
    std::vector<std::string> completions;
    /// A missing value's text, written back unchanged, leaves the command missing.
    bool missingStaysMissing = false;
};

using FormRow = std::vector<std::string>;

/// The rows of a numbered list: those shown (up to the list's limit) and those beyond it, which the
/// editor does not show but keeps (read whole).
struct FormRows {
    std::vector<FormRow> shown;
    std::vector<FormRow> unshown;
};

/// Reads the rows 1..count (the count command bounded by the commands the group holds).
[[nodiscard]] FormRows ReadFormRows(const GroupWorkFile& group, const char* countCode,
                                    std::span<const RowColumn> columns, int limit);

/// Writes |rows| as rows 1..n and the unshown rows of |before| after them; a row equal to the row
/// |before| showed at the same number keeps its commands, any other row has each column written (a
/// value equal to the one shown cut stays whole; see GroupWorkFile::SetText); numbered commands of rows no longer
/// there are removed. The count is written when it changed (always when |alwaysCount|).
void WriteFormRows(GroupWorkFile& group, const char* countCode, std::span<const RowColumn> columns,
                   const FormRows& before, const std::vector<FormRow>& rows, bool alwaysCount);

/// The first entry of |completions| that begins with |text| (with regard to case); else |text|.
[[nodiscard]] std::string CompleteText(const std::vector<std::string>& completions, const std::string& text);

}  // namespace vexa
