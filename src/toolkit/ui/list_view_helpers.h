// src/toolkit/ui/list_view_helpers.h: report-style lists: filling, reading, selecting, sorting, and the
// notification handling that gives every list the same behaviour.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPoint>
#include <QTreeWidget>

class QMouseEvent;
class QWidget;

namespace vexa {

// A list is a QTreeWidget used as a flat table of rows and columns (a ListViewControl where the list
// must tell its dialog about clicks). The helpers address it by its dialog and control id; rows and
// columns count from 0, and where a row argument is taken a negative row means the first selected
// row, unless the function says otherwise. Cell texts are Windows-1252 bytes; an empty text and no
// text are the same. A missing control makes the readers answer 0, -1 or the empty text and the
// writers do nothing.

/// Row states for ListViewAddRow and ListViewInsertRow (|state| is taken under |stateMask|).
inline constexpr unsigned kListStateFocused = 0x0001;
inline constexpr unsigned kListStateSelected = 0x0002;
inline constexpr unsigned kListStateImageMask = 0xF000;
/// The state bits of state image |image| (0..15). Image 1 is the mark "not checked", image 2 "checked".
constexpr unsigned ListStateImage(int image)
{
    return (static_cast<unsigned>(image) & 0xFu) << 12;
}

/// The program's bitmap of check-box state images (image 1 an empty box, image 2 a ticked one).
inline constexpr int kBitmapCheckBoxes = 204;

/// Item roles (on column 0) of a row's item data and of its state image number.
inline constexpr int kListItemDataRole = Qt::UserRole;
inline constexpr int kListStateImageRole = Qt::UserRole + 1;

/// The most characters of a column title that ListViewGetColumnTitle answers.
inline constexpr int kListColumnTitleLength = 99;

/// The width of a new column in pixels.
inline constexpr int kListColumnWidth = 100;

/// Styles of a ListViewControl.
inline constexpr unsigned kListSingleSelection = 0x1;  ///< one row at a time (else Ctrl and Shift select several)
inline constexpr unsigned kListNoSortHeader = 0x2;     ///< the column headings do not react to clicks

/// What a list tells its dialog.
enum class ListNotifyCode {
    ColumnClick,       ///< a click on the heading of |column|
    Click,             ///< a left click (on the button's release) at |point|
    DoubleClick,       ///< a left double click at |point|
    RightClick,        ///< a right click (on the button's release) at |point|
    SelectionChanged,  ///< the selected rows changed (by the user or by the program)
};

/// One notification of a list.
struct ListNotification {
    int listId = 0;                               ///< the control id of the list that sent it
    ListNotifyCode code = ListNotifyCode::Click;
    int item = -1;                                ///< the row of the cell the mouse was on; -1 for none
    int column = -1;                              ///< the heading's or the cell's column; -1 for none
    QPoint point;                                 ///< the mouse position in the list's viewport
};

/// Where a point of a list lies.
inline constexpr unsigned kListHitNowhere = 0x1;  ///< on no row
inline constexpr unsigned kListHitOnItem = 0x4;   ///< on a row (anywhere along it)

/// The record a hit test fills.
struct ListHitTestInfo {
    QPoint point;        ///< in the list's viewport coordinates
    unsigned flags = 0;  ///< kListHitNowhere or kListHitOnItem
    int row = -1;
    int column = -1;     ///< -1 beside the columns
};

/// A report-style list: column headings, whole rows selected, selection shown also without the focus,
/// no editing in place and no sorting of its own. It starts with no columns. Its mouse clicks, heading
/// clicks and selection changes go to one handler as ListNotifications (pass them to ListViewNotify).
/// A click beside the rows clears the selection.
class ListViewControl : public QTreeWidget {
    Q_OBJECT
public:
    using NotifyHandler = std::function<void(ListNotification&)>;

    /// A list with control id |id| (objectName "id<N>") and the styles kList*.
    ListViewControl(QWidget* parent, int id, unsigned styles);

    [[nodiscard]] int Id() const { return id_; }
    /// The handler of every notification of the list (none: they are dropped).
    void SetNotifyHandler(NotifyHandler handler) { handler_ = std::move(handler); }
    /// The viewport position of the mouse event the list handled last; none before the first.
    [[nodiscard]] std::optional<QPoint> MessagePosition() const { return messagePosition_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Notify(ListNotifyCode code, int item, int column, QPoint point);

    int id_ = 0;
    NotifyHandler handler_;
    std::optional<QPoint> messagePosition_;
    bool afterDoubleClick_ = false;  // the release that ends a double click is no click of its own
};

/// The list with control id |listId| of |dialog|; null when there is none.
[[nodiscard]] QTreeWidget* ListViewById(const QWidget* dialog, int listId);

/// Inserts a left-aligned column of kListColumnWidth pixels titled |title| at |column| (after the
/// last column when |column| is past it); the cells of later columns move right. False for a
/// negative column or a missing control.
bool ListViewAddColumn(QWidget* dialog, int listId, int column, std::string_view title);

/// Writes a row and answers its number, -1 without the control. Switches the list to whole-row
/// selection. A negative |row|, or one at or past the row count, appends a row with |itemData|, the
/// |state| under |stateMask| and |first| in column 0; a row of the list is overwritten from column 0
/// (its item data and state stay). |first| null writes no text at all. Otherwise the texts of
/// |further| go into columns 1, 2, ... up to the first null; texts beyond the columns are dropped.
int ListViewAddRow(QWidget* dialog, int listId, int row, std::uint32_t itemData, unsigned state, unsigned stateMask,
                   const char* first, const std::vector<const char*>& further = {});

/// Appends |rows| at once (each as ListViewAddRow appends a row with item data 0 and no state; texts
/// beyond the columns are dropped); answers how many were appended, 0 without the control. For large
/// tables: one insertion instead of one per row.
int ListViewAppendRows(QWidget* dialog, int listId, const std::vector<std::vector<std::string>>& rows);

/// Inserts a new row at |position| (-1: at the end) with |itemData|, the state as ListViewAddRow
/// takes it and the texts as ListViewAddRow writes them; the rows from |position| on move down with
/// their item data and states. Then the new row is selected (ListViewSelect). False without the
/// control or for a position outside -1 and 0..row count.
bool ListViewInsertRow(QWidget* dialog, int listId, int position, std::uint32_t itemData, unsigned state,
                       unsigned stateMask, const char* first, const std::vector<const char*>& further = {});

/// The number of columns.
[[nodiscard]] int ListViewColumnCount(const QWidget* dialog, int listId);

/// The title of |column|, cut to kListColumnTitleLength characters; empty when there is no such column.
[[nodiscard]] std::string ListViewGetColumnTitle(const QWidget* dialog, int listId, int column);

/// Sizes every column to fit both its texts (of every row) and its heading, and widens the list to show
/// every column whole when its window then still fits on its screen; a list of more columns than that is
/// widened as far as the screen has the room.
void ListViewAutoSize(QWidget* dialog, int listId);

/// The text of a cell. |dialogOrList| is the dialog, or with a |listId| below 1 the list itself.
/// With a |buffer| and a |bufferSize| above 0 the text goes into the buffer, cut to bufferSize - 1
/// characters and ended by a NUL, and the answer is the number of characters copied; without a
/// buffer the answer is the whole text's length. 0 (and the empty text) when the row does not exist.
int ListViewGetTextBuf(const QWidget* dialogOrList, int listId, int row, int column, char* buffer, int bufferSize);

/// The whole text of a cell into |text| (emptied first; may be null) and its length; |dialogOrList|
/// as for ListViewGetTextBuf. 0 and the empty text when the row does not exist.
int ListViewGetText(const QWidget* dialogOrList, int listId, int row, int column, std::string* text);

/// Sets the text of a cell; an empty text empties it. Nothing for a negative column, a column past
/// the last, a row that does not exist or a missing control.
void ListViewSetText(QWidget* dialog, int listId, int row, int column, std::string_view text);

/// ListViewSetText with the printf text of |format|; a null or empty format empties the cell.
void ListViewSetTextF(QWidget* dialog, int listId, int row, int column, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

/// Deletes a row (nothing when it does not exist).
void ListViewDeleteRow(QWidget* dialog, int listId, int row);

/// Deletes |row| and selects the row that takes its place (the last row when it was the last one).
void ListViewDeleteRowSelectNext(QWidget* dialog, int listId, int row);

/// Takes back a row just added at |row| that was not kept: deletes it and selects the row above it.
void ListViewTakeBackRow(QWidget* dialog, int listId, int row);

/// Deletes every column (the rows stay, without texts); false without the control.
bool ListViewDeleteColumns(QWidget* dialog, int listId);

/// The number of rows; 0 when the control does not exist.
[[nodiscard]] int ListViewCount(const QWidget* dialog, int listId);

/// The first selected row, -1 when none.
[[nodiscard]] int ListViewSelection(const QWidget* dialog, int listId);

/// The first selected row at or after |start|; a start that is not between 1 and the row count - 1
/// starts at row 0. -1 when none.
[[nodiscard]] int ListViewSelectionFrom(const QWidget* dialog, int listId, int start);

/// ListViewSelectionFrom on the list itself.
[[nodiscard]] int ListViewNextSelected(const QTreeWidget* list, int start);

/// The first row whose cell in |column| is not empty and equals |text| exactly (case counts); -1
/// when none.
[[nodiscard]] int ListViewFindRow(const QWidget* dialog, int listId, int column, std::string_view text);

/// Selects |row| (in a single-selection list in place of the row selected so far), makes it the
/// focused row and scrolls it into view; answers the first selected row afterwards. A row outside
/// 0..row count - 1 changes nothing and gives -1.
int ListViewSelect(QWidget* dialog, int listId, int row);

/// The row at the position of the mouse event the list handled last (for a list that is no
/// ListViewControl, or before its first mouse event: the cursor's position); -1 for none. |info|,
/// when given, receives the whole record.
int ListViewHitTest(const QTreeWidget* list, ListHitTestInfo* info);

/// Sorts every row by the text of |column|, byte by byte with case counting; rows with equal texts
/// keep their order. Each row moves whole, with its item data and state, and the selected rows stay
/// selected. The busy popup shows the progress meanwhile; "Sort failed" is shown when the rows could
/// not be sorted (the list is then as it was). Nothing unless the list has 2 rows or more and the
/// column exists.
void ListViewSortByColumn(QWidget* dialog, int listId, int column);

/// ListViewSortByColumn by the numeric value of the texts of |column| (the decimal number each text
/// starts with; an empty or non-numeric text counts as 0). The texts are not changed. Nothing when
/// every text of the column is empty.
void ListViewSortByNumber(QWidget* dialog, int listId, int column);

/// True when no row other than |skipRow| holds |text| in |column|; cells are compared over their
/// first 1023 characters, exactly (|caseSensitive|) or with ASCII letters folded.
[[nodiscard]] bool ListViewIsUniqueInColumn(const QWidget* dialog, int listId, int skipRow, int column,
                                            bool caseSensitive, std::string_view text);

/// The common handling of a notification |note| of list |listId| of |dialog|, with the dialog's Add,
/// Edit and Delete buttons (an id of 0 or less: no such button) and the most rows it may hold
/// (below 1: no maximum). Only a notification of that list while the list is enabled is handled:
/// - a heading click sorts by that column (ListViewSortByColumn);
/// - a click or double click on a row that the notification names no item of (beside the columns)
///   selects the row, and a click then names it; Add is enabled while the list holds fewer rows than
///   the maximum; Edit and Delete are enabled on a row and disabled beside every row; a double click
///   on a row clicks Edit once the current event is handled;
/// - a selection change sets the buttons as ListViewUpdateButtons does.
/// Answers the row of a double click, else -1.
int ListViewNotify(QWidget* dialog, ListNotification& note, int listId, int addId, int editId, int deleteId,
                   int maximumRows);

/// Edit and Delete enabled while the list has a selected row; Add enabled while there is no maximum
/// (|maximumRows| below 1) or the list holds fewer rows. Button ids of 0 or less are no buttons.
void ListViewUpdateButtons(QWidget* dialog, int listId, int addId, int editId, int deleteId, int maximumRows);

/// Gives the list the state images of the program's bitmap |bitmapId| in images of the given size
/// (the mask colour marks the transparent pixels). The only state-image bitmap is kBitmapCheckBoxes:
/// rows with state image 1 or 2 then show an empty or a ticked box. False without the control, for
/// another bitmap or an image size below 1.
bool ListViewSetStateImages(QWidget* dialog, int listId, int bitmapId, int imageWidth, int imageHeight,
                            unsigned maskColour);

/// A row whose state image is 1 gets image 2; any other row gets image 1.
void ListViewToggleCheck(QTreeWidget* list, int row);

/// The state image of a row; 0 when it has none or the row does not exist.
[[nodiscard]] int ListViewStateImage(const QTreeWidget* list, int row);

/// The item data of a row; 0 when the row does not exist.
[[nodiscard]] std::uint32_t ListViewItemData(const QTreeWidget* list, int row);

}  // namespace vexa
