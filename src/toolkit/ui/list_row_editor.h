// src/toolkit/ui/list_row_editor.h: the row editor: the "Edit Entry" dialog over a list row or a few free fields.
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "toolkit/row_editor_fields.h"

class QGroupBox;
class QPushButton;

namespace vexa {

class ListViewControl;
class RowEditorDialog;
struct ListNotification;

/// Control ids of the "Edit Entry" dialog (objectName "id<N>").
inline constexpr int kRowEditorOkId = 1;
inline constexpr int kRowEditorCancelId = 2;
inline constexpr int kRowEditorFrameId = 101;
inline constexpr int kRowEditorListId = 102;

/// Edits the selected row of a list field by field, or a few free fields, in the "Edit Entry" dialog:
/// one line per field (name, value), a double click on a line (or Enter) opening the input box of the
/// field's kind. In check mode the lines carry marks that a click ticks. The caller makes it on its
/// stack for one edit, sets the fields (RowEditorFields), runs it and reads the values back.
class ListRowEditor : public RowEditorFields {
public:
    /// |listId| 1 or more: one field per column of that list of |dialog|, named by the column titles,
    /// their original values the texts of the list's selected row (when one is selected). |listId| -N:
    /// N free fields with empty names and values. 0 (or a missing list): no fields.
    ListRowEditor(QWidget* dialog, int listId);
    ~ListRowEditor() override;

    /// Shows the dialog. Answers 1 when it was closed with OK (a changed list row then holds the shown
    /// fields' values, hidden fields' columns untouched); 0 when it was cancelled, when the editor has
    /// no field, or when a list-row editor's list has no selected row (a message says so).
    int Run();

    /// Puts the original values back into every column of the source list's selected row (a list-row
    /// editor whose list had a selected row when it was made; otherwise nothing).
    void RestoreListRow();

    /// Edits the field on line |row| of the open dialog: the field's input box (asked again after a
    /// refusal, starting from the refused value), then the line takes the value. Answers 1 when the
    /// line changed, 0 for a line that is not there or not editable, a kind without a box, or Cancel.
    int EditField(RowEditorDialog& dialog, int row);

    [[nodiscard]] QWidget* GetDialog() const { return dialog_; }
    [[nodiscard]] int GetListId() const { return listId_; }
    /// A list-row editor: whether a value stands in no other row of the source list, in the column of
    /// the field (without regard to case). Free fields: none.
    [[nodiscard]] RowEditorUniqueTest UniqueTest() const;

private:
    // Opens the input box of |field|'s kind at the dialog's list; |value| in and out.
    [[nodiscard]] bool AskFieldValue(QWidget* dialog, int field, const std::string& prompt, std::string& value) const;

    QPointer<QWidget> dialog_;
    int listId_ = 0;
};

/// One free field of RunFreeRowEditor.
struct FreeRowField {
    const char* name;
    std::string* value;
    int kind = kRowValueText;
    std::vector<std::string> choices = {};
    int maxLength = 0;  // 0: no limit
    bool upperCase = false;
    bool required = false;
    bool readOnly = false;  // shown empty and "(editing not allowed)", never set
};

/// The "Edit Entry" dialog over |fields| as free fields (';' refused in the texts) over |owner|, titled
/// |title| when one is given. True for OK, every field that is not read-only then set to its value.
bool RunFreeRowEditor(QWidget* owner, const std::vector<FreeRowField>& fields, const char* title = nullptr);

/// The "Edit Entry" window of one run of a ListRowEditor.
class RowEditorDialog : public QDialog {
    Q_OBJECT
public:
    RowEditorDialog(ListRowEditor& editor, RowEditorForm form, QWidget* owner);

    /// Fills the list. False when the check marks could not be shown (the message was shown).
    [[nodiscard]] bool InitDialog();

    [[nodiscard]] const RowEditorForm& Form() const { return form_; }
    /// Line |row| shows and holds |value|; the dialog is changed.
    void SetLineValue(int row, std::string value);

public slots:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void OnListNotify(ListNotification& note);
    [[nodiscard]] bool ApplyDialog();
    void ShowLineValues();

    ListRowEditor& editor_;
    RowEditorForm form_;
    QGroupBox* frame_ = nullptr;
    ListViewControl* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace vexa
