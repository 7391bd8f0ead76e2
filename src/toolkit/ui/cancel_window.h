// src/toolkit/ui/cancel_window.h: the one busy popup of long operations, its held-back input and cancel poll.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vexa {

/// Control ids of the popup (objectName "id<N>").
inline constexpr int kCancelTextId = 1001;
inline constexpr int kCancelButtonId = 2;
inline constexpr int kCancelProgressId = 1002;

/// The busy popup's state: at most one popup in the program.
struct CancelWindow {
    QPointer<QWidget> popup;        // null while no popup is open
    QLabel* text = nullptr;
    QPushButton* cancelButton = nullptr;  // null in the stand-by form
    QProgressBar* progress = nullptr;     // null without a bar
    bool cancelRequested = false;   // set by Cancel or Enter while pumping; cleared by CheckCancel
    bool escapePressed = false;     // Esc seen while pumping since it was last asked
};

/// The program's busy popup.
[[nodiscard]] CancelWindow& TheCancelWindow();

/// Mode >= 1 opens the cancellable popup ("Press <ESC> Or Cancel To Abort", Cancel button), mode < 0
/// the stand-by form ("Please Stand By", no button, Esc and Enter ignored), 0 closes it (with any
/// owner). |withProgress| adds a bar at 0. Answers 1 when a popup was open before the call (a nonzero
/// mode then changes nothing); with a null owner and a nonzero mode answers 1 and shows nothing.
int ShowCancelWindow(QWidget* owner, int mode, int withProgress);

/// The popup's title; an empty text gives "Operation in Progress". Pumps.
void SetCancelWindowTitle(QWidget* owner, std::string_view title);

/// The popup's text: its first line, then "\n\n" and |text| when not empty. Pumps.
void SetCancelText(QWidget* owner, std::string_view text);

/// SetCancelText with the printf text of |format| (null or empty: the first line alone).
void FormatCancelText(QWidget* owner, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// The caller's part of the popup's text; empty when no popup is open.
[[nodiscard]] std::string GetCancelText();

/// Sets the bar to |percent| clamped to 0..100 and pumps; nothing without a bar.
void SetCancelProgress(int percent);

/// Handles the queued events: paint, mouse moves, the popup's own input and title-bar drags pass;
/// other input is thrown away (Enter is recorded as a cancel request and Esc as pressed; window
/// close requests such as Alt+F4 are ignored). Nothing with a null owner.
void PumpCancelWindowMessages(QWidget* owner);

/// 1 when the user asked to stop (Esc, Enter or Cancel) and confirmed "Do you really want to
/// cancel?", else 0. Pumps first. 0 with a null owner, while the program is in the background,
/// and in the stand-by form (which consumes the request without asking).
[[nodiscard]] int CheckCancel(QWidget* owner);

/// |when| in local time as "MM/DD/YYYY hh:mm:ss" (month first, hours 0-23); empty when the time
/// cannot be converted.
[[nodiscard]] std::string DateTimeText(std::time_t when);

/// The local time now as DateTimeText writes it into |text|; |*now|, when given, receives the time
/// used.
void NowDateTimeText(std::string& text, std::time_t* now = nullptr);

/// The time from |start| to |end| as "hh:mm:ss" into |text| (hours not limited to two digits); the
/// empty text when |end| lies before |start|.
void ElapsedTimeText(std::string& text, std::time_t end, std::time_t start);

/// Opens the popup for the scope of a long operation and closes it at the end, unless it was
/// already open (a nested operation shares the outer popup).
class BusyScope {
public:
    BusyScope(QWidget* owner, int mode, bool withProgress);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<QWidget> owner_;
    bool ownsPopup_ = false;
};

}  // namespace vexa
