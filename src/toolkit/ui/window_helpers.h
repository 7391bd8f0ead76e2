// src/toolkit/ui/window_helpers.h: placing windows, the discard-changes question and control texts by id.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QRect>
#include <QString>

#include "platform/user_interaction.h"

class QAction;
class QComboBox;
class QDialog;
class QMenu;
class QObject;
class QListWidget;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace vexa {

/// The objectName that carries control id |id| ("id568").
[[nodiscard]] QString ControlName(int id);
/// Gives |control| the objectName of |id| and answers it.
template <typename T>
T* WithId(T* control, int id)
{
    control->setObjectName(ControlName(id));
    return control;
}
/// The child of |dialog| with control id |id|, or null.
[[nodiscard]] QWidget* ControlById(const QWidget* dialog, int id);
/// Appends the command |text| with control id |id| to |menu|; choosing it runs |run| while |context| lives.
QAction* AddMenuCommand(QMenu* menu, const char* text, int id, QObject* context, std::function<void()> run);

/// Asks "Items have changed. ... Save changes before closing?" (Yes, No, Cancel) when |changed|;
/// answers Answer::Yes without asking otherwise. Only asks: the caller acts on the answer.
[[nodiscard]] Answer ConfirmDiscardChanges(UserInteraction* ui, bool changed);

/// The same for |dialog|: with a |saveCommandId|, Yes clicks that button of the dialog once the
/// current event is handled (so the dialog saves and closes through its own OK), No (and no change)
/// ends the dialog with 0. With |saveCommandId| 0 it only asks and answers.
Answer ConfirmDiscardChanges(QDialog* dialog, UserInteraction* ui, int saveCommandId, bool changed);

/// The help of |topic| (0: the index). There is no help viewer: a short message names the topic.
void ShowHelpTopic(UserInteraction* ui, int topic);

/// The About box of the program over |owner|, as the program registered it (nothing before that): the
/// windows below the main window show it without depending on it.
void ShowAboutBox(QWidget* owner);
/// Registers what ShowAboutBox shows (an empty function: nothing).
void SetAboutBoxHandler(std::function<void(QWidget*)> handler);

/// Centres |window| over |over| (null: over its parent window; none: in the middle of the screen's
/// work area), then keeps it 10 pixels inside the work area. |over| may be a control (a tab page, a
/// panel): the window goes over its place on the screen. An |over| not shown yet (one that asks before
/// it opens) has no place: its owner stands for it, and so on up; none shown: the middle of the screen.
/// A window not shown yet has no final size: with the placement rule installed it is centred again, with
/// its real size, when it shows, and each time the program resizes it until the user works in it.
void CenterWindow(QWidget* window, const QWidget* over);

/// The width |window| needs for |title| to show whole in its title bar: the title in the window
/// system's (bold) caption font beside the bar's icon and buttons.
[[nodiscard]] int TitleBarWidth(const QWidget* window, const QString& title);

/// Centres |window| on the mouse cursor, then keeps it 10 pixels inside the work area; one not shown
/// yet is centred on that point again at its real size, as CenterWindow does.
void CenterWindowAtCursor(QWidget* window);

/// Centres |window| in the work area of its screen (a window the program places in the middle of the
/// screen, not over its owner), kept there as CenterWindow keeps it, also when it shows at another size.
void CenterWindowOnScreen(QWidget* window);

/// Puts |window|'s top at the bottom edge of its parent window, horizontally at the parent's left
/// edge plus half the difference of their widths, less 4.
void PlaceBelowOwner(QWidget* window);

/// Moves |window| up by the overshoot plus 10 for each related window whose bottom lies below the
/// work area, and right when one's left edge lies left of it. Nothing without |first|.
void KeepWindowsInWorkArea(QWidget* window, const QWidget* first, const QWidget* second);

/// |rect| moved, and cut only where it is larger than |area|, so that it lies wholly inside |area|.
[[nodiscard]] QRect KeepRectInArea(const QRect& rect, const QRect& area);

/// The frame |frame| of a window moved, and cut only where it is larger, so that it lies wholly
/// inside |area|: KeepRectInArea, with the cut size not below |minimum| (a window cannot shrink
/// further), the top-left corner then kept on the area.
[[nodiscard]] QRect FitFrameInArea(const QRect& frame, const QSize& minimum, const QRect& area);

/// Keeps the top-level |window| wholly on the work area of the screen that shows its centre: moved
/// inside where it runs off, shrunk where it is larger. A window not framed yet counts its owner's
/// frame.
void KeepWindowOnScreen(QWidget* window);

/// Installs (once) the rule every top-level window follows as it shows: one centred before it had
/// its size is centred again, also when the program resizes it before the user works in it, then each
/// is kept on the screen (KeepWindowOnScreen), as it shows and whenever the program resizes it. A dialog
/// (not a message box, which sizes itself) is made as wide as TitleBarWidth asks for its title where the
/// screen has the room. Menus and tips are left to Qt.
void InstallWindowPlacementRule();
/// Takes the rule away again (tests).
void RemoveWindowPlacementRule();

/// The work area of the screen that shows the centre of |rect|; the primary screen's when no screen
/// does (a placement kept from a monitor that is gone).
[[nodiscard]] QRect WorkAreaFor(const QRect& rect);

/// Keeps a placement (x, y, width, height) on the screen: KeepRectInArea over WorkAreaFor, so that a
/// window placed beyond the screen comes back onto it with its size.
void ClampToMaximizedArea(int& x, int& y, int& width, int& height);
/// ClampToMaximizedArea on |rect| = {x, y, width, height}; nothing for a null pointer.
void ClampRectToMaximizedArea(int* rect);

/// The text of a multi-line edit with each line break as LF, as toPlainText gives it but with every
/// no-break space (U+00A0) kept: toPlainText makes it a blank, which would change text the user did not touch.
[[nodiscard]] QString MultiLineText(const QPlainTextEdit* edit);
[[nodiscard]] QString MultiLineText(const QTextEdit* edit);

/// The text of control |id| of |dialog| (line edit, text edit, combo box's edit text, label, button);
/// empty when there is no such control.
[[nodiscard]] std::string ControlText(const QWidget* dialog, int id);
/// The text of any window: a control's text as ControlText reads it, else the window's title; empty
/// for a null window.
[[nodiscard]] std::string WindowText(const QWidget* window);
/// ControlText into |text| (emptied first; may be null); answers its length, 0 for an empty or missing
/// control.
int GetControlText(const QWidget* dialog, int id, std::string* text);

/// The text of the main-menu command |id| of |window| (at most 99 characters); empty without one.
[[nodiscard]] std::string MenuItemText(const QWidget* window, int id);

/// Sets the text of control |id|; false when there is no such control or it has no text.
bool SetControlText(QWidget* dialog, int id, std::string_view text);

/// The selected entry's text of combo |id| (|fromList| >= 0) or its edit text (|fromList| < 0), cut to
/// |maximum| characters when above 0. Answers its length, -1 when there is none.
[[nodiscard]] int GetComboText(const QWidget* dialog, int id, int fromList, std::string& text, int maximum);

/// GetComboText into |buffer| of |bufferSize| bytes: cut to bufferSize - 1 characters and always
/// ended by a NUL (nothing written for a null buffer or a size below 1). Answers the length of the
/// whole text, -1 when there is none.
int GetComboTextBuf(const QWidget* dialog, int id, int fromList, char* buffer, int bufferSize);

/// Entry |index| of list |id| (the selected one when |index| < 0), cut to |maximum| characters when
/// above 0. Answers the length of the whole entry, -1 when there is none.
[[nodiscard]] int GetListText(const QWidget* dialog, int id, int index, std::string& text, int maximum);

/// Appends |texts| to combo |id| up to the first empty one; answers the number of entries afterwards.
int ComboAddStrings(QWidget* dialog, int id, const std::vector<std::string>& texts);

/// Appends every text of |texts| to combo |id|; answers the number of entries afterwards.
int ComboAddStringArray(QWidget* dialog, int id, const std::vector<std::string>& texts);

/// Appends |texts| to list |id| up to the first empty one; answers the number of entries afterwards.
int ListBoxAddStrings(QWidget* dialog, int id, const std::vector<std::string>& texts);

/// Selects the first entry of combo |id| equal to |text| (with case); -1 (selection unchanged) when none.
int ComboSelectString(QWidget* dialog, int id, std::string_view text);

/// Limits line edit |id| to |maximum| characters.
void LimitEditText(QWidget* dialog, int id, int maximum);

/// LimitEditText for each (id, maximum) pair, up to a pair whose id is 0 or whose maximum is 0 or less.
void LimitEditTexts(QWidget* dialog, const std::vector<std::pair<int, int>>& limits);

/// Enables or disables the buttons 1 (OK), 2 (Cancel) and 802 of |window|'s parent window.
void EnableOwnerButtons(QWidget* window, bool enable);

/// Edit and Delete enabled while list |listId| has a selection; Add disabled when |maximum| > 0 and the
/// list holds that many. An id of -1 means there is no such button.
void EnableListButtons(QWidget* dialog, int listId, int addId, int editId, int deleteId, int maximum);

/// True when no entry of list |listId| other than |exceptIndex| equals |name| (with case).
[[nodiscard]] bool IsNameUniqueInList(const QWidget* dialog, int listId, int exceptIndex, std::string_view name);

/// The printf text of |format| and "\n\n" (both left out for a null format), then the system's text for
/// the last error (errno as it was on entry), trailing blanks and line ends removed; nothing is
/// appended when the error has no text.
[[nodiscard]] std::string SystemErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vexa
