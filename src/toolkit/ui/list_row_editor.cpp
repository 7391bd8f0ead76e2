// src/toolkit/ui/list_row_editor.cpp: the row editor and its "Edit Entry" dialog.
#include "toolkit/ui/list_row_editor.h"

#include <climits>
#include <utility>
#include <vector>

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/framed_list_dialog.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// A positive id counts the columns of that list in the dialog, 0 when there is no such list. A
// negative id carries the count itself: -3 gives three free fields.
int FieldCountFor(const QWidget* dialog, int listId)
{
    if (listId > 0)
        return ListViewColumnCount(dialog, listId);
    if (listId < 0 && listId != INT_MIN)
        return -listId;
    return 0;  // INT_MIN has no positive counterpart; far beyond any count the editor takes anyway
}

// The row editor's boxes show no position-lock check box; boxes opened elsewhere afterwards show it as
// they did before.
class NoLockOptionScope {
public:
    // The state in force is read into shown_ before the constructor body switches the option off,
    // so the destructor can put back exactly what was there, on every way out of the scope.
    NoLockOptionScope() : shown_(ValueBoxState(ValueBoxForm::Second).showLock) { ShowValueBoxLockOption(false); }
    ~NoLockOptionScope() { ShowValueBoxLockOption(shown_); }
    NoLockOptionScope(const NoLockOptionScope&) = delete;
    NoLockOptionScope& operator=(const NoLockOptionScope&) = delete;

private:
    bool shown_;
};

void ShowProblem(QWidget* owner, const RowEditorProblem& problem)
{
    QtUserInteraction ui(owner);
    (void)ui.ShowMessage(problem.title, problem.text, problem.style);
}

}  // namespace

// ---- The editor ---------------------------------------------------------------------------------------

ListRowEditor::ListRowEditor(QWidget* dialog, int listId)
    : RowEditorFields(FieldCountFor(dialog, listId), listId > 0), dialog_(dialog), listId_(listId)
{
    // Free fields stop here: their names come later from SetFieldName, as RunFreeRowEditor does.
    if (listId <= 0)
        return;
    for (int field = 0; field < GetFieldCount(); ++field)
        SetFieldName(field, ListViewGetColumnTitle(dialog, listId, field));
    // Without a selected row the original values are not set, and RestoreListRow then has nothing
    // to write back.
    if (GetFieldCount() < 1 || ListViewSelection(dialog, listId) < 0)
        return;
    std::vector<std::string> texts(static_cast<size_t>(GetFieldCount()));
    // Row -1 stands for the first selected row in the list helpers.
    for (int field = 0; field < GetFieldCount(); ++field)
        ListViewGetText(dialog, listId, -1, field, &texts[static_cast<size_t>(field)]);
    SetOriginalValues(texts);
}

ListRowEditor::~ListRowEditor() = default;

// Collects a name and a starting value for each field, hands them to a form, and runs the window
// over that form modally. The editor's own values change when the window commits the form, so a
// cancelled run leaves them as they were.
int ListRowEditor::Run()
{
    if (GetFieldCount() < 1)
        return 0;
    std::vector<std::string> names(static_cast<size_t>(GetFieldCount()));
    std::vector<std::string> current(names.size());
    if (IsListRow()) {
        // The selection is looked up again here, because it may have changed since the constructor
        // read it.
        if (ListViewSelection(dialog_, listId_) < 0) {
            QtUserInteraction ui(dialog_);
            (void)ui.ShowMessage("Unable To Edit ListView", "Unable to edit. Nothing was selected.",
                                 kButtonsOk | kIconInformation);
            return 0;
        }
        // Titles and texts are read afresh from the list, so the dialog shows the row as it stands
        // now, not the original values kept by the constructor.
        for (int field = 0; field < GetFieldCount(); ++field) {
            names[static_cast<size_t>(field)] = ListViewGetColumnTitle(dialog_, listId_, field);
            ListViewGetText(dialog_, listId_, -1, field, &current[static_cast<size_t>(field)]);
        }
    } else {
        for (int field = 0; field < GetFieldCount(); ++field) {
            names[static_cast<size_t>(field)] = GetFieldName(field);
            current[static_cast<size_t>(field)] = GetValue(field);
        }
    }
    RowEditorDialog window(*this, RowEditorForm(*this, names, current), dialog_);
    // A failed start has already shown its own message and counts as a cancelled edit.
    if (!window.InitDialog())
        return 0;
    return window.exec() == QDialog::Accepted ? 1 : 0;
}

// Row -1 is resolved at the time of the call: the texts go to the row selected now, so the
// selection must still be on the row the editor was made for.
void ListRowEditor::RestoreListRow()
{
    if (!IsListRow() || !OriginalValuesKnown())
        return;
    for (int field = 0; field < GetFieldCount(); ++field)
        ListViewSetText(dialog_, listId_, -1, field, GetOriginalValue(field));
}

// The returned test holds a pointer to this editor and must not outlive it. It looks up the
// selected row at each call and skips it, so that a row's own value does not count as a duplicate
// of itself. Free fields get an empty function.
RowEditorUniqueTest ListRowEditor::UniqueTest() const
{
    if (!IsListRow())
        return {};
    return [this](int field, std::string_view value) {
        return ListViewIsUniqueInColumn(dialog_, listId_, ListViewSelection(dialog_, listId_), field, false, value);
    };
}

bool ListRowEditor::AskFieldValue(QWidget* dialog, int field, const std::string& prompt, std::string& value) const
{
    // The boxes open at the dialog's list and start from the field's value.
    constexpr int kAtList = -kRowEditorListId;
    const int maximum = GetMaxLength(field);
    const int kind = GetValueKind(field);
    // Tested before the flag below is set: otherwise a kind without a box would leave the flag
    // standing for some unrelated box opened later.
    if (!IsEditableKind(kind))
        return false;
    // Set just before a box opens: the flag holds for the next box, wherever it opens.
    RequireNonEmptyValue(IsRequired(field));
    switch (kind) {
    case kRowValueText:
        return EnterString(dialog, kAtList, value, maximum, prompt) == 1;
    case kRowValueBinary:
        return EnterBinaryString(dialog, kAtList, value, maximum, prompt) == 1;
    case kRowValueInteger:
        return EnterIntegerTextMax(dialog, kAtList, value, maximum, prompt) == 1;
    case kRowValueFloat:
        return EnterFloatText(dialog, kAtList, value, prompt) == 1;
    default: {
        const std::vector<std::string> choices = GetChoiceArray(field);
        // The choice box works on a separate string, so |value| stays untouched when the box is
        // left without a choice. Unlike the boxes above, which answer 1 for success, this one
        // signals that by a negative result.
        std::string chosen = MatchChoice(choices, value);
        if (EnterChoiceFromArray(dialog, kAtList, chosen, choices, prompt) < 0)
            return false;
        value = std::move(chosen);
        return true;
    }
    }
}

int ListRowEditor::EditField(RowEditorDialog& dialog, int row)
{
    // Enter pressed with no line selected arrives here as row -1 and ends quietly.
    if (row < 0 || row >= dialog.Form().LineCount())
        return 0;
    const RowEditorLine line = dialog.Form().Lines()[static_cast<size_t>(row)];
    if (!IsEditable(line.field))
        return 0;
    const NoLockOptionScope noLock;
    const RowEditorUniqueTest unique = UniqueTest();
    // Declared outside the loop so that a refused value is what the next box starts from. The line
    // itself changes only after the loop, so Cancel after several refusals still leaves it as it
    // was.
    std::string value = line.value;
    for (;;) {
        if (!AskFieldValue(&dialog, line.field, line.name, value))
            return 0;
        const RowEditorProblem problem = dialog.Form().CheckEntry(row, value, unique);
        if (!problem.Refused())
            break;
        ShowProblem(&dialog, problem);
    }
    dialog.SetLineValue(row, std::move(value));
    return 1;
}

// ---- The dialog ---------------------------------------------------------------------------------------

RowEditorDialog::RowEditorDialog(ListRowEditor& editor, RowEditorForm form, QWidget* owner)
    : QDialog(owner), editor_(editor), form_(std::move(form))
{
    // This has to come first: it sets list_, which the next two statements use.
    BuildLayout();
    list_->SetNotifyHandler([this](ListNotification& note) { OnListNotify(note); });
    list_->installEventFilter(this);
}

void RowEditorDialog::BuildLayout()
{
    setWindowTitle(ToQt(editor_.GetTitle(0)));
    const bool checkMode = editor_.GetCheckMode();
    // The list is built without a clickable header, so a user cannot sort it. Row numbers in the
    // list therefore stay equal to line numbers in the form, which EditField and OnListNotify
    // count on.
    const FramedListParts parts = BuildFramedListDialog(
        this, checkMode ? QStringLiteral("Click to select or de-select") : QStringLiteral("Double-click to edit entry"),
        kRowEditorFrameId, kRowEditorListId, kListSingleSelection | kListNoSortHeader, kRowEditorOkId,
        kRowEditorCancelId);
    frame_ = parts.frame;
    list_ = parts.list;
    ok_ = parts.ok;
    cancel_ = parts.cancel;
    // Qt makes a focused auto-default button the one that Enter presses; Cancel is kept out of
    // that.
    cancel_->setAutoDefault(false);
    setTabOrder(list_, ok_);
    setTabOrder(ok_, cancel_);
}

bool RowEditorDialog::InitDialog()
{
    if (editor_.GetCheckMode()
        && !ListViewSetStateImages(this, kRowEditorListId, editor_.GetCheckBitmap(), editor_.GetCheckImageWidth(),
                                   editor_.GetCheckImageHeight(), editor_.GetCheckMaskColour())) {
        // The message is owned by the source dialog, as this window is not on the screen yet.
        QtUserInteraction ui(editor_.GetDialog());
        (void)ui.ShowMessage("Internal Error", "ERROR: Unable to create listview", kButtonsOk | kIconExclamation);
        return false;
    }
    ListViewAddColumn(this, kRowEditorListId, 0, editor_.GetTitle(1));
    ListViewAddColumn(this, kRowEditorListId, 1, editor_.GetTitle(2));
    bool anyReadOnly = false;
    // The third column, for the note on fields that cannot be edited, is added only when at least
    // one field needs it.
    for (int field = 0; field < editor_.GetFieldCount(); ++field)
        anyReadOnly = anyReadOnly || !editor_.IsEditable(field);
    if (anyReadOnly)
        ListViewAddColumn(this, kRowEditorListId, 2, " ");
    for (const RowEditorLine& line : form_.Lines()) {
        // State image 2 is the ticked box and 1 the empty one; outside check mode the state 0
        // gives the row no box.
        const unsigned state = editor_.GetCheckMode() ? ListStateImage(line.checked ? 2 : 1) : 0;
        // The pointers refer to strings of the form's own lines, which do not change while the
        // rows are added. The entry at index 0 goes to column 1, the read-only note to column 2.
        std::vector<const char*> further = {line.value.c_str()};
        if (line.readOnly)
            further.push_back(kRowEditorReadOnlyText);
        ListViewAddRow(this, kRowEditorListId, -1, 0, state, kListStateImageMask, line.name.c_str(), further);
    }
    // Sizing needs all rows and columns in place, and centring needs the final size, so both come
    // after the filling and in this order.
    ListViewAutoSize(this, kRowEditorListId);
    ListViewSelect(this, kRowEditorListId, 0);
    list_->setFocus();
    CenterWindowAtCursor(this);
    return true;
}

void RowEditorDialog::SetLineValue(int row, std::string value)
{
    // The list is written first, because the move on the next line gives the string away.
    ListViewSetText(this, kRowEditorListId, row, 1, value);
    form_.SetLineValue(row, std::move(value));
}

void RowEditorDialog::ShowLineValues()
{
    for (int row = 0; row < form_.LineCount(); ++row)
        ListViewSetText(this, kRowEditorListId, row, 1, form_.Lines()[static_cast<size_t>(row)].value);
}

void RowEditorDialog::OnListNotify(ListNotification& note)
{
    // The zeros say that this dialog has no add, edit or delete button to enable or click. The
    // result is a row for a double click that hit one, and -1 otherwise.
    const int row = ListViewNotify(this, note, kRowEditorListId, 0, 0, 0, 0);
    switch (note.code) {
    case ListNotifyCode::DoubleClick:
        if (row >= 0)
            editor_.EditField(*this, row);
        break;
    case ListNotifyCode::Click:
    case ListNotifyCode::RightClick:
        if (editor_.GetCheckMode()) {
            // The hit test uses the height of the click, so a click beside the columns still ticks
            // that row.
            const int hit = ListViewHitTest(list_, nullptr);
            if (hit >= 0) {
                // The mark shown and the mark held by the form are switched together; changing one
                // alone would commit something other than what the user sees.
                ListViewToggleCheck(list_, hit);
                form_.ToggleCheck(hit);
            }
        }
        break;
    default:
        break;
    }
}

bool RowEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Answering true below keeps the key from going further, where Enter would press the
            // dialog's default button and close the window.
            editor_.EditField(*this, ListViewSelection(this, kRowEditorListId));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks, commits, then writes back to the source list. Nothing reaches the editor or the source
// list before the whole form has passed the check.
bool RowEditorDialog::ApplyDialog()
{
    const RowEditorProblem problem = form_.CheckOk(editor_.UniqueTest(), nullptr);
    // Done whatever the outcome, so that the list agrees with the form before a message appears.
    ShowLineValues();
    if (problem.Refused()) {
        ShowProblem(this, problem);
        return false;
    }
    form_.Commit(editor_);
    if (!editor_.IsListRow())
        return true;
    QWidget* source = editor_.GetDialog();
    // The row is kept in a variable, so that all texts and the selection below go to the same row.
    const int row = ListViewSelection(source, editor_.GetListId());
    const std::vector<std::pair<int, std::string>> texts = form_.SourceRowTexts();
    if (row < 0 || texts.empty())
        return true;
    for (const auto& [column, text] : texts)
        ListViewSetText(source, editor_.GetListId(), row, column, text);
    ListViewSelect(source, editor_.GetListId(), row);
    return true;
}

// A refused form leaves the window open with its values, ready for another try.
void RowEditorDialog::accept()
{
    if (ApplyDialog())
        done(QDialog::Accepted);
}

void RowEditorDialog::reject()
{
    // The base class is not called: whether the window closes is left to the question, which is
    // told if the form has changes.
    QtUserInteraction ui(this);
    (void)ConfirmDiscardChanges(this, &ui, kRowEditorOkId, form_.Changed());
}

bool RunFreeRowEditor(QWidget* owner, const std::vector<FreeRowField>& fields, const char* title)
{
    // The negated count is the id for free fields: four fields give -4. An empty vector gives 0,
    // hence no fields, and Run then answers 0 without opening a window.
    ListRowEditor editor(owner, -static_cast<int>(fields.size()));
    if (title != nullptr)
        editor.SetTitles(title, "", "");
    for (size_t i = 0; i < fields.size(); ++i) {
        const int f = static_cast<int>(i);
        const FreeRowField& field = fields[i];
        editor.SetFieldName(f, field.name);
        editor.SetValueKind(f, field.kind);
        if (field.kind == kRowValueText)
            editor.SetForbiddenChars(f, ";");
        if (field.maxLength > 0)
            editor.SetMaxLength(f, field.maxLength);
        if (!field.choices.empty())
            editor.SetChoiceArray(f, field.choices);
        if (field.upperCase)
            editor.SetUpperCase(f, true);
        editor.SetRequired(f, field.required);
        if (field.readOnly)
            editor.SetReadOnly(f);
        // The pointer of a read-only field is not followed, here or after the run, so it may be
        // null; for the other fields it must point to a string.
        editor.SetValue(f, field.readOnly ? std::string() : *field.value);
    }
    if (editor.Run() != 1)
        return false;
    // The caller's strings are written only after OK, so Cancel leaves all of them unchanged.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].readOnly)
            *fields[i].value = editor.GetValue(static_cast<int>(i));
    return true;
}

}  // namespace vexa
