// src/toolkit/ui/enter_value_box.h: the small modal box that asks for one value, and its entry points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QDialog>

#include "toolkit/value_box_rules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vexa {

// Every entry point takes the owner window and an anchor, then the value and the prompt (the box's
// title; "Enter Value" when empty). Anchor 0: the box opens at the centre of the screen. -N: it opens
// at the owner's control N and shows the caller's value. +N: it opens at control N and takes its first
// value from that control (first form: the selected entry of list box N, the box not opening at all
// when nothing is selected; second form: the control's text). The boxes answer 1 for OK and 0 for
// Cancel (the choice boxes the chosen index, or -1); an answer of 0 or -1 leaves the value unchanged.
// A box that cannot be made (a buffer size below 1) answers the same without opening.

/// Control ids of the box.
inline constexpr int kValueFieldId = 101;
inline constexpr int kValueLockId = 102;

/// Everything one box needs; the entry points fill it.
struct ValueBoxSetup {
    ValueBoxForm form = ValueBoxForm::Second;
    ValueKind kind = ValueKind::Text;
    std::string title;              // shown as given (ValueBoxTitle makes the default)
    int anchor = 0;                 // control id of the owner next to which the box opens; sign ignored
    std::string firstValue;         // shown in the value field, cut to editLimit
    int editLimit = kFirstFormBufferSize;
    bool requireNonEmpty = false;   // OK enabled only while the field holds text
    std::vector<std::string> choices;
    int firstChoice = -1;           // see InitialChoiceIndex
};

/// The input box; the entry points below build and run it.
class EnterValueBox : public QDialog {
    Q_OBJECT
public:
    EnterValueBox(QWidget* owner, ValueBoxSetup setup);

    /// After OK: the value (checked, blanks removed from numbers of the second form; the chosen
    /// entry's text for a choice) and the chosen index (-1 when none).
    [[nodiscard]] const std::string& Value() const { return value_; }
    [[nodiscard]] int ChoiceIndex() const { return choiceIndex_; }

    void accept() override;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildLayout();
    void InitDialog();
    void PlaceBox();
    [[nodiscard]] bool ApplyDialog();
    void OnValueEdited();
    void OnLockClicked(bool checked);

    ValueBoxSetup setup_;
    QLineEdit* valueField_ = nullptr;
    QComboBox* choiceField_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QCheckBox* lockBox_ = nullptr;
    std::string value_;
    int choiceIndex_ = -1;
};

// ---- First form (values of at most 100 characters) ---------------------------------------------------

/// An integer ("%d"); OK only for a whole number within the 32-bit range.
int InputBoxInteger(QWidget* owner, int anchor, int& value, std::string_view prompt);
/// A floating-point number kept as text in |buffer| of |size| bytes: at most size - 1 (and 100)
/// characters are accepted and returned.
int InputBoxFloatText(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt);
/// A text into |buffer| of |size| bytes, limited as InputBoxFloatText.
int InputBoxStringBuf(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt);
/// A text of at most |maximum| characters (below 1: 100; never more than 100).
int InputBoxString(QWidget* owner, int anchor, std::string& value, int maximum, std::string_view prompt);

// ---- Second form (values of any length) ---------------------------------------------------------------

/// An integer; blanks are removed before the check; within -2147483648..2147483647.
int EnterInteger(QWidget* owner, int anchor, int& value, std::string_view prompt);
/// An integer kept as text (blanks removed) in |buffer| of |size| bytes (at most size - 1 characters).
int EnterIntegerTextBuf(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt);
/// An integer kept as text, up to the larger of 999 characters and the current length.
int EnterIntegerText(QWidget* owner, int anchor, std::string& value, std::string_view prompt);
/// An integer kept as text of at most |maximum| characters (0: the larger of 16 and the current length).
int EnterIntegerTextMax(QWidget* owner, int anchor, std::string& value, int maximum, std::string_view prompt);
/// A floating-point number kept as text (blanks removed) in |buffer| of |size| bytes.
int EnterFloatTextBuf(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt);
/// A floating-point number kept as text, up to the larger of 999 characters and the current length.
int EnterFloatText(QWidget* owner, int anchor, std::string& value, std::string_view prompt);
/// A text as typed into |buffer| of |size| bytes (at most size - 1 characters).
int EnterStringBuf(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt);
/// A text as typed, of at most |maximum| characters (below 1: the larger of 999 and the current length).
int EnterString(QWidget* owner, int anchor, std::string& value, int maximum, std::string_view prompt);
/// A string of '0' and '1' digits, asked for again (starting from the rejected text) until it is one;
/// blanks are dropped, and with |maximum| above 0 '0' digits go in front up to that length.
int EnterBinaryString(QWidget* owner, int anchor, std::string& value, int maximum, std::string_view prompt);

/// One entry of the choices that |lists| hold (each list split at line feeds; see SplitChoiceLists).
/// Without |buffer|, |sizeOrIndex| is the entry to start on; with it, |sizeOrIndex| is the buffer's
/// size, the box starts on the entry equal to the buffer's text and OK writes the chosen entry back
/// (cut to size - 1 characters; nothing for a size below 1). Answers the chosen index, -1 on Cancel
/// and, without any entry, at once.
int EnterChoice(QWidget* owner, int anchor, char* buffer, int sizeOrIndex, std::string_view prompt,
                const std::vector<std::string>& lists);
/// One entry of |lists|, starting on the entry equal to |*value| (entry 0 when none or without a
/// value); OK writes the chosen entry into |*value| when given. Answers the index, -1 on Cancel.
int EnterChoiceText(QWidget* owner, int anchor, std::string* value, std::string_view prompt,
                    const std::vector<std::string>& lists);
/// EnterChoiceText over the entries of |choices|.
int EnterChoiceFromArray(QWidget* owner, int anchor, std::string& value, const std::vector<std::string>& choices,
                         std::string_view prompt);

/// The next second-form box enables OK only while its field holds text; cleared when that box ends.
void RequireNonEmptyValue(bool require);
/// Whether later second-form boxes show the lock check box (on at start).
void ShowValueBoxLockOption(bool show);

/// The state each form keeps for the whole run: the position lock, the last position and (second
/// form) the lock option and the require-non-empty flag of the next box.
struct ValueBoxFormState {
    bool positionLock = false;
    bool hasLastPosition = false;
    int lastLeft = 0;
    int lastTop = 0;
    bool showLock = true;
    bool requireNonEmpty = false;
};
[[nodiscard]] ValueBoxFormState& ValueBoxState(ValueBoxForm form);
/// Both forms back to their state at start (tests).
void ResetValueBoxStates();

}  // namespace vexa
