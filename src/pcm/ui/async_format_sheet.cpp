// src/pcm/ui/async_format_sheet.cpp: the sheet of an asynchronous embedded or data merge format: data link,
// supercommutation, locations and bit masks, and the data merge definition.
#include "pcm/ui/async_format_sheet.h"

#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/new_tmats_file.h"
#include "document/semicolon_check.h"
#include "pcm/async_format_edit.h"
#include "pcm/measurement_location.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/row_editor_fields.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Lets the user edit one asynchronous format in a property sheet of three to six pages.
// EditAsyncFormatSheet picks or creates the format, loads it into an AsyncFormatEdit and shows the
// sheet; InitPages fills all pages, the page command handlers react to clicks, and ApplyPages
// hands the result to ApplyAsyncFormatEdit. All of them reach the open sheet through g_sheet.
// Locations and frame rows change in the edit at once, whereas the link, the patterns and the
// merge values stay in their controls until ApplyPages collects them. Page numbers count from 1
// and follow the order in which the pages are listed.
constexpr int kPageLink = 1;
constexpr int kPageSupercom = 2;
constexpr int kPageLocations = 3;
constexpr int kIdLinks = 319;
constexpr int kIdNewLink = 320;
constexpr int kIdSupercom = 309;
constexpr int kIdCount = 310;
constexpr int kIdDefinition = 312;
constexpr int kIdInterval = 317;
constexpr int kIdLocations = 322;
constexpr int kIdDeleteRow = 3221;
constexpr int kIdEditRow = 3222;
constexpr int kIdDataBits = 3227;
constexpr int kIdMsbBit = 3228;
constexpr int kIdParity = 3229;
constexpr int kIdDeleteStream = 802;
constexpr int kIdFrames = 3223;
constexpr int kIdAddFrame = 3224;
constexpr int kIdEditFrame = 3225;
constexpr int kIdDeleteFrame = 3226;
constexpr int kIdPatternChoice = 3230;
// The five buttons are reached by adding 0 to 4 to this number, so their ids must stay consecutive
// and in the order of PatternField.
constexpr int kIdFirstPattern = 3231;  // 3231..3235: overhead mask, fresh data, overflow, stale, user defined
constexpr int kCaptionIllegalValue = 87;
constexpr int kMsgLinkNameExists = 374;

// State of one open sheet, living on the stack of EditAsyncFormatSheet. The page numbers are set
// while the page list is built, because optional pages shift the later ones: the merge page is 4
// without the IRIG 106-11 pages and 6 with them.
struct AsyncSheet {
    UserInteraction* ui = nullptr;
    AsyncFormatEdit edit;
    int mergePage = 0;    // the data merge definition page; 0 for an embedded format
    int framePage = 0;    // IRIG 106-11: the frame-number page
    int patternPage = 0;  // IRIG 106-11 data merge: the mask and patterns page
};
// Set only while a sheet is shown. The handlers use it without a null test, so none of them may
// run outside that time.
AsyncSheet* g_sheet = nullptr;

QWidget* Page(int n) { return PropertySheetPage(n); }
// A page the sheet may not have (number 0): null then.
QWidget* OptionalPage(int n) { return n > 0 ? PropertySheetPage(n) : nullptr; }

template <typename T = QWidget>
T* Control(int page, int id)
{
    // Null also when the control exists but is not a T, since qobject_cast checks the type.
    return qobject_cast<T*>(ControlById(Page(page), id));
}

std::string Entry(int page, int id)
{
    // Gives an empty text for a missing combo box as well as for one with nothing chosen, so
    // callers can compare the result directly.
    const auto* combo = Control<QComboBox>(page, id);
    return combo && combo->currentIndex() >= 0 ? FromQt(combo->currentText()) : std::string();
}

// Chooses the entry that starts with |text|, ignoring case: "FI" finds "FI - First word and
// interval". An empty or unknown text leaves the present choice alone, which InitPages uses to
// keep its defaults.
void SelectPrefix(QComboBox* combo, const std::string& text)
{
    if (combo == nullptr)
        return;
    const int i = text.empty() ? -1 : combo->findText(ToQt(text), Qt::MatchStartsWith);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

// The page builders only create and place controls; entries, columns and texts come later from
// InitPages.
void BuildLinkPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->addWidget(WithId(new QListWidget(page), kIdLinks));
    column->addWidget(WithId(new QPushButton("Create New DataLink", page), kIdNewLink), 0, Qt::AlignLeft);
}

// The number and the interval are push buttons whose caption is the value: a click asks for a new
// one, and RebuildLocations reads it back from the caption.
void BuildSupercomPage(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("Supercommutated?", WithId(new QComboBox(page), kIdSupercom));
    form->addRow("Number Of Locations:", WithId(new QPushButton(page), kIdCount));
    form->addRow("Location Definition:", WithId(new QComboBox(page), kIdDefinition));
    form->addRow("Interval:", WithId(new QPushButton(page), kIdInterval));
}

void BuildLocationPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->addWidget(new ListViewControl(page, kIdLocations, kListSingleSelection | kListNoSortHeader), 0, 0, 3, 1);
    grid->addWidget(WithId(new QPushButton("Edit", page), kIdEditRow), 0, 1);
    grid->addWidget(WithId(new QPushButton("Delete", page), kIdDeleteRow), 1, 1);
}

void BuildFramePage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->addWidget(new ListViewControl(page, kIdFrames, kListSingleSelection | kListNoSortHeader), 0, 0, 4, 1);
    grid->addWidget(WithId(new QPushButton("Add", page), kIdAddFrame), 0, 1);
    grid->addWidget(WithId(new QPushButton("Edit", page), kIdEditFrame), 1, 1);
    grid->addWidget(WithId(new QPushButton("Delete", page), kIdDeleteFrame), 2, 1);
}

void BuildPatternPage(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("Specify Mask and Pattern?", WithId(new QComboBox(page), kIdPatternChoice));
    const char* labels[] = {"Overhead Mask:", "Fresh Data Pattern:", "Data Overflow Pattern:", "Stale Data Pattern:",
                            "User Defined Pattern:"};
    // The label order has to match the ids and the fields in PatternField, or a pattern would be
    // shown under a wrong label.
    for (int i = 0; i < 5; ++i)
        form->addRow(labels[i], WithId(new QPushButton(page), kIdFirstPattern + i));
}

void BuildMergePage(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("Number of data bits:", WithId(new QPushButton(page), kIdDataBits));
    form->addRow("MSB Bit:", WithId(new QPushButton(page), kIdMsbBit));
    form->addRow("Parity:", WithId(new QComboBox(page), kIdParity));
}

// ---- Frame numbers (IRIG 106-11) ---------------------------------------------------------------------

void EnableFrameButtons()
{
    // Only newer document editions have this page; callers need not check, as the function then
    // does nothing.
    QWidget* page = OptionalPage(g_sheet->framePage);
    if (page == nullptr)
        return;
    const int row = ListViewSelection(page, kIdFrames);
    const auto& frames = g_sheet->edit.frames;
    // A row may go while another row keeps its position placed.
    bool shared = false;
    // With rows at positions 5, 5 and 9, either row of 5 may be deleted but the row of 9 may not,
    // being the last one for its position.
    for (size_t i = 0; row >= 0 && i < frames.size(); ++i)
        shared = shared || (static_cast<int>(i) != row && frames[i].fwp == frames[static_cast<size_t>(row)].fwp);
    ControlById(page, kIdEditFrame)->setEnabled(row >= 0);
    ControlById(page, kIdDeleteFrame)->setEnabled(row >= 0 && shared);
}

// Draws the list anew from the edit, so list row i is always element i of |frames|; the edit and
// delete commands rely on that match. The selection is not kept.
void ShowFrameRows()
{
    QWidget* page = OptionalPage(g_sheet->framePage);
    if (page == nullptr)
        return;
    while (ListViewCount(page, kIdFrames) > 0)
        ListViewDeleteRow(page, kIdFrames, 0);
    for (const AsyncFrameRow& row : g_sheet->edit.frames) {
        const std::string texts[] = {FormatText("%d", row.fwp), FormatText("%d", row.triple.start),
                                     FormatText("%d", row.triple.interval), FormatText("%d", row.triple.end)};
        (void)ListViewAddRow(page, kIdFrames, -1, 0, 0, 0, texts[0].c_str(),
                             {texts[1].c_str(), texts[2].c_str(), texts[3].c_str()});
    }
    ListViewAutoSize(page, kIdFrames);
    EnableFrameButtons();
}

// The frame rows after a change of the locations; the page counts as changed.
void RebuildFrameRows()
{
    // The edit's rows must be brought in line with the locations first, since ShowFrameRows only
    // copies them to the list.
    FillAsyncFrameRows(g_sheet->edit);
    ShowFrameRows();
    if (g_sheet->framePage > 0)
        MarkPageChanged(g_sheet->framePage);
}

// The row editor over frame row |row|: the position among those of the locations, start and end frame
// and the interval as choices; an end before the start is refused. True when confirmed.
bool EditFrameRow(QWidget* page, int row)
{
    AsyncFormatEdit& edit = g_sheet->edit;
    const int frames = ThePcmStream().minorFrameCount;
    std::vector<std::string> positions;
    for (const AsyncLocationRow& location : edit.rows)
        positions.push_back(FormatText("%d", location.fwp));
    std::vector<std::string> frameChoices;
    // An interval may be 0, while start and end frames begin at 1.
    std::vector<std::string> intervalChoices{"0"};
    for (int f = 1; f <= frames; ++f) {
        frameChoices.push_back(FormatText("%d", f));
        intervalChoices.push_back(FormatText("%d", f));
    }
    (void)ListViewSelect(page, kIdFrames, row);
    // Each round works on the cells of the list, not on the edit. The edit is written only after
    // the check, so a cancel leaves its row unchanged.
    for (;;) {
        ListRowEditor editor(page, kIdFrames);
        for (int field = 0; field < 4; ++field)
            editor.SetValueKind(field, kRowValueChoice);
        editor.SetChoiceArray(0, positions);
        if (positions.size() == 1)
            editor.SetReadOnly(0);
        editor.SetChoiceArray(1, frameChoices);
        editor.SetChoiceArray(2, intervalChoices);
        editor.SetChoiceArray(3, frameChoices);
        if (editor.Run() != 1)
            return false;
        std::string texts[4];
        for (int column = 0; column < 4; ++column)
            (void)ListViewGetText(page, kIdFrames, row, column, &texts[column]);
        // Equal values pass: start 3 with end 3 is accepted, start 5 with end 4 is asked again.
        if (TextToInt(texts[3]) >= TextToInt(texts[1])) {
            edit.frames[static_cast<size_t>(row)] = {TextToInt(texts[0]), {TextToInt(texts[1]), TextToInt(texts[2]), TextToInt(texts[3])}};
            break;
        }
        (void)DisplayMessage(g_sheet->ui, "End Frame value can not be less than Start Frame value", kCaptionVexaError,
                             kIconExclamation);
        editor.RestoreListRow();
    }
    // Every position keeps a row; the rows stand in position order.
    for (const AsyncLocationRow& location : edit.rows)
        if (std::none_of(edit.frames.begin(), edit.frames.end(), [&](const AsyncFrameRow& r) { return r.fwp == location.fwp; }))
            edit.frames.push_back({location.fwp, {1, 1, frames}});
    // When the only row of position 9 was moved to 5, the loop above has given 9 a new row over
    // all frames. The stable sort then puts it in place and keeps rows of the same position in
    // their earlier order.
    std::stable_sort(edit.frames.begin(), edit.frames.end(),
                     [](const AsyncFrameRow& a, const AsyncFrameRow& b) { return a.fwp < b.fwp; });
    // The edited row may now have another index, so the whole list is drawn again.
    ShowFrameRows();
    return true;
}

// Answers true only when the frame rows of the edit were changed or confirmed.
bool FramePageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code != PageNotification::Clicked)
        return false;
    AsyncFormatEdit& edit = g_sheet->edit;
    const int row = ListViewSelection(page, kIdFrames);
    switch (command.controlId) {
    case kIdAddFrame: {
        // The row must exist in the edit and in the list before the editor can open on it, so it
        // is added first and taken out again on a cancel.
        edit.frames.push_back({edit.cellFwp, {1, 1, ThePcmStream().minorFrameCount}});
        ShowFrameRows();
        const int added = static_cast<int>(edit.frames.size()) - 1;
        if (EditFrameRow(page, added))
            return true;
        // The index is still right here: EditFrameRow sorts the rows only when it is confirmed, so
        // after a cancel the new row is still the last.
        edit.frames.erase(edit.frames.begin() + added);
        ShowFrameRows();
        if (added > 0)
            (void)ListViewSelect(page, kIdFrames, added - 1);
        EnableFrameButtons();
        return false;
    }
    case kIdEditFrame: return row >= 0 && EditFrameRow(page, row);
    case kIdDeleteFrame:
        // The state of the button carries the rule from EnableFrameButtons that a position keeps
        // at least one row, so it is tested instead of worked out again.
        if (row < 0 || !ControlById(page, kIdDeleteFrame)->isEnabled())
            return false;
        edit.frames.erase(edit.frames.begin() + row);
        ShowFrameRows();
        return true;
    default: return false;
    }
}

// ---- Mask and patterns (IRIG 106-11, data merge) -------------------------------------------------------

std::string AsyncFormatEdit::*PatternField(int id)
{
    // Pointers to members let one loop serve all five patterns. Id 3233 gives index 2, the data
    // overflow pattern; an id outside 3231 to 3235 would read past the table, so callers check or
    // generate the range.
    static std::string AsyncFormatEdit::*const kFields[] = {
        &AsyncFormatEdit::overheadMask, &AsyncFormatEdit::freshDataPattern, &AsyncFormatEdit::dataOverflowPattern,
        &AsyncFormatEdit::staleDataPattern, &AsyncFormatEdit::userDefinedPattern};
    return kFields[id - kIdFirstPattern];
}

void EnablePatternButtons()
{
    // Only an entry beginning with "N" locks the buttons; an empty choice leaves them usable.
    const bool specified = Entry(g_sheet->patternPage, kIdPatternChoice).rfind("N", 0) != 0;
    for (int id = kIdFirstPattern; id < kIdFirstPattern + 5; ++id)
        Control(g_sheet->patternPage, id)->setEnabled(specified);
}

bool PatternPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::SelectionChange && command.controlId == kIdPatternChoice) {
        EnablePatternButtons();
        return true;
    }
    if (command.code != PageNotification::Clicked || command.controlId < kIdFirstPattern ||
        command.controlId >= kIdFirstPattern + 5)
        return false;
    // The pattern lives in the button's caption until ApplyPages copies it into the edit, so a
    // cancelled box needs no undoing.
    std::string value = ControlText(page, command.controlId);
    if (EnterBinaryString(page, -command.controlId, value, 0, "Enter Binary Pattern") != 1)
        return false;
    (void)SetControlText(page, command.controlId, value);
    return true;
}

// ---- Page 2 and 3 -------------------------------------------------------------------------------------

void EnableSupercomControls()
{
    const bool yes = Entry(kPageSupercom, kIdSupercom) == "Yes";
    auto* definition = Control<QComboBox>(kPageSupercom, kIdDefinition);
    // Saying "Yes" with no definition chosen takes contiguous words, so that a supercommutated
    // format has a definition when RebuildLocations reads the page.
    if (yes && definition && definition->currentIndex() < 0)
        SelectPrefix(definition, "CW");
    definition->setEnabled(yes);
    Control(kPageSupercom, kIdCount)->setEnabled(yes);
    // The interval has a meaning only for "FI"; for the other definitions the button is locked but
    // keeps its value.
    Control(kPageSupercom, kIdInterval)->setEnabled(yes && Entry(kPageSupercom, kIdDefinition).rfind("FI", 0) == 0);
}

void EnableLocationButtons()
{
    QWidget* page = Page(kPageLocations);
    const int row = ListViewSelection(page, kIdLocations);
    const int rows = ListViewCount(page, kIdLocations);
    const AsyncFormatEdit& edit = g_sheet->edit;
    Control(kPageLocations, kIdEditRow)->setEnabled(row >= 0);
    // One location must remain. With "EL" every row stands for itself and any may go; otherwise
    // the positions form a sequence, so of four rows only the last can be removed without tearing
    // a hole in it.
    Control(kPageLocations, kIdDeleteRow)
        ->setEnabled(row >= 0 && rows >= 2 && (edit.locationDefinition == "EL" || row == rows - 1));
}

// Draws the list from the edit, so list rows and |edit.rows| share their index. It also writes the
// count to the button on the supercommutation page: RebuildLocations reads the count from there,
// and an outdated one would bring deleted rows back.
void ShowLocationRows()
{
    QWidget* page = Page(kPageLocations);
    const AsyncFormatEdit& edit = g_sheet->edit;
    // Remembered by index, as emptying the list loses it; it is set again only if the new list is
    // long enough.
    const int selected = ListViewSelection(page, kIdLocations);
    while (ListViewCount(page, kIdLocations) > 0)
        ListViewDeleteRow(page, kIdLocations, 0);
    for (const AsyncLocationRow& row : edit.rows) {
        const std::string fwp = FormatText("%d", row.fwp);
        if (edit.kind == kAsyncEmbedded)
            (void)ListViewAddRow(page, kIdLocations, -1, 0, 0, 0, fwp.c_str(), {row.mask.c_str()});
        else
            (void)ListViewAddRow(page, kIdLocations, -1, 0, 0, 0, fwp.c_str());
    }
    if (selected >= 0 && selected < ListViewCount(page, kIdLocations))
        (void)ListViewSelect(page, kIdLocations, selected);
    (void)SetControlText(Page(kPageSupercom), kIdCount, FormatText("%d", edit.locationCount));
    ListViewAutoSize(page, kIdLocations);
    EnableLocationButtons();
}

// The supercommutation choices of page 2 into the edit, and the location list rebuilt from them.
void RebuildLocations(bool initial)
{
    AsyncFormatEdit& edit = g_sheet->edit;
    edit.supercommutated = Entry(kPageSupercom, kIdSupercom) == "Yes";
    // The first two letters of the entry are its code: "EL - Every location" becomes "EL". Without
    // supercommutation the definition is empty.
    edit.locationDefinition = edit.supercommutated ? CutText(Entry(kPageSupercom, kIdDefinition), 2) : std::string();
    // Must be read before ShowLocationRows below, which overwrites this caption. A count or
    // interval that is empty, zero or negative becomes 1.
    edit.locationCount = std::max(TextToInt(ControlText(Page(kPageSupercom), kIdCount)), 1);
    edit.interval = std::max(TextToInt(ControlText(Page(kPageSupercom), kIdInterval)), 1);
    FillAsyncLocationRows(g_sheet->ui, edit, initial);
    ShowLocationRows();
    ShowFrameRows();
    if (g_sheet->framePage > 0)
        MarkPageChanged(g_sheet->framePage);
}

bool EditLocationRow(QWidget* page)
{
    AsyncFormatEdit& edit = g_sheet->edit;
    const int row = ListViewSelection(page, kIdLocations);
    if (row < 0 || row >= static_cast<int>(edit.rows.size()))
        return false;
    UserInteraction* ui = g_sheet->ui;
    const int words = ThePcmStream().wordsPerMinorFrame;
    // A position can be typed only where it stands for itself: any row of "EL", or the single row
    // of a format that is not supercommutated. Elsewhere only the mask can change.
    const bool fwpEditable = (edit.supercommutated && edit.locationDefinition == "EL") ||
                             (!edit.supercommutated && edit.rows.size() == 1);
    for (;;) {
        // Every round starts from the stored row, so a refused mask also discards the position
        // typed with it and both are asked again.
        AsyncLocationRow changed = edit.rows[static_cast<size_t>(row)];
        while (fwpEditable) {
            if (InputBoxInteger(page, -kIdLocations, changed.fwp, "Enter New FWP") != 1)
                return false;
            // The row itself is left out by its address, so confirming the old position is no
            // duplicate. This works because |edit.rows| is not changed while the questions run.
            const bool taken = std::any_of(edit.rows.begin(), edit.rows.end(), [&](const AsyncLocationRow& r) {
                return &r != &edit.rows[static_cast<size_t>(row)] && r.fwp == changed.fwp;
            });
            if (taken)
                (void)DisplayErrorMessage(ui, 373, kCaptionIllegalValue, kIconInformation);
            else if (changed.fwp < 1 || changed.fwp > words - 1)
                (void)DisplayErrorMessage(ui, 163, kCaptionIllegalValue, kIconInformation, "FWP", 1, words - 1);
            else
                break;
        }
        // Only embedded formats have masks. The mask is checked after the position is settled,
        // since the check takes both.
        if (edit.kind == kAsyncEmbedded) {
            if (InputBoxString(page, -kIdLocations, changed.mask, kMaxMaskLength, "Enter New BitMask") != 1 ||
                ReportSemicolon(ui, changed.mask))
                return false;
            if (!ValidateAsyncMask(ui, changed.fwp, changed.mask))
                continue;
        }
        // Reached only when all answers passed; each cancel above returns with the edit untouched.
        edit.rows[static_cast<size_t>(row)] = changed;
        // The frame rows refer to locations by position, so a changed position has to be carried
        // over to them.
        RebuildFrameRows();
        ShowLocationRows();
        (void)ListViewSelect(page, kIdLocations, row);
        return true;
    }
}

// ---- Page 1 -------------------------------------------------------------------------------------------

// The data links the format may carry; |selected| is chosen when listed, else the only entry.
void FillLinkList(const std::string& selected)
{
    auto* links = Control<QListWidget>(kPageLink, kIdLinks);
    links->clear();
    for (const std::string& name : AsyncDataLinkChoices(g_sheet->ui, g_sheet->edit.number))
        links->addItem(ToQt(name));
    // Compares whole names without regard to case. With several links and no match nothing is
    // chosen here, and ApplyPages refuses until the user picks one.
    const auto own = links->findItems(ToQt(selected), Qt::MatchFixedString);
    if (!own.isEmpty())
        links->setCurrentItem(own.front());
    else if (links->count() == 1)
        links->setCurrentRow(0);
}

// Asks a name for a new PCM data link until it is usable, writes the link's default P group (and its
// D group) at the first free number and selects it. An empty name or one holding ';' is asked again,
// and so is a name that any link already uses (it would merge two links). True when a link was made.
bool CreateDataLink(QWidget* page)
{
    UserInteraction* ui = g_sheet->ui;
    int number = 0;
    std::string name;
    for (;;) {
        // Each new attempt starts with an empty box instead of the refused name.
        name.clear();
        if (InputBoxString(page, -kIdNewLink, name, kMaxLinkNameLength, "Enter New Data Link Name") != 1)
            return false;
        if (name.empty() || ReportSemicolon(ui, name))
            continue;
        const std::vector<std::string> used = DataLinkNamesInUse(ui);
        // The sign carries the answer: 1 or more is the group that has the name, 0 means no free
        // number, and a negative value is the free number, so -4 leads to group 4.
        const int found = FindDataLink(ui, 'P', name);
        // The lookup covers only P groups, so the names in use are compared as well, ignoring
        // case.
        if (found >= 1 || std::any_of(used.begin(), used.end(), [&](const std::string& u) { return EqualNoCase(u, name); })) {
            (void)DisplayErrorMessage(ui, kMsgLinkNameExists, kCaptionVexaError, kIconExclamation);
            continue;
        }
        if (found == 0)
            return false;  // every P group number is taken
        number = -found;
        break;
    }
    // Written at once, before the sheet is applied, and nothing here takes it back when the sheet
    // is cancelled. That is why the document is marked as changed right below and not in
    // ApplyPages.
    if (!WriteDefaultPcmGroup(ui, number, name, "ONE", 0, "", false))
        return false;
    Globals().changed = true;
    FillLinkList(name);
    return true;
}

// ---- Procedures -----------------------------------------------------------------------------------------

bool InitPages(QWidget* /*sheet*/)
{
    // Serves all pages in one call, as only the first page has an init function. Choices and
    // columns must be in place before the values and rows that depend on them.
    AsyncFormatEdit& edit = g_sheet->edit;
    // A new format has number 0 and nothing stored to delete, so it gets no such button.
    if (edit.number > 0)
        (void)AddPropertySheetButton(kIdDeleteStream, "Delete Stream", [](QWidget* sheet, int) {
            const AsyncFormatEdit& e = g_sheet->edit;
            if (!DeleteAsyncFormats(g_sheet->ui, e.dataLinkName.c_str(), e.cellFwp, e.cellFrame))
                return false;
            ThePcmStream().changed = true;
            // Closing is queued so that the dialog ends after this click has been handled, not in
            // the middle of it.
            if (auto* dialog = qobject_cast<QDialog*>(sheet))
                QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(1); }, Qt::QueuedConnection);
            return true;
        });
    FillLinkList(edit.dataLinkName);

    auto* supercom = Control<QComboBox>(kPageSupercom, kIdSupercom);
    supercom->addItems({"No", "Yes"});
    auto* definition = Control<QComboBox>(kPageSupercom, kIdDefinition);
    definition->addItems({"FI - First word and interval", "EL - Every location", "CW - Contiguous Words"});
    // Adding entries to an empty combo box selects the first one; clearing that lets
    // EnableSupercomControls see that no definition was chosen yet.
    definition->setCurrentIndex(-1);
    (void)SetControlText(Page(kPageSupercom), kIdInterval, "1");
    supercom->setCurrentIndex(edit.supercommutated ? 1 : 0);
    if (edit.supercommutated) {
        SelectPrefix(definition, edit.locationDefinition);
        if (edit.locationDefinition == "FI")
            (void)SetControlText(Page(kPageSupercom), kIdInterval, FormatText("%d", edit.interval));
    }
    // Needs the choices set above, because it derives from them which controls are usable.
    EnableSupercomControls();

    QWidget* locations = Page(kPageLocations);
    (void)ListViewAddColumn(locations, kIdLocations, 0, "Frame Word Position");
    if (edit.kind == kAsyncEmbedded)
        (void)ListViewAddColumn(locations, kIdLocations, 1, "Bit Mask");
    // The handler runs ListViewNotify first and then sets the buttons for the selection that
    // results.
    if (auto* list = qobject_cast<ListViewControl*>(ListViewById(locations, kIdLocations)))
        list->SetNotifyHandler([](ListNotification& note) {
            (void)ListViewNotify(Page(kPageLocations), note, kIdLocations, 0, kIdEditRow, kIdDeleteRow, 0);
            EnableLocationButtons();
        });
    ShowLocationRows();

    // Null for editions without frame numbers; the columns and the handler are then skipped along
    // with the rows.
    if (QWidget* framesPage = OptionalPage(g_sheet->framePage)) {
        const char* titles[] = {"Frame Word Position", "Start Frame", "Frame Interval", "End Frame"};
        for (int column = 0; column < 4; ++column)
            (void)ListViewAddColumn(framesPage, kIdFrames, column, titles[column]);
        if (auto* list = qobject_cast<ListViewControl*>(ListViewById(framesPage, kIdFrames)))
            list->SetNotifyHandler([](ListNotification& note) {
                (void)ListViewNotify(Page(g_sheet->framePage), note, kIdFrames, kIdAddFrame, kIdEditFrame, 0, 0);
                EnableFrameButtons();
            });
        ShowFrameRows();
    }
    if (g_sheet->patternPage > 0) {
        auto* choice = Control<QComboBox>(g_sheet->patternPage, kIdPatternChoice);
        choice->addItems({"No - Use Recommended Pattern", "Yes - Specify Mask and Pattern"});
        // "No" is the fallback: the next line changes it only when the stored value matches an
        // entry.
        choice->setCurrentIndex(0);
        SelectPrefix(choice, CutText(edit.maskAndPattern, 1));
        for (int id = kIdFirstPattern; id < kIdFirstPattern + 5; ++id)
            (void)SetControlText(Page(g_sheet->patternPage), id, edit.*PatternField(id));
        EnablePatternButtons();
    }
    if (g_sheet->mergePage > 0) {
        QWidget* merge = Page(g_sheet->mergePage);
        (void)SetControlText(merge, kIdDataBits, FormatText("%d", edit.dataBits));
        (void)SetControlText(merge, kIdMsbBit, FormatText("%d", edit.msbBit));
        auto* parity = Control<QComboBox>(g_sheet->mergePage, kIdParity);
        parity->addItems({"Odd", "Even", "None"});
        // Undoes the automatic first choice, so a parity that is not stored does not appear as
        // "Odd".
        parity->setCurrentIndex(-1);
        SelectPrefix(parity, edit.parity == "OD" ? "Odd" : edit.parity == "EV" ? "Even" : edit.parity == "NO" ? "None" : "");
    }
    return true;
}

// A click in the list counts as a change but copies nothing; the chosen link is read when the
// sheet is applied.
bool LinkPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.controlId == kIdNewLink)
        return command.code == PageNotification::Clicked && CreateDataLink(page);
    return command.controlId == kIdLinks &&
           (command.code == PageNotification::ListClick || command.code == PageNotification::ListDoubleClick);
}

bool SupercomPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::SelectionChange &&
        (command.controlId == kIdSupercom || command.controlId == kIdDefinition)) {
        // Has to run before the rebuild: it may choose "CW", and RebuildLocations reads the
        // definition from the combo box.
        EnableSupercomControls();
        RebuildLocations(false);
        return true;
    }
    if (command.code != PageNotification::Clicked || (command.controlId != kIdCount && command.controlId != kIdInterval))
        return false;
    int value = TextToInt(ControlText(page, command.controlId));
    const char* prompt = command.controlId == kIdCount ? "Enter Number Of Locations" : "Enter New Inverval";
    if (InputBoxInteger(page, -command.controlId, value, prompt) != 1)
        return false;
    // Zero and negative numbers are refused before the caption is touched, so the old value stays
    // valid.
    if (value <= 0) {
        (void)DisplayErrorMessage(g_sheet->ui, 161, kCaptionIllegalValue, kIconInformation, 0);
        return false;
    }
    (void)SetControlText(page, command.controlId, FormatText("%d", value));
    // The caption must already hold the new value, as the rebuild takes count and interval from
    // the page and not from |value|.
    RebuildLocations(false);
    return true;
}

bool LocationPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code != PageNotification::Clicked)
        return false;
    AsyncFormatEdit& edit = g_sheet->edit;
    if (command.controlId == kIdEditRow)
        return EditLocationRow(page);
    if (command.controlId != kIdDeleteRow)
        return false;
    // Which rows may be deleted is decided by the button state from EnableLocationButtons; here
    // only the selection and the user's consent are tested.
    const int row = ListViewSelection(page, kIdLocations);
    if (row < 0 || DisplayErrorMessageCaption(g_sheet->ui, -83, "Delete Location Definition",
                                              kButtonsYesNo | kIconQuestion) != Answer::Yes)
        return false;
    edit.rows.erase(edit.rows.begin() + row);
    // Has to follow the erase at once, since ShowLocationRows copies this count to the
    // supercommutation page.
    edit.locationCount = static_cast<int>(edit.rows.size());
    RebuildFrameRows();
    ShowLocationRows();
    (void)ListViewSelect(page, kIdLocations, std::min(row, ListViewCount(page, kIdLocations) - 1));
    // The selection has moved to the row that took the deleted one's place, or to the new last
    // row: after deleting index 3 of 0 to 3 it is 2. The buttons must follow it.
    EnableLocationButtons();
    return true;
}

// Both numbers are kept only as captions and the parity only in its combo box; true tells that one
// of them was changed.
bool MergePageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::SelectionChange && command.controlId == kIdParity)
        return true;
    if (command.code != PageNotification::Clicked || (command.controlId != kIdDataBits && command.controlId != kIdMsbBit))
        return false;
    int value = TextToInt(ControlText(page, command.controlId));
    if (InputBoxInteger(page, -command.controlId, value, "Enter New Value") != 1)
        return false;
    if (value <= 0) {
        (void)DisplayErrorMessage(g_sheet->ui, 161, kCaptionIllegalValue, kIconInformation, 0);
        return false;
    }
    (void)SetControlText(page, command.controlId, FormatText("%d", value));
    return true;
}

// Registered with the first page only, yet collects from all pages. Supercommutation, locations
// and frame rows are already in the edit, so just the values still held by controls are read here.
bool ApplyPages(QWidget* /*sheet*/)
{
    AsyncFormatEdit& edit = g_sheet->edit;
    const QListWidgetItem* link = Control<QListWidget>(kPageLink, kIdLinks)->currentItem();
    if (link == nullptr) {
        // A format without a data link would be written without its name.
        (void)DisplayMessage(g_sheet->ui, "Please select the data link that this format carries.", kCaptionIllegalValue,
                             kIconInformation);
        // Leaves before anything is copied or written, so the user can choose a link and apply
        // again.
        return false;
    }
    edit.dataLinkName = FromQt(link->text());
    // An embedded format has no merge page; its merge fields then keep what was loaded.
    if (g_sheet->mergePage > 0) {
        QWidget* merge = Page(g_sheet->mergePage);
        edit.dataBits = TextToInt(ControlText(merge, kIdDataBits));
        edit.msbBit = TextToInt(ControlText(merge, kIdMsbBit));
        edit.parity = CutText(Entry(g_sheet->mergePage, kIdParity), 2);
    }
    if (QWidget* patterns = OptionalPage(g_sheet->patternPage)) {
        edit.maskAndPattern = CutText(Entry(g_sheet->patternPage, kIdPatternChoice), 1);
        for (int id = kIdFirstPattern; id < kIdFirstPattern + 5; ++id)
            edit.*PatternField(id) = ControlText(patterns, id);
    }
    return ApplyAsyncFormatEdit(g_sheet->ui, edit);
}

}  // namespace

// Opens the sheet for the cell at |fwp| and |frame| and answers 1 when it ended with a change,
// otherwise 0. A name together with a format at that cell edits the existing one; without either,
// the user is asked which kind to create.
int EditAsyncFormatSheet(QWidget* owner, UserInteraction& ui, const char* name, int fwp, int frame)
{
    const PcmStream& s = ThePcmStream();
    // Positions run from 1 to one less than the words per minor frame, the same range
    // EditLocationRow accepts: with 100 words, 1 to 99.
    if (fwp < 1 || fwp >= s.wordsPerMinorFrame)
        return 0;
    int number = 0;
    int kind = kAsyncEmbedded;
    if (FindAsyncFormatInRange(fwp, frame, 0) > 0 && name != nullptr && *name != '\0') {
        number = FindAsyncFormatByName(name, fwp, frame);
        if (number < 1) {
            (void)DisplayErrorMessage(&ui, 370, kCaptionVexaError, kIconExclamation);
            return 0;
        }
        // The kind of an existing format is fixed by the stream; only a new one gets it from the
        // user.
        kind = s.GetAsyncKind(number);
    } else {
        const int choice = ui.ShowMessageWithCaptions(
            "Create New Async Stream",
            "Do you wish to create a new \"Async Embedded\" stream, or a new \"Async Data Merge\" stream?", kIconQuestion,
            {"Embedded", "Data Merge", "Cancel"});
        // The box answers the button pressed from 1: Embedded, Data Merge; Cancel or a closed box make none.
        if (choice != 1 && choice != 2)
            return 0;
        kind = choice == 1 ? kAsyncEmbedded : kAsyncDataMerge;
    }
    AsyncSheet sheet;
    sheet.ui = &ui;
    sheet.edit = LoadAsyncFormatEdit(&ui, number, kind, fwp, frame);
    // The previous pointer is kept and put back at the end, so a sheet opened while another is
    // shown does not leave that one without its state.
    AsyncSheet* outer = g_sheet;
    g_sheet = &sheet;
    // The first three entries must stay in this order, because kPageLink, kPageSupercom and
    // kPageLocations are their numbers.
    std::vector<SheetPage> pages{
        {{"EDIT_ASYNC_FORMAT1", "Data Link", BuildLinkPage}, InitPages, LinkPageCommand, ApplyPages},
        {{"EDIT_ASYNC_FORMAT2", "Supercommutation", BuildSupercomPage}, {}, SupercomPageCommand, {}},
        {{kind == kAsyncEmbedded ? "EDIT_ASYNC_FORMAT3_WITH_MASK" : "EDIT_ASYNC_FORMAT3_NO_MASK",
          kind == kAsyncEmbedded ? "Frame Word Position(s) and Bit Mask" : "Frame Word Position(s)", BuildLocationPage},
         {}, LocationPageCommand, {}},
    };
    if (HasFrameTriples(Globals().documentEdition)) {
        pages.push_back({{"EDIT_ASYNC_FORMAT4", "Frame Number(s)", BuildFramePage}, {}, FramePageCommand, {}});
        // The size right after adding is the page's number counted from 1, so the number has to be
        // taken before another page is added.
        sheet.framePage = static_cast<int>(pages.size());
        if (kind == kAsyncDataMerge) {
            pages.push_back({{"EDIT_ASYNC_FORMAT5", "Mask and Patterns", BuildPatternPage}, {}, PatternPageCommand, {}});
            sheet.patternPage = static_cast<int>(pages.size());
        }
    }
    if (kind == kAsyncDataMerge) {
        pages.push_back({{"EDIT_ASYNC_FORMAT6", "Async Data Merge Definition", BuildMergePage}, {}, MergePageCommand, {}});
        sheet.mergePage = static_cast<int>(pages.size());
    }
    // Starts on the page used last, or the first when none is stored; the sheet updates |page|,
    // which is saved again afterwards.
    int page = GetProfileInt("PropSheet", "LastAsyncPage", 1, Globals().iniPath);
    // A new format counts as changed from the start, so it can be applied even if the user alters
    // nothing.
    const int flags = kSheetSingleInit | kSheetSingleApply | (number == 0 ? kSheetStartChanged : 0);
    const SheetResult result = ShowPropertySheet(
        owner, ui, kind == kAsyncDataMerge ? "Edit Async Data Merge" : "Edit Async Embedded Format", flags, &page,
        nullptr, [&ui, kind](QWidget*) { ShowHelpTopic(&ui, kind == kAsyncDataMerge ? 45 : 10); }, pages);
    (void)WriteProfileText("PropSheet", "LastAsyncPage", FormatText("%d", page).c_str(), Globals().iniPath);
    // |sheet| is about to go out of scope, so the global must not point to it any longer.
    g_sheet = outer;
    return result == SheetResult::Changed ? 1 : 0;
}

}  // namespace vexa
