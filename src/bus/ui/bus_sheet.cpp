// src/bus/ui/bus_sheet.cpp: the Edit Bus sheet: one bus of the bus work store, its user-defined words,
// messages, terminals and track sequences.
#include "bus/ui/bus_sheet.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/bus_group_writer.h"
#include "bus/bus_work_store.h"
#include "bus/ui/bus_message_sheet.h"
#include "bus/ui/bus_ui_support.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "document/work_folder.h"
#include "pcm/measurement_name_registry.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Runs a modal property sheet of four pages that edits one bus of the work store. EditBusSheet
// points g_sheet at the call's data, takes a snapshot of the store and shows the pages;
// InitBusSheet fills all four from the store. The page command functions then change the lists and
// answer whether the sheet now has a change to keep, and ApplyBusSheet checks the fields and
// writes the lists back on OK. Message edits and deletions reach the store earlier than that, so a
// sheet that does not end as changed restores the snapshot. Defined terminals go into their own
// file at once.
constexpr int kHelpContext = 15;
constexpr int kCaptionIllegalValueEntered = 87;
// The words are stored in numbered slots, UMN1 to UMN3, so this is also the range of k wherever
// those keys are read or written.
constexpr int kMaxUserWords = 3;
// InitBusSheet uses the position in this list as the combo index, and the position equals the
// binary value: "010" stands at index 2. Keep the entries in counting order.
const std::vector<std::string> kNumbers{"000", "001", "010", "011", "100", "101", "110", "111"};
const std::vector<std::string> kTypes{"1553", "A429"};
// DefinitionPageCommand starts a new word with "None", "Leads Word" and "Default", which are
// entries of this list and the two below. A text changed here must be changed there too.
const std::vector<std::string> kParities{"Even", "Odd", "None"};
const std::vector<std::string> kParityOrders{"Leads Word", "Trails Word"};
const std::vector<std::string> kTransferOrders{"MSB First", "LSB First", "Default"};

// What one EditBusSheet call works on. The sheet owns none of the pointers: they belong to the
// caller and must stay valid while it is open. |row| supplies the first number, name and type, and
// is overwritten only after ApplyBusSheet has flushed the store.
struct BusSheet {
    UserInteraction* ui = nullptr;
    int bus = 0;
    int edition = 0;
    BusRowTexts* row = nullptr;
    const std::vector<BusRowTexts>* otherRows = nullptr;
};
// Set only while EditBusSheet shows a sheet, and put back to the former value afterwards, so a
// sheet opened from within another would not lose the outer one's data. The functions below use it
// without a null check and so may run only in that time.
BusSheet* g_sheet = nullptr;

// Pages count from 1 in the order EditBusSheet adds them: definition, messages, terminals, tracks.
QWidget* Page(int n) { return PropertySheetPage(n); }
std::string B() { return std::to_string(g_sheet->bus); }
// Adds the bus number to a store code: for bus 3, "BNA" becomes "BNA-3" and "NMS\N" becomes
// "NMS\N-3".
std::string Key(const char* code) { return std::string(code) + "-" + B(); }

QComboBox* Combo(int page, int id) { return qobject_cast<QComboBox*>(ControlById(Page(page), id)); }
QListWidget* Tracks() { return qobject_cast<QListWidget*>(ControlById(Page(4), kTrackListId)); }

// ---- Page layouts ----------------------------------------------------------------------------------------

QGridLayout* ListWithButtons(QWidget* parent, QLayout* into, int listId,
                             const std::vector<std::pair<int, const char*>>& buttons, const std::vector<const char*>& columns)
{
    // The list spans one grid row more than there are buttons. With three buttons in rows 0 to 2
    // it covers rows 0 to 3, and row 3 has no button beside it.
    auto* grid = new QGridLayout;
    auto* list = new ListViewControl(parent, listId, kListSingleSelection | kListNoSortHeader);
    grid->addWidget(list, 0, 0, static_cast<int>(buttons.size()) + 1, 1);
    int row = 0;
    for (const auto& [id, text] : buttons)
        grid->addWidget(WithId(new QPushButton(text, parent), id), row++, 1);
    // Only a box layout takes the grid; with another kind of layout it would be left out without
    // notice. The pages here pass a QVBoxLayout.
    if (auto* box = qobject_cast<QBoxLayout*>(into))
        box->addLayout(grid);
    // The user word list comes with no columns, because its columns depend on the edition;
    // FillUserWords adds them later.
    for (size_t c = 0; c < columns.size(); ++c)
        (void)ListViewAddColumn(parent, listId, static_cast<int>(c), columns[c]);
    return grid;
}

// Builds the controls only. The combo entries, the name and the word rows come from InitBusSheet
// once the pages exist.
void BuildDefinitionPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    auto* info = new QGroupBox("Bus Information", page);
    auto* grid = new QGridLayout(info);
    grid->addWidget(new QLabel("Number:", info), 0, 0);
    grid->addWidget(WithId(new QComboBox(info), kBusNumberId), 0, 1);
    grid->addWidget(new QLabel("Name:", info), 1, 0);
    grid->addWidget(WithId(new QLineEdit(info), kBusNameId), 1, 1);
    grid->addWidget(new QLabel("Bus Type:", info), 2, 0);
    grid->addWidget(WithId(new QComboBox(info), kBusTypeId), 2, 1);
    column->addWidget(info);
    auto* words = WithId(new QGroupBox("User Defined Words", page), kUserWordGroupId);
    auto* wordsLayout = new QVBoxLayout(words);
    (void)ListWithButtons(words, wordsLayout, kUserWordListId,
                          {{kUserWordAddId, "Add"}, {kUserWordEditId, "Edit"}, {kUserWordDeleteId, "Delete"}}, {});
    column->addWidget(words);
}

void BuildMessagesPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    (void)ListWithButtons(page, column, kBusMessageListId,
                          {{kBusMessageEditId, "Edit"}, {kBusMessageAddId, "Add"}, {kBusMessageDeleteId, "Delete"}},
                          {"Number", "Name"});
}

// Neither terminal list has a Delete button, so the button updates for this page pass 0 where the
// other lists pass the id of theirs.
void BuildTerminalsPage(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    auto* remote = new QGroupBox("Defined Remote Terminals", page);
    auto* remoteLayout = new QVBoxLayout(remote);
    (void)ListWithButtons(remote, remoteLayout, kRemoteTerminalListId,
                          {{kRemoteTerminalEditId, "Edit"}, {kRemoteTerminalAddId, "Add"}}, {"Address", "Name"});
    column->addWidget(remote);
    auto* sub = new QGroupBox("Defined Subterminals", page);
    auto* subLayout = new QVBoxLayout(sub);
    (void)ListWithButtons(sub, subLayout, kSubterminalListId,
                          {{kSubterminalEditId, "Edit"}, {kSubterminalAddId, "Add"}}, {"Address", "Name"});
    column->addWidget(sub);
    auto* buttons = new QHBoxLayout;
    for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{{kSaveDefaultTerminalsId, "Save As Defaults"},
                                                                           {kLoadDefaultTerminalsId, "Load Defaults"}})
        buttons->addWidget(WithId(new QPushButton(text, page), id));
    column->addLayout(buttons);
}

void BuildTracksPage(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    auto* group = new QGroupBox("Recording Description", page);
    auto* grid = new QGridLayout(group);
    // This is a plain QListWidget, unlike the lists made by ListWithButtons, so its buttons are
    // kept up to date by UpdateTrackButtons instead of ListViewUpdateButtons.
    auto* list = WithId(new QListWidget(group), kTrackListId);
    grid->addWidget(list, 0, 0, 4, 1);
    int row = 0;
    for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{
             {kTrackAddId, "Add"}, {kTrackEditId, "Edit"}, {kTrackDeleteId, "Delete"}})
        grid->addWidget(WithId(new QPushButton(text, group), id), row++, 1);
    outer->addWidget(group);
    // A double click acts as Edit.
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [page] {
        // click() does nothing on a disabled button, so a double click obeys the same enabling
        // rule as Edit itself.
        if (auto* edit = qobject_cast<QPushButton*>(ControlById(page, kTrackEditId)))
            edit->click();
    });
}

// ---- Filling -----------------------------------------------------------------------------------------------

void UpdateTrackButtons()
{
    QListWidget* list = Tracks();
    // A QListWidget can have a current row that is not selected, so both are checked before Edit
    // and Delete are enabled.
    const bool selected = list && list->currentRow() >= 0 && !list->selectedItems().isEmpty();
    ControlById(Page(4), kTrackAddId)->setEnabled(list && list->count() < kMaxTrackSequences);
    ControlById(Page(4), kTrackEditId)->setEnabled(selected);
    ControlById(Page(4), kTrackDeleteId)->setEnabled(selected);
}

// Shows the word slots as the edition knows them: before 2007 the whole group is hidden, in 2007
// and 2008 there is only the name column, and from 2009 on four more columns follow. ApplyBusSheet
// reads the cells back by the same column numbers, so the order here must match the order there.
void FillUserWords()
{
    QWidget* page = Page(1);
    const int edition = g_sheet->edition;
    if (edition < 2007) {
        ControlById(page, kUserWordGroupId)->setVisible(false);
        return;
    }
    (void)ListViewAddColumn(page, kUserWordListId, 0, "Measurement Name");
    // Each title goes to the index equal to the present column count, which gives columns 1 to 4
    // after the name in column 0.
    if (edition >= 2009)
        for (const char* title : {"Parity", "Parity Transfer Order", "Bitmask", "Transfer Order"})
            (void)ListViewAddColumn(page, kUserWordListId, ListViewColumnCount(page, kUserWordListId), title);
    for (int k = 1; k <= kMaxUserWords; ++k) {
        const std::string name = BusStoreText(FormatText("UMN%d-%d", k, g_sheet->bus), 32);
        // In these editions each of the three slots gets a row, also when its name is empty, so
        // row k - 1 is slot k.
        if (edition < 2009) {
            (void)ListViewAddRow(page, kUserWordListId, -1, 0, 0, 0, name.c_str());
            continue;
        }
        const std::string parity = BusStoreText(FormatText("U%dP-%d", k, g_sheet->bus));
        const std::string order = BusStoreText(FormatText("U%dPT-%d", k, g_sheet->bus));
        const std::string mask = BusStoreText(FormatText("U%dM-%d", k, g_sheet->bus));
        const std::string transfer = BusStoreText(FormatText("U%dT-%d", k, g_sheet->bus));
        // From 2009 on an unused slot gets no row. As ApplyBusSheet stores words by row, gaps
        // close on OK: words read from slots 1 and 3 stand in rows 0 and 1 and are written to
        // slots 1 and 2.
        if (name.empty() && parity.empty() && mask.empty() && transfer.empty())
            continue;
        const std::string parityShown = BusListText(BusValueForm::Parity, parity);
        const std::string orderShown = BusListText(BusValueForm::ParityTransferOrder, order);
        // An absent mask shows as "FW", which ValidUserMask accepts, so such a row can be edited
        // without first having to enter a mask.
        const std::string maskShown = mask.empty() ? "FW" : mask;
        const std::string transferShown = transfer.empty() ? "Default" : BusListText(BusValueForm::TransferOrder, transfer);
        (void)ListViewAddRow(page, kUserWordListId, -1, 0, 0, 0, name.c_str(),
                             {parityShown.c_str(), orderShown.c_str(), maskShown.c_str(), transferShown.c_str()});
    }
    ListViewAutoSize(page, kUserWordListId);
    ListViewUpdateButtons(page, kUserWordListId, kUserWordAddId, kUserWordEditId, kUserWordDeleteId, kMaxUserWords);
}

// The messages in store order; each row keeps its message index m as item data.
void FillMessages()
{
    QWidget* page = Page(2);
    BusStoreKeys keys = BusStoreKeys::Load(BusStorePath());
    const std::string b = B();
    for (const int m : keys.Indexes(BusStoreKeys::Family::Main, b, keys.Count("NMS\\N-" + b))) {
        // Messages past kMaxBusMessages are not shown. The same limit goes to
        // ListViewUpdateButtons below for the Add button.
        if (ListViewCount(page, kBusMessageListId) >= kMaxBusMessages)
            break;
        const std::string bm = b + "-" + std::to_string(m);
        const std::string id = keys.Value("MID-" + bm);
        // A message without an ID shows its store index as its number. With one, the number is
        // read out of the text, so "05" shows as 5, and ApplyBusSheet later compares by that
        // number.
        const std::string number = id.empty() ? std::to_string(m) : std::to_string(ReadBusCount(id));
        const std::string name = keys.Value("MNA-" + bm);
        (void)ListViewAddRow(page, kBusMessageListId, -1, static_cast<std::uint32_t>(m), 0, 0, number.c_str(),
                             {name.c_str()});
    }
    ListViewAutoSize(page, kBusMessageListId);
    ListViewUpdateButtons(page, kBusMessageListId, kBusMessageAddId, kBusMessageEditId, kBusMessageDeleteId,
                          kMaxBusMessages);
}

// Fills both terminal lists from the bus's section of the terminal file, where entry i has a name
// key and an address key, such as RTN1 and RTA1 for the first remote terminal and STN1 and STA1
// for the first subterminal.
void FillTerminals()
{
    QWidget* page = Page(3);
    IniFile terminals(WorkFilePath("%s", kBusTerminalFile));
    const std::string section = B();
    for (const auto& [listId, nameKey, addressKey] : {std::tuple{kRemoteTerminalListId, "RTN", "RTA"},
                                                      std::tuple{kSubterminalListId, "STN", "STA"}}) {
        for (int i = 1;; ++i) {
            const std::string name = terminals.GetText(section.c_str(), (std::string(nameKey) + std::to_string(i)).c_str(), "");
            const std::string address = terminals.GetText(section.c_str(), (std::string(addressKey) + std::to_string(i)).c_str(), "");
            // The file holds no count, so the first index with neither name nor address ends the
            // list; entries after such a gap are not read. An entry with only one of the two still
            // counts.
            if (name.empty() && address.empty())
                break;
            // An address already in the list is not added again, which keeps the address column
            // unique, as EditDefinedTerminal also demands.
            if (ListViewFindRow(page, listId, 0, address) < 0)
                (void)ListViewAddRow(page, listId, -1, 0, 0, 0, address.c_str(), {name.c_str()});
        }
        ListViewAutoSize(page, listId);
    }
    ListViewUpdateButtons(page, kRemoteTerminalListId, kRemoteTerminalAddId, kRemoteTerminalEditId, 0, 0);
    ListViewUpdateButtons(page, kSubterminalListId, kSubterminalAddId, kSubterminalEditId, 0, 0);
}

// The sections of the program's settings that keep default terminals, with the list each fills.
constexpr std::pair<const char*, int> kDefaultTerminalSections[] = {{"DefaultRemoteTerminals", kRemoteTerminalListId},
                                                                    {"DefaultSubTerminals", kSubterminalListId}};

// Replaces the stored defaults with the rows of both lists after asking. They belong to the
// program and not to a bus, so they can be loaded into another bus later.
void SaveDefaultTerminals(QWidget* page)
{
    if (DisplayErrorMessage(g_sheet->ui, 394, kCaptionVexa, MessageStyle(kButtonsYesNo | kIconQuestion)) != Answer::Yes)
        return;
    IniFile settings(Globals().iniPath);
    // The old section goes first. Otherwise, saving two terminals over five would leave entries 2
    // to 4 behind, and LoadDefaultTerminals would read them as well. Keys count from 0: row 0
    // becomes "0a" for the address and "0n" for the name.
    for (const auto& [section, listId] : kDefaultTerminalSections) {
        (void)settings.DeleteSection(section);
        for (int i = 0; i < ListViewCount(page, listId); ++i) {
            std::string address, name;
            (void)ListViewGetText(page, listId, i, 0, &address);
            (void)ListViewGetText(page, listId, i, 1, &name);
            (void)settings.WriteText(section, FormatText("%da", i).c_str(), address);
            (void)settings.WriteText(section, FormatText("%dn", i).c_str(), name);
        }
    }
    (void)settings.Flush();
}

// Adds the default terminals whose addresses the lists do not have, after asking; they are written into
// the terminal file at once, as an edited terminal is, so that the bus's messages can choose them.
bool LoadDefaultTerminals(QWidget* page)
{
    // Works in two passes: the first gathers what is new into |found| and |texts|, the second adds
    // it after a Yes. Until then neither the lists nor the terminal file change, so a No needs
    // nothing undone. Index 0 is the remote terminals and 1 the subterminals, as in
    // kDefaultTerminalSections.
    IniFile settings(Globals().iniPath);
    std::vector<std::pair<std::string, std::string>> found[2];
    std::string texts[2];
    for (int k = 0; k < 2; ++k) {
        const auto& [section, listId] = kDefaultTerminalSections[k];
        for (int i = 0;; ++i) {
            const std::string address = settings.GetText(section, FormatText("%da", i).c_str(), "");
            // The first index without an address ends the section, so a default saved with an
            // empty address would hide those after it.
            if (address.empty())
                break;
            const std::string name = settings.GetText(section, FormatText("%dn", i).c_str(), "");
            // |found| is searched as well as the list, because rows are not added until the user
            // agrees; a default address given twice would otherwise be added twice.
            const bool listed = ListViewFindRow(page, listId, 0, address) >= 0 ||
                                std::any_of(found[k].begin(), found[k].end(),
                                            [&address](const auto& pair) { return pair.first == address; });
            if (listed)
                continue;
            found[k].emplace_back(address, name);
            texts[k] += "\t" + address + " - " + name + "\n";
        }
    }
    if (texts[0].empty() && texts[1].empty()) {
        (void)DisplayMessage(g_sheet->ui, "No new default terminal definitions existed, or they are already defined",
                             kCaptionVexa, kIconInformation);
        return false;
    }
    // Only one of the two texts can be empty here, since the case of both was answered above. The
    // question then shows "(none)" in that place.
    for (std::string& text : texts)
        if (text.empty())
            text = "\t(none)\n";
    // The subterminal text is passed ahead of the remote terminal text. The order has to fit the
    // places in message 393.
    if (DisplayErrorMessage(g_sheet->ui, 393, kCaptionVexa, MessageStyle(kButtonsYesNo | kIconQuestion), texts[1],
                            texts[0]) != Answer::Yes)
        return false;
    IniFile terminals(WorkFilePath("%s", kBusTerminalFile));
    const std::string section = B();
    for (int k = 0; k < 2; ++k) {
        const int listId = kDefaultTerminalSections[k].second;
        for (const auto& [address, name] : found[k]) {
            // The new row's index gives its file number: added as row 4, after four others, a
            // remote terminal is written as RTA5 and RTN5. That keeps the numbering unbroken,
            // which FillTerminals needs to read on to the end.
            const int row = ListViewAddRow(page, listId, -1, 0, 0, 0, address.c_str(), {name.c_str()});
            const char* addressKey = k == 0 ? "RTA" : "STA";
            const char* nameKey = k == 0 ? "RTN" : "STN";
            (void)terminals.WriteText(section.c_str(), (addressKey + std::to_string(row + 1)).c_str(), address);
            (void)terminals.WriteText(section.c_str(), (nameKey + std::to_string(row + 1)).c_str(), name);
        }
        ListViewAutoSize(page, listId);
    }
    (void)terminals.Flush();
    return true;
}

// Shows the stored sequences without their store indexes, leaving out empty ones. ApplyBusSheet
// numbers them anew from 1 in list order.
void FillTracks()
{
    BusStoreKeys keys = BusStoreKeys::Load(BusStorePath());
    const std::string b = B();
    for (const int t : keys.Indexes(BusStoreKeys::Family::Track, b, keys.Count("TK\\N-" + b))) {
        const std::string track = keys.Value("TS-" + b + "-" + std::to_string(t));
        if (!track.empty() && Tracks()->count() < kMaxTrackSequences)
            Tracks()->addItem(ToQt(track));
    }
    UpdateTrackButtons();
}

// Runs once for the whole sheet, although it is registered with the first page, and fills the
// controls of all four. It therefore needs the other pages to exist already, which
// kSheetCreateAllPages in EditBusSheet provides.
bool InitBusSheet(QWidget*)
{
    const int edition = g_sheet->edition;
    (void)ComboAddStringArray(Page(1), kBusNumberId, kNumbers);
    // When the row's number is not in kNumbers, find gives the end, index 8, and the bus index
    // chooses instead, kept within 0 to 7: bus 3 gives index 2, "010", and bus 12 gives index 7,
    // "111".
    int number = static_cast<int>(std::find(kNumbers.begin(), kNumbers.end(), g_sheet->row->number) - kNumbers.begin());
    if (number >= static_cast<int>(kNumbers.size()))
        number = std::clamp(g_sheet->bus - 1, 0, static_cast<int>(kNumbers.size()) - 1);
    Combo(1, kBusNumberId)->setCurrentIndex(number);
    LimitEditText(Page(1), kBusNameId, 32);
    (void)SetControlText(Page(1), kBusNameId, g_sheet->row->name);
    if (edition >= 2004) {
        (void)ComboAddStringArray(Page(1), kBusTypeId, kTypes);
        (void)ComboSelectString(Page(1), kBusTypeId, g_sheet->row->type);
    } else {
        // Before 2004 the combo stays disabled and without entries. ApplyBusSheet must then take
        // the type from |row| and not from the combo.
        Combo(1, kBusTypeId)->setEnabled(false);
    }
    FillUserWords();
    FillMessages();
    FillTerminals();
    FillTracks();
    return true;
}

// ---- Commands ------------------------------------------------------------------------------------------------

bool ValidUserMask(const std::string& mask)
{
    // Accepts "FW" in either case or a text of only 0 and 1; an empty mask is refused. The length
    // is not checked here, because the row editor already limits it to 16 characters.
    return EqualNoCase(mask, "FW") || (!mask.empty() && mask.find_first_not_of("01") == std::string::npos);
}

// Runs the row editor on the selected row of the word list until the row is valid or the user
// gives up. True means that the row now holds the new texts, false that nothing is to be kept. It
// takes no arguments so that AddRowAndEdit can call it for a new row.
bool EditUserDefinedWord()
{
    QWidget* page = Page(1);
    // Before 2009 the list has only the name column, so the editor is set up for that column alone
    // and there is no mask to check after it closes.
    const bool full = g_sheet->edition >= 2009;
    for (;;) {
        ListRowEditor editor(page, kUserWordListId);
        editor.SetValueKind(0, kRowValueText);
        editor.SetMaxLength(0, 32);
        editor.SetForbiddenChars(0, ";");
        if (full) {
            editor.SetValueKind(1, kRowValueChoice);
            editor.SetChoiceArray(1, kParities);
            editor.SetValueKind(2, kRowValueChoice);
            editor.SetChoiceArray(2, kParityOrders);
            editor.SetValueKind(3, kRowValueText);
            editor.SetMaxLength(3, 16);
            editor.SetForbiddenChars(3, ";");
            editor.SetValueKind(4, kRowValueChoice);
            editor.SetChoiceArray(4, kTransferOrders);
        }
        if (editor.Run() != 1)
            return false;
        if (!full)
            return true;
        const int row = ListViewSelection(page, kUserWordListId);
        std::string mask;
        (void)ListViewGetText(page, kUserWordListId, row, 3, &mask);
        if (EqualNoCase(mask, "FW")) {
            // Any spelling such as "fw" is written back in capitals, so the list and later the
            // store hold one form.
            ListViewSetText(page, kUserWordListId, row, 3, "FW");
            return true;
        }
        if (ValidUserMask(mask))
            return true;
        (void)DisplayErrorMessageCaption(g_sheet->ui, 142, "Invalid BitMask Entered", kIconExclamation);
        // A refused mask must not stay in the list: the row is restored first, and the next pass
        // opens a new editor on it. Only a cancelled editor or a valid row leaves the loop.
        editor.RestoreListRow();
    }
}

// Adds a row to |listId| of |page| and runs |edit| on it; the row goes again when that answers false.
bool AddRowAndEdit(QWidget* page, int listId, const std::vector<std::string>& texts, const std::function<bool()>& edit,
                   std::uint32_t itemData = 0)
{
    // The pointers refer into |texts|, which must stay unchanged until the row is added. |texts|
    // needs at least one entry, since its first becomes column 0.
    std::vector<const char*> further;
    for (size_t i = 1; i < texts.size(); ++i)
        further.push_back(texts[i].c_str());
    // The new row is selected before |edit| runs, because EditUserDefinedWord and
    // EditDefinedTerminal take the selected row as the one to edit.
    const int row = ListViewAddRow(page, listId, -1, itemData, 0, 0, texts.front().c_str(), further);
    (void)ListViewSelect(page, listId, row);
    if (edit())
        return true;
    ListViewTakeBackRow(page, listId, row);
    return false;
}

// Anything other than Yes counts as a refusal, so a caller deletes only on a plain consent.
bool AskDelete(const char* caption)
{
    return DisplayErrorMessageCaption(g_sheet->ui, -83, caption, MessageStyle(kButtonsYesNo | kIconQuestion)) ==
           Answer::Yes;
}

// Selects the row that moved into the deleted one's place, or the last row if there is none. With
// five rows, deleting row 1 selects row 1 again, while deleting row 4 leaves four rows and selects
// row 3. An emptied list gets no selection.
void SelectAfterDelete(QWidget* page, int listId, int row)
{
    const int count = ListViewCount(page, listId);
    if (count > 0)
        (void)ListViewSelect(page, listId, std::min(row, count - 1));
}

// Handles the notifications of the first page and answers whether the sheet has changed. Typing
// and the two combos count directly; the word buttons count only when their editor or question was
// confirmed.
bool DefinitionPageCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::EditChange)
        return WarnSemicolonOnEdit(command);
    if (command.code == PageNotification::SelectionChange)
        return command.controlId == kBusNumberId || command.controlId == kBusTypeId;
    // A double click on a word takes the same path as Edit. With no row selected neither of them
    // does anything.
    const bool doubleClick = command.code == PageNotification::ListDoubleClick && command.controlId == kUserWordListId;
    if (command.code == PageNotification::ListClick)
        ListViewUpdateButtons(page, kUserWordListId, kUserWordAddId, kUserWordEditId, kUserWordDeleteId, kMaxUserWords);
    if (command.code != PageNotification::Clicked && !doubleClick)
        return false;
    bool changed = false;
    const int row = ListViewSelection(page, kUserWordListId);
    if (command.controlId == kUserWordAddId) {
        // The texts must match the columns FillUserWords made for the edition: five from 2009 on,
        // one before. They give a new word a complete row whose mask already passes ValidUserMask.
        const std::vector<std::string> texts = g_sheet->edition >= 2009
                                                   ? std::vector<std::string>{"", "None", "Leads Word", "FW", "Default"}
                                                   : std::vector<std::string>{""};
        changed = AddRowAndEdit(page, kUserWordListId, texts, EditUserDefinedWord);
    } else if (command.controlId == kUserWordEditId || doubleClick) {
        changed = row >= 0 && EditUserDefinedWord();
    } else if (command.controlId == kUserWordDeleteId && row >= 0 && AskDelete("Delete This User Defined Word?")) {
        ListViewDeleteRowSelectNext(page, kUserWordListId, row);
        changed = true;
    }
    ListViewUpdateButtons(page, kUserWordListId, kUserWordAddId, kUserWordEditId, kUserWordDeleteId, kMaxUserWords);
    return changed;
}

// The message rows as the message sheet checks a number or name against them.
std::vector<BusMessageRow> MessageRows(QWidget* page)
{
    std::vector<BusMessageRow> rows;
    for (int r = 0; r < ListViewCount(page, kBusMessageListId); ++r) {
        BusMessageRow row;
        (void)ListViewGetText(page, kBusMessageListId, r, 0, &row.number);
        (void)ListViewGetText(page, kBusMessageListId, r, 1, &row.name);
        rows.push_back(row);
    }
    return rows;
}

// The store index kept with a row, which need not be its position plus one. New messages get
// indexes from 1 upward, so 0 serves as the answer when there is no such row.
int MessageIndexOfRow(QWidget* page, int row)
{
    const QTreeWidget* list = ListViewById(page, kBusMessageListId);
    const QTreeWidgetItem* item = list && row >= 0 ? list->topLevelItem(row) : nullptr;
    return item ? item->data(0, kListItemDataRole).toInt() : 0;
}

// Opens the message sheet for |row|; its number and name come back into the row.
bool EditMessageRow(QWidget* page, int row, bool isNew)
{
    std::vector<BusMessageRow> rows = MessageRows(page);
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    BusMessageRow edited = rows[static_cast<size_t>(row)];
    // The message's own row is taken out before the check; otherwise an unchanged number or name
    // would be refused as a duplicate of itself.
    rows.erase(rows.begin() + row);
    // The message sheet stores its result on its own OK, before this sheet is confirmed. If it
    // answers anything but 1, the row keeps its old texts.
    if (EditBusMessageSheet(page, *g_sheet->ui, g_sheet->bus, MessageIndexOfRow(page, row), isNew, edited, rows) != 1)
        return false;
    ListViewSetText(page, kBusMessageListId, row, 0, edited.number);
    ListViewSetText(page, kBusMessageListId, row, 1, edited.name);
    ListViewAutoSize(page, kBusMessageListId);  // the new name shows whole
    return true;
}

bool MessagesPageCommand(QWidget* page, const PageCommand& command)
{
    const bool doubleClick = command.code == PageNotification::ListDoubleClick && command.controlId == kBusMessageListId;
    if (command.code == PageNotification::ListClick)
        ListViewUpdateButtons(page, kBusMessageListId, kBusMessageAddId, kBusMessageEditId, kBusMessageDeleteId,
                              kMaxBusMessages);
    if (command.code != PageNotification::Clicked && !doubleClick)
        return false;
    bool changed = false;
    const int row = ListViewSelection(page, kBusMessageListId);
    if (command.controlId == kBusMessageAddId) {
        const int count = ListViewCount(page, kBusMessageListId);
        // A new message takes the highest index in use plus one and not the row count plus one, so
        // it cannot fall on the keys of another message. With indexes 1, 2 and 5 the new one gets
        // 6, while the number offered is 4 and the name "Message #4".
        int next = 0;
        for (int r = 0; r < count; ++r)
            next = std::max(next, MessageIndexOfRow(page, r));
        // Number and name are only proposals and may already be taken; the message sheet checks
        // them against the other rows.
        const std::string number = std::to_string(count + 1);
        const int added = ListViewAddRow(page, kBusMessageListId, -1, static_cast<std::uint32_t>(next + 1), 0, 0,
                                         number.c_str(), {("Message #" + number).c_str()});
        (void)ListViewSelect(page, kBusMessageListId, added);
        changed = EditMessageRow(page, added, true);
        if (!changed) {
            ListViewTakeBackRow(page, kBusMessageListId, added);
        }
    } else if (command.controlId == kBusMessageEditId || doubleClick) {
        changed = EditMessageRow(page, row, false);
    } else if (command.controlId == kBusMessageDeleteId && row >= 0 && AskDelete("Delete This Message")) {
        const int m = MessageIndexOfRow(page, row);
        // The names are collected before the entry is deleted, because they are read from the
        // message's stored data, which is gone afterwards.
        std::vector<std::string> names;
        (void)CollectMessageMeasurementNames(g_sheet->bus, m, names);
        for (const std::string& name : names)
            (void)UnregisterMeasurementName(name.c_str());
        // The message's keys go and the messages after it move one index down.
        if (!DeleteBusStoreEntry(BusEntry::Message, {g_sheet->bus, m})) {
            (void)DisplayErrorMessage(g_sheet->ui, 322, kCaptionVexa, kIconInformation);
            return false;
        }
        // Reported only after the deletion has succeeded. The empty second argument says that the
        // name has no successor.
        for (const std::string& name : names)
            NoteBusMeasurementNameChange(name, "");
        ListViewDeleteRow(page, kBusMessageListId, row);
        QTreeWidget* list = ListViewById(page, kBusMessageListId);
        // Follows the store's renumbering in the rows: with messages 1 to 4, deleting 2 turns 3
        // into 2 and 4 into 3. Without this, ApplyBusSheet would write numbers and names under the
        // keys of the wrong messages.
        for (int r = 0; list && r < list->topLevelItemCount(); ++r)
            if (const int at = MessageIndexOfRow(page, r); at > m)
                list->topLevelItem(r)->setData(0, kListItemDataRole, at - 1);
        SelectAfterDelete(page, kBusMessageListId, row);
        changed = true;
    }
    ListViewUpdateButtons(page, kBusMessageListId, kBusMessageAddId, kBusMessageEditId, kBusMessageDeleteId,
                          kMaxBusMessages);
    return changed;
}

// The row editor on the selected terminal; the address is padded to 5 characters of '0', '1', 'X' and
// written into the terminal file at once.
bool EditDefinedTerminal(QWidget* page, int listId)
{
    // The row is fixed at the start, since its position decides the file keys at the end. A false
    // answer means nothing was written, so AddRowAndEdit can simply take a new row back.
    const int row = ListViewSelection(page, listId);
    if (row < 0)
        return false;
    for (;;) {
        ListRowEditor editor(page, listId);
        editor.SetValueKind(0, kRowValueText);
        editor.SetMaxLength(0, 5);
        editor.SetRequired(0, true);
        editor.SetUnique(0);
        editor.SetForbiddenChars(0, ";");
        editor.SetValueKind(1, kRowValueText);
        editor.SetMaxLength(1, 32);
        editor.SetForbiddenChars(1, ";");
        if (editor.Run() != 1)
            return false;
        std::string address;
        (void)ListViewGetText(page, listId, row, 0, &address);
        // Zeros go in front, so "101" becomes "00101" and keeps its value. The padded text is put
        // into the list before the check, and a refused one is removed again by RestoreListRow.
        if (address.size() < 5)
            address.insert(0, 5 - address.size(), '0');
        ListViewSetText(page, listId, row, 0, address);
        if (address.find_first_not_of("01Xx") == std::string::npos)
            break;
        (void)DisplayErrorMessageCaption(g_sheet->ui, 376, "Invalid Address Entered", kIconExclamation);
        editor.RestoreListRow();
    }
    // Both texts are read again from the list, so the file gets the padded address just as the
    // list shows it.
    std::string address, name;
    (void)ListViewGetText(page, listId, row, 0, &address);
    (void)ListViewGetText(page, listId, row, 1, &name);
    const bool remote = listId == kRemoteTerminalListId;
    // Row r is stored under index r + 1: the first remote terminal goes to RTA1 and RTN1, the
    // third subterminal to STA3 and STN3. FillTerminals reads them back in the same order.
    IniFile terminals(WorkFilePath("%s", kBusTerminalFile));
    const std::string section = B();
    (void)terminals.WriteText(section.c_str(), FormatText(remote ? "RTA%d" : "STA%d", row + 1).c_str(), address);
    (void)terminals.WriteText(section.c_str(), FormatText(remote ? "RTN%d" : "STN%d", row + 1).c_str(), name);
    (void)terminals.Flush();
    (void)ListViewSelect(page, listId, row);
    return true;
}

// Routes the buttons and double clicks of both lists to one editor and chooses the list by control
// id. Adding or editing a terminal answers false; loading defaults answers true when the user
// agreed to add some.
bool TerminalsPageCommand(QWidget* page, const PageCommand& command)
{
    const bool doubleClick = command.code == PageNotification::ListDoubleClick;
    if (command.code == PageNotification::ListClick) {
        ListViewUpdateButtons(page, kRemoteTerminalListId, kRemoteTerminalAddId, kRemoteTerminalEditId, 0, 0);
        ListViewUpdateButtons(page, kSubterminalListId, kSubterminalAddId, kSubterminalEditId, 0, 0);
    }
    if (command.code != PageNotification::Clicked && !doubleClick)
        return false;
    const int id = command.controlId;
    if (id == kSaveDefaultTerminalsId && command.code == PageNotification::Clicked) {
        SaveDefaultTerminals(page);
        return false;
    }
    if (id == kLoadDefaultTerminalsId && command.code == PageNotification::Clicked)
        return LoadDefaultTerminals(page);
    // A double click reports the list's id instead of a button's, so each list is tested along
    // with its Edit and Add buttons.
    const bool remote = id == kRemoteTerminalEditId || id == kRemoteTerminalAddId ||
                        (doubleClick && id == kRemoteTerminalListId);
    const bool sub = id == kSubterminalEditId || id == kSubterminalAddId || (doubleClick && id == kSubterminalListId);
    if (!remote && !sub)
        return false;
    const int listId = remote ? kRemoteTerminalListId : kSubterminalListId;
    if (id == kRemoteTerminalAddId || id == kSubterminalAddId)
        (void)AddRowAndEdit(page, listId, {"", ""}, [page, listId] { return EditDefinedTerminal(page, listId); });
    else
        (void)EditDefinedTerminal(page, listId);
    ListViewUpdateButtons(page, listId, remote ? kRemoteTerminalAddId : kSubterminalAddId,
                          remote ? kRemoteTerminalEditId : kSubterminalEditId, 0, 0);
    // The terminal file is written at once: the sheet has no change to keep.
    return false;
}

bool TracksPageCommand(QWidget* page, const PageCommand& command)
{
    // List clicks pass this test although no branch below is meant for them: they have to reach
    // UpdateTrackButtons at the end, so that Edit and Delete follow the selection.
    if (command.code != PageNotification::Clicked && command.code != PageNotification::ListClick)
        return false;
    QListWidget* list = Tracks();
    const int row = list->selectedItems().isEmpty() ? -1 : list->currentRow();
    bool changed = false;
    if (command.controlId == kTrackAddId && list->count() < kMaxTrackSequences) {
        // Offers the next position as the value, for example 4 when three sequences are listed;
        // the user can change it before confirming.
        int value = list->count() + 1;
        if (EnterInteger(page, -kTrackAddId, value, "Enter New Track Sequence") == 1) {
            list->addItem(ToQt(FormatText("%d", value)));
            changed = true;
        }
    } else if (command.controlId == kTrackEditId && row >= 0) {
        int value = ReadBusCount(FromQt(list->item(row)->text()));
        if (EnterInteger(page, -kTrackEditId, value, "Edit Track Sequence") == 1) {
            list->item(row)->setText(ToQt(FormatText("%d", value)));
            list->setCurrentRow(row);
            changed = true;
        }
    } else if (command.controlId == kTrackDeleteId && row >= 0 && AskDelete("Delete Track Sequence")) {
        // takeItem removes the item from the list and hands it to the caller, who must delete it.
        // Afterwards the next row is selected, or the last if the deleted one stood at the end.
        delete list->takeItem(row);
        if (list->count() > 0)
            list->setCurrentRow(std::min(row, list->count() - 1));
        changed = true;
    }
    UpdateTrackButtons();
    return changed;
}

// ---- OK --------------------------------------------------------------------------------------------------------

bool ApplyBusSheet(QWidget* sheet)
{
    // The checks for semicolons, an empty name and duplicates all come before the first write, so
    // a refused sheet has not touched the store. A false answer means that OK did not go through.
    if (RefuseSemicolonInFields(g_sheet->ui, sheet))
        return false;
    const int edition = g_sheet->edition;
    QWidget* page = Page(1);
    const std::string number = FromQt(Combo(1, kBusNumberId)->currentText());
    const std::string name = ControlText(page, kBusNameId);
    const std::string type = edition >= 2004 ? FromQt(Combo(1, kBusTypeId)->currentText()) : g_sheet->row->type;
    if (name.empty()) {
        (void)DisplayErrorMessage(g_sheet->ui, 320, kCaptionIllegalValueEntered, kIconInformation);
        return false;
    }
    // Either match alone is enough to refuse: a new name with a number already used fails, and so
    // does the reverse. Names are compared exactly, with upper and lower case distinct.
    for (const BusRowTexts& other : *g_sheet->otherRows)
        if (other.number == number || other.name == name) {
            (void)DisplayErrorMessage(g_sheet->ui, 321, kCaptionIllegalValueEntered, kIconInformation, "bus");
            return false;
        }
    // The ID keeps its text as read (eight digits in later editions) unless another number was chosen.
    const std::string storedId = BusStoreText(Key("BID"));
    if (storedId.empty() || BusNumberOfId(storedId) != BusNumberOfId(number))
        WriteBusStoreText(Key("BID"), number);
    WriteBusStoreText(Key("BNA"), name);
    if (edition >= 2004)
        WriteBusStoreText(Key("BT"), type);
    if (edition >= 2007) {
        const int words = ListViewCount(page, kUserWordListId);
        // Runs over all three slots and not only the rows shown. For k beyond the row count the
        // cells stay empty, so with two rows the third slot is overwritten with empty texts and a
        // deleted word does not come back.
        for (int k = 1; k <= kMaxUserWords; ++k) {
            std::vector<std::string> cells(5);
            for (int c = 0; c < 5 && k <= words; ++c)
                (void)ListViewGetText(page, kUserWordListId, k - 1, c, &cells[static_cast<size_t>(c)]);
            WriteBusStoreText(FormatText("UMN%d-%d", k, g_sheet->bus), cells[0]);
            if (edition >= 2009) {
                WriteBusStoreText(FormatText("U%dP-%d", k, g_sheet->bus), cells[1]);
                WriteBusStoreText(FormatText("U%dPT-%d", k, g_sheet->bus), cells[2]);
                WriteBusStoreText(FormatText("U%dM-%d", k, g_sheet->bus), cells[3]);
                WriteBusStoreText(FormatText("U%dT-%d", k, g_sheet->bus), cells[4]);
            }
        }
    }
    QWidget* messages = Page(2);
    const int messageCount = ListViewCount(messages, kBusMessageListId);
    WriteBusStoreText(Key("NMS\\N"), std::to_string(messageCount));
    for (int r = 0; r < messageCount; ++r) {
        // The keys use the message's store index and not the row number, which is why the indexes
        // must be kept in step when a message is deleted.
        const std::string bm = B() + "-" + std::to_string(MessageIndexOfRow(messages, r));
        std::string id, messageName;
        (void)ListViewGetText(messages, kBusMessageListId, r, 0, &id);
        (void)ListViewGetText(messages, kBusMessageListId, r, 1, &messageName);
        // A message ID keeps its text as read ("05") while the number it stands for is the one shown.
        const std::string storedMessageId = BusStoreText("MID-" + bm);
        if (storedMessageId.empty() || ReadBusCount(storedMessageId) != ReadBusCount(id))
            WriteBusStoreText("MID-" + bm, id);
        WriteBusStoreText("MNA-" + bm, messageName);
    }
    // Track sequences are stored 1 to the count; those beyond it go.
    QListWidget* tracks = Tracks();
    BusStoreKeys keys = BusStoreKeys::Load(BusStorePath());
    // The limit asked for is far above the number of sequences the sheet allows, and not the
    // stored count. If five were stored and three remain, 4 and 5 are emptied here and 1 to 3 are
    // written below.
    for (const int t : keys.Indexes(BusStoreKeys::Family::Track, B(), kMaxTrackSequences * 100))
        if (t > tracks->count())
            WriteBusStoreText("TS-" + B() + "-" + std::to_string(t), "");
    WriteBusStoreText(Key("TK\\N"), std::to_string(tracks->count()));
    // List rows count from 0 and store keys from 1, so row 0 goes to sequence 1.
    for (int t = 0; t < tracks->count(); ++t)
        WriteBusStoreText("TS-" + B() + "-" + std::to_string(t + 1), FromQt(tracks->item(t)->text()));
    // The caller's row is updated only after the flush has succeeded, so it never shows values
    // that did not reach the store.
    if (!FlushBusStore()) {
        (void)DisplayErrorMessage(g_sheet->ui, 322, kCaptionVexa, kIconInformation);
        return false;
    }
    *g_sheet->row = {number, name, type};
    return true;
}

}  // namespace

// Shows the sheet for bus |bus| and answers 1 only if it ended as changed, which is also when
// |row| holds the new texts. Otherwise the store is put back as it was and the answer is 0.
int EditBusSheet(QWidget* owner, UserInteraction& ui, int bus, bool isNew, BusRowTexts& row,
                 const std::vector<BusRowTexts>& otherRows)
{
    BusSheet sheet{&ui, bus, Globals().documentEdition, &row, &otherRows};
    BusSheet* outer = g_sheet;
    g_sheet = &sheet;
    // Must be taken before the sheet opens: the message sheet and the deletion of a message write
    // to the store while this sheet is still open, and Cancel has to undo that too.
    const BusStoreSnapshot snapshot;
    IniFile settings(Globals().iniPath);
    // The page last shown is kept in the program's settings, with page 1 at first.
    // ShowPropertySheet gets the variable by address, and the value is written back however the
    // sheet ends.
    int page = settings.GetInt("PropSheet", "Last1553BusPage", 1);
    std::vector<SheetPage> pages;
    // Only this page has an init and an apply function. Both serve the whole sheet, so the other
    // pages leave theirs empty.
    pages.push_back({{"1553_EDIT_BUS1", "Bus Definition", BuildDefinitionPage}, InitBusSheet, DefinitionPageCommand,
                     ApplyBusSheet});
    pages.push_back({{"1553_EDIT_BUS2", "Messages", BuildMessagesPage}, {}, MessagesPageCommand, {}});
    pages.push_back({{"1553_EDIT_BUS3", "Defined Terminals", BuildTerminalsPage}, {}, TerminalsPageCommand, {}});
    pages.push_back({{"1553_EDIT_BUS4", "Recording Description", BuildTracksPage}, {}, TracksPageCommand, {}});
    // All pages must be created at the start, because InitBusSheet fills lists on pages 2 to 4 and
    // ApplyBusSheet reads them even if the user never opened those pages. The single init and
    // apply flags go with the one pair of functions on page 1.
    int flags = kSheetNoApplyButton | kSheetCreateAllPages | kSheetSingleInit | kSheetSingleApply | kSheetMinimizeBox;
    // A new bus starts as changed, so that OK stores it even if the user alters nothing; otherwise
    // the result would count as unchanged and be undone.
    if (isNew)
        flags |= kSheetStartChanged;
    const SheetResult result = ShowPropertySheet(owner, ui, "Edit Bus", flags, &page, nullptr,
                                                 [&ui](QWidget*) { ShowHelpTopic(&ui, kHelpContext); }, pages);
    // Put back before anything else, since |sheet| lives on this function's stack and the pointer
    // must not outlast it.
    g_sheet = outer;
    (void)settings.WriteInt("PropSheet", "Last1553BusPage", page);
    (void)settings.Flush();
    if (result == SheetResult::Failed)
        (void)DisplayErrorMessage(&ui, 159, kCaptionVexaError, kIconExclamation);
    // Covers each result other than Changed, a sheet that failed to open included, so the store
    // keeps no part of an edit that was not confirmed.
    if (result != SheetResult::Changed) {
        snapshot.Restore();
        return 0;
    }
    return 1;
}

}  // namespace vexa
