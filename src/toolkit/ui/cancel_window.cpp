// src/toolkit/ui/cancel_window.cpp: the busy popup; its pump holds back input while a long operation runs.
#include "toolkit/ui/cancel_window.h"

#include <algorithm>
#include <cstdarg>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "platform/text_format.h"
#include "toolkit/ui/qt_user_interaction.h"

namespace vexa {

namespace {

constexpr const char* kFirstLineCancellable = "Press <ESC> Or Cancel To Abort";
constexpr const char* kFirstLineStandBy = "Please Stand By";
constexpr int kPopupWidth = 250;
constexpr int kPopupHeight = 133;

bool IsCancellable(const CancelWindow& state)
{
    return state.cancelButton != nullptr && state.cancelButton->isEnabled();
}

const char* FirstLine(const CancelWindow& state)
{
    return IsCancellable(state) ? kFirstLineCancellable : kFirstLineStandBy;
}

bool BelongsToPopup(const CancelWindow& state, QObject* target)
{
    if (!state.popup)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(target))
        return widget == state.popup || state.popup->isAncestorOf(widget);
    if (auto* window = qobject_cast<QWindow*>(target))
        return window == state.popup->windowHandle();
    return false;
}

bool IsHeldBackInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::ShortcutOverride: case QEvent::Shortcut:
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: case QEvent::ContextMenu: case QEvent::Drop: case QEvent::DragEnter:
    case QEvent::TabletPress: case QEvent::TabletRelease:
    case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// Installed on the application while the pump runs: everything but paint, mouse moves, title-bar
// and sizing clicks and the popup's own mouse input is thrown away.
class HeldInputFilter : public QObject {
public:
    explicit HeldInputFilter(QWidget* owner) : owner_(owner) {}

    bool eventFilter(QObject* target, QEvent* event) override
    {
        CancelWindow& state = TheCancelWindow();
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress)
            RecordKey(state, static_cast<QKeyEvent*>(event));
        if (type == QEvent::Close && target->isWindowType()) {
            // Alt+F4 and the close box reach the window first and are refused while the operation
            // runs; the program's own close() calls go to the widgets and pass.
            event->ignore();
            return true;
        }
        if (owner_ && owner_->window()->isMinimized())
            return false;
        if (!IsHeldBackInput(type))
            return false;
        const bool keyboard = type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                              type == QEvent::ShortcutOverride || type == QEvent::Shortcut;
        return keyboard || !BelongsToPopup(state, target);
    }

private:
    static void RecordKey(CancelWindow& state, const QKeyEvent* key)
    {
        if (key->isAutoRepeat())
            return;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            state.cancelRequested = true;
        else if (key->key() == Qt::Key_Escape)
            state.escapePressed = true;
    }

    QPointer<QWidget> owner_;
};

// True when |window| belongs to the popup (its own question "Do you really want to cancel?").
bool OwnedByPopup(const CancelWindow& state, const QWidget* window)
{
    for (const QWidget* widget = window; widget != nullptr; widget = widget->parentWidget())
        if (widget == state.popup)
            return true;
    return false;
}

// Installed on the application while the popup is open. The popup stands for work that runs: while a
// modal window asks the user something (save changes? which file?) nothing runs, and an idle popup
// behind the question only hides it. The popup hides while such windows are up and shows again when
// the last of them has gone.
class PromptWatcher : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !target->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(target);
        CancelWindow& state = TheCancelWindow();
        if (!window->isWindow() || !state.popup || OwnedByPopup(state, window))
            return false;
        prompts_.removeIf([](const QPointer<QWidget>& prompt) { return prompt.isNull(); });
        if (type == QEvent::Show && window->isModal() && !prompts_.contains(window)) {
            prompts_.append(window);
            state.popup->hide();
        } else if (type == QEvent::Hide && prompts_.removeAll(window) > 0 && prompts_.isEmpty()) {
            state.popup->show();
            state.popup->raise();
            state.popup->repaint();
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> prompts_;
};

PromptWatcher*& ThePromptWatcher()
{
    static PromptWatcher* watcher = nullptr;
    return watcher;
}

void Repaint(QWidget* widget)
{
    if (widget)
        widget->repaint();
}

QWidget* CreatePopup(QWidget* owner, bool cancellable, bool withProgress)
{
    CancelWindow& state = TheCancelWindow();
    auto* popup = new QWidget(owner->window(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    popup->setObjectName(QStringLiteral("CancelWindow"));
    popup->setWindowTitle(QStringLiteral("Operation In Progress"));
    popup->setFixedSize(kPopupWidth, kPopupHeight);
    popup->setCursor(cancellable ? Qt::ArrowCursor : Qt::WaitCursor);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(5, 0, 5, 5);
    state.text = new QLabel(QString::fromLatin1(cancellable ? kFirstLineCancellable : kFirstLineStandBy), popup);
    state.text->setObjectName(QStringLiteral("id%1").arg(kCancelTextId));
    state.text->setAlignment(Qt::AlignCenter);
    state.text->setWordWrap(true);
    layout->addWidget(state.text, 1);
    state.progress = nullptr;
    if (withProgress) {
        state.progress = new QProgressBar(popup);
        state.progress->setObjectName(QStringLiteral("id%1").arg(kCancelProgressId));
        state.progress->setRange(0, 100);
        state.progress->setTextVisible(false);
        state.progress->setFixedHeight(10);
        layout->addWidget(state.progress);
    }
    state.cancelButton = nullptr;
    if (cancellable) {
        state.cancelButton = new QPushButton(QStringLiteral("Cancel"), popup);
        state.cancelButton->setObjectName(QStringLiteral("id%1").arg(kCancelButtonId));
        state.cancelButton->setFixedSize(std::max(56, state.cancelButton->sizeHint().width()), 23);
        QObject::connect(state.cancelButton, &QPushButton::pressed, [] { TheCancelWindow().cancelRequested = true; });
        layout->addWidget(state.cancelButton, 0, Qt::AlignHCenter);
    }
    return popup;
}

void PlaceOverOwner(QWidget* popup, QWidget* owner)
{
    const QRect area = owner->window()->frameGeometry();
    popup->move(area.center() - QPoint(popup->width() / 2, popup->height() / 2));
}

void ClosePopup()
{
    CancelWindow& state = TheCancelWindow();
    delete ThePromptWatcher();  // an event filter removes itself as it goes
    ThePromptWatcher() = nullptr;
    delete state.popup.data();
    state.popup = nullptr;
    state.text = nullptr;
    state.cancelButton = nullptr;
    state.progress = nullptr;
}

}  // namespace

CancelWindow& TheCancelWindow()
{
    static CancelWindow state;
    return state;
}

int ShowCancelWindow(QWidget* owner, int mode, int withProgress)
{
    CancelWindow& state = TheCancelWindow();
    const bool wasOpen = !state.popup.isNull();
    if (mode == 0) {
        ClosePopup();
        return wasOpen ? 1 : 0;
    }
    if (owner == nullptr || wasOpen)
        return 1;
    QWidget* popup = CreatePopup(owner, mode > 0, withProgress != 0);
    state.popup = popup;
    if (state.progress)
        SetCancelProgress(0);
    PlaceOverOwner(popup, owner);
    popup->show();
    popup->raise();
    popup->repaint();  // its text at once, before the work keeps the program from painting
    if (ThePromptWatcher() == nullptr) {
        ThePromptWatcher() = new PromptWatcher;
        QCoreApplication::instance()->installEventFilter(ThePromptWatcher());
    }
    // An Esc typed before the popup opened does not count.
    state.escapePressed = false;
    return 0;
}

void SetCancelWindowTitle(QWidget* owner, std::string_view title)
{
    CancelWindow& state = TheCancelWindow();
    if (!state.popup)
        return;
    state.popup->setWindowTitle(title.empty() ? QStringLiteral("Operation in Progress") : ShownToQt(title));
    Repaint(state.popup);
    PumpCancelWindowMessages(owner);
}

void SetCancelText(QWidget* owner, std::string_view text)
{
    CancelWindow& state = TheCancelWindow();
    if (!state.popup || !state.text)
        return;
    QString shown = QString::fromLatin1(FirstLine(state));
    if (!text.empty())
        shown += QStringLiteral("\n\n") + ShownToQt(text);
    state.text->setText(shown);
    Repaint(state.popup);
    PumpCancelWindowMessages(owner);
}

void FormatCancelText(QWidget* owner, const char* format, ...)
{
    std::string text;
    if (format != nullptr && *format != '\0') {
        va_list arguments;
        va_start(arguments, format);
        text = FormatTextV(format, arguments);
        va_end(arguments);
    }
    SetCancelText(owner, text);
}

std::string GetCancelText()
{
    const CancelWindow& state = TheCancelWindow();
    if (!state.popup || !state.text)
        return {};
    const std::string text = FromQt(state.text->text());
    const std::string first = FirstLine(state);
    const size_t at = text.find(first);
    if (at == std::string::npos)
        return text;
    std::string rest = text.substr(at + first.size());
    const size_t begin = rest.find_first_not_of('\n');
    if (begin == std::string::npos)
        return {};
    const size_t end = rest.find_last_not_of('\n');
    return rest.substr(begin, end - begin + 1);
}

void SetCancelProgress(int percent)
{
    CancelWindow& state = TheCancelWindow();
    if (!state.progress)
        return;
    state.progress->setValue(std::clamp(percent, 0, 100));
    Repaint(state.popup);
    PumpCancelWindowMessages(state.popup);
}

void PumpCancelWindowMessages(QWidget* owner)
{
    if (owner == nullptr)
        return;
    HeldInputFilter filter(owner);
    QCoreApplication::instance()->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&filter);
}

int CheckCancel(QWidget* owner)
{
    if (owner == nullptr)
        return 0;
    PumpCancelWindowMessages(owner);
    CancelWindow& state = TheCancelWindow();
    if (QApplication::activeWindow() == nullptr)
        return 0;  // in the background: the request waits until the program is active again
    if (!state.escapePressed && !state.cancelRequested) {
        if (state.popup)
            state.popup->update();  // asked after every item: a coalesced repaint, not a forced one
        return 0;
    }
    state.cancelRequested = false;
    Answer answer = Answer::No;
    if (IsCancellable(state) || !state.popup) {
        QtUserInteraction asker(state.popup ? state.popup.data() : nullptr);
        asker.Beep();
        answer = asker.ShowMessage("Cancel Operation", "Do you really want to cancel?",
                                   kButtonsYesNo | kIconQuestion | kDefaultButton2);
    }
    state.escapePressed = false;
    if (answer == Answer::Yes)
        return 1;
    Repaint(owner);
    Repaint(state.popup);
    return 0;
}

std::string DateTimeText(std::time_t when)
{
    std::tm local {};
    if (::localtime_r(&when, &local) == nullptr)
        return {};
    return FormatText("%2.2d/%2.2d/%4.4d %2.2d:%2.2d:%2.2d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                      local.tm_hour, local.tm_min, local.tm_sec);
}

void NowDateTimeText(std::string& text, std::time_t* now)
{
    const std::time_t when = std::time(nullptr);
    text = DateTimeText(when);
    if (now != nullptr)
        *now = when;
}

void ElapsedTimeText(std::string& text, std::time_t end, std::time_t start)
{
    text.clear();
    if (end < start)
        return;
    const long long seconds = static_cast<long long>(end - start);
    text = FormatText("%2.2lld:%2.2lld:%2.2lld", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

BusyScope::BusyScope(QWidget* owner, int mode, bool withProgress)
    : owner_(owner)
{
    ownsPopup_ = owner != nullptr && ShowCancelWindow(owner, mode, withProgress ? 1 : 0) == 0;
}

BusyScope::~BusyScope()
{
    if (ownsPopup_)
        ShowCancelWindow(owner_, 0, 0);
}

}  // namespace vexa
