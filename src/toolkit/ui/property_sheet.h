// src/toolkit/ui/property_sheet.h: modal property sheets of pages, the stack of open sheets and its page accessors.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/user_interaction.h"

class QPushButton;

namespace vexa {

/// What ShowPropertySheet answers.
enum class SheetResult {
    Failed = -1,    // the sheet was not shown
    Unchanged = 0,  // nothing changed, or the changes were discarded
    Changed = 1,    // the user changed something and kept it (OK, Apply, or Yes to the cancel question)
};

// ShowPropertySheet flags.
inline constexpr int kSheetNoApplyButton = 0x01;
/// Every page is created together with the sheet, not on its first showing.
inline constexpr int kSheetCreateAllPages = 0x02;
/// Every page is created with the sheet; only page 1's init procedure is used, once, after the last
/// page exists, and it receives the sheet window.
inline constexpr int kSheetSingleInit = 0x04;
/// Only page 1's apply procedure is used and it receives the sheet window; a change on any page also
/// marks page 1 changed.
inline constexpr int kSheetSingleApply = 0x08;
/// Every page is marked changed when the first page is created.
inline constexpr int kSheetStartChanged = 0x10;
inline constexpr int kSheetMinimizeBox = 0x20;
/// Not supported: a sheet asked for with it is not shown (SheetResult::Failed).
inline constexpr int kSheetModeless = 0x40;

inline constexpr int kMaxPropertySheets = 10;
inline constexpr int kMaxSheetPages = 99;
inline constexpr int kMaxSheetButtons = 2;

// Control ids of the sheet's own buttons.
inline constexpr int kIdSheetOk = 1;
inline constexpr int kIdSheetCancel = 2;
inline constexpr int kIdSheetHelp = 9;
inline constexpr int kIdSheetApply = 12321;

/// What a page control reports to its page's command procedure.
enum class PageNotification {
    EditChange,       // the text of a line edit was changed by the user; any change of a text edit's text
    SelectionChange,  // the user chose an entry of a combo box
    Clicked,          // a push button, check box or radio button was clicked
    ListClick,        // a click on an item of a list, table or tree
    ListDoubleClick,  // a double click on such an item
};

/// One notification of a page control, as the page's command procedure receives it.
struct PageCommand {
    QWidget* control = nullptr;     // the control (an editable combo box for the edit field inside it)
    int controlId = 0;              // its id (objectName "id<N>"); 0 when it has none
    PageNotification code = PageNotification::Clicked;
    int row = -1;                   // list notifications: the item's row and column
    int column = -1;
    UserInteraction* ui = nullptr;  // the sheet's, for the messages a procedure shows
};

/// Builds the controls of a page into |page| (the page's dialog template).
using PageLayoutProc = std::function<void(QWidget* page)>;
/// Fills a page (single init: every page, given the sheet window). False closes the sheet unchanged.
using PageInitProc = std::function<bool(QWidget* window)>;
/// Handles a notification of a control of |page|; true when the user changed something on it.
using PageCommandProc = std::function<bool(QWidget* page, const PageCommand& command)>;
/// Saves a changed page (single apply: the whole sheet, given the sheet window). False keeps the sheet
/// open; the procedure has told the user why.
using PageApplyProc = std::function<bool(QWidget* window)>;
/// An extra button of |sheet| was clicked; true when that changed something.
using SheetButtonProc = std::function<bool(QWidget* sheet, int buttonId)>;
/// The Help button was clicked while |page| is shown.
using SheetHelpProc = std::function<void(QWidget* page)>;

/// A page's dialog template: its name (the page widget's objectName), the caption of its tab and the
/// code that builds its controls.
struct PageTemplate {
    std::string name;
    std::string caption;
    PageLayoutProc build;
};

/// One page of a sheet: its template and its procedures (each may be empty).
struct SheetPage {
    PageTemplate pageTemplate;
    PageInitProc init;
    PageCommandProc command;
    PageApplyProc apply;
};

/// One page of an open sheet.
struct PropertySheetPageRecord {
    QPointer<QWidget> window;  // null until the page is created
    PageInitProc init;
    bool initialised = false;  // the init procedure has run (from the start for a page without one)
    PageCommandProc command;
    PageApplyProc apply;
    bool changed = false;
};

/// An extra button of a sheet (at the bottom left).
struct SheetButton {
    int id = 0;
    QPointer<QPushButton> button;
    SheetButtonProc proc;
};

/// One open sheet.
struct PropertySheetRecord {
    QPointer<QWidget> sheet;  // the sheet window, null until it exists
    bool minimizeBox = false;
    bool startChanged = false;
    bool singleInit = false;
    bool singleApply = false;
    bool changed = false;     // the user changed something and did not discard it: the sheet's result
    int activePage = -1;      // 0-based; -1 until a page is shown
    std::vector<PropertySheetPageRecord> pages;
    SheetHelpProc help;
    std::vector<SheetButton> buttons;
};

/// The open sheets, innermost on top; at most kMaxPropertySheets. The top entry is the current sheet
/// that every page accessor addresses.
class PropertySheetStack {
public:
    [[nodiscard]] int Count() const { return count_; }
    /// The sheet |levels| below the current one (0: the current one); null when there is none.
    [[nodiscard]] PropertySheetRecord* Below(int levels) const;
    /// Puts |record| on top; false when kMaxPropertySheets sheets are open.
    [[nodiscard]] bool Push(PropertySheetRecord* record);
    /// Takes |record| off the stack; false when it is not on it.
    bool Pop(const PropertySheetRecord* record);
    /// Forgets every entry.
    void Reset();

private:
    std::array<PropertySheetRecord*, kMaxPropertySheets> slots_{};
    int count_ = 0;
};

/// The program's one sheet stack.
[[nodiscard]] PropertySheetStack& SheetStack();
void ResetPropertySheetStack();

/// Builds the sheet of |pages| (up to the first page whose template name is empty) captioned
/// |caption| over |owner| and runs it modal. |startPage| (may be null) is 1-based; a value outside
/// the pages starts on page 1, and on return it holds the page shown last. |unapplied| (may be null)
/// is set when a page is still marked changed on return (its changes were not applied). A |help|
/// procedure gives the sheet a Help button. Questions and failures are shown through |ui|.
/// Failed: 10 sheets are already open (with a message), no page or more than 99, the modeless flag,
/// or a page without a template to build (with a message).
[[nodiscard]] SheetResult ShowPropertySheet(QWidget* owner, UserInteraction& ui, std::string_view caption, int flags,
                                            int* startPage, bool* unapplied, const SheetHelpProc& help,
                                            const std::vector<SheetPage>& pages);

/// The window of page |n| (1-based) of the current sheet; 0 gives the sheet window. Null when there is
/// no sheet, |n| is out of range or the page is not created yet.
[[nodiscard]] QWidget* PropertySheetPage(int n);
/// The same for the sheet |levels| below the current one (0: the current one); null when there are
/// fewer open sheets.
[[nodiscard]] QWidget* PropertySheetPageAt(int n, int levels);

/// Marks page |n| (1-based; page 1 too in single-apply mode) and the current sheet changed and enables
/// Apply. Nothing when |n| is out of range or there is no sheet.
void MarkPageChanged(int n);

/// Adds one of at most two extra buttons at the bottom left of the current sheet (normally from an init
/// procedure), with control id |id|. A click calls |proc|; its true answer marks the sheet changed (and
/// page 1 in single-apply mode). False, and nothing added, for an id below 1, an empty text or
/// procedure, no sheet, or two buttons already.
bool AddPropertySheetButton(int id, std::string_view text, SheetButtonProc proc);

/// Hands a user notification of |control| to the command procedure of the sheet page that holds it, as
/// the sheet does itself for the line edits, text edits, combo boxes, buttons and item views a page
/// template builds (for the notifications of other controls). True when the procedure reported a
/// change; false too when the control is on no page of an open sheet.
bool SendPageCommand(QWidget* control, PageNotification code, int row = -1, int column = -1);

/// True when |command| is a text change of the control that has the keyboard focus: a change the
/// user made, not one the program made.
[[nodiscard]] bool IsFocusedEditChange(const PageCommand& command);

/// True when |control|, or a widget inside it, has the keyboard focus.
[[nodiscard]] bool HasKeyboardFocus(const QWidget* control);

}  // namespace vexa
