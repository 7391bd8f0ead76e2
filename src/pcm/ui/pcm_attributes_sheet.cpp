// src/pcm/ui/pcm_attributes_sheet.cpp: the "Edit PCM Attributes" sheet: input data, stream attributes,
// frame sync, sync criteria, format switch, alternate tag, comments and minor frame filtering.
#include "pcm/ui/pcm_attributes_sheet.h"

#include <algorithm>
#include <array>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "bus/ui/bus_list_dialog.h"
#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "groups/ui/packet_editor.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_class_rules.h"
#include "pcm/pcm_grid_commands.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_sheet_rules.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/bit_mask_entry.h"
#include "pcm/ui/frame_sync_dialog.h"
#include "pcm/ui/pcm_display_window.h"
#include "pcm/ui/pcm_format_editors.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/report_settings.h"
#include "reports/ui/report_generation_dialog.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Builds and runs the tabbed editor over the loaded PCM stream. EditPcmAttributes sets up g_state
// and the pages, the sheet calls InitSheet to fill the controls, and the command handlers answer
// true for a change. Input, stream, sync, criteria and comment edits go straight into
// ThePcmStream, some with an INI default beside them; the switch, tag and filter pages keep theirs
// in the controls and raise a flag. ApplyPcmAttributes writes the flagged pages at OK, while
// leaving with unapplied changes clears the stream. The page numbers below are 1-based positions
// in the page list.
constexpr int kPageInput = 1;
constexpr int kPageStream = 2;
constexpr int kPageSync = 3;
constexpr int kPageCriteria = 4;
constexpr int kPageSwitch = 5;
constexpr int kPageAltTag = 6;
constexpr int kPageFilter = 8;
constexpr int kCaptionIllegalValue = 87;

// The sheet being shown: the interaction its messages go to and which work-file pages changed.
struct SheetState {
    UserInteraction* ui = nullptr;
    int edition = 0;
    bool switchChanged = false;
    bool altTagChanged = false;
    bool filterChanged = false;
};
// Points at a SheetState on the stack of EditPcmAttributes, which puts the previous pointer back
// at its end; the handlers that write through it without a check must therefore run just while a
// sheet is open.
SheetState* g_state = nullptr;

// A combo of pages 1 to 4 that keeps the leading characters of its entry in a model field and an INI
// default.
struct ComboField {
    int page;
    int id;
    // Null for the two sync criteria, which live in array elements that a member pointer cannot
    // name; CriteriaField finds them by id.
    std::string PcmStream::*field;
    // Characters kept, enough to tell the entries of the combo apart: with 2, EVEN, ODD and NONE
    // become EV, OD and NO.
    int keep;
    const char* iniKey;
    std::vector<std::string> entries;
};

// The table is built once, at the first call, and drives the filling, showing and storing of its
// combos, so a further combo of this kind needs a row here and a control in the page's layout.
const std::vector<ComboField>& ComboFields()
{
    static const std::vector<ComboField> fields = [] {
        // The numbers stand in rising order after NS, which SelectPrefix depends on: a stored 1
        // matches the entry 1 before it can reach 10 to 19.
        std::vector<std::string> criteria{"NS"};
        for (int n = 0; n <= 99; ++n)
            criteria.push_back(FormatText("%d", n));
        return std::vector<ComboField>{
            {kPageInput, 335, &PcmStream::encrypted, 1, "PD3", {"Encrypted", "Unencrypted"}},
            {kPageInput, 338, &PcmStream::dataDirection, 1, "PD6", {"Normal", "Reversed"}},
            {kPageInput, 336, &PcmStream::polarity, 1, "PD4", {"Normal", "Inverted"}},
            {kPageInput, 339, &PcmStream::dataRandomized, 1, "PD7", {"Yes", "No"}},
            {kPageInput, 337, &PcmStream::autoPolarity, 1, "PD5", {"Yes", "No"}},
            {kPageInput, 340, &PcmStream::randomizerLength, 3, "PD8", {"STD - Standard", "OTHER", "N/A"}},
            {kPageStream, 344, &PcmStream::parity, 2, "PF3", {"EVEN", "ODD", "NONE"}},
            {kPageStream, 343, &PcmStream::wordTransferOrder, 1, "PF2", {"MSB", "LSB"}},
            {kPageStream, 345, &PcmStream::parityTransferOrder, 1, "PF4", {"Leads Word", "Trails Word"}},
            {kPageSync, 349, &PcmStream::syncType, 3, "PMF3", {"FPT - Fixed Pattern", "OTHER"}},
            {kPageCriteria, 352, nullptr, 2, "PSYNC1", criteria},
            {kPageCriteria, 354, nullptr, 2, "PSYNC3", criteria},
        };
    }();
    return fields;
}

UserInteraction* Ui() { return g_state ? g_state->ui : nullptr; }

QWidget* Page(int n) { return PropertySheetPage(n); }

template <typename T = QWidget>
T* Control(int page, int id)
{
    return qobject_cast<T*>(ControlById(Page(page), id));
}

void WriteIni(const char* key, const std::string& value)
{
    (void)WriteProfileText(kSectionVexa, key, value.c_str(), Globals().iniPath);
}

// The entry cut to the characters a model field keeps (trailing blanks dropped).
std::string Kept(const std::string& entry, int keep)
{
    // Cut first and trimmed afterwards, so that a blank left at the cut goes too: with a keep of
    // 4, "STD - Standard" is cut to "STD " and ends as "STD".
    std::string text = CutText(entry, keep);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string ComboEntry(const QComboBox* combo)
{
    // With no combo or no chosen row the entry is empty, even if an editable combo shows typed
    // text.
    return combo && combo->currentIndex() >= 0 ? FromQt(combo->currentText()) : std::string();
}

// Selects the first entry that begins with |text| (without regard to case); none for an empty text.
void SelectPrefix(QComboBox* combo, const std::string& text)
{
    if (combo == nullptr)
        return;
    const int i = text.empty() ? -1 : combo->findText(ToQt(text), Qt::MatchStartsWith);
    combo->setCurrentIndex(i);
}

void Fill(QComboBox* combo, const std::vector<std::string>& entries)
{
    if (combo == nullptr)
        return;
    combo->clear();
    for (const std::string& entry : entries)
        combo->addItem(ToQt(entry));
}

// The even ids are combos from the table and the odd ones line edits; together they fill elements
// 0 to 3 in the order of the page.
std::string* CriteriaField(int id)
{
    PcmStream& s = ThePcmStream();
    switch (id) {
    case 352: return &s.syncCriteria[0];
    case 353: return &s.syncCriteria[1];
    case 354: return &s.syncCriteria[2];
    case 355: return &s.syncCriteria[3];
    default: return nullptr;
    }
}

std::string* FieldOf(const ComboField& f)
{
    // Not null for the rows of the table: those without a member pointer have the ids 352 and 354,
    // which CriteriaField knows. A new row with a null field needs a case there, since the callers
    // dereference the result unchecked.
    return f.field ? &(ThePcmStream().*(f.field)) : CriteriaField(f.id);
}

const ComboField* FindComboField(int id)
{
    for (const ComboField& f : ComboFields())
        if (f.id == id)
            return &f;
    return nullptr;
}

// A user's choice in a combo of the table: the INI default and the model field take its entry.
void StoreComboChoice(const ComboField& f)
{
    const std::string entry = ComboEntry(Control<QComboBox>(f.page, f.id));
    WriteIni(f.iniKey, CutText(entry, f.keep));
    *FieldOf(f) = Kept(entry, f.keep);
}

QPushButton* ValueButton(QWidget* page, int id)
{
    auto* button = WithId(new QPushButton(page), id);
    button->setAutoDefault(false);
    return button;
}

QComboBox* Combo(QWidget* page, int id, bool editable = false)
{
    auto* combo = WithId(new QComboBox(page), id);
    combo->setEditable(editable);
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

ListViewControl* List(QWidget* page, int id)
{
    auto* list = new ListViewControl(page, id, kListSingleSelection);
    list->setMinimumHeight(120);
    return list;
}

// ---- Layouts ----------------------------------------------------------------------------------------

void BuildInputData(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("PCM Code:", Combo(page, 332));
    form->addRow("Non-standard Code:", WithId(new QLineEdit(page), 333));
    form->addRow("Bit Rate:", ValueButton(page, 334));
    form->addRow("Encryption:", Combo(page, 335));
    form->addRow("Polarity:", Combo(page, 336));
    form->addRow("Auto Polarity Correction:", Combo(page, 337));
    form->addRow("Data Direction:", Combo(page, 338));
    form->addRow("Data Randomized:", Combo(page, 339));
    form->addRow("Randomizer Length:", Combo(page, 340));
}

void BuildStreamAttributes(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("Type Format:", Combo(page, 341));
    form->addRow("Common Word Length:", ValueButton(page, 342));
    form->addRow("Word Transfer Order:", Combo(page, 343));
    form->addRow("Parity:", Combo(page, 344));
    form->addRow("Parity Transfer Order:", Combo(page, 345));
    form->addRow("Number Of Minor Frames:", ValueButton(page, 346));
    form->addRow("Words Per Minor Frame:", ValueButton(page, 347));
    form->addRow("Bits Per Minor Frame:", WithId(new QLabel(page), 348));
}

void BuildFrameSync(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("Sync Type:", Combo(page, 349));
    form->addRow("Length:", Combo(page, 350));
    // Both radio buttons share the parent radix, which makes them exclusive of each other and of
    // nothing else on the page.
    auto* radix = new QWidget(page);
    auto* row = new QHBoxLayout(radix);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(WithId(new QRadioButton("Binary", radix), kMaskBinaryRadioId));
    row->addWidget(WithId(new QRadioButton("Hex", radix), kMaskHexRadioId));
    form->addRow("", radix);
    // Editable, unlike the other combos: a pattern may be typed, and InitSheet relies on the line
    // edit this gives the combo.
    form->addRow("Pattern:", Combo(page, 351, true));
}

void BuildSyncCriteria(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    auto* in = new QGroupBox("In Sync", page);
    auto* inForm = new QFormLayout(in);
    inForm->addRow("In Sync Criteria:", Combo(in, 352));
    inForm->addRow("Sync Pattern Criteria:", WithId(new QLineEdit(in), 353));
    auto* out = new QGroupBox("Out Of Sync", page);
    auto* outForm = new QFormLayout(out);
    outForm->addRow("Number Of Disagrees:", Combo(out, 354));
    outForm->addRow("Sync Pattern Criteria:", WithId(new QLineEdit(out), 355));
    column->addWidget(in);
    column->addWidget(out);
    column->addStretch();
}

// The Add, Edit and Delete buttons take addId and the two ids after it. With addId 362 they are
// 362, 363 and 364, the ids FormatSwitchCommand and UpdateSwitchButtons work with.
QWidget* ListWithButtons(QWidget* page, const char* title, int listId, int addId)
{
    auto* box = new QGroupBox(title, page);
    auto* grid = new QGridLayout(box);
    grid->addWidget(List(box, listId), 0, 0, 4, 1);
    grid->addWidget(WithId(new QPushButton("Add", box), addId), 0, 1);
    grid->addWidget(WithId(new QPushButton("Edit", box), addId + 1), 1, 1);
    grid->addWidget(WithId(new QPushButton("Delete", box), addId + 2), 2, 1);
    return box;
}

void BuildFormatSwitch(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    auto* form = new QFormLayout();
    form->addRow("FFI Location:", ValueButton(page, 359));
    form->addRow("FFI Mask:", WithId(new QLineEdit(page), 360));
    column->addLayout(form);
    column->addWidget(ListWithButtons(page, "Measurement List Change", 361, 362));
    column->addWidget(ListWithButtons(page, "Format Change", 365, 366));
}

void BuildAltTag(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->addRow("Number Of Tags:", WithId(new QLineEdit(page), 369));
    form->addRow("Bits In Tag:", WithId(new QLineEdit(page), 370));
    form->addRow("Bits In Data Word:", WithId(new QLineEdit(page), 371));
    form->addRow("First Tag Location:", WithId(new QLineEdit(page), 372));
    form->addRow("Sequence:", Combo(page, 373));
}

void BuildComments(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->addWidget(WithId(new QPlainTextEdit(page), 356));
}

void BuildMinorFrameFilter(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Minor Frame Filtering Type:", page), 0, 0);
    grid->addWidget(Combo(page, 815), 0, 1);
    grid->addWidget(List(page, 806), 1, 0, 1, 2);
    grid->addWidget(WithId(new QPushButton("Set All To Yes", page), 1), 2, 0);
    grid->addWidget(WithId(new QPushButton("Set All To No", page), 2), 2, 1);
}

// ---- Showing the model -------------------------------------------------------------------------------

void SetText(int page, int id, const std::string& text) { (void)SetControlText(Page(page), id, text); }

void ShowBitsPerMinorFrame() { SetText(kPageStream, 348, CutText(FormatText("%d", ThePcmStream().bitsPerMinorFrame), 5)); }

void ShowSyncPatternList() { FillSyncPatternList(Page(kPageSync), 350, 351); }

void SaveSyncPatternDefault()
{
    WriteIni("PMF5", SyncPatternIniText(ThePcmStream().syncPattern, ThePcmStream().hexSyncFlag));
}

void UpdateNonStandardCodeField()
{
    if (auto* edit = Control(kPageInput, 333))
        edit->setEnabled(ComboEntry(Control<QComboBox>(kPageInput, 332)) == "OTHER");
}

void UpdateRandomizerLength()
{
    auto* length = Control<QComboBox>(kPageInput, 340);
    if (length == nullptr)
        return;
    // Without randomizing, the length is forced to N/A and locked. Just the control is changed
    // here: the handler of a user's choice copies the combo into randomizerLength afterwards.
    const bool no = EqualNoCase(ComboEntry(Control<QComboBox>(kPageInput, 339)), "No");
    if (no)
        SelectPrefix(length, "N/A");
    length->setEnabled(!no);
}

void ShowMinorFrameFilterRows(const MinorFrameFilterData& data)
{
    QWidget* page = Page(kPageFilter);
    if (page == nullptr)
        return;
    const int rows = static_cast<int>(data.filtered.size());
    // Surplus rows go from the end, so those that remain keep their place and number.
    while (ListViewCount(page, 806) > rows)
        ListViewDeleteRow(page, 806, ListViewCount(page, 806) - 1);
    for (int row = 0; row < rows; ++row) {
        const std::string number = FormatText("%d", row + 1);
        (void)ListViewAddRow(page, 806, row, 0, 0, 0, number.c_str(),
                             {data.filtered[static_cast<size_t>(row)] ? "Yes" : "No"});
    }
    // A 1553 stream has its filter type, list and buttons disabled; this is set anew at each
    // showing because the type format can change while the sheet is open.
    for (int id : {815, 806, 1, 2})
        if (QWidget* control = ControlById(page, id))
            control->setEnabled(!ThePcmStream().is1553);
    ListViewAutoSize(page, 806);
}

MinorFrameFilterData MinorFrameFilterFromPage()
{
    MinorFrameFilterData data;
    QWidget* page = Page(kPageFilter);
    // Two characters tell the types apart, IN for inclusive and EX for exclusive filtering, and
    // are enough for SelectPrefix to find the entry again.
    data.type = CutText(ComboEntry(Control<QComboBox>(kPageFilter, 815)), 2);
    for (int row = 0; row < ListViewCount(page, 806); ++row) {
        std::string value;
        (void)ListViewGetText(page, 806, row, 1, &value);
        data.filtered.push_back(EqualNoCase(value, "Yes"));
    }
    return data;
}

// One row per minor frame, the filtered marks of the rows that stay kept.
void SyncMinorFrameFilterRows()
{
    if (Page(kPageFilter) == nullptr)
        return;
    // The marks are taken from the page and not from the file, so toggles not yet saved survive a
    // change of the frame count.
    MinorFrameFilterData data = MinorFrameFilterFromPage();
    const size_t rows = data.filtered.size();
    SyncMinorFrameFilterRows(data, ThePcmStream().minorFrameCount, ThePcmStream().is1553);
    ShowMinorFrameFilterRows(data);
    // Rows that went may have been filtered: the file is written anew at OK.
    if (data.filtered.size() != rows)
        g_state->filterChanged = true;
}

void ShowStreamModel()
{
    const PcmStream& s = ThePcmStream();
    SetText(kPageStream, 342, FormatText("%d", s.commonWordLength));
    SetText(kPageStream, 346, FormatText("%d", s.minorFrameCount));
    SetText(kPageStream, 347, FormatText("%d", s.wordsPerMinorFrame));
    ShowBitsPerMinorFrame();
    // The entries must have been filled in before: SelectPrefix can find just what the combo
    // holds.
    for (const ComboField& f : ComboFields())
        SelectPrefix(Control<QComboBox>(f.page, f.id), *FieldOf(f));
    ShowSyncPatternList();
}

// The caption, the status and the controls that depend on the type format.
void InitLinkAttributesPage()
{
    PcmStream& s = ThePcmStream();
    // The rules run first, as what follows shows their outcome: for a bus the controls are set
    // again from the model, and the caption, status and enabled controls go by the answer.
    const bool bus = ApplyTypeFormatRules(Ui());
    const bool packet = IsPacketTypeFormat(s.typeFormat, g_state->edition);
    if (bus) {
        if (auto* patterns = Control<QComboBox>(kPageSync, 351))
            patterns->setCurrentIndex(-1);
        ShowStreamModel();
    }
    const char* link = s.dataLinkName.c_str();
    const std::string caption = bus      ? FormatText("Edit Bus Attributes - Data Link: %s", link)
                                : packet ? FormatText("Edit Packet Attributes - Data Link: %s", link)
                                         : FormatText("Edit PCM Attributes - Data Link: %s", link);
    if (QWidget* sheet = Page(0))
        sheet->setWindowTitle(ToQt(caption));
    SetStatusText(Ui(), 2, bus ? "Edit Bus Format Information." : packet ? "Edit Packet Format Information."
                                                                         : "Edit PCM Format Information.");
    for (const auto& [page, id] : {std::pair{kPageStream, 346}, {kPageStream, 345}, {kPageStream, 344},
                                   {kPageStream, 343}, {kPageSync, 350}, {kPageSync, 351}, {kPageSync, 349}})
        if (QWidget* control = Control(page, id))
            control->setEnabled(!bus);
    auto* code = Control<QComboBox>(kPageInput, 332);
    // The list of codes depends on bus or not, so it is refilled and the old choice looked up
    // again by its whole text. If the new list lacks it, findText gives -1 and the combo shows no
    // choice.
    const std::string previous = ComboEntry(code);
    Fill(code, PcmCodeEntries(bus));
    if (code)
        code->setCurrentIndex(code->findText(ToQt(previous)));
    UpdateNonStandardCodeField();
    SyncMinorFrameFilterRows();
}

void ApplyTypeFormat()
{
    auto* combo = Control<QComboBox>(kPageStream, 341);
    const std::string entry = ComboEntry(combo);
    // A type the stream cannot take (1553 over an ID counter) leaves the choice as it was.
    if (!ChangeTypeFormat(Ui(), Kept(entry, 4))) {
        SelectPrefix(combo, ThePcmStream().typeFormat);
        return;
    }
    // Reached just for an accepted type; the INI default then takes its 4 leading characters, and
    // the page set-up runs again for the new type.
    WriteIni("PTF", CutText(entry, 4));
    InitLinkAttributesPage();
}

// ---- Pages 5, 6 and 8: the work files ---------------------------------------------------------------

void UpdateSwitchButtons()
{
    ListViewUpdateButtons(Page(kPageSwitch), 361, 362, 363, 364, 0);
    ListViewUpdateButtons(Page(kPageSwitch), 365, 366, 367, 368, 0);
}

void LoadFormatSwitchPage()
{
    QWidget* page = Page(kPageSwitch);
    LimitEditText(page, 360, 64);
    const FormatSwitchData data = LoadFormatSwitchFile();
    SetText(kPageSwitch, 359, data.location);
    SetText(kPageSwitch, 360, data.mask);
    // Both lists have the same shape, a pattern in column 0 and a name in column 1, which is the
    // order ListRows reads back into its pairs.
    for (const auto& [listId, second, rows] :
         {std::tuple{361, "Measurement List Name", &data.listChanges}, {365, "Data Link Name", &data.formatChanges}}) {
        (void)ListViewDeleteColumns(page, listId);
        (void)ListViewAddColumn(page, listId, 0, "FFI Pattern");
        (void)ListViewAddColumn(page, listId, 1, second);
        for (const auto& row : *rows)
            (void)ListViewAddRow(page, listId, -1, 0, 0, 0, row[0].c_str(), {row[1].c_str()});
        ListViewAutoSize(page, listId);
    }
    UpdateSwitchButtons();
}

std::vector<std::array<std::string, 2>> ListRows(QWidget* page, int listId)
{
    std::vector<std::array<std::string, 2>> rows;
    for (int row = 0; row < ListViewCount(page, listId); ++row) {
        std::array<std::string, 2> texts;
        (void)ListViewGetText(page, listId, row, 0, &texts[0]);
        (void)ListViewGetText(page, listId, row, 1, &texts[1]);
        rows.push_back(texts);
    }
    return rows;
}

// The data is taken from the controls alone, since this page's edits are not put in the stream
// model; it must therefore run while the page exists.
bool SaveFormatSwitchPage()
{
    QWidget* page = Page(kPageSwitch);
    FormatSwitchData data;
    data.location = ControlText(page, 359);
    data.mask = ControlText(page, 360);
    data.listChanges = ListRows(page, 361);
    data.formatChanges = ListRows(page, 365);
    return SaveFormatSwitchFile(data);
}

void LoadAltTagPage()
{
    QWidget* page = Page(kPageAltTag);
    LimitEditTexts(page, {{369, 3}, {370, 2}, {371, 2}, {372, 2}});
    Fill(Control<QComboBox>(kPageAltTag, 373), {"Normal", "Reversed"});
    const AltTagData data = LoadAltTagFile();
    // Fields 0 to 3 lie on the consecutive ids 369 to 372; SaveAltTagPage uses the same sum, so
    // the ids and the field order must change together.
    for (int i = 0; i < 4; ++i)
        SetText(kPageAltTag, 369 + i, data.fields[static_cast<size_t>(i)]);
    SelectPrefix(Control<QComboBox>(kPageAltTag, 373), data.sequence);
}

bool SaveAltTagPage()
{
    QWidget* page = Page(kPageAltTag);
    AltTagData data;
    for (int i = 0; i < 4; ++i)
        data.fields[static_cast<size_t>(i)] = ControlText(page, 369 + i);
    // One character is stored, N for Normal or R for Reversed; with no choice the text is empty.
    data.sequence = CutText(ComboEntry(Control<QComboBox>(kPageAltTag, 373)), 1);
    return SaveAltTagFile(data);
}

void LoadMinorFrameFilterPage()
{
    QWidget* page = Page(kPageFilter);
    // The page exists just for editions with minor frame filtering; for the others there is
    // nothing to load.
    if (page == nullptr)
        return;
    (void)ListViewAddColumn(page, 806, 0, "Minor Frame Number");
    (void)ListViewAddColumn(page, 806, 1, "Filtered?");
    Fill(Control<QComboBox>(kPageFilter, 815), {"INclusive Filtering", "EXclusive Filtering"});
    const PcmStream& s = ThePcmStream();
    const MinorFrameFilterData data = LoadMinorFrameFilterFile(s.minorFrameCount, s.is1553);
    SelectPrefix(Control<QComboBox>(kPageFilter, 815), data.type);
    ShowMinorFrameFilterRows(data);
    // The clicks come to this handler and not to MinorFrameFilterCommand, whose answer tells the
    // sheet of a change; that is why it raises filterChanged and calls MarkPageChanged itself. It
    // captures nothing and looks up the page and g_state at each click.
    if (auto* list = qobject_cast<ListViewControl*>(ListViewById(page, 806)))
        list->SetNotifyHandler([](ListNotification& note) {
            // A left or right click on a row toggles its mark.
            if ((note.code != ListNotifyCode::Click && note.code != ListNotifyCode::RightClick) || note.item < 0)
                return;
            QWidget* filter = Page(kPageFilter);
            std::string value;
            (void)ListViewGetText(filter, 806, note.item, 1, &value);
            ListViewSetText(filter, 806, note.item, 1, value == "Yes" ? "No" : "Yes");
            g_state->filterChanged = true;
            MarkPageChanged(kPageFilter);
        });
}

// Without the page there is nothing to save and that counts as success, so ApplyPcmAttributes does
// not stop over it.
bool SaveMinorFrameFilterPage() { return Page(kPageFilter) == nullptr || SaveMinorFrameFilterFile(MinorFrameFilterFromPage()); }

// The "View/Edit Stream" button: the format display; afterwards the pages show what it changed (the
// words per minor frame too, which its FWP commands change).
bool ViewEditStream(QWidget* sheet, int /*buttonId*/)
{
    const PcmStream& s = ThePcmStream();
    if (Ui() == nullptr)
        return false;
    // A bus link opens the bus editor over its B group.
    if (s.is1553)
        return EditBusLink(sheet, *Ui(), s.dataLinkName);
    // A packet link opens the packet editor (which refuses editions without packet telemetry).
    if (EqualNoCase(s.typeFormat.substr(0, 4), "PKTM"))
        return EditPacketAttributes(sheet, *Ui()) != 0;
    const bool changed = ShowPcmDisplay(sheet, *Ui(), PcmFormatEditorHooks(*Ui())) != 0;
    if (auto* patterns = Control<QComboBox>(kPageSync, 351))
        patterns->setCurrentIndex(-1);
    ShowStreamModel();
    return changed;
}

// ---- Page procedures ----------------------------------------------------------------------------------

bool InitSheet(QWidget* /*sheet*/)
{
    // Serves all the pages, not just the first. The order matters: entries are filled in before
    // the model selects among them, the three work-file pages are loaded next, and
    // InitLinkAttributesPage comes last because it reads the PCM code combo and the filter rows
    // back from the pages. Before the load it would find no filter rows, build them anew and raise
    // filterChanged without an edit.
    PcmStream& s = ThePcmStream();
    SetStatusText(Ui(), 2, "Initializing Stream Format Information...");
    (void)AddPropertySheetButton(357, "View/Edit Stream", ViewEditStream);
    (void)AddPropertySheetButton(270, "Reports", [](QWidget* sheet, int) {
        (void)ShowReportGeneration(sheet);
        return false;
    });
    TheReportLayoutSettings().startingPageNumber = 1;
    for (const ComboField& f : ComboFields())
        Fill(Control<QComboBox>(f.page, f.id), f.entries);
    Fill(Control<QComboBox>(kPageStream, 341), TypeFormatEntries(g_state->edition));
    Fill(Control<QComboBox>(kPageInput, 332), PcmCodeEntries(s.is1553));
    FillSyncLengthList(Page(kPageSync), 350);
    (void)IsHexMaskMode(Page(kPageSync), kSyncRadixKey);
    LimitEditTexts(Page(kPageCriteria), {{353, 2}, {355, 2}});
    if (auto* pattern = Control<QComboBox>(kPageSync, 351))
        pattern->lineEdit()->setMaxLength(kMaxSyncPatternText);

    SelectPrefix(Control<QComboBox>(kPageInput, 332), s.pcmCode);
    SelectPrefix(Control<QComboBox>(kPageStream, 341), s.typeFormat);
    SetText(kPageInput, 334, s.bitRate);
    SetText(kPageInput, 333, s.nonStandardPcmCode);
    ShowStreamModel();
    SetText(kPageCriteria, 353, s.syncCriteria[1]);
    SetText(kPageCriteria, 355, s.syncCriteria[3]);
    // Page 7 has no constant of its own; it is the Comments page in the list of EditPcmAttributes.
    if (auto* comment = Control<QPlainTextEdit>(7, 356))
        comment->setPlainText(ToQt(s.comment));
    UpdateNonStandardCodeField();
    UpdateRandomizerLength();
    LoadFormatSwitchPage();
    LoadAltTagPage();
    LoadMinorFrameFilterPage();
    InitLinkAttributesPage();
    return true;
}

// A text change of a line edit: the semicolon warning; a change in any case (textEdited is the user's).
bool EditChanged(const PageCommand& command)
{
    (void)WarnSemicolonOnEdit(command);
    return true;
}

bool InputDataCommand(QWidget* /*page*/, const PageCommand& command)
{
    PcmStream& s = ThePcmStream();
    if (command.code == PageNotification::EditChange && command.controlId == 333) {
        (void)EditChanged(command);
        s.nonStandardPcmCode = ControlText(Page(kPageInput), 333);
        return true;
    }
    if (command.code == PageNotification::Clicked && command.controlId == 334) {
        std::string text = s.bitRate;
        // The input box edits a C string in place. The buffer starts all zero and has one char
        // more than copy may write, so the text stays terminated although std::string::copy adds
        // no terminator.
        char buffer[kMaxBitRateText + 1] = {};
        text.copy(buffer, kMaxBitRateText);
        if (InputBoxFloatText(Page(kPageInput), -334, buffer, sizeof buffer, "Enter Bit Rate") != 1)
            return false;
        SetText(kPageInput, 334, buffer);
        WriteIni("PD2", buffer);
        s.SetBitRate(buffer);
        return true;
    }
    if (command.code != PageNotification::SelectionChange)
        return false;
    if (command.controlId == 332) {
        const std::string entry = ComboEntry(Control<QComboBox>(kPageInput, 332));
        WriteIni("PD1", CutText(entry, 6));
        s.pcmCode = Kept(entry, 6);
        UpdateNonStandardCodeField();
        if (entry == "RNRZ-L")
            SelectPrefix(Control<QComboBox>(kPageInput, 339), "No");
        else if (entry == "NRZ-L")
            SelectPrefix(Control<QComboBox>(kPageInput, 339), "Yes");
        UpdateRandomizerLength();
        // Neither combo goes through StoreComboChoice on this path, so the two fields that follow
        // the PCM code are copied from their combos here, after UpdateRandomizerLength has settled
        // the length.
        s.dataRandomized = Kept(ComboEntry(Control<QComboBox>(kPageInput, 339)), 1);
        s.randomizerLength = Kept(ComboEntry(Control<QComboBox>(kPageInput, 340)), 3);
        return true;
    }
    const ComboField* field = FindComboField(command.controlId);
    if (field == nullptr)
        return false;
    StoreComboChoice(*field);
    // A No here turns the length to N/A, and the model must follow: N in dataRandomized, N/A in
    // randomizerLength.
    if (command.controlId == 339) {
        UpdateRandomizerLength();
        s.randomizerLength = Kept(ComboEntry(Control<QComboBox>(kPageInput, 340)), 3);
    }
    return true;
}

bool StreamAttributesCommand(QWidget* page, const PageCommand& command)
{
    PcmStream& s = ThePcmStream();
    if (command.code == PageNotification::SelectionChange) {
        // The type format is not in the table: ChangeTypeFormat may refuse it, and the page set-up
        // has to follow it.
        if (command.controlId == 341) {
            ApplyTypeFormat();
            return true;
        }
        const ComboField* field = FindComboField(command.controlId);
        if (field == nullptr)
            return false;
        StoreComboChoice(*field);
        return true;
    }
    if (command.code != PageNotification::Clicked)
        return false;
    // value starts as the current number and comes back as the user's. Each case goes on just when
    // the box was confirmed (1) and the model accepted the number, then shows the model's field,
    // not value, so the button agrees with what was stored.
    int value = 0;
    switch (command.controlId) {
    case 342:
        value = s.commonWordLength;
        if (InputBoxInteger(page, -342, value, "Enter Common Word Length") != 1 || !ApplyCommonWordLength(Ui(), value))
            return false;
        SetText(kPageStream, 342, FormatText("%d", s.commonWordLength));
        ShowBitsPerMinorFrame();
        // The default keeps at most 2 characters here, 3 for the minor frames and 4 for the words
        // per frame, read back from the button just set.
        WriteIni("PF1", CutText(ControlText(page, 342), 2));
        return true;
    case 346:
        value = s.minorFrameCount;
        if (InputBoxInteger(page, -346, value, "Enter Number Of Minor Frames") != 1 || !ApplyMinorFrameCount(Ui(), value))
            return false;
        SetText(kPageStream, 346, FormatText("%d", s.minorFrameCount));
        // Keeps one filter row per minor frame; going from 8 frames to 4 drops the last four rows
        // and raises filterChanged, so that the filter file is written again at OK.
        SyncMinorFrameFilterRows();
        WriteIni("PMFN", CutText(ControlText(page, 346), 3));
        return true;
    case 347:
        value = s.wordsPerMinorFrame;
        if (InputBoxInteger(page, -347, value, "Enter Words Per Minor Frame") != 1)
            return false;
        // The check comes before the change and || stops at its refusal, so
        // ApplyWordsPerMinorFrame is not run for a number already turned down.
        if (!CanRaiseWordsPerMinorFrame(Ui(), value) || !ApplyWordsPerMinorFrame(Ui(), value, true))
            return false;
        DescribeLocationsAfterFwpChange();  // a word range may no longer end at the frame's last word
        SetText(kPageStream, 347, FormatText("%d", s.wordsPerMinorFrame));
        ShowBitsPerMinorFrame();
        WriteIni("PMF1", CutText(ControlText(page, 347), 4));
        return true;
    default: return false;
    }
}

// A pattern chosen, typed or given by a length: the bits per minor frame and the default follow.
bool SyncPatternStored(bool stored)
{
    if (!stored)
        return false;
    ShowBitsPerMinorFrame();
    SaveSyncPatternDefault();
    return true;
}

bool FrameSyncCommand(QWidget* page, const PageCommand& command)
{
    auto* patterns = Control<QComboBox>(kPageSync, 351);
    switch (command.controlId) {
    case 349:
        if (command.code != PageNotification::SelectionChange)
            return false;
        // Dereferenced without a test because the table holds a row for id 349; taking that row
        // out would break this line.
        StoreComboChoice(*FindComboField(349));
        return true;
    case 350:
        return command.code == PageNotification::SelectionChange &&
               SyncPatternStored(ApplySyncLength(page, Ui(), 350, 351));
    case 351:
        if (patterns == nullptr)
            return false;
        if (command.code == PageNotification::SelectionChange)
            return SyncPatternStored(ApplySyncPatternText(page, Ui(), 350, FromQt(patterns->itemText(command.row))));
        if (command.code == PageNotification::EditChange)
            return SyncPatternStored(ApplySyncPatternText(page, Ui(), 350, FromQt(patterns->currentText())));
        return false;
    case kMaskBinaryRadioId:
    case kMaskHexRadioId:
        if (command.code == PageNotification::Clicked)
            ApplySyncRadix(page, command.controlId, 350, 351);
        return false;  // the radix is no change of the stream
    default: return false;
    }
}

bool SyncCriteriaCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::SelectionChange) {
        const ComboField* field = FindComboField(command.controlId);
        if (field == nullptr)
            return false;
        StoreComboChoice(*field);
        return true;
    }
    if (command.code == PageNotification::EditChange && (command.controlId == 353 || command.controlId == 355)) {
        (void)EditChanged(command);
        // Cut to the 2 characters the field also allows. The condition above lets just 353 and 355
        // through, for which CriteriaField gives elements 1 and 3, so its result can be
        // dereferenced.
        const std::string text = CutText(ControlText(page, command.controlId), 2);
        *CriteriaField(command.controlId) = text;
        WriteIni(command.controlId == 353 ? "PSYNC2" : "PSYNC4", text);
        return true;
    }
    return false;
}

int EditFormatSwitchRow(QWidget* page, int listId)
{
    ListRowEditor editor(page, listId);
    editor.SetForbiddenChars(0, ";");
    editor.SetForbiddenChars(1, ";");
    const int result = editor.Run();
    UpdateSwitchButtons();
    return result;
}

bool FormatSwitchCommand(QWidget* page, const PageCommand& command)
{
    const int id = command.controlId;
    if (command.code == PageNotification::EditChange && id == 360) {
        (void)EditChanged(command);
        g_state->switchChanged = true;
        return true;
    }
    // A click just fits the buttons to the selection; a double-click edits the row as well and is
    // a change when the editor answers 1.
    if (command.code == PageNotification::ListClick || command.code == PageNotification::ListDoubleClick) {
        UpdateSwitchButtons();
        if (command.code == PageNotification::ListDoubleClick && (id == 361 || id == 365) &&
            EditFormatSwitchRow(page, id) == 1) {
            g_state->switchChanged = true;
            return true;
        }
        return false;
    }
    if (command.code != PageNotification::Clicked)
        return false;
    // Maps a button to its list: 362 to 364 belong to 361, and 366 to 368 to 365. For 367 this
    // gives 365; for 359, which has no list, 0.
    const int listId = (id >= 362 && id <= 364) ? 361 : (id >= 366 && id <= 368) ? 365 : 0;
    bool changed = false;
    if (id == 359) {
        const int words = ThePcmStream().wordsPerMinorFrame;
        int value = TextToInt(ControlText(page, 359));
        // Asks until the number fits or the box is left. With 64 words per minor frame, 65 brings
        // the message with the bounds 1 and 64 and then the box again; 64 is stored and ends the
        // loop.
        while (InputBoxInteger(page, -359, value, "Enter FFI Location") == 1) {
            if (value >= 1 && value <= words) {
                SetText(kPageSwitch, 359, FormatText("%d", value));
                changed = true;
                break;
            }
            (void)DisplayErrorMessage(Ui(), 160, kCaptionIllegalValue, kIconInformation, 1, words);
        }
    } else if (id == 362 || id == 366) {
        (void)ListViewInsertRow(page, listId, -1, 0, 0, 0, "", {""});
        // The new row was appended, so it is the last one. It is put in the list before the editor
        // runs on it, and is taken back when the editor does not answer 1.
        const int row = ListViewCount(page, listId) - 1;
        if (EditFormatSwitchRow(page, listId) == 1) {
            changed = true;
        } else {
            ListViewTakeBackRow(page, listId, row);
            UpdateSwitchButtons();
        }
    } else if (id == 363 || id == 367) {
        changed = ListViewSelection(page, listId) >= 0 && EditFormatSwitchRow(page, listId) == 1;
    } else if (id == 364 || id == 368) {
        const int row = ListViewSelection(page, listId);
        if (row >= 0) {
            ListViewDeleteRow(page, listId, row);
            UpdateSwitchButtons();
            changed = true;
        }
    }
    if (changed)
        g_state->switchChanged = true;
    return changed;
}

bool AltTagCommand(QWidget* /*page*/, const PageCommand& command)
{
    // Nothing is stored yet: the flag makes ApplyPcmAttributes run SaveAltTagPage, which reads all
    // five controls then.
    const bool edit = command.code == PageNotification::EditChange && command.controlId >= 369 && command.controlId <= 372;
    const bool choice = command.code == PageNotification::SelectionChange && command.controlId == 373;
    if (edit)
        (void)EditChanged(command);
    if (edit || choice)
        g_state->altTagChanged = true;
    return edit || choice;
}

bool CommentCommand(QWidget* page, const PageCommand& command)
{
    // The id is tested first, so the warning runs just for the comment field; when it answers
    // false the model keeps its old comment.
    if (command.controlId != 356 || !WarnSemicolonOnEdit(command))
        return false;
    ThePcmStream().comment = ControlText(page, 356);
    return true;
}

bool MinorFrameFilterCommand(QWidget* page, const PageCommand& command)
{
    if (command.code == PageNotification::SelectionChange && command.controlId == 815) {
        g_state->filterChanged = true;
        return true;
    }
    if (command.code != PageNotification::Clicked || (command.controlId != 1 && command.controlId != 2))
        return false;
    // An empty list has nothing to set, so the button is then no change and filterChanged stays as
    // it was.
    const int rows = ListViewCount(page, 806);
    for (int row = 0; row < rows; ++row)
        ListViewSetText(page, 806, row, 1, command.controlId == 1 ? "Yes" : "No");
    if (rows > 0)
        g_state->filterChanged = true;
    return rows > 0;
}

// OK after a change: the Class I review, the work-file pages, and the stream marked for the commit.
bool ApplyPcmAttributes(QWidget* /*sheet*/)
{
    PcmStream& s = ThePcmStream();
    // Has to come before the flags are gathered into saves: ApplyTypeFormat reaches
    // SyncMinorFrameFilterRows, which can raise filterChanged, and saves holds copies.
    // ApplyTypeFormat reads the combo, so the reviewed type is selected there first.
    if (ReviewClassOneType(Ui())) {
        SelectPrefix(Control<QComboBox>(kPageStream, 341), s.typeFormat);
        ApplyTypeFormat();
    }
    // Only the pages the user changed rewrite their files: the others stay as the P group gave them.
    const std::pair<bool, bool (*)()> saves[] = {{g_state->switchChanged, SaveFormatSwitchPage},
                                                 {g_state->altTagChanged, SaveAltTagPage},
                                                 {g_state->filterChanged, SaveMinorFrameFilterPage}};
    // Same order as saves, since one index picks both the saver and the name for the message.
    const char* files[] = {kWorkFileFormatChange, kWorkFileAlternateTag, kWorkFileMinorFrameFilter};
    // Stops at the first failed save and answers false; files written before it stay written, and
    // the stream is not marked as changed.
    for (size_t i = 0; i < std::size(saves); ++i)
        if (saves[i].first && !saves[i].second()) {
            (void)DisplayErrorMessage(Ui(), 158, 100, kIconStop, files[i]);
            return false;
        }
    s.changed = true;
    return true;
}

}  // namespace

int EditPcmAttributes(QWidget* owner, UserInteraction& ui, bool startChanged)
{
    SheetState state;
    state.ui = &ui;
    state.edition = Globals().documentEdition;
    // Kept so that a sheet opened from within another gives the outer one its state back.
    SheetState* outer = g_state;
    g_state = &state;
    // Taken before the sheet can change anything, since a cancelled edit is undone from it below.
    BackupConversionFiles(&ui);
    // The INI entry counts pages from 0 and the sheet from 1: a missing entry opens page 1, and
    // leaving on page 3 stores 2.
    int page = GetProfileInt("PropSheet", "LastPcmFmtPage", 0, Globals().iniPath) + 1;

    // The position in this vector is the page number the constants stand for. The first page alone
    // has an init and an apply function, which with the single-init and single-apply flags serve
    // the whole sheet.
    std::vector<SheetPage> pages{
        {{"PCM_FORMAT_INFO1", "Input Data", BuildInputData}, InitSheet, InputDataCommand, ApplyPcmAttributes},
        {{"PCM_FORMAT_INFO2", "Stream Attributes", BuildStreamAttributes}, {}, StreamAttributesCommand, {}},
        {{"PCM_FORMAT_INFO3", "Frame Sync Pattern", BuildFrameSync}, {}, FrameSyncCommand, {}},
        {{"PCM_FORMAT_INFO4", "Sync Criteria", BuildSyncCriteria}, {}, SyncCriteriaCommand, {}},
        {{"PCM_FORMAT_INFO5", "Format Switch", BuildFormatSwitch}, {}, FormatSwitchCommand, {}},
        {{"PCM_FORMAT_INFO6", "Alt Tag/Data", BuildAltTag}, {}, AltTagCommand, {}},
        {{"PCM_FORMAT_INFO7", "Comments", BuildComments}, {}, CommentCommand, {}},
    };
    // Put last, so that leaving it out does not shift the numbers of the others; the load, show
    // and save functions of this page test for its absence.
    if (HasMinorFrameFilter(state.edition))
        pages.push_back({{"PCM_FORMAT_INFO8", "Minor Frame Filtering", BuildMinorFrameFilter}, {},
                         MinorFrameFilterCommand, {}});
    const int flags = kSheetNoApplyButton | kSheetSingleInit | kSheetSingleApply | kSheetMinimizeBox |
                      (startChanged ? kSheetStartChanged : 0);
    bool unapplied = false;
    const SheetResult result =
        ShowPropertySheet(owner, ui, "Edit PCM Attributes", flags, &page, &unapplied,
                          [&ui](QWidget*) { ShowHelpTopic(&ui, 6); }, pages);
    (void)WriteProfileText("PropSheet", "LastPcmFmtPage", FormatText("%d", std::max(page - 1, 0)).c_str(),
                           Globals().iniPath);
    const bool kept = result == SheetResult::Changed;
    // The handlers have already written into the stream, so a cancel cannot just drop the
    // controls: the stream is cleared and the conversion files come back from the backup.
    // startChanged counts as well, for changes made before the sheet opened. After a result of 0
    // the caller may thus find the stream cleared.
    if (!kept && (unapplied || startChanged)) {
        ThePcmStream().Clear();
        RestoreConversionFiles(&ui);
    }
    // The backup goes in both cases, after the restore that may need it.
    DeleteConversionBackup();
    SetStatusText(&ui, 2, "");
    EndMeasurementNameEdit(kept);
    g_state = outer;
    return kept ? 1 : 0;
}

}  // namespace vexa
