// src/toolkit/ui/qt_user_interaction.h: the user as core code sees it, over Qt windows (boxes, status, busy popup).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/user_interaction.h"

class QLineEdit;
class QMessageBox;

namespace vexa {

/// Windows-1252 text from the core as a QString (the one conversion at the Qt boundary).
[[nodiscard]] QString ToQt(std::string_view text);
/// A QString as Windows-1252 text for the core; characters without a byte become '?'.
[[nodiscard]] std::string FromQt(const QString& text);

/// A path as the file system names it (its bytes) as a QString, for a file dialog or a field that
/// holds a path. Never ToQt: file names are not Windows-1252 text.
[[nodiscard]] QString PathToQt(std::string_view path);
/// A path from a file dialog, a field or a dropped file as the file system's bytes, for the core to open.
[[nodiscard]] std::string PathFromQt(const QString& path);

/// The file system's bytes of a path Qt gives (a file dialog's choice, a dropped file): as PathFromQt,
/// except that a part Qt could only show with U+FFFD (a name whose bytes are not UTF-8) becomes the one
/// name of its folder that Qt shows so. False (|path| empty) when that folder holds no such name or more
/// than one: the file cannot be told from another here and must not be opened by a similar name. With
/// |newName| (a name to save under), a last part that no name of its folder is shown as is a new file's
/// name, taken as it is written.
[[nodiscard]] bool PathFromQtChecked(const QString& shown, std::string& path, bool newName = false);
/// Says that |shown| (PathFromQtChecked answered false) cannot be reached from here, and why.
void ReportUnreachableName(QWidget* owner, const QString& shown);

/// Fills |field| with the path |stored| (the file system's bytes, as a settings file holds them) and keeps
/// those bytes with it: a path Qt cannot show as it is (bytes that are not UTF-8) goes back unchanged
/// unless the user edits it.
void SetPathField(QLineEdit* field, std::string_view stored);
/// The path |field| holds: the bytes SetPathField filled it with while its text is still the text they
/// were shown as, else its text as a path (PathFromQt).
[[nodiscard]] std::string PathOfField(const QLineEdit* field);

/// Text that is only shown, never read back (message boxes, status texts, titles, log lines): the
/// core's Windows-1252 text, in which a file name it holds keeps its own characters (ShownTextToUtf8).
[[nodiscard]] QString ShownToQt(std::string_view text);

/// Receives the status texts and progress of long operations (the main window's status bar).
class StatusSink {
public:
    virtual ~StatusSink() = default;
    /// Part |part| shows |text|; an empty text clears it.
    virtual void ShowStatusText(int part, std::string_view text) = 0;
    /// The progress bar shows |percent| (0..100); a negative value removes it.
    virtual void ShowStatusProgress(int percent) = 0;
};

/// The program's status sink; null (status texts go nowhere) until the main window sets it.
void SetStatusSink(StatusSink* sink);
[[nodiscard]] StatusSink* CurrentStatusSink();

/// Builds the message box of |style| (buttons, icon, default button; system-modal is shown
/// application-modal) without showing it. |answers| receives, per button added, its Answer.
/// Exposed so that the mapping can be checked without a modal loop.
void BuildMessageBox(QMessageBox& box, MessageStyle style, std::vector<Answer>* answers);

/// The least time between two pumps of the busy popup that Pump and CancelRequested make. Long loops
/// call them after every item, and a pump costs far more than an item.
inline constexpr std::int64_t kBusyPollMilliseconds = 50;

/// UserInteraction over an owner window: message boxes owned by it, status texts and progress to
/// the status sink (and to the busy popup while one is shown), the wait cursor, and the busy popup's
/// pump and cancel poll. A null owner gives unowned boxes, and Pump/CancelRequested do nothing (as the
/// busy popup does without an owner).
class QtUserInteraction : public UserInteraction {
public:
    /// A steady clock in milliseconds.
    using PollClock = std::function<std::int64_t()>;

    explicit QtUserInteraction(QWidget* owner);
    ~QtUserInteraction() override;
    QtUserInteraction(const QtUserInteraction&) = delete;
    QtUserInteraction& operator=(const QtUserInteraction&) = delete;

    [[nodiscard]] QWidget* Owner() const { return owner_; }

    Answer ShowMessage(std::string_view caption, std::string_view text, MessageStyle style) override;
    int ShowMessageWithCaptions(std::string_view caption, std::string_view text, MessageStyle icon,
                                const std::vector<std::string>& buttonCaptions) override;
    void Beep() override;
    void SetStatusText(int part, std::string_view text) override;
    /// The busy popup's text (nothing while no popup is shown).
    void SetBusyText(std::string_view text) override;
    /// The status bar's progress, and the busy popup's bar when the popup has one.
    void SetProgress(int percent) override;
    void SetWaitCursor(bool on) override;
    /// Pumps the busy popup, at most once per kBusyPollMilliseconds.
    void Pump() override;
    /// CheckCancel, at most once per kBusyPollMilliseconds; in between false, unless an earlier pump
    /// has already seen the user's Esc, Enter or Cancel (then the question comes at once).
    bool CancelRequested() override;
    /// Replaces the clock that paces Pump and CancelRequested (tests step their own).
    void SetPollClock(PollClock clock);
    bool AskText(std::string_view caption, std::string_view prompt, std::string& text) override;
    /// The choice box (EnterChoice) at the centre of the screen.
    bool AskChoice(std::string_view prompt, const std::vector<std::string>& choices, int& index) override;
    /// The list choice dialog (ListChoiceDialog) centred over the owner.
    bool AskListChoice(std::string_view caption, std::string_view text, const std::vector<std::string>& choices,
                       int& index) override;
    bool ShowTextFile(std::string_view title, std::string_view heading, const std::string& path) override;
    /// The row editor in check mode, one free field per line.
    bool AskTicks(std::string_view title, std::string_view firstHeading, std::string_view secondHeading,
                  const std::vector<std::string>& names, const std::vector<std::string>& values,
                  std::vector<bool>& ticked) override;

private:
    // True, and the time remembered, when the last pump is kBusyPollMilliseconds or more ago.
    [[nodiscard]] bool PollDue();

    QPointer<QWidget> owner_;
    int waitCursors_ = 0;
    PollClock clock_;
    std::int64_t lastPoll_ = 0;
    bool polled_ = false;
};

}  // namespace vexa
