// src/toolkit/ui/enter_value_box.cpp: the value input box, its two forms and their entry points.
#include "toolkit/ui/enter_value_box.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>

#include "platform/text_format.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// The width of a dialog frame; the box's width allows for it in the second form.
constexpr int kDialogFrameWidth = 3;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 24;
constexpr int kLockHeight = 15;
constexpr int kLockLeft = 15;
constexpr int kChoiceListHeight = 200;

ValueBoxFormState firstFormState;
ValueBoxFormState secondFormState;

[[nodiscard]] BoxRect ToBoxRect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

// The second form's require-non-empty flag holds for one box only: every second-form call takes it.
[[nodiscard]] bool TakeRequireNonEmpty()
{
    return std::exchange(secondFormState.requireNonEmpty, false);
}

// The first value a positive anchor gives. False when the box must not open: a first-form anchor
// list box without a selection.
[[nodiscard]] bool AnchorFirstValue(QWidget* owner, ValueBoxForm form, int anchor, std::string& first)
{
    if (anchor <= 0)
        return true;
    if (form == ValueBoxForm::First)
        return GetListText(owner, anchor, -1, first, 0) >= 0;
    first = ControlText(owner, anchor);
    return true;
}

// Runs one box; on OK |value| (and |index|) receive what the user chose.
[[nodiscard]] bool RunBox(QWidget* owner, ValueBoxSetup setup, std::string& value, int* index = nullptr)
{
    EnterValueBox box(owner, std::move(setup));
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.Value();
    if (index)
        *index = box.ChoiceIndex();
    return true;
}

[[nodiscard]] ValueBoxSetup MakeSetup(ValueBoxForm form, ValueKind kind, int anchor, std::string first, int limit,
                                      std::string_view prompt)
{
    ValueBoxSetup setup;
    setup.form = form;
    setup.kind = kind;
    setup.title = ValueBoxTitle(prompt);
    setup.anchor = anchor;
    setup.firstValue = std::move(first);
    setup.editLimit = limit;
    return setup;
}

// |text| into |buffer| of |size| bytes: at most size - 1 characters and the closing NUL.
void CopyToBuffer(const std::string& text, char* buffer, int size)
{
    const size_t kept = std::min(text.size(), static_cast<size_t>(size - 1));
    text.copy(buffer, kept);
    buffer[kept] = '\0';
}

// A first-form box over a caller's buffer (floating point or text).
int RunFirstFormBuffer(QWidget* owner, int anchor, char* buffer, int size, ValueKind kind, std::string_view prompt)
{
    if (buffer == nullptr || size < 1)
        return 0;
    std::string first(buffer, ::strnlen(buffer, static_cast<size_t>(size)));
    if (!AnchorFirstValue(owner, ValueBoxForm::First, anchor, first))
        return 0;
    const int limit = std::min(size - 1, kFirstFormBufferSize);
    std::string value;
    if (!RunBox(owner, MakeSetup(ValueBoxForm::First, kind, anchor, std::move(first), limit, prompt), value))
        return 0;
    CopyToBuffer(value, buffer, size);
    return 1;
}

// A second-form box over a text value of at most |limit| characters.
int RunSecondForm(QWidget* owner, int anchor, std::string& value, int limit, ValueKind kind, std::string_view prompt)
{
    ValueBoxSetup setup = MakeSetup(ValueBoxForm::Second, kind, anchor, value, limit, prompt);
    setup.requireNonEmpty = TakeRequireNonEmpty();
    if (!AnchorFirstValue(owner, ValueBoxForm::Second, anchor, setup.firstValue))
        return 0;
    std::string typed;
    if (!RunBox(owner, std::move(setup), typed))
        return 0;
    value = std::move(typed);
    return 1;
}

// A second-form box over a caller's buffer.
int RunSecondFormBuffer(QWidget* owner, int anchor, char* buffer, int size, ValueKind kind, std::string_view prompt)
{
    if (buffer == nullptr || size < 1) {
        (void)TakeRequireNonEmpty();
        return 0;
    }
    std::string value(buffer, ::strnlen(buffer, static_cast<size_t>(size)));
    if (!RunSecondForm(owner, anchor, value, size - 1, kind, prompt))
        return 0;
    CopyToBuffer(value, buffer, size);
    return 1;
}

[[nodiscard]] int OpenLength(const std::string& value)
{
    return std::max(kSecondFormOpenLength, static_cast<int>(value.size()));
}

// A choice box over |choices|; |current| selects by text when |firstIndex| is below 0.
int RunChoice(QWidget* owner, int anchor, std::vector<std::string> choices, int firstIndex, std::string current,
              std::string_view prompt, std::string& chosen)
{
    (void)TakeRequireNonEmpty();
    if (choices.empty())
        return -1;
    ValueBoxSetup setup = MakeSetup(ValueBoxForm::Second, ValueKind::Choice, anchor, std::move(current), 0, prompt);
    if (!AnchorFirstValue(owner, ValueBoxForm::Second, anchor, setup.firstValue))
        return -1;
    setup.choices = std::move(choices);
    setup.firstChoice = firstIndex;
    int index = -1;
    if (!RunBox(owner, std::move(setup), chosen, &index))
        return -1;
    return index;
}

}  // namespace

ValueBoxFormState& ValueBoxState(ValueBoxForm form)
{
    return form == ValueBoxForm::First ? firstFormState : secondFormState;
}

void ResetValueBoxStates()
{
    firstFormState = ValueBoxFormState{};
    secondFormState = ValueBoxFormState{};
}

void RequireNonEmptyValue(bool require)
{
    secondFormState.requireNonEmpty = require;
}

void ShowValueBoxLockOption(bool show)
{
    secondFormState.showLock = show;
}

// ---- The box -----------------------------------------------------------------------------------------

EnterValueBox::EnterValueBox(QWidget* owner, ValueBoxSetup setup) : QDialog(owner), setup_(std::move(setup))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(ToQt(setup_.title));
    BuildLayout();
    InitDialog();
    PlaceBox();
    if (valueField_)
        connect(valueField_, &QLineEdit::textChanged, this, &EnterValueBox::OnValueEdited);
    connect(okButton_, &QPushButton::clicked, this, &EnterValueBox::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &EnterValueBox::reject);
    if (lockBox_)
        connect(lockBox_, &QCheckBox::clicked, this, &EnterValueBox::OnLockClicked);
}

void EnterValueBox::BuildLayout()
{
    const QFontMetrics metrics(font());
    const int titleHeight = metrics.height();
    const bool showLock = setup_.form == ValueBoxForm::First || ValueBoxState(setup_.form).showLock;
    if (showLock)
        lockBox_ = WithId(new QCheckBox(ToQt(kValueBoxLockCaption), this), kValueLockId);
    // The title is shown in the title bar, in the window system's (bold) caption font and beside the
    // bar's icon and buttons: measured so, the whole prompt shows. The lock's caption shows whole too.
    const int titleWidth = TitleBarWidth(this, ToQt(setup_.title));
    const int lockWidth = lockBox_ ? kLockLeft + lockBox_->sizeHint().width() + kLockLeft : 0;
    const int width = std::max(ValueBoxWidth(setup_.form, titleWidth, metrics.maxWidth(), kDialogFrameWidth), lockWidth);
    const int margin = ValueBoxEditMargin(setup_.kind);

    QWidget* field = nullptr;
    if (setup_.kind == ValueKind::Choice) {
        choiceField_ = WithId(new QComboBox(this), kValueFieldId);
        choiceField_->setMaxVisibleItems(std::max(1, kChoiceListHeight / std::max(1, titleHeight)));
        field = choiceField_;
    } else {
        valueField_ = WithId(new QLineEdit(this), kValueFieldId);
        field = valueField_;
    }
    // A field taller than the title's line (the style's frame) moves everything below it down.
    const int fieldHeight = std::max(titleHeight + 5, field->sizeHint().height());
    const int shift = fieldHeight - (titleHeight + 5);
    field->setGeometry(margin, 5, width - 2 * margin, fieldHeight);

    okButton_ = WithId(new QPushButton(QStringLiteral("OK"), this), 1);
    cancelButton_ = WithId(new QPushButton(QStringLiteral("Cancel"), this), 2);
    const int buttonHeight = std::max(kButtonHeight, okButton_->sizeHint().height());
    // Wide enough for both captions in the style's font; the gap between them stays.
    const int buttonWidth =
        std::max({kButtonWidth, okButton_->sizeHint().width(), cancelButton_->sizeHint().width()});
    const int buttonsTop = titleHeight + 20 + shift;
    okButton_->setGeometry(width / 2 - 15 - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
    cancelButton_->setGeometry(width / 2 + 10, buttonsTop, buttonWidth, buttonHeight);
    okButton_->setDefault(true);
    okButton_->setAutoDefault(true);
    cancelButton_->setAutoDefault(false);

    int height = titleHeight + 60 + shift + (buttonHeight - kButtonHeight);
    if (lockBox_) {
        const int lockHeight = std::max(kLockHeight, lockBox_->sizeHint().height());
        lockBox_->setGeometry(kLockLeft, buttonsTop + 30 + (buttonHeight - kButtonHeight), width - 20, lockHeight);
        height += lockHeight;
    }
    setFixedSize(width, height);
    setTabOrder(field, okButton_);
    setTabOrder(okButton_, cancelButton_);
    if (lockBox_)
        setTabOrder(cancelButton_, lockBox_);
}

void EnterValueBox::InitDialog()
{
    if (choiceField_) {
        for (const std::string& choice : setup_.choices)
            choiceField_->addItem(ToQt(choice));
        choiceField_->setCurrentIndex(InitialChoiceIndex(setup_.choices, setup_.firstChoice, setup_.firstValue));
        choiceField_->setFocus();
    } else {
        valueField_->setMaxLength(std::max(0, setup_.editLimit));
        valueField_->setText(ToQt(setup_.firstValue));
        valueField_->selectAll();
        valueField_->setFocus();
        OnValueEdited();
    }
    if (lockBox_)
        lockBox_->setChecked(ValueBoxState(setup_.form).positionLock);
}

void EnterValueBox::PlaceBox()
{
    QWidget* owner = parentWidget();
    const QWidget* control = setup_.anchor != 0 ? ControlById(owner, std::abs(setup_.anchor)) : nullptr;
    QRect anchorRect;
    if (control)
        anchorRect = QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QScreen* screen = nullptr;
    if (control)
        screen = QGuiApplication::screenAt(anchorRect.center());
    if (screen == nullptr && owner)
        screen = owner->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const BoxRect screenRect = screen ? ToBoxRect(screen->geometry()) : BoxRect{0, 0, 1024, 768};

    const ValueBoxFormState& state = ValueBoxState(setup_.form);
    const bool locked = state.positionLock && state.hasLastPosition;
    const BoxRect anchorBox = ToBoxRect(anchorRect);
    const BoxRect placed = PlaceValueBox(control ? &anchorBox : nullptr, width(), height(), screenRect,
                                         locked ? &state.lastLeft : nullptr, locked ? &state.lastTop : nullptr);
    move(placed.left, placed.top);
    ValueBoxFormState& recorded = ValueBoxState(setup_.form);
    recorded.lastLeft = placed.left;
    recorded.lastTop = placed.top;
    recorded.hasLastPosition = true;
}

void EnterValueBox::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    ValueBoxFormState& state = ValueBoxState(setup_.form);
    state.lastLeft = pos().x();
    state.lastTop = pos().y();
    state.hasLastPosition = true;
}

void EnterValueBox::OnValueEdited()
{
    if (setup_.requireNonEmpty && valueField_)
        okButton_->setEnabled(!valueField_->text().isEmpty());
}

void EnterValueBox::OnLockClicked(bool checked)
{
    ValueBoxState(setup_.form).positionLock = checked;
}

bool EnterValueBox::ApplyDialog()
{
    if (choiceField_) {
        choiceIndex_ = choiceField_->currentIndex();
        value_ = choiceIndex_ >= 0 ? FromQt(choiceField_->itemText(choiceIndex_)) : std::string();
        return true;
    }
    std::string text = FromQt(valueField_->text());
    const std::string problem = CheckValueBoxEntry(setup_.form, setup_.kind, text);
    if (!problem.empty()) {
        QtUserInteraction ui(this);
        (void)ui.ShowMessage(kValueBoxErrorTitle, problem, kButtonsOk | kIconInformation);
        valueField_->setFocus();
        valueField_->selectAll();
        return false;
    }
    value_ = std::move(text);
    return true;
}

void EnterValueBox::accept()
{
    if (!okButton_->isEnabled() || !ApplyDialog())
        return;
    QDialog::accept();
}

// ---- First form ----------------------------------------------------------------------------------------

int InputBoxInteger(QWidget* owner, int anchor, int& value, std::string_view prompt)
{
    std::string first = FormatText("%d", value);
    if (!AnchorFirstValue(owner, ValueBoxForm::First, anchor, first))
        return 0;
    std::string typed;
    if (!RunBox(owner,
                MakeSetup(ValueBoxForm::First, ValueKind::Integer, anchor, std::move(first), kFirstFormBufferSize,
                          prompt),
                typed))
        return 0;
    value = ValueBoxIntegerValue(typed);
    return 1;
}

int InputBoxFloatText(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt)
{
    return RunFirstFormBuffer(owner, anchor, buffer, size, ValueKind::Float, prompt);
}

int InputBoxStringBuf(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt)
{
    return RunFirstFormBuffer(owner, anchor, buffer, size, ValueKind::Text, prompt);
}

int InputBoxString(QWidget* owner, int anchor, std::string& value, int maximum, std::string_view prompt)
{
    const int limit = maximum < 1 ? kFirstFormBufferSize : std::min(maximum, kFirstFormBufferSize);
    std::string first = value;
    if (!AnchorFirstValue(owner, ValueBoxForm::First, anchor, first))
        return 0;
    std::string typed;
    if (!RunBox(owner, MakeSetup(ValueBoxForm::First, ValueKind::Text, anchor, std::move(first), limit, prompt),
                typed))
        return 0;
    value = std::move(typed);
    return 1;
}

// ---- Second form ---------------------------------------------------------------------------------------

int EnterInteger(QWidget* owner, int anchor, int& value, std::string_view prompt)
{
    std::string text = FormatText("%d", value);
    if (!RunSecondForm(owner, anchor, text, kSecondFormIntegerLength, ValueKind::Integer, prompt))
        return 0;
    value = ValueBoxIntegerValue(text);
    return 1;
}

int EnterIntegerTextBuf(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt)
{
    return RunSecondFormBuffer(owner, anchor, buffer, size, ValueKind::Integer, prompt);
}

int EnterIntegerText(QWidget* owner, int anchor, std::string& value, std::string_view prompt)
{
    return RunSecondForm(owner, anchor, value, OpenLength(value), ValueKind::Integer, prompt);
}

int EnterIntegerTextMax(QWidget* owner, int anchor, std::string& value, int maximum, std::string_view prompt)
{
    const int limit = maximum > 0 ? maximum : std::max(16, static_cast<int>(value.size()));
    return RunSecondForm(owner, anchor, value, limit, ValueKind::Integer, prompt);
}

int EnterFloatTextBuf(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt)
{
    return RunSecondFormBuffer(owner, anchor, buffer, size, ValueKind::Float, prompt);
}

int EnterFloatText(QWidget* owner, int anchor, std::string& value, std::string_view prompt)
{
    return RunSecondForm(owner, anchor, value, OpenLength(value), ValueKind::Float, prompt);
}

int EnterStringBuf(QWidget* owner, int anchor, char* buffer, int size, std::string_view prompt)
{
    return RunSecondFormBuffer(owner, anchor, buffer, size, ValueKind::Text, prompt);
}

int EnterString(QWidget* owner, int anchor, std::string& value, int maximum, std::string_view prompt)
{
    return RunSecondForm(owner, anchor, value, maximum < 1 ? OpenLength(value) : maximum, ValueKind::Text, prompt);
}

int EnterBinaryString(QWidget* owner, int anchor, std::string& value, int maximum, std::string_view prompt)
{
    std::string copy = value;
    for (int box = anchor;; box = -std::abs(anchor)) {  // a repeated box shows the rejected text
        if (!EnterString(owner, box, copy, maximum, prompt))
            return 0;
        const std::string problem = CheckBinaryStringEntry(copy, maximum);
        if (problem.empty())
            break;
        QtUserInteraction ui(owner);
        (void)ui.ShowMessage(kBinaryStringTitle, problem, kButtonsOk | kIconExclamation);
    }
    value = std::move(copy);
    return 1;
}

int EnterChoice(QWidget* owner, int anchor, char* buffer, int sizeOrIndex, std::string_view prompt,
                const std::vector<std::string>& lists)
{
    std::string current;
    if (buffer != nullptr && sizeOrIndex > 0)
        current.assign(buffer, ::strnlen(buffer, static_cast<size_t>(sizeOrIndex)));
    std::string chosen;
    const int index = RunChoice(owner, anchor, SplitChoiceLists(lists), buffer ? -1 : sizeOrIndex,
                                std::move(current), prompt, chosen);
    if (index >= 0 && buffer != nullptr && sizeOrIndex >= 1)
        CopyToBuffer(chosen, buffer, sizeOrIndex);
    return index;
}

int EnterChoiceText(QWidget* owner, int anchor, std::string* value, std::string_view prompt,
                    const std::vector<std::string>& lists)
{
    std::string chosen;
    const int index =
        RunChoice(owner, anchor, SplitChoiceLists(lists), -1, value ? *value : std::string(), prompt, chosen);
    if (index >= 0 && value != nullptr)
        *value = std::move(chosen);
    return index;
}

int EnterChoiceFromArray(QWidget* owner, int anchor, std::string& value, const std::vector<std::string>& choices,
                         std::string_view prompt)
{
    std::string joined;
    for (const std::string& choice : choices)
        joined += choice + "\n";
    return EnterChoiceText(owner, anchor, &value, prompt, {joined});
}

}  // namespace vexa
