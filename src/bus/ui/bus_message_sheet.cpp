// src/bus/ui/bus_message_sheet.cpp: the Edit Bus Message sheet and the RT/RT receive command dialog.
#include "bus/ui/bus_message_sheet.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/bus_message_rules.h"
#include "bus/bus_work_store.h"
#include "bus/ui/bus_measurement_dialogs.h"
#include "bus/ui/bus_ui_support.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "document/ui/ini_control_binding.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "document/work_folder.h"
#include "mdb/database_1553.h"
#include "mdb/record_conversions.h"
#include "mdb/ui/select_measurement_dialog.h"
#include "pcm/pcm_stream.h"
#include "pcm/measurement_name_registry.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kHelpContext = 16;
constexpr int kRtRtHelpContext = 17;
constexpr int kCaptionIllegalValueEntered = 87;
constexpr int kCaptionBadSubterminal = 112;
constexpr int kCaptionBadRemoteTerminal = 113;
constexpr int kCaptionBadMode = 114;
constexpr int kCountRole = Qt::UserRole + 5;  // the stored count of a receive command row
// The order matters: an index in this list is the number the type rules test as t, and
// InitMessageSheet casts a derived BusMessageType straight to it. So 2 and 6 are the RT/RT types,
// 3, 4 and 7 the mode commands, 5 and 7 those that force the broadcast terminal. Moving an entry
// breaks each of those tests.
const std::vector<std::string> kTypes{"Controller To RT",
                                      "RT To Controller",
                                      "RT To RT",
                                      "Transmit Mode Command",
                                      "Receive Mode Command",
                                      "Controller To RT(s) Broadcast",
                                      "RT To RT(s) Broadcast",
                                      "Broadcast Mode Command"};
// The index is also the stored value: TRM holds "0" for Receive and "1" for Transmit.
const std::vector<std::string> kModes{"Receive", "Transmit"};
// Index 1 is stored as "T" and index 0 as "F" under BMG\FOT.
const std::vector<std::string> kFilters{"Message Filter/Overwrite Disabled", "Message Filter/Overwrite Enabled"};
// Index 0 is stored as "W" and makes the command word editable; index 1 is stored as "F".
const std::vector<std::string> kCommandWordEntries{"Use Command Word value", "Derive from other fields"};
// The position is what SdiIndex returns on loading and what SdiCode takes on saving, so the order
// is tied to those two functions.
const std::vector<std::string> kSdiEntries{"All SDI", "SDI Code 0", "SDI Code 1", "SDI Code 2", "SDI Code 3"};

// State of the sheet being shown. It lives on the stack of EditBusMessageSheet, which initialises
// it by position, so a new field must be added there in the same place. The pointers are borrowed
// from that function's caller and must stay valid until the sheet closes.
struct MessageSheet {
    UserInteraction* ui = nullptr;
    int bus = 0;
    int message = 0;
    int edition = 0;
    // The caller's row: read to fill page 1, written only after the store has been flushed
    // successfully.
    BusMessageRow* row = nullptr;
    // The rows a message's number and name must not repeat.
    const std::vector<BusMessageRow>* otherRows = nullptr;
    std::string countStored;         // DWC as stored, kept unless a count is entered
    std::string receiveCountStored;  // RDWC of the 2011 receive page, the same
    std::vector<std::string> fromDatabase;  // measurements taken from the database: conversions made at OK
    std::vector<std::string> registered;    // names the sheet registered anew: freed again by Cancel
};
// The helpers below reach the current sheet through this pointer, and nearly all of them use it
// without a null test, so they may run only while EditBusMessageSheet has a sheet open.
// EditDataWordCount is the one that tolerates null.
MessageSheet* g_sheet = nullptr;

QWidget* Page(int n) { return PropertySheetPage(n); }
int Edition() { return g_sheet->edition; }
// The key suffix of the message: bus 3, message 12 gives "3-12", so Stored("TRN") reads the key
// "TRN-3-12".
std::string BM() { return FormatText("%d-%d", g_sheet->bus, g_sheet->message); }
std::string Stored(const char* code, size_t maxLength = 0) { return BusStoreText(std::string(code) + "-" + BM(), maxLength); }
// No outcome is reported here. SaveBusMessageDefinition learns of a failed write from its single
// FlushBusStore call at the end.
void Store(const char* code, const std::string& value) { WriteBusStoreText(std::string(code) + "-" + BM(), value); }

// Null when the page has no control with this id or it is not a combo box, as with controls an
// edition leaves out. Ids such as kRemoteTerminalId occur on page 1, on page 3 and in the RT/RT
// dialog, so the window passed in decides which control is meant.
QComboBox* Combo(QWidget* window, int id) { return qobject_cast<QComboBox*>(ControlById(window, id)); }
std::string ComboText(QWidget* window, int id)
{
    QComboBox* combo = Combo(window, id);
    return combo && combo->currentIndex() >= 0 ? FromQt(combo->currentText()) : std::string();
}
int ComboIndex(QWidget* window, int id)
{
    // -1 stands both for a missing combo and for one with nothing selected, so callers treat the
    // two alike.
    QComboBox* combo = Combo(window, id);
    return combo ? combo->currentIndex() : -1;
}
void SelectIndex(QWidget* window, int id, int index)
{
    // An index of -1 clears the selection; the rules use this to make the user choose again.
    if (QComboBox* combo = Combo(window, id))
        combo->setCurrentIndex(index);
}
// The first entry that begins with |text| (compared with case); false, selection unchanged, when none.
bool SelectPrefix(QWidget* window, int id, const std::string& text)
{
    QComboBox* combo = Combo(window, id);
    // The match is on the start of the entry, so an address such as "11111" is enough to find its
    // terminal without knowing the name. The first match wins when several entries share the
    // beginning.
    for (int i = 0; combo && i < combo->count(); ++i)
        if (FromQt(combo->itemText(i)).rfind(text, 0) == 0) {
            combo->setCurrentIndex(i);
            return true;
        }
    return false;
}
std::string SelectedAddress(QWidget* window, int id) { return SplitTerminalText(ComboText(window, id)).address; }
bool HasSelection(QWidget* window, int id) { return ComboIndex(window, id) >= 0; }

IniFile Settings() { return IniFile(Globals().iniPath); }
std::string Setting(const char* key, size_t maxLength = 0)
{
    return Settings().GetText(Globals().sectionName.c_str(), key, "", maxLength);
}

// ---- Terminals ---------------------------------------------------------------------------------------

void FillTerminalCombos(QWidget* window, int bus)
{
    IniFile terminals(WorkFilePath("%s", kBusTerminalFile));
    const std::string section = std::to_string(bus);
    for (const auto& [id, nameKey, addressKey] :
         {std::tuple{kRemoteTerminalId, "RTN", "RTA"}, std::tuple{kSubterminalId, "STN", "STA"}}) {
        QComboBox* combo = Combo(window, id);
        if (combo == nullptr)
            continue;
        // Terminals are numbered from 1 without gaps: the first number with neither a name nor an
        // address ends the list. With RTN1, RTN2 and RTN4 stored but nothing under 3, the fourth
        // is not offered.
        for (int i = 1;; ++i) {
            const std::string name = terminals.GetText(section.c_str(), (std::string(nameKey) + std::to_string(i)).c_str(), "");
            const std::string address = terminals.GetText(section.c_str(), (std::string(addressKey) + std::to_string(i)).c_str(), "");
            if (name.empty() && address.empty())
                break;
            const QString entry = ToQt(TerminalEntryText(address, name));
            // MatchFixedString ignores case, so entries that differ in case alone are added once.
            // It also means a second call on a filled combo adds just the entries it lacks.
            if (combo->findText(entry, Qt::MatchFixedString) < 0)
                combo->addItem(entry);
        }
        // Qt selects the first entry added to an empty combo. Without this reset a message with no
        // stored terminal would appear to use the first one, and OK would store it.
        combo->setCurrentIndex(-1);
    }
}

// The entry whose name equals |name| exactly; none when there is no such entry.
void SelectByName(QWidget* window, int id, const std::string& name)
{
    // Compares the name part alone, so the address shown comes from the terminal list and not from
    // the message's own keys.
    QComboBox* combo = Combo(window, id);
    for (int i = 0; combo && i < combo->count(); ++i)
        if (SplitTerminalText(FromQt(combo->itemText(i))).name == name) {
            combo->setCurrentIndex(i);
            return;
        }
}

// ---- Count button ------------------------------------------------------------------------------------------

// Asks for a data word count; a count of 1 to 32 is shown and its stored form (5 binary digits) kept
// in |stored|. False when nothing was entered.
bool EditDataWordCount(QWidget* window, std::string& stored)
{
    // A count out of range brings the question back until a valid one is entered or the box is
    // cancelled. Each round starts again from the count on the button, not from the refused
    // number.
    for (;;) {
        int count = ReadBusCount(ControlText(window, kWordCountId));
        if (EnterInteger(window, -kWordCountId, count, "Enter New Count") != 1)
            return false;
        if (const std::optional<std::string> code = DataWordCountCode(count)) {
            // The shown text and the stored form change together. CountToStore relies on this: it
            // returns |stored| as it is while the two still agree.
            stored = *code;
            (void)SetControlText(window, kWordCountId, FormatText("%d", count));
            return true;
        }
        (void)DisplayMessage(g_sheet ? g_sheet->ui : nullptr, "The count must be a number from 1 to 32.",
                             kCaptionIllegalValueEntered, kIconInformation);
    }
}

// ---- Command word ----------------------------------------------------------------------------------------------

void SetupCommandWordControls(QWidget* page)
{
    // The definition page is built with these rows in every edition, so older editions hide the
    // two labels, the combo and the edit instead of leaving them out.
    if (Edition() < 2011) {
        for (int id : {4451, kCommandWordEntryId, 4453, kCommandWordId})
            if (QWidget* control = ControlById(page, id))
                control->setVisible(false);
        return;
    }
    (void)ComboAddStringArray(page, kCommandWordEntryId, kCommandWordEntries);
    // "Derive from other fields" is the default. LoadCommandWordEntry changes it when the store
    // says "W".
    SelectIndex(page, kCommandWordEntryId, 1);
    LimitEditText(page, kCommandWordId, 4);
}

void UpdateCommandWordEdit(QWidget* page)
{
    // The enabled state is more than looks: CheckMessageDefinition tests the command word text
    // only while this edit is enabled.
    if (QWidget* edit = ControlById(page, kCommandWordId))
        edit->setEnabled(ComboIndex(page, kCommandWordEntryId) == 0);
}

void LoadCommandWordEntry(QWidget* page, const char* entryCode, const char* wordCode)
{
    if (Edition() < 2011)
        return;
    // Anything other than "W", an absent key included, means the word is derived. The stored word
    // is not shown in that case.
    if (EqualNoCase(Stored(entryCode), "W")) {
        SelectIndex(page, kCommandWordEntryId, 0);
        (void)SetControlText(page, kCommandWordId, Stored(wordCode));
    } else {
        SelectIndex(page, kCommandWordEntryId, 1);
    }
    UpdateCommandWordEdit(page);
}

void SaveCommandWordEntry(QWidget* page, const char* entryCode, const char* wordCode)
{
    if (Edition() < 2011)
        return;
    const int entry = ComboIndex(page, kCommandWordEntryId);
    // With no entry selected the stored entry code is left alone.
    if (entry >= 0)
        Store(entryCode, entry == 0 ? "W" : "F");
    // The word is kept only for "Use Command Word value". For a derived word the key is written
    // empty, so an old value cannot stay behind unnoticed.
    Store(wordCode, entry == 0 ? ControlText(page, kCommandWordId) : std::string());
}

// ---- Layouts ---------------------------------------------------------------------------------------------------

QComboBox* AddCombo(QWidget* parent, QFormLayout* form, int id, const char* label)
{
    auto* combo = WithId(new QComboBox(parent), id);
    form->addRow(label, combo);
    return combo;
}

void AddCommandWordRows(QWidget* page, QFormLayout* form)
{
    form->addRow(WithId(new QLabel("Command Word Entry:", page), 4451), WithId(new QComboBox(page), kCommandWordEntryId));
    form->addRow(WithId(new QLabel("Command Word:", page), 4453), WithId(new QLineEdit(page), kCommandWordId));
}

QGroupBox* AddCountGroup(QWidget* page, QFormLayout* form)
{
    auto* group = WithId(new QGroupBox("Data Word Count", page), kWordCountGroupId);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(WithId(new QPushButton(group), kWordCountId));
    form->addRow(group);
    return group;
}

// Builds the same controls for every edition; InitMessageSheet hides those that do not apply. The
// message number and the word count are push buttons whose text is the value: a click asks for a
// new one, and saving reads the text back.
void BuildDefinitionPage(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("Message Number:", WithId(new QPushButton(page), kMessageNumberId));
    auto* name = WithId(new QLineEdit(page), kMessageNameId);
    form->addRow("Message Name", name);
    AddCombo(page, form, kMessageTypeId, "Message Type");
    AddCombo(page, form, kMessageModeId, "Mode");
    AddCombo(page, form, kRemoteTerminalId, "Remote Terminal");
    AddCombo(page, form, kSubterminalId, "Sub Terminal");
    (void)AddCountGroup(page, form);
    form->addRow(WithId(new QComboBox(page), kMessageFilterId));
    AddCommandWordRows(page, form);
}

void BuildMeasurementsPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->addWidget(WithId(new QListWidget(page), kMeasurementListId), 0, 0, 5, 1);
    int row = 0;
    for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{{kMeasurementEditId, "Edit"},
                                                                           {kMeasurementAddId, "Add"},
                                                                           {kMeasurementDeleteId, "Delete"},
                                                                           {kMessageDatabaseId, "Add Measurement From Database"}})
        grid->addWidget(WithId(new QPushButton(text, page), id), row++, 1);
}

void BuildReceivePage(QWidget* page)
{
    // The receive page has two forms. From 2011 a message has one receive command, edited in place
    // with the same control ids as page 1; before that the commands are rows of a list, edited
    // through RtRtDialog. Code that touches page 3 has to ask for the edition first, as the
    // controls of one form do not exist in the other.
    if (Globals().documentEdition >= 2011) {
        auto* form = new QFormLayout(page);
        AddCommandWordRows(page, form);
        AddCombo(page, form, kRemoteTerminalId, "Remote Terminal");
        AddCombo(page, form, kSubterminalId, "Sub Terminal");
        (void)AddCountGroup(page, form);
        return;
    }
    auto* grid = new QGridLayout(page);
    grid->addWidget(new ListViewControl(page, kReceiveListId, kListSingleSelection | kListNoSortHeader), 0, 0, 4, 1);
    int row = 0;
    for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{
             {kReceiveAddId, "Add"}, {kReceiveEditId, "Edit"}, {kReceiveDeleteId, "Delete"}})
        grid->addWidget(WithId(new QPushButton(text, page), id), row++, 1);
}

void BuildSpecialPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(WithId(new QPlainTextEdit(page), kSpecialProcessingId));
}

void BuildModeCodePage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    for (const auto& [id, title] : std::vector<std::pair<int, const char*>>{
             {kModeCodeDescriptionId, "Description"}, {kModeCodeWordDescriptionId, "Data Word Description"}}) {
        auto* group = new QGroupBox(title, page);
        auto* inner = new QVBoxLayout(group);
        inner->addWidget(WithId(new QPlainTextEdit(group), id));
        layout->addWidget(group);
    }
}

void BuildArincPage(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("Label:", WithId(new QLineEdit(page), kMessageLabelId));
    AddCombo(page, form, kMessageSdiId, "SDI Code:");
}

void UpdateMeasurementButtons(QWidget* page)
{
    // The list's rows stand for measurements numbered from 1, so its length is also the message's
    // measurement count that limits Add.
    auto* list = qobject_cast<QListWidget*>(ControlById(page, kMeasurementListId));
    const bool selected = !list->selectedItems().isEmpty();
    ControlById(page, kMeasurementEditId)->setEnabled(selected);
    ControlById(page, kMeasurementDeleteId)->setEnabled(selected);
    ControlById(page, kMeasurementAddId)->setEnabled(list->count() < kMaxMessageMeasurements);
}

// ---- Type rules -------------------------------------------------------------------------------------------------

int TypeIndex() { return ComboIndex(Page(1), kMessageTypeId); }

void UpdateReceiveButtons()
{
    QWidget* page = Page(3);
    // Editions from 1999 pass 1 here, in line with LoadReceiveCommands, which reads just one
    // receive command for them.
    ListViewUpdateButtons(page, kReceiveListId, kReceiveAddId, kReceiveEditId, kReceiveDeleteId,
                          Edition() >= 1999 ? 1 : 0);
}

// Brings the other controls into line with the message type. It runs at the end of loading and
// again when the type or the command word entry is changed. First it enables what the type needs
// on pages 3 and 5, then it corrects the terminal and subterminal, and last it sets the mode.
// Corrections may show a message and clear a selection; CheckMessageDefinition tests the same
// rules again at OK.
void ApplyMessageTypeRules()
{
    QWidget* page = Page(1);
    const int t = TypeIndex();
    if (Edition() >= 2011)
        UpdateCommandWordEdit(page);
    const bool rtrt = t == 2 || t == 6;
    const bool mode = t == 3 || t == 4 || t == 7;
    if (Edition() < 2011) {
        for (int id : {kReceiveListId, kReceiveAddId, kReceiveEditId, kReceiveDeleteId})
            if (QWidget* control = ControlById(Page(3), id))
                control->setEnabled(rtrt);
        if (rtrt)
            UpdateReceiveButtons();
    } else {
        for (int id : {kRemoteTerminalId, kSubterminalId})
            if (QWidget* control = ControlById(Page(3), id))
                control->setEnabled(rtrt);
    }
    for (int id : {kModeCodeDescriptionId, kModeCodeWordDescriptionId})
        if (QWidget* control = ControlById(Page(5), id))
            control->setEnabled(mode);
    // The same button holds a mode code or a data word count, so the group's title tells the user
    // which of them is meant.
    if (auto* group = qobject_cast<QGroupBox*>(ControlById(page, kWordCountGroupId)))
        group->setTitle(mode ? "Mode Code" : "Data Word Count");
    QWidget* remote = ControlById(page, kRemoteTerminalId);
    if (t == 5 || t == 7) {
        // This test must come before the selection below. The page counts as changed only if the
        // terminal was not already the broadcast one, so opening a stored broadcast message does
        // not mark it as edited.
        if (!IsBroadcastAddress(SelectedAddress(page, kRemoteTerminalId)))
            MarkPageChanged(1);
        (void)SelectPrefix(page, kRemoteTerminalId, "11111");
        // A broadcast type allows no other terminal, so the combo stays locked until another type
        // is chosen.
        remote->setEnabled(false);
    } else {
        remote->setEnabled(true);
        // Reached when the type moves away from broadcast while the broadcast terminal is still
        // selected, for example from type 5 to type 0. The user must then pick a real terminal.
        if (HasSelection(page, kRemoteTerminalId) && IsBroadcastAddress(SelectedAddress(page, kRemoteTerminalId))) {
            (void)DisplayErrorMessage(g_sheet->ui, 377, kCaptionBadRemoteTerminal, kIconInformation);
            SelectIndex(page, kRemoteTerminalId, -1);
        }
    }
    const bool modeCode = IsModeCodeAddress(SelectedAddress(page, kSubterminalId));
    // A mode command without a mode code subterminal gets a message but keeps its selection. The
    // opposite case, a mode code subterminal on an ordinary type, has its selection cleared. Type
    // 5 is exempt, and with no type selected nothing is checked.
    if (mode) {
        if (!modeCode)
            (void)DisplayErrorMessage(g_sheet->ui, 378, kCaptionBadSubterminal, kIconInformation);
    } else if (t >= 0 && t != 5 && modeCode) {
        (void)DisplayErrorMessage(g_sheet->ui, 379, kCaptionBadSubterminal, kIconInformation);
        SelectIndex(page, kSubterminalId, -1);
    }
    QComboBox* modes = Combo(page, kMessageModeId);
    modes->setEnabled(false);
    // Taken before the rules set the mode, so that only a real switch marks the page. Going from
    // type 0 to type 1 turns Receive into Transmit and marks it; a message loaded without a stored
    // mode has -1 here and gets its mode without being marked.
    const int before = modes->currentIndex();
    if (t == 1 || t == 2 || t == 3 || t == 6) {
        modes->setCurrentIndex(1);
        if (before == 0)
            MarkPageChanged(1);
    } else if (t == 7) {
        // Type 7 is the one type for which the user picks the mode; for the others the combo only
        // shows what follows from the type.
        modes->setEnabled(true);
    } else if (t == 0 || t == 4 || t == 5) {
        modes->setCurrentIndex(0);
        if (before == 1)
            MarkPageChanged(1);
    }
}

// ---- Loading ----------------------------------------------------------------------------------------------------

// The receive commands' keys: -b-m-r before 2011, -b-m from 2011.
std::string ReceiveKey(const char* code, int r)
{
    // For bus 3, message 12, command 2, the code "RTRA" gives "RTRA-3-12-2" before 2011 and
    // "RTRA-3-12" from 2011. The later editions ignore |r|, which is why loading can pass 1 and
    // saving 0 and still reach the same key.
    return Edition() >= 2011 ? std::string(code) + "-" + BM() : FormatText("%s-%s-%d", code, BM().c_str(), r);
}

std::string JoinedTerminal(const std::string& address, const std::string& name)
{
    // Two empty parts give an empty text, so callers can use empty() to tell that no terminal is
    // stored.
    return address.empty() && name.empty() ? std::string() : TerminalEntryText(address, name);
}

// Selects the entries beginning with the remembered choices, then with the given texts.
void InitRtRtControls(QWidget* window, int bus, const std::string& remote, const std::string& sub,
                      const std::string& count)
{
    // Works on any window that has the terminal and count ids: page 3 from 2011, and RtRtDialog
    // before. The remembered choices go in first and the command's own values after them, so the
    // latter win and the former serve as defaults for a new command.
    FillTerminalCombos(window, bus);
    // Nothing remembered selects nothing (an empty text would begin every entry).
    if (const std::string remembered = Setting("BRTRN"); !remembered.empty())
        (void)SelectPrefix(window, kRemoteTerminalId, remembered);
    if (const std::string remembered = Setting("BRTRA"); !remembered.empty())
        (void)SelectPrefix(window, kSubterminalId, remembered);
    // Sets the shown count and not a stored form. CountToStore turns such a count into binary
    // digits when the message is saved.
    const std::string remembered = Setting("BRDWC", 5);
    if (!remembered.empty())
        (void)SetControlText(window, kWordCountId, remembered);
    if (!remote.empty())
        (void)SelectPrefix(window, kRemoteTerminalId, remote);
    if (!sub.empty())
        (void)SelectPrefix(window, kSubterminalId, sub);
    if (!count.empty())
        (void)SetControlText(window, kWordCountId, count);
}

// Checks the message's own terminals on page 1 against an RT/RT type; true when accepted. A correction
// sets |changed|.
bool CheckRtRtTerminals(bool& changed)
{
    // Looks at page 1 of the sheet, not at the window being opened. Types other than 2 and 6 are
    // accepted without a test. A wrong terminal for type 2 is cleared, while for type 6 the
    // broadcast terminal is put in, which is why that case still returns true.
    QWidget* page = Page(1);
    const int t = TypeIndex();
    if (QWidget* remote = ControlById(page, kRemoteTerminalId))
        remote->setEnabled(true);
    const bool broadcast = IsBroadcastAddress(SelectedAddress(page, kRemoteTerminalId));
    if (t == 2 && broadcast) {
        (void)DisplayErrorMessage(g_sheet->ui, 385, kCaptionBadRemoteTerminal, kIconInformation);
        SelectIndex(page, kRemoteTerminalId, -1);
        changed = true;
        return false;
    }
    if (t == 6 && !broadcast) {
        (void)DisplayErrorMessage(g_sheet->ui, 386, kCaptionBadRemoteTerminal, kIconInformation);
        (void)SelectPrefix(page, kRemoteTerminalId, "11111");
        ControlById(page, kRemoteTerminalId)->setEnabled(false);
        changed = true;
        return true;
    }
    if ((t == 2 || t == 6) && IsModeCodeAddress(SelectedAddress(page, kSubterminalId))) {
        (void)DisplayErrorMessage(g_sheet->ui, 387, kCaptionBadSubterminal, kIconInformation);
        SelectIndex(page, kSubterminalId, -1);
        changed = true;
        return false;
    }
    return true;
}

void AddReceiveRow(const std::string& remote, const std::string& sub, const std::string& count)
{
    QWidget* page = Page(3);
    const std::string shown = DataWordCountShown(count);
    const int row = ListViewAddRow(page, kReceiveListId, -1, 0, 0, 0, remote.c_str(), {sub.c_str(), shown.c_str()});
    // The row shows the readable count, and the stored text travels with it as item data on the
    // same column. Saving can then write an untouched count back exactly as it was.
    if (QTreeWidget* list = ListViewById(page, kReceiveListId))
        list->topLevelItem(row)->setData(2, kCountRole, ToQt(count));
}

// The receive commands into page 3; the facts the message type is derived from into |facts|.
void LoadReceiveCommands(BusMessageFacts& facts)
{
    BusStoreKeys keys = BusStoreKeys::Load(BusStorePath());
    std::vector<int> commands;
    // Before 1999 the key RNRT\N gives the number of receive commands, and that alone decides
    // hasReceive. From 1999 there is one command, looked up whether or not it exists, so the loop
    // below sets hasReceive once it finds some text in it.
    if (Edition() < 1999) {
        const int count = keys.Count("RNRT\\N-" + BM());
        facts.hasReceive = count > 0;
        commands = keys.Indexes(BusStoreKeys::Family::Receive, BM(), count);
    } else {
        commands = {1};
    }
    for (const int r : commands) {
        const std::string rtra = keys.Value(ReceiveKey("RTRA", r));
        const std::string rtrn = keys.Value(ReceiveKey("RTRN", r));
        const std::string rsta = keys.Value(ReceiveKey("RSTA", r));
        const std::string rstn = keys.Value(ReceiveKey("RSTN", r));
        const std::string rdwc = keys.Value(ReceiveKey("RDWC", r));
        const std::string remote = JoinedTerminal(rtra, rtrn);
        const std::string sub = JoinedTerminal(rsta, rstn);
        if (Edition() >= 1999 && (!remote.empty() || !sub.empty() || !rdwc.empty()))
            facts.hasReceive = true;
        // These two facts cover all the commands together: a single command that fails the test
        // turns the fact off for the message.
        if (!IsBroadcastAddress(rtra))
            facts.receiveAllBroadcast = false;
        if (IsModeCodeAddress(rsta))
            facts.receiveNoModeCode = false;
        if (Edition() >= 2011) {
            g_sheet->receiveCountStored = rdwc;
            // The whole stored count is kept above, but no more than its first 5 characters are
            // decoded for display.
            InitRtRtControls(Page(3), g_sheet->bus, remote, sub, DataWordCountShown(rdwc.substr(0, 5)));
        } else if (!remote.empty() || !sub.empty() || !rdwc.empty()) {
            // A command with no text at all gets no row, so an edition from 1999 to 2010 without a
            // receive command shows an empty list.
            AddReceiveRow(remote, sub, rdwc);
        }
    }
    if (Edition() < 2011) {
        ListViewAutoSize(Page(3), kReceiveListId);
        UpdateReceiveButtons();
    }
}

// Fills all pages in one call; the sheet creates every page beforehand and initialises once. The
// message type is not read from a key: the terminals, the mode and the receive commands are
// gathered into |facts| and the type is derived from them. That is why the type is selected near
// the end and ApplyMessageTypeRules runs after it.
bool InitMessageSheet(QWidget*)
{
    QWidget* page = Page(1);
    const int edition = Edition();
    (void)ComboAddStringArray(page, kMessageTypeId, kTypes);
    (void)ComboAddStringArray(page, kMessageModeId, kModes);
    // Filling a combo selects its first entry, which would pass for a real type and mode. Both
    // must be empty until the stored values are known.
    SelectIndex(page, kMessageTypeId, -1);
    SelectIndex(page, kMessageModeId, -1);
    LimitEditText(page, kMessageNameId, 32);
    SetupCommandWordControls(page);
    if (edition >= 2009)
        (void)ComboAddStringArray(page, kMessageFilterId, kFilters);
    else
        ControlById(page, kMessageFilterId)->setVisible(false);
    if (edition < 2011) {
        for (const char* title : {"Remote Terminal", "Sub Terminal", "Count"})
            (void)ListViewAddColumn(Page(3), kReceiveListId, ListViewColumnCount(Page(3), kReceiveListId), title);
    } else {
        SetupCommandWordControls(Page(3));
        UpdateCommandWordEdit(Page(3));
    }
    // QPlainTextEdit has no length limit of its own, and this property does nothing in Qt by
    // itself; code that reads it has to apply it. The same 200 is passed when these texts are read
    // and written.
    for (const auto& [n, id] : {std::pair{4, kSpecialProcessingId}, {5, kModeCodeDescriptionId}, {5, kModeCodeWordDescriptionId}})
        if (auto* edit = qobject_cast<QPlainTextEdit*>(ControlById(Page(n), id)))
            edit->setProperty("maxLength", 200);
    if (edition >= 2004) {
        (void)ComboAddStringArray(Page(6), kMessageSdiId, kSdiEntries);
        SelectIndex(Page(6), kMessageSdiId, -1);
        LimitEditText(Page(6), kMessageLabelId, 8);
    }

    // Page 1.
    (void)SetControlText(page, kMessageNumberId, g_sheet->row->number);
    (void)SetControlText(page, kMessageNameId, g_sheet->row->name);
    LoadCommandWordEntry(page, "CWE", "CMD");
    FillTerminalCombos(page, g_sheet->bus);
    BusMessageFacts facts;
    // Terminals are found by their stored name, and TRA is not consulted. If the bus's terminal
    // list now gives that name another address, the new address is shown and is what OK stores. A
    // name no longer in the list leaves the combo empty.
    if (const std::string name = Stored("TRN"); !name.empty()) {
        SelectByName(page, kRemoteTerminalId, name);
        facts.broadcastTerminal = IsBroadcastAddress(SelectedAddress(page, kRemoteTerminalId));
    }
    if (const std::string name = Stored("STN"); !name.empty()) {
        SelectByName(page, kSubterminalId, name);
        facts.modeCodeSubaddress = IsModeCodeAddress(SelectedAddress(page, kSubterminalId));
    }
    const std::string mode = Stored("TRM");
    // An absent mode becomes -1, because 0 already means Receive. Values other than 0 and 1 select
    // nothing.
    facts.mode = mode.empty() ? -1 : ReadBusCount(mode);
    if (facts.mode == 0 || facts.mode == 1)
        SelectIndex(page, kMessageModeId, facts.mode);
    // Kept whole for CountToStore, while the button shows the count decoded from the first 5
    // characters.
    g_sheet->countStored = Stored("DWC");
    (void)SetControlText(page, kWordCountId, DataWordCountShown(g_sheet->countStored.substr(0, 5)));
    IniToEdit(Page(4), kSpecialProcessingId, kBusStoreSection, ("SPR-" + BM()).c_str(), "", BusStorePath(), 200);
    if (edition >= 2009)
        SelectIndex(page, kMessageFilterId, Stored("BMG\\FOT") == "T" ? 1 : 0);
    // Page 6 exists from edition 2004 on, so each use of it sits behind this test. On a bus that
    // is not A429 the fields stay empty and disabled, and saving repeats the bus test and leaves
    // their keys alone.
    if (edition >= 2004) {
        const bool a429 = EqualNoCase(BusStoreText(FormatText("BT-%d", g_sheet->bus)), "A429");
        if (a429) {
            (void)SetControlText(Page(6), kMessageLabelId, Stored("LBL", 8));
            SelectIndex(Page(6), kMessageSdiId, SdiIndex(Stored("SDI")));
        }
        ControlById(Page(6), kMessageLabelId)->setEnabled(a429);
        ControlById(Page(6), kMessageSdiId)->setEnabled(a429);
    }
    LoadCommandWordEntry(Page(3), "RCWE", "RCMD");
    // Must come before the type is derived, since it supplies the receive part of |facts|.
    LoadReceiveCommands(facts);
    IniToEdit(Page(5), kModeCodeDescriptionId, kBusStoreSection, ("MCD-" + BM()).c_str(), "", BusStorePath(), 200);
    IniToEdit(Page(5), kModeCodeWordDescriptionId, kBusStoreSection, ("MCW-" + BM()).c_str(), "", BusStorePath(), 200);
    std::vector<std::string> names;
    (void)CollectMessageMeasurementNames(g_sheet->bus, g_sheet->message, names);
    // Row r of this list is measurement r + 1 of the message. Editing, adding and deleting depend
    // on that match, so the list must not be sorted.
    auto* measurements = qobject_cast<QListWidget*>(ControlById(Page(2), kMeasurementListId));
    for (const std::string& name : names)
        measurements->addItem(ToQt(name));
    // When the facts fit no type, the combo stays empty and the user has to choose.
    if (const std::optional<BusMessageType> type = DeriveBusMessageType(facts))
        SelectIndex(page, kMessageTypeId, static_cast<int>(*type));
    // Needs the type, terminals and mode already selected, because it checks them against each
    // other and may correct them.
    ApplyMessageTypeRules();
    EnableDatabaseControl(Page(2), kMessageDatabaseId, Globals());
    UpdateMeasurementButtons(Page(2));
    return true;
}

// ---- Commands ---------------------------------------------------------------------------------------------------

bool DefinitionPageCommand(QWidget* page, const PageCommand& command)
{
    // Like the other page commands, returns true when the command changed something.
    if (command.code == PageNotification::EditChange)
        return WarnSemicolonOnEdit(command);
    if (command.code == PageNotification::SelectionChange) {
        // The command word entry takes the same path as the type because ApplyMessageTypeRules
        // also switches the command word edit.
        if (command.controlId == kMessageTypeId || command.controlId == kCommandWordEntryId) {
            ApplyMessageTypeRules();
            return true;
        }
        return true;
    }
    if (command.code != PageNotification::Clicked)
        return false;
    if (command.controlId == kMessageNumberId) {
        // The number on the button is offered as the starting value. Whether another message
        // already uses the new one is tested at OK, in SaveBusMessageDefinition.
        int number = ReadBusCount(ControlText(page, kMessageNumberId));
        if (EnterInteger(page, -kMessageNumberId, number, "Enter New Message Number") != 1)
            return false;
        (void)SetControlText(page, kMessageNumberId, FormatText("%d", number));
        return true;
    }
    if (command.controlId == kWordCountId)
        return EditDataWordCount(page, g_sheet->countStored);
    return false;
}

// A measurement of the database appended to the message: its keys go into the store (put back by Cancel
// like every other edit of the sheet); its conversion is made when the sheet's OK keeps it.
bool AddMeasurementFromDatabase(QWidget* page, QListWidget* list)
{
    if (list->count() >= kMaxMessageMeasurements)
        return false;
    const std::optional<MeasurementRecord> record = ChooseDatabaseRecord(page, *g_sheet->ui, Globals());
    if (!record)
        return false;
    const std::string& name = record->Name();
    // Checked before anything is registered or written, so a refusal here leaves nothing to undo.
    for (int i = 0; i < list->count(); ++i)
        if (FromQt(list->item(i)->text()) == name) {
            (void)DisplayErrorMessage(g_sheet->ui, 321, kCaptionIllegalValueEntered, kIconInformation,
                                      "measurement name");
            return false;
        }
    // As the measurement dialog's save: a name another data link uses is refused (message 455).
    const int link = ThePcmStream().pGroupNumber;
    // Must be read before RegisterMeasurementName, which makes the name known. It separates a name
    // registered by this call, which has to be freed if the add fails or the sheet is cancelled,
    // from one that was in use already and must stay.
    const bool known = MeasurementNameLinkNumber(name) != 0;
    if (link > 0 && !RegisterMeasurementName(g_sheet->ui, name, link))
        return false;
    IniFile store(BusStorePath());
    // The new measurement takes the number after the last row. If no key was written, a
    // registration made just above is taken back.
    if (Write1553MeasurementKeys(store, g_sheet->bus, g_sheet->message, list->count() + 1, *record) == 0) {
        if (link > 0 && !known)
            (void)UnregisterMeasurementName(name.c_str());
        return false;
    }
    // Only names this call registered go into the list; otherwise Cancel would free a name that
    // some other measurement still uses.
    if (link > 0 && !known)
        g_sheet->registered.push_back(name);
    g_sheet->fromDatabase.push_back(name);
    list->addItem(ToQt(name));
    list->setCurrentRow(list->count() - 1);
    return true;
}

bool MeasurementsPageCommand(QWidget* page, const PageCommand& command)
{
    // A click in the list matches none of the branches below. It is let through so that the
    // buttons are updated for the new selection.
    if (command.code != PageNotification::Clicked && command.code != PageNotification::ListClick)
        return false;
    auto* list = qobject_cast<QListWidget*>(ControlById(page, kMeasurementListId));
    // The list can have a current row with nothing selected, so the selection is asked first; -1
    // then blocks Edit and Delete.
    const int row = list->selectedItems().isEmpty() ? -1 : list->currentRow();
    bool changed = false;
    if (command.controlId == kMeasurementAddId && list->count() < kMaxMessageMeasurements) {
        // A new measurement takes the number after the last; its name comes from the dialog.
        list->addItem(QString());
        // The dialog puts the name into entry n - 1 of the list, so an empty row has to exist
        // before it opens. For a list of 4 the new row has index 4 and the measurement number is
        // 5.
        const int added = list->count() - 1;
        list->setCurrentRow(added);
        changed = EditMeasurementInfo(page, *g_sheet->ui, g_sheet->bus, g_sheet->message, added + 1, list);
        if (!changed) {
            // takeItem hands the item over without deleting it, so it is deleted here. The
            // placeholder goes when the dialog stored nothing, and the last remaining row is
            // selected.
            delete list->takeItem(added);
            if (added > 0)
                list->setCurrentRow(added - 1);
        }
    } else if (command.controlId == kMeasurementEditId && row >= 0) {
        changed = EditMeasurementInfo(page, *g_sheet->ui, g_sheet->bus, g_sheet->message, row + 1, list);
    } else if (command.controlId == kMeasurementDeleteId && row >= 0 &&
        DisplayErrorMessageCaption(g_sheet->ui, -83, "Delete 1553 Measurement Definition",
                                   MessageStyle(kButtonsYesNo | kIconQuestion)) == Answer::Yes) {
        // Copied first, because the row is deleted before the work is done and the name is needed
        // to free it and to report the change.
        const std::string name = FromQt(list->item(row)->text());
        // The measurement's keys go and the measurements after it move one number down.
        if (!DeleteBusStoreEntry(BusEntry::Measurement, {g_sheet->bus, g_sheet->message, row + 1})) {
            (void)DisplayErrorMessage(g_sheet->ui, 322, kCaptionVexa, kIconInformation);
            return false;
        }
        (void)UnregisterMeasurementName(name.c_str());
        NoteBusMeasurementNameChange(name, "");
        delete list->takeItem(row);
        // The measurement that moved into the gap is selected, or the last one if the end was
        // deleted: removing index 4 of 5 rows leaves 4 rows and selects index 3.
        if (list->count() > 0)
            list->setCurrentRow(std::min(row, list->count() - 1));
        changed = true;
    } else if (command.controlId == kMessageDatabaseId) {
        changed = AddMeasurementFromDatabase(page, list);
    }
    UpdateMeasurementButtons(page);
    return changed;
}

bool EditRtToRt(QWidget* page)
{
    // The dialog edits whichever row of page 3 is selected, so the caller must have selected it.
    // exec gives 1 only when OK followed a change; OK without a change counts like Cancel.
    RtRtDialog dialog(page, *g_sheet->ui, g_sheet->bus);
    CenterWindow(&dialog, page);
    if (!dialog.InitDialog())
        return false;
    return dialog.exec() == 1;
}

bool ReceivePageCommand(QWidget* page, const PageCommand& command)
{
    if (Edition() >= 2011) {
        if (command.code == PageNotification::EditChange)
            return WarnSemicolonOnEdit(command);
        if (command.code == PageNotification::SelectionChange) {
            if (command.controlId == kCommandWordEntryId)
                UpdateCommandWordEdit(page);
            return true;
        }
        if (command.code == PageNotification::Clicked && command.controlId == kWordCountId)
            return EditDataWordCount(page, g_sheet->receiveCountStored);
        return false;
    }
    // A double click on a row acts as Edit.
    const bool doubleClick = command.code == PageNotification::ListDoubleClick && command.controlId == kReceiveListId;
    if (command.code == PageNotification::ListClick)
        UpdateReceiveButtons();
    if (command.code != PageNotification::Clicked && !doubleClick)
        return false;
    bool changed = false;
    const int row = ListViewSelection(page, kReceiveListId);
    if (command.controlId == kReceiveAddId) {
        // RtRtDialog reads and writes the selected row, so an empty one is added and selected
        // before it opens, then taken back if the dialog ends without a change.
        const int added = ListViewAddRow(page, kReceiveListId, -1, 0, 0, 0, "", {"", ""});
        (void)ListViewSelect(page, kReceiveListId, added);
        changed = EditRtToRt(page);
        if (!changed) {
            ListViewTakeBackRow(page, kReceiveListId, added);
        }
    } else if ((command.controlId == kReceiveEditId || doubleClick) && row >= 0) {
        changed = EditRtToRt(page);
    } else if (command.controlId == kReceiveDeleteId && row >= 0) {
        ListViewDeleteRowSelectNext(page, kReceiveListId, row);
        changed = true;
    }
    UpdateReceiveButtons();
    return changed;
}

bool ArincPageCommand(QWidget* page, const PageCommand& command)
{
    // Among selection changes on this page, the SDI combo alone counts as an edit.
    if (command.code == PageNotification::SelectionChange)
        return command.controlId == kMessageSdiId;
    return PlainPageCommandProc(page, command);
}

// ---- OK ---------------------------------------------------------------------------------------------------------

bool CheckMessageDefinition()
{
    // The last test before saving. Some mismatches are corrected with a message and saving goes
    // on: a missing broadcast terminal for types 5 and 7, and a mode that contradicts the type.
    // The others return false, so the sheet's OK is refused and the user must choose again.
    QWidget* page = Page(1);
    const int t = TypeIndex();
    // A disabled edit means the word is derived from the other fields, so its text is not tested.
    if (Edition() >= 2011 && ControlById(page, kCommandWordId)->isEnabled() &&
        !IsCommandWordText(ControlText(page, kCommandWordId))) {
        (void)DisplayErrorMessage(g_sheet->ui, 392, kCaptionVexaError, kIconExclamation);
        return false;
    }
    const bool broadcast = IsBroadcastAddress(SelectedAddress(page, kRemoteTerminalId));
    if (t == 5 || t == 7) {
        if (!broadcast) {
            (void)DisplayErrorMessage(g_sheet->ui, 380, kCaptionBadRemoteTerminal, kIconInformation);
            (void)SelectPrefix(page, kRemoteTerminalId, "11111");
        }
    } else if (broadcast) {
        (void)DisplayErrorMessage(g_sheet->ui, 377, kCaptionBadRemoteTerminal, kIconInformation);
        SelectIndex(page, kRemoteTerminalId, -1);
        return false;
    }
    const bool modeCode = IsModeCodeAddress(SelectedAddress(page, kSubterminalId));
    if (t == 3 || t == 4 || t == 7) {
        // The selection is left as it is here, since no particular mode code subterminal can be
        // chosen for the user.
        if (!modeCode) {
            (void)DisplayErrorMessage(g_sheet->ui, 381, kCaptionBadSubterminal, kIconInformation);
            return false;
        }
    } else if (t != 5 && modeCode) {
        (void)DisplayErrorMessage(g_sheet->ui, 379, kCaptionBadSubterminal, kIconInformation);
        SelectIndex(page, kSubterminalId, -1);
        return false;
    }
    const int mode = ComboIndex(page, kMessageModeId);
    // Types 1, 2, 3 and 6 transmit and the others receive, with type 7 free to do either. Type 0
    // showing Transmit, for example, is set back to Receive and saving continues. An empty mode
    // passes.
    if ((t == 1 || t == 2 || t == 3 || t == 6) && mode == 0) {
        (void)DisplayErrorMessage(g_sheet->ui, 382, kCaptionBadMode, kIconInformation, "TRANSMIT");
        SelectIndex(page, kMessageModeId, 1);
    } else if (!(t == 1 || t == 2 || t == 3 || t == 6) && mode == 1 && t != 7) {
        (void)DisplayErrorMessage(g_sheet->ui, 382, kCaptionBadMode, kIconInformation, "RECEIVE");
        SelectIndex(page, kMessageModeId, 0);
    }
    return true;
}

// A shown count stored as the number's 5 binary digits, unless it still shows the stored value.
std::string CountToStore(const std::string& shown, const std::string& stored)
{
    // An untouched count keeps its stored text, even one longer than 5 characters. Otherwise the
    // number is converted, so a remembered count of 5 on a command with none stored becomes
    // "00101". Text that is no valid count is stored as shown.
    if (shown == DataWordCountShown(stored.substr(0, 5)))
        return stored;
    const std::optional<std::string> code = DataWordCountCode(ReadBusCount(shown));
    return code ? *code : shown;
}

// Writes all five keys of one receive command. Called with empty texts it blanks the command.
void StoreReceive(int r, const std::string& remote, const std::string& sub, const std::string& count)
{
    const TerminalEntry rt = SplitTerminalText(remote);
    const TerminalEntry st = SplitTerminalText(sub);
    WriteBusStoreText(ReceiveKey("RTRA", r), rt.address);
    WriteBusStoreText(ReceiveKey("RTRN", r), rt.name);
    WriteBusStoreText(ReceiveKey("RSTA", r), st.address);
    WriteBusStoreText(ReceiveKey("RSTN", r), st.name);
    WriteBusStoreText(ReceiveKey("RDWC", r), count);
}

bool SaveBusMessageDefinition()
{
    QWidget* page = Page(1);
    const std::string number = ControlText(page, kMessageNumberId);
    const std::string name = ControlText(page, kMessageNameId);
    // Compared as text, and before the first write, so a refused number or name leaves the
    // message's keys as they were.
    for (const BusMessageRow& other : *g_sheet->otherRows)
        if (other.number == number || other.name == name) {
            (void)DisplayErrorMessage(g_sheet->ui, 321, kCaptionIllegalValueEntered, kIconInformation, "message");
            return false;
        }
    SaveCommandWordEntry(page, "CWE", "CMD");
    // With no remote terminal selected the stored TRA and TRN stay as they are. The subterminal
    // keys below are written in either case.
    if (HasSelection(page, kRemoteTerminalId)) {
        const TerminalEntry rt = SplitTerminalText(ComboText(page, kRemoteTerminalId));
        Store("TRA", rt.address);
        Store("TRN", rt.name);
    }
    const TerminalEntry st = SplitTerminalText(ComboText(page, kSubterminalId));
    Store("STA", st.address);
    Store("STN", st.name);
    const int mode = ComboIndex(page, kMessageModeId);
    // No mode is stored as empty text, which loading reads back as -1.
    Store("TRM", mode < 0 ? std::string() : mode == 0 ? "0" : "1");
    Store("DWC", CountToStore(ControlText(page, kWordCountId), g_sheet->countStored));
    EditToIni(Page(4), kSpecialProcessingId, kBusStoreSection, ("SPR-" + BM()).c_str(), BusStorePath(), 200);
    if (Edition() >= 2009)
        Store("BMG\\FOT", ComboIndex(page, kMessageFilterId) == 1 ? "T" : "F");
    if (Edition() >= 2004 && EqualNoCase(BusStoreText(FormatText("BT-%d", g_sheet->bus)), "A429")) {
        Store("LBL", ControlText(Page(6), kMessageLabelId));
        if (const int sdi = ComboIndex(Page(6), kMessageSdiId); sdi >= 0)
            Store("SDI", SdiCode(sdi));
    }
    SaveCommandWordEntry(Page(3), "RCWE", "RCMD");
    const bool rtrt = TypeIndex() == 2 || TypeIndex() == 6;
    // From 2011 the receive command is written for the RT/RT types. Its choices are also
    // remembered in the settings, cut to 32 and 5 characters; InitRtRtControls can still find them
    // because it matches the beginning of an entry.
    if (Edition() >= 2011 && rtrt) {
        QWidget* receive = Page(3);
        const std::string remote = HasSelection(receive, kRemoteTerminalId) ? ComboText(receive, kRemoteTerminalId) : "";
        const std::string sub = HasSelection(receive, kSubterminalId) ? ComboText(receive, kSubterminalId) : "";
        const std::string count = CountToStore(ControlText(receive, kWordCountId), g_sheet->receiveCountStored);
        IniFile settings = Settings();
        const char* section = Globals().sectionName.c_str();
        (void)settings.WriteText(section, "BRTRN", CutText(remote, 32));
        (void)settings.WriteText(section, "BRTRA", CutText(sub, 5));
        (void)settings.WriteText(section, "BRDWC", CutText(ControlText(receive, kWordCountId), 5));
        (void)settings.Flush();
        // The 0 has no effect, as ReceiveKey leaves the number out from 2011.
        StoreReceive(0, remote, sub, count);
    } else if (Edition() < 2011) {
        QWidget* receive = Page(3);
        const int rows = ListViewCount(receive, kReceiveListId);
        // Loading reads this count before 1999 and no later, so it is written for the same
        // editions.
        if (Edition() < 1999)
            Store("RNRT\\N", std::to_string(rows));
        QTreeWidget* list = ListViewById(receive, kReceiveListId);
        for (int r = 0; r < rows; ++r) {
            std::string remote, sub, shown;
            (void)ListViewGetText(receive, kReceiveListId, r, 0, &remote);
            (void)ListViewGetText(receive, kReceiveListId, r, 1, &sub);
            (void)ListViewGetText(receive, kReceiveListId, r, 2, &shown);
            const std::string stored = FromQt(list->topLevelItem(r)->data(2, kCountRole).toString());
            // Commands are numbered by their rows from 1, so deleted rows leave no gaps.
            StoreReceive(r + 1, remote, sub, CountToStore(shown, stored));
        }
        // Receive commands beyond the rows go.
        BusStoreKeys keys = BusStoreKeys::Load(BusStorePath());
        // The very large limit stands for no limit: the stored number of commands must not hide
        // old ones. If 3 commands were stored and 2 rows remain, number 3 is found here and
        // blanked.
        for (const int r : keys.Indexes(BusStoreKeys::Family::Receive, BM(), 1 << 30))
            if (r > rows)
                StoreReceive(r, "", "", "");
    }
    EditToIni(Page(5), kModeCodeDescriptionId, kBusStoreSection, ("MCD-" + BM()).c_str(), BusStorePath(), 200);
    EditToIni(Page(5), kModeCodeWordDescriptionId, kBusStoreSection, ("MCW-" + BM()).c_str(), BusStorePath(), 200);
    auto* measurements = qobject_cast<QListWidget*>(ControlById(Page(2), kMeasurementListId));
    // The measurements themselves were stored while the sheet was open, by their dialog or by the
    // database command; just their number is written here.
    Store("MN\\N", std::to_string(measurements->count()));
    // The one place where failed writes show up. The caller's row is updated after this succeeds,
    // so it never shows a name or number that was not stored.
    if (!FlushBusStore()) {
        (void)DisplayErrorMessage(g_sheet->ui, 322, kCaptionVexa, kIconInformation);
        return false;
    }
    *g_sheet->row = {number, name};
    return true;
}

bool ApplyMessageSheet(QWidget* sheet)
{
    // The order counts: each step runs only if the one before passed, and nothing is written until
    // both checks have. The sheet applies once, through page 1, so this covers all the pages.
    return !RefuseSemicolonInFields(g_sheet->ui, sheet) && CheckMessageDefinition() && SaveBusMessageDefinition();
}

}  // namespace

// ---- RT/RT dialog -------------------------------------------------------------------------------------------------

RtRtDialog::RtRtDialog(QWidget* page, UserInteraction& ui, int bus) : QDialog(page), page_(page), ui_(ui), bus_(bus)
{
    setObjectName(QStringLiteral("1553_edit_rt_rt"));
    setWindowTitle(QStringLiteral("Edit RT/RT Receive Command"));
    auto* form = new QFormLayout(this);
    // These ids match those of page 3 and page 1, so InitRtRtControls and EditDataWordCount serve
    // the dialog as well.
    auto* remote = WithId(new QComboBox(this), kRemoteTerminalId);
    auto* sub = WithId(new QComboBox(this), kSubterminalId);
    auto* count = WithId(new QPushButton(this), kWordCountId);
    form->addRow("Remote Terminal", remote);
    form->addRow("Sub Terminal", sub);
    form->addRow("Data Word Count", count);
    auto* buttons = new QHBoxLayout;
    auto* ok = WithId(new QPushButton("OK", this), 1);
    auto* cancel = WithId(new QPushButton("Cancel", this), 2);
    auto* help = WithId(new QPushButton("Help", this), 55);
    ok->setDefault(true);
    for (QPushButton* button : {ok, cancel, help})
        buttons->addWidget(button);
    form->addRow(buttons);
    // activated is sent for the user's choices and not for setCurrentIndex, so filling the
    // controls in InitDialog does not count as a change.
    connect(remote, &QComboBox::activated, this, [this] { changed_ = true; });
    connect(sub, &QComboBox::activated, this, [this] { changed_ = true; });
    connect(count, &QPushButton::clicked, this, [this] {
        if (EditDataWordCount(this, countStored_))
            changed_ = true;
    });
    connect(ok, &QPushButton::clicked, this, &RtRtDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &RtRtDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kRtRtHelpContext); });
}

bool RtRtDialog::InitDialog()
{
    std::string remote, sub, count;
    const int row = ListViewSelection(page_, kReceiveListId);
    if (row >= 0) {
        (void)ListViewGetText(page_, kReceiveListId, row, 0, &remote);
        (void)ListViewGetText(page_, kReceiveListId, row, 1, &sub);
        (void)ListViewGetText(page_, kReceiveListId, row, 2, &count);
        // The stored form comes along with the shown count, so OK can hand it back unchanged if
        // the user edits just a terminal.
        countStored_ = FromQt(ListViewById(page_, kReceiveListId)->topLevelItem(row)->data(2, kCountRole).toString());
    }
    // An empty new row passes empty texts, and the remembered choices then remain selected.
    InitRtRtControls(this, bus_, remote, sub, count);
    (void)CheckRtRtTerminals(changed_);
    return true;
}

void RtRtDialog::accept()
{
    const int row = ListViewSelection(page_, kReceiveListId);
    // The texts and the stored count are written together, so that the row's item data keeps
    // matching the count it shows.
    if (changed_ && row >= 0) {
        ListViewSetText(page_, kReceiveListId, row, 0, ComboText(this, kRemoteTerminalId));
        ListViewSetText(page_, kReceiveListId, row, 1, ComboText(this, kSubterminalId));
        ListViewSetText(page_, kReceiveListId, row, 2, ControlText(this, kWordCountId));
        ListViewById(page_, kReceiveListId)->topLevelItem(row)->setData(2, kCountRole, ToQt(countStored_));
    }
    // Result 1 means the row was changed. For a new row, result 0 makes ReceivePageCommand take it
    // back, even if OK was pressed.
    done(changed_ ? 1 : 0);
}

void RtRtDialog::reject() { (void)ConfirmDiscardChanges(this, &ui_, 1, changed_); }

// Runs the sheet for one message. Returns 1 when it was stored, and 0 when it was cancelled,
// closed without a change or could not be shown; in those cases the store is put back as it was.
int EditBusMessageSheet(QWidget* owner, UserInteraction& ui, int bus, int message, bool isNew, BusMessageRow& row,
                        const std::vector<BusMessageRow>& otherRows)
{
    MessageSheet sheet{&ui, bus, message, Globals().documentEdition, &row, &otherRows, {}, {}, {}, {}};
    // Remembered and put back afterwards, so that a sheet opened while another is active does not
    // leave the outer one without its state.
    MessageSheet* outer = g_sheet;
    g_sheet = &sheet;
    // Must be taken before the sheet opens. The measurement commands write to the store at once,
    // long before the sheet's own OK, and this copy is what lets Cancel undo them.
    const BusStoreSnapshot snapshot;
    IniFile settings(Globals().iniPath);
    int page = settings.GetInt("PropSheet", "Last1553MsgPage", 1);
    const int edition = sheet.edition;
    std::vector<SheetPage> pages;
    // A page's position here is the number used in Page(n) and in the saved "Last1553MsgPage", so
    // a page inserted in the middle would shift both. The first page carries the initialisation
    // and the apply step for the whole sheet.
    pages.push_back({{"1553_EDIT_MESSAGE1", "Message Definition", BuildDefinitionPage}, InitMessageSheet,
                     DefinitionPageCommand, ApplyMessageSheet});
    pages.push_back({{"1553_EDIT_MESSAGE2", "Measurements", BuildMeasurementsPage}, {}, MeasurementsPageCommand, {}});
    pages.push_back({{edition >= 2011 ? "1553_EDIT_MESSAGE3" : "1553_EDIT_MESSAGE3_PRE_2011",
                      "RT/RT Receive Command List", BuildReceivePage},
                     {},
                     ReceivePageCommand,
                     {}});
    pages.push_back({{"1553_EDIT_MESSAGE4", "Special Processing", BuildSpecialPage}, {}, PlainPageCommandProc, {}});
    pages.push_back({{"1553_EDIT_MESSAGE5", "Mode Code", BuildModeCodePage}, {}, PlainPageCommandProc, {}});
    if (edition >= 2004)
        pages.push_back({{"1553_EDIT_MESSAGE6", "ARINC 429 Information", BuildArincPage}, {}, ArincPageCommand, {}});
    // InitMessageSheet and the save reach into every page, including those the user never opens,
    // so all pages must be created at the start.
    int flags = kSheetNoApplyButton | kSheetCreateAllPages | kSheetSingleInit | kSheetSingleApply | kSheetMinimizeBox;
    // A new message counts as changed from the start, so OK stores it even if the user edited
    // nothing.
    if (isNew)
        flags |= kSheetStartChanged;
    const SheetResult result = ShowPropertySheet(owner, ui, "Edit Bus Message", flags, &page, nullptr,
                                                 [&ui](QWidget*) { ShowHelpTopic(&ui, kHelpContext); }, pages);
    // From here on the Page and Stored helpers must not be used for this sheet; the code below
    // works with the local |sheet|.
    g_sheet = outer;
    (void)settings.WriteInt("PropSheet", "Last1553MsgPage", page);
    (void)settings.Flush();
    if (result == SheetResult::Failed)
        (void)DisplayErrorMessage(&ui, 159, kCaptionVexaError, kIconExclamation);
    // Everything but a stored change ends here. Restoring the keys does not undo the name
    // registrations, so those made for database measurements are freed one by one.
    if (result != SheetResult::Changed) {
        snapshot.Restore();
        for (const std::string& name : sheet.registered)
            (void)UnregisterMeasurementName(name.c_str());
        return 0;
    }
    // The measurements taken from the database and still listed get the database's conversion.
    std::vector<std::string> names;
    (void)CollectMessageMeasurementNames(bus, message, names);
    // Left until now so that a cancelled sheet creates no conversions. A measurement that was
    // added from the database and then deleted again is no longer in |names| and is skipped.
    for (const std::string& name : sheet.fromDatabase)
        if (std::find(names.begin(), names.end(), name) != names.end())
            (void)CreateConversionFromDatabase(&ui, name, Globals().databaseVersion, Globals().databasePath);
    return 1;
}

}  // namespace vexa
