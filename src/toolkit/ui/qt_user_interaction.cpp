// src/toolkit/ui/qt_user_interaction.cpp: message boxes, status forwarding and busy-popup polling over Qt.
#include "toolkit/ui/qt_user_interaction.h"

#include <dirent.h>

#include <utility>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "platform/clock.h"
#include "platform/text_codec.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_choice_dialog.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/messages_window.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

StatusSink* statusSink = nullptr;

struct ButtonKind {
    QMessageBox::StandardButton button;
    Answer answer;
};

std::vector<ButtonKind> ButtonsOf(MessageStyle style)
{
    using B = QMessageBox;
    switch (style & kButtonsMask) {
    case kButtonsOkCancel: return {{B::Ok, Answer::Ok}, {B::Cancel, Answer::Cancel}};
    case kButtonsAbortRetryIgnore:
        return {{B::Abort, Answer::Abort}, {B::Retry, Answer::Retry}, {B::Ignore, Answer::Ignore}};
    case kButtonsYesNoCancel: return {{B::Yes, Answer::Yes}, {B::No, Answer::No}, {B::Cancel, Answer::Cancel}};
    case kButtonsYesNo: return {{B::Yes, Answer::Yes}, {B::No, Answer::No}};
    case kButtonsRetryCancel: return {{B::Retry, Answer::Retry}, {B::Cancel, Answer::Cancel}};
    default: return {{B::Ok, Answer::Ok}};
    }
}

QMessageBox::Icon IconOf(MessageStyle style)
{
    switch (style & kIconMask) {
    case kIconStop: return QMessageBox::Critical;
    case kIconQuestion: return QMessageBox::Question;
    case kIconExclamation: return QMessageBox::Warning;
    case kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// 0, 1 or 2 for the first, second or third button.
int DefaultButtonIndex(MessageStyle style)
{
    switch (style & kDefaultButtonMask) {
    case kDefaultButton2: return 1;
    case kDefaultButton3: return 2;
    default: return 0;
    }
}

// The window a message box belongs to: the modal window the user works in when there is one (a box
// asked by an editor opens over that editor, not over the window that started it), else the owner.
QWidget* BoxOwner(QWidget* owner)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->isVisible() ? modal : owner;
}

void PrepareBox(QMessageBox& box, std::string_view caption, std::string_view text)
{
    box.setWindowTitle(ShownToQt(caption));
    box.setText(ShownToQt(text));
    box.setTextFormat(Qt::PlainText);
    // Every box is application-modal; the system-modal boxes of the classic program too.
    box.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

QString ToQt(std::string_view text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::string FromQt(const QString& text)
{
    return Utf8ToCp1252(text.toStdString());
}

QString PathToQt(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string PathFromQt(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool PathFromQtChecked(const QString& shown, std::string& path, bool newName)
{
    path.clear();
    const QChar replacement(0xFFFD);
    if (!shown.contains(replacement)) {
        path = PathFromQt(shown);
        return true;
    }
    const QStringList parts = shown.split(QLatin1Char('/'));
    std::string bytes;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            bytes += '/';
        const QString& part = parts[i];
        if (!part.contains(replacement)) {
            bytes += PathFromQt(part);
            continue;
        }
        // The names of the folder that Qt shows as this part: exactly one may be meant.
        std::vector<std::string> matches;
        const std::string folder = bytes.empty() ? std::string(".") : bytes;
        if (DIR* listing = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(listing)) {
                if (QFile::decodeName(entry->d_name) == part)
                    matches.emplace_back(entry->d_name);
                if (matches.size() > 1)
                    break;
            }
            ::closedir(listing);
        }
        if (matches.empty() && newName && i + 1 == parts.size()) {
            bytes += PathFromQt(part);
            continue;
        }
        if (matches.size() != 1)
            return false;
        bytes += matches.front();
    }
    path = std::move(bytes);
    return true;
}

void ReportUnreachableName(QWidget* owner, const QString& shown)
{
    QtUserInteraction ui(owner);
    (void)ui.ShowMessage("Vexa-9",
                         "'" + PathFromQt(shown) +
                             "' cannot be opened from here: its name holds bytes that are not UTF-8, and the folder "
                             "holds no name or more than one name shown this way. Rename the file and open it again.",
                         kButtonsOk | kIconExclamation);
}

namespace {

constexpr const char* kStoredPathProperty = "vexaStoredPath";
constexpr const char* kShownPathProperty = "vexaShownPath";

}  // namespace

void SetPathField(QLineEdit* field, std::string_view stored)
{
    field->setText(PathToQt(stored));
    field->setProperty(kStoredPathProperty, QByteArray(stored.data(), static_cast<qsizetype>(stored.size())));
    field->setProperty(kShownPathProperty, field->text());  // as the field took it (cut to its length)
}

std::string PathOfField(const QLineEdit* field)
{
    const QVariant shown = field->property(kShownPathProperty);
    if (shown.isValid() && field->text() == shown.toString())
        return field->property(kStoredPathProperty).toByteArray().toStdString();
    return PathFromQt(field->text());
}

QString ShownToQt(std::string_view text)
{
    return QString::fromStdString(ShownTextToUtf8(text));
}

void SetStatusSink(StatusSink* sink)
{
    statusSink = sink;
}

StatusSink* CurrentStatusSink()
{
    return statusSink;
}

void BuildMessageBox(QMessageBox& box, MessageStyle style, std::vector<Answer>* answers)
{
    const std::vector<ButtonKind> kinds = ButtonsOf(style);
    std::vector<QPushButton*> buttons;
    for (const ButtonKind& kind : kinds) {
        buttons.push_back(box.addButton(kind.button));
        if (answers)
            answers->push_back(kind.answer);
    }
    box.setIcon(IconOf(style));
    const int defaultIndex = DefaultButtonIndex(style);
    box.setDefaultButton(buttons[static_cast<size_t>(defaultIndex) < buttons.size() ? defaultIndex : 0]);
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].answer == Answer::Cancel || kinds.size() == 1)
            box.setEscapeButton(buttons[i]);
}

QtUserInteraction::QtUserInteraction(QWidget* owner)
    : owner_(owner),
      clock_(CoarseMilliseconds)
{
}

QtUserInteraction::~QtUserInteraction()
{
    for (; waitCursors_ > 0; --waitCursors_)
        QApplication::restoreOverrideCursor();
}

Answer QtUserInteraction::ShowMessage(std::string_view caption, std::string_view text, MessageStyle style)
{
    QMessageBox box(BoxOwner(owner_));
    PrepareBox(box, caption, text);
    BuildMessageBox(box, style, nullptr);
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonKind& kind : ButtonsOf(style))
        if (kind.button == clicked)
            return kind.answer;
    return Answer::None;
}

int QtUserInteraction::ShowMessageWithCaptions(std::string_view caption, std::string_view text, MessageStyle icon,
                                               const std::vector<std::string>& buttonCaptions)
{
    QMessageBox box(BoxOwner(owner_));
    PrepareBox(box, caption, text);
    box.setIcon(IconOf(icon));
    std::vector<QPushButton*> buttons;
    for (const std::string& words : buttonCaptions) {
        // A button worded "Cancel" answers Esc, as the standard Cancel button would.
        const bool isCancel = ToQt(words).remove(QLatin1Char('&')) == QStringLiteral("Cancel");
        buttons.push_back(box.addButton(ToQt(words), isCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
        if (isCancel)
            box.setEscapeButton(buttons.back());
    }
    if (buttons.empty())
        buttons.push_back(box.addButton(QMessageBox::Ok));
    const size_t defaultIndex = static_cast<size_t>(DefaultButtonIndex(icon));
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);
    box.exec();
    for (size_t i = 0; i < buttons.size() && i < buttonCaptions.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i) + 1;
    return 0;
}

void QtUserInteraction::Beep()
{
    QApplication::beep();
}

void QtUserInteraction::SetStatusText(int part, std::string_view text)
{
    if (statusSink)
        statusSink->ShowStatusText(part, text);
}

void QtUserInteraction::SetBusyText(std::string_view text)
{
    SetCancelText(owner_, text);
}

void QtUserInteraction::SetProgress(int percent)
{
    if (statusSink)
        statusSink->ShowStatusProgress(percent);
    // A negative value ends the status bar's bar; the popup's stays with the popup.
    if (percent >= 0)
        SetCancelProgress(percent);
}

void QtUserInteraction::SetWaitCursor(bool on)
{
    if (on) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++waitCursors_;
    } else if (waitCursors_ > 0) {
        QApplication::restoreOverrideCursor();
        --waitCursors_;
    }
}

void QtUserInteraction::SetPollClock(PollClock clock)
{
    clock_ = std::move(clock);
    polled_ = false;
}

bool QtUserInteraction::PollDue()
{
    const std::int64_t now = clock_();
    if (polled_ && now - lastPoll_ < kBusyPollMilliseconds)
        return false;
    lastPoll_ = now;
    polled_ = true;
    return true;
}

void QtUserInteraction::Pump()
{
    if (owner_ && PollDue())
        PumpCancelWindowMessages(owner_);
}

bool QtUserInteraction::CancelRequested()
{
    if (owner_ == nullptr)
        return false;
    const CancelWindow& state = TheCancelWindow();
    if (!PollDue() && !state.cancelRequested && !state.escapePressed)
        return false;
    return CheckCancel(owner_) == 1;
}

bool QtUserInteraction::AskText(std::string_view caption, std::string_view prompt, std::string& text)
{
    // Over the window that asks, as a message box goes: an editor in front of the owner asks through it.
    QInputDialog dialog(BoxOwner(owner_));
    dialog.setWindowTitle(ShownToQt(caption));
    dialog.setLabelText(ShownToQt(prompt));
    dialog.setTextValue(ToQt(text));
    // Wide enough that the title bar shows the whole caption.
    dialog.setMinimumWidth(TitleBarWidth(&dialog, dialog.windowTitle()));
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok)
        text = FromQt(dialog.textValue());
    return ok;
}

bool QtUserInteraction::AskChoice(std::string_view prompt, const std::vector<std::string>& choices, int& index)
{
    if (choices.empty())
        return false;
    const int chosen = EnterChoice(owner_, 0, nullptr, index, prompt, choices);
    if (chosen < 0)
        return false;
    index = chosen;
    return true;
}

bool QtUserInteraction::AskListChoice(std::string_view caption, std::string_view text,
                                      const std::vector<std::string>& choices, int& index)
{
    ListChoiceDialog dialog(owner_, caption, text, choices, index);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    index = dialog.ChosenIndex();
    return true;
}

bool QtUserInteraction::ShowTextFile(std::string_view title, std::string_view heading, const std::string& path)
{
    return ShowMessagesTextFile(owner_, std::string(title), std::string(heading), path) == 1;
}

bool QtUserInteraction::AskTicks(std::string_view title, std::string_view firstHeading,
                                 std::string_view secondHeading, const std::vector<std::string>& names,
                                 const std::vector<std::string>& values, std::vector<bool>& ticked)
{
    const int count = static_cast<int>(names.size());
    if (count < 1 || values.size() != names.size() || ticked.size() != names.size())
        return false;
    ListRowEditor editor(owner_, -count);
    editor.SetTitles(title, firstHeading, secondHeading);
    editor.SetCheckMode(true, kBitmapCheckBoxes, 16, 16, 255);
    for (int field = 0; field < count; ++field) {
        const auto at = static_cast<size_t>(field);
        editor.SetFieldName(field, names[at]);
        editor.SetValue(field, values[at]);
        editor.SetChecked(field, ticked[at]);
    }
    if (editor.Run() != 1)
        return false;
    for (int field = 0; field < count; ++field)
        ticked[static_cast<size_t>(field)] = editor.IsChecked(field);
    return true;
}

}  // namespace vexa
