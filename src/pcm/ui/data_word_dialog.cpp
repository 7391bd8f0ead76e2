// src/pcm/ui/data_word_dialog.cpp: the data word editor and its location panels.
#include "pcm/ui/data_word_dialog.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "conversion/ui/data_conversion_sheet.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "mdb/database_pick.h"
#include "mdb/record_conversions.h"
#include "mdb/ui/select_measurement_dialog.h"
#include "pcm/bit_mask_text.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_limits.h"
#include "pcm/ui/bit_mask_entry.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kMsgRequiredMissing = 115;
constexpr int kMsgNumberTooSmall = 161;
constexpr int kMsgNoWordFrameInSupercom = 338;
constexpr int kMsgEnterNameFirst = 326;
constexpr int kHelpDataWord = 8;
constexpr int kIdHelp = 55;
constexpr int kIdFragmentNumber = 331;
constexpr int kIdFragmentOrder = 333;
constexpr int kIdFragmentWord = 332;
constexpr int kIdFragmentSubframe = 308;
constexpr int kIdFragmentCount = 580;
constexpr const char* kKeyMask = "DMask";
constexpr const char* kKeyFragmentMask = "DFragM";
constexpr const char* kKeyWordFrameMask = "DFragWDFR";
constexpr const char* kKeyStoreInDatabase = "SaveMDB";

const char* const kParities[] = {"EVEN", "ODD", "NONE", "DEFAULT"};
const char* const kParityOrders[] = {"Leads Word", "Trails Word", "Default"};
const char* const kMeasurementOrders[] = {"MSB", "LSB", "Default"};
const char* const kFilters[] = {"Overwrite", "Filter", "No Filtering"};

std::string Setting(const char* key, const char* fallback)
{
    return GetProfileText(kSectionVexa, key, fallback, Globals().iniPath);
}

// Selects the entry that begins with |stored| (without regard to case); false when none does.
bool SelectByPrefix(QComboBox* combo, const std::string& stored)
{
    const int i = stored.empty() ? -1 : combo->findText(ToQt(stored), Qt::MatchStartsWith);
    if (i < 0)
        return false;
    combo->setCurrentIndex(i);
    return true;
}

std::string OrderText(const std::string& letter)
{
    return letter == "M" ? "MSB" : letter == "L" ? "LSB" : "Default";
}

// "M", "L" or "D" of a transfer order text or letter.
std::string OrderLetterOf(const std::string& text)
{
    const char c = text.empty() ? 'D' : text[0];
    return c == 'M' || c == 'm' ? "M" : c == 'L' || c == 'l' ? "L" : "D";
}

// The word length of a word/frame location: the group holds one only for two fragments or more; one
// fragment is as long as the bits its mask takes of its word.
int LocationWordLength(const WordFrameLocation& location)
{
    if (location.fragments.size() != 1)
        return location.wordLength;
    const WordFrameFragment& fragment = location.fragments.front();
    return MaskBitCount(fragment.startWord, fragment.bitMask, false);
}

std::string MaskShown(const std::string& mask)
{
    return MaskToCurrentRadix(mask.empty() ? "FW" : mask, kRadixBinary);
}

// A modal "Edit ..." dialog of choices by control id, with an optional bit mask button.
class EntryForm : public QDialog {
public:
    EntryForm(UserInteraction& ui, const char* name, const char* caption, QWidget* owner)
        : QDialog(owner), ui_(ui), form_(new QFormLayout())
    {
        setObjectName(QString::fromLatin1(name));
        setWindowTitle(QString::fromLatin1(caption));
        auto* column = new QVBoxLayout(this);
        column->addLayout(form_);
        auto* buttons = new QHBoxLayout();
        auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), 1);
        auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), 2);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        column->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, &EntryForm::accept);
        connect(cancel, &QPushButton::clicked, this, &EntryForm::reject);
    }
    QComboBox* AddChoice(int id, const char* label, const std::vector<std::string>& items, const std::string& current)
    {
        auto* combo = WithId(new QComboBox(this), id);
        for (const std::string& item : items)
            combo->addItem(ToQt(item));
        combo->setCurrentIndex(std::max(0, combo->findText(ToQt(current))));
        connect(combo, &QComboBox::activated, this, [this] { changed_ = true; });
        form_->addRow(QString::fromLatin1(label), combo);
        return combo;
    }
    void AddMask(const std::string& mask, const char* key, int width)
    {
        key_ = key;
        width_ = width;
        auto* button = WithId(new QPushButton(ToQt(MaskShown(mask)), this), kFragmentMaskId);
        connect(button, &QPushButton::clicked, this, [this] {
            if (EnterMaskValue(this, kFragmentMaskId, key_, width_))
                changed_ = true;
        });
        auto* row = new QHBoxLayout();
        row->addWidget(button);
        row->addWidget(CreateMaskRadixButtons(this));
        (void)IsHexMaskMode(this, kMaskRadixKey);
        for (const int radio : {kMaskBinaryRadioId, kMaskHexRadioId})
            if (auto* r = findChild<QRadioButton*>(ControlName(radio)))
                connect(r, &QRadioButton::clicked, this, [this, radio] { (void)OnMaskRadixChange(this, radio, kFragmentMaskId); });
        form_->addRow(QStringLiteral("Bit Mask:"), row);
    }
    // "Select From Database": the chosen record's transfer order and mask (enabled with the database).
    void AddDatabaseButton()
    {
        auto* button = WithId(new QPushButton(QStringLiteral("Select From Database"), this), kIdDatabaseButton);
        connect(button, &QPushButton::clicked, this, [this] {
            if (LoadFragmentFromDatabase())
                changed_ = true;
        });
        form_->addRow(button);
        EnableDatabaseControl(this, kIdDatabaseButton, Globals());
    }
    bool LoadFragmentFromDatabase()
    {
        const std::optional<MeasurementRecord> record = ChooseDatabaseRecord(this, ui_, Globals(), &kFragmentFields);
        if (!record)
            return false;
        if (auto* order = findChild<QComboBox*>(ControlName(kIdFragmentOrder)))
            (void)SelectByPrefix(order, (*record)[kSlotTransferOrder]);
        const std::string mask = CutText((*record)[kSlotBitMask], kMaxMaskLength);
        if (!mask.empty())
            (void)ShowMaskInRadix(this, kFragmentMaskId, mask, kRadixBinary);
        return true;
    }
    [[nodiscard]] std::string Mask() const { return GetMaskFromControl(this, kFragmentMaskId, false); }
    [[nodiscard]] std::string Choice(int id) const { return ControlText(this, id); }
    [[nodiscard]] int Number(int id) const { return TextToInt(Choice(id)); }
    void SetChanged() { changed_ = true; }

    void accept() override
    {
        if (!changed_) {
            done(0);
            return;
        }
        for (QComboBox* combo : findChildren<QComboBox*>())
            if (combo->isEnabled() && combo->currentIndex() < 0) {
                (void)DisplayErrorMessage(&ui_, kMsgRequiredMissing, kCaptionVexaError, kIconExclamation);
                return;
            }
        done(1);
    }
    void reject() override { (void)ConfirmDiscardChanges(this, &ui_, 1, changed_); }

private:
    UserInteraction& ui_;
    QFormLayout* form_;
    bool changed_ = false;
    const char* key_ = nullptr;
    int width_ = 0;
};

std::vector<std::string> Numbers(int first, int last)
{
    std::vector<std::string> items;
    for (int i = first; i <= last; ++i)
        items.push_back(FormatText("%d", i));
    return items;
}

// Lowest row of a new list: every column of |texts| in one row.
void AddRow(QTreeWidget* list, const std::vector<std::string>& texts)
{
    auto* item = new QTreeWidgetItem(list);
    for (size_t c = 0; c < texts.size(); ++c)
        item->setText(static_cast<int>(c), ToQt(texts[c]));
}

QTreeWidget* MakeRowList(QWidget* panel, const std::vector<const char*>& columns)
{
    auto* list = WithId(new QTreeWidget(panel), kLocationListId);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const char* title : columns)
        titles << QString::fromLatin1(title);
    list->setHeaderLabels(titles);
    return list;
}

// A panel's row of Add, Edit and Delete buttons.
struct RowButtons {
    QHBoxLayout* layout = nullptr;
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
};

RowButtons MakeRowButtons(QWidget* panel, int addId, int editId, int deleteId)
{
    RowButtons row{new QHBoxLayout(), WithId(new QPushButton(QStringLiteral("Add"), panel), addId),
                   WithId(new QPushButton(QStringLiteral("Edit"), panel), editId),
                   WithId(new QPushButton(QStringLiteral("Delete"), panel), deleteId)};
    for (QPushButton* b : {row.add, row.edit, row.remove})
        row.layout->addWidget(b);
    return row;
}

// A panel's location method ("I" first word and interval, "E" every location), count and interval.
struct MethodFields {
    QComboBox* method = nullptr;
    QLineEdit* count = nullptr;
    QLineEdit* interval = nullptr;
};

MethodFields AddMethodFields(QWidget* panel, QFormLayout* form, const QString& methodLabel, const DataWordEdit& edit)
{
    MethodFields fields;
    fields.method = WithId(new QComboBox(panel), kLocationMethodId);
    fields.method->addItem(QStringLiteral("I - First Word & Interval"));
    fields.method->addItem(QStringLiteral("E - Every Location"));
    fields.method->setCurrentIndex(edit.method == "E" ? 1 : 0);
    form->addRow(methodLabel, fields.method);
    fields.count = WithId(new QLineEdit(ToQt(FormatText("%d", std::max(1, edit.count))), panel), kLocationCountId);
    form->addRow(QStringLiteral("Number Of Locations:"), fields.count);
    fields.interval =
        WithId(new QLineEdit(ToQt(FormatText("%d", std::max(1, edit.interval))), panel), kLocationIntervalId);
    form->addRow(QStringLiteral("Interval:"), fields.interval);
    return fields;
}

int SelectedRow(const QTreeWidget* list)
{
    const QTreeWidgetItem* item = list ? list->currentItem() : nullptr;
    return item != nullptr ? list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

// The word position |position| of subframe |subframe| lies in; |fallback| where the subframe has none.
int SubframePositionWord(const std::string& subframe, int position, int fallback)
{
    int fwp = 0;
    int row = 0;
    return GetSubframeOccurrence(subframe, position, &fwp, &row) == 1 && fwp > 0 ? fwp : fallback;
}

// A binary mask typed in a box of |typedLength| bits, for a fragment the entry form then placed in word
// |fwp|: its bits kept from the least significant one in that word's length. One whose set bits the word
// cannot hold stays as typed, and the commit refuses it, naming the fragment.
std::string MaskForWord(std::string mask, int typedLength, int fwp)
{
    std::string fitted = mask;
    return RefitMaskToWordLength(fitted, typedLength, ThePcmStream().GetFwpWordLength(fwp)) ? fitted : mask;
}

}  // namespace

DataWordDialog::DataWordDialog(UserInteraction& ui, DataWordEdit edit, QWidget* parent)
    : QDialog(parent), ui_(ui), edit_(std::move(edit)), edition_(Globals().documentEdition)
{
    setObjectName(QString::fromLatin1(edition_ < 2011 ? "Pre_106_11_EditDataWord" : "EditDataWord"));
    BuildLayout();
    InitDialog();
}

void DataWordDialog::BuildLayout()
{
    setWindowTitle(ToQt(FormatText("Edit Data Word (FWP: %d  FN: %d)", edit_.fwp, edit_.frame)));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    name_ = WithId(new QLineEdit(this), kDataWordNameId);
    name_->setMaxLength(kMaxNameLength);
    form->addRow(QStringLiteral("Measurement Name:"), name_);
    const auto combo = [this, form](int id, const char* label, const auto& items) {
        auto* box = WithId(new QComboBox(this), id);
        for (const char* item : items)
            box->addItem(QString::fromLatin1(item));
        form->addRow(QString::fromLatin1(label), box);
        return box;
    };
    parity_ = combo(kDataWordParityId, "Parity:", kParities);
    parityOrder_ = combo(kDataWordParityOrderId, "Parity Transfer Order:", kParityOrders);
    measurementOrder_ = combo(kDataWordMeasurementOrderId, "Measurement Transfer Order:", kMeasurementOrders);
    filter_ = combo(kDataWordFilterId, "Filtering:", kFilters);
    if (edition_ != 2009) {
        filter_->hide();
        form->labelForField(filter_)->hide();
    }
    locationType_ = WithId(new QComboBox(this), kDataWordLocationTypeId);
    form->addRow(QStringLiteral("Location Type:"), locationType_);
    if (edition_ >= 2011) {
        locationType_->hide();
        form->labelForField(locationType_)->hide();
    }
    auto* length = WithId(new QLineEdit(this), kDataWordLengthId);
    length->setReadOnly(true);
    length->setMaxLength(2);
    form->addRow(QStringLiteral("Word Length:"), length);
    auto* maskRow = new QHBoxLayout();
    mask_ = WithId(new QPushButton(this), kDataWordMaskId);
    maskRow->addWidget(mask_);
    maskRow->addWidget(CreateMaskRadixButtons(this));
    form->addRow(WithId(new QLabel(QStringLiteral("Bit Mask:"), this), kDataWordMaskLabelId), maskRow);
    column->addLayout(form);
    auto* databaseRow = new QHBoxLayout();
    fromDatabase_ = WithId(new QPushButton(QStringLiteral("Select Measurement From Database"), this), kDataWordFromDatabaseId);
    storeInDatabase_ = WithId(new QCheckBox(QStringLiteral("Store changes in database too?"), this), kDataWordStoreInDatabaseId);
    addRoot_ = WithId(new QCheckBox(QStringLiteral("Root"), this), kDataWordAddRootId);
    addChildren_ = WithId(new QCheckBox(QStringLiteral("Children"), this), kDataWordAddChildrenId);
    databaseRow->addWidget(fromDatabase_);
    databaseRow->addWidget(storeInDatabase_);
    databaseRow->addWidget(addRoot_);
    databaseRow->addWidget(addChildren_);
    databaseRow->addStretch();
    column->addLayout(databaseRow);
    panelArea_ = new QVBoxLayout();
    column->addLayout(panelArea_);

    auto* buttons = new QHBoxLayout();
    delete_ = WithId(new QPushButton(QStringLiteral("Delete"), this), kDataWordDeleteId);
    move_ = WithId(new QPushButton(QStringLiteral("Move"), this), kDataWordMoveId);
    conversion_ = WithId(new QPushButton(QStringLiteral("Edit Conversion Information"), this), kDataWordConversionId);
    auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), 1);
    auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), 2);
    auto* help = WithId(new QPushButton(QStringLiteral("Help"), this), kIdHelp);
    // Enter in a field presses OK, not the next button in the tab order.
    ok->setDefault(true);
    for (QPushButton* button : {delete_, move_, conversion_, ok, cancel, help})
        buttons->addWidget(button);
    column->addLayout(buttons);
    connect(conversion_, &QPushButton::clicked, this, &DataWordDialog::EditConversion);

    connect(ok, &QPushButton::clicked, this, &DataWordDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DataWordDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kHelpDataWord); });
    connect(delete_, &QPushButton::clicked, this, &DataWordDialog::DeleteMeasurement);
    connect(move_, &QPushButton::clicked, this, &DataWordDialog::MoveMeasurement);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        (void)WarnSemicolonOnEdit(&ui_, name_);
        delete_->setEnabled(!text.isEmpty());
        // Only the measurement as it stands in the grid can move.
        move_->setEnabled(!edit_.savedName.empty() && EqualNoCase(FromQt(text), edit_.savedName));
        SetChanged();
    });
    // The last choice becomes the default of the next new data word.
    const auto remember = [this](QComboBox* box, const char* key, int cut) {
        connect(box, &QComboBox::activated, this, [this, box, key, cut] {
            (void)WriteProfileText(kSectionVexa, key, CutText(FromQt(box->currentText()), cut).c_str(),
                                   Globals().iniPath);
            SetChanged();
        });
    };
    remember(parity_, "DMN1", 2);
    remember(parityOrder_, "DMN2", 1);
    remember(measurementOrder_, "DMN3", 1);
    remember(filter_, "DMFOT", 1);
    connect(locationType_, &QComboBox::activated, this, &DataWordDialog::OnLocationTypeChosen);
    connect(fromDatabase_, &QPushButton::clicked, this, [this] {
        if (LoadDataWordFromDatabase()) {
            loadedFromDatabase_ = true;
            SetChanged();
        }
    });
    connect(storeInDatabase_, &QCheckBox::clicked, this, [](bool checked) {
        (void)WriteProfileText(kSectionVexa, kKeyStoreInDatabase, checked ? "1" : "0", Globals().iniPath);
    });
    connect(addRoot_, &QCheckBox::clicked, this, [](bool checked) { Globals().databaseAddRoot = checked; });
    connect(addChildren_, &QCheckBox::clicked, this, [](bool checked) { Globals().databaseAddChildren = checked; });
    connect(mask_, &QPushButton::clicked, this, [this] {
        if (EnterMaskValue(this, kDataWordMaskId, kKeyMask, ThePcmStream().GetFwpWordLength(edit_.fwp)))
            SetChanged();
    });
    for (const int radio : {kMaskBinaryRadioId, kMaskHexRadioId})
        if (auto* button = findChild<QRadioButton*>(ControlName(radio)))
            connect(button, &QRadioButton::clicked, this, [this, radio] {
                if (OnMaskRadixChange(this, radio, kDataWordMaskId))
                    FollowMaskRadix();
            });
}

void DataWordDialog::InitDialog()
{
    const PcmStream& stream = ThePcmStream();
    const bool isNew = edit_.savedName.empty();
    (void)SelectByPrefix(parity_, isNew ? Setting("DMN1", "DE") : edit_.parity);
    (void)SelectByPrefix(parityOrder_, isNew ? Setting("DMN2", "D") : edit_.parityTransferOrder);
    (void)SelectByPrefix(measurementOrder_, isNew ? Setting("DMN3", "D") : edit_.measurementTransferOrder);
    (void)SelectByPrefix(filter_, Setting("DMFOT", "N"));
    if (!isNew)
        (void)SelectByPrefix(filter_, edit_.filterOverwrite);
    name_->setText(ToQt(edit_.name));
    delete_->setEnabled(!edit_.name.empty());
    // The database boxes follow the database's on/off setting.
    const AppGlobals& globals = Globals();
    EnableDatabaseControl(this, kDataWordFromDatabaseId, globals);
    for (QCheckBox* box : {storeInDatabase_, addRoot_, addChildren_})
        box->setEnabled(globals.databaseEnabled);
    if (globals.databaseEnabled) {
        storeInDatabase_->setChecked(Setting(kKeyStoreInDatabase, "0") == "1");
        addRoot_->setChecked(globals.databaseAddRoot);
        addChildren_->setChecked(globals.databaseAddChildren);
    }
    loadedFromDatabase_ = false;

    const int type = stream.GetFwpType(edit_.fwp);
    std::vector<const char*> types;
    // A column the program made for a word/frame range has no subframe in the file: only a word/frame
    // location can state a measurement there.
    if (edition_ < 2011 && !stream.createWdfrEntries && !IsSubframeInUse(edit_.fwp)) {
        if (type == kFwpSubframeColumn)
            types = {"SF    - Sub Frame", "SFSC  - Sub Frame Supercommutated", "SFFR  - Sub Frame Fragmented"};
        else if (type == kFwpIdCounterWord) {
            types = {"MF    - Minor Frame"};
            conversion_->setEnabled(false);
        }
        else
            types = {"MF    - Minor Frame", "MFSC  - Minor Frame Supercommutated", "MFFR  - Minor Frame Fragmented"};
    }
    if (edition_ >= 2004 && edition_ <= 2009)
        types.push_back("WDFR  - Word/Frame");
    for (const char* text : types)
        locationType_->addItem(QString::fromLatin1(text));
    if (edition_ >= 2011)
        edit_.locationType = "WDFR";
    if (!SelectByPrefix(locationType_, edit_.locationType + " ")) {
        if (locationType_->count() == 1)
            locationType_->setCurrentIndex(0);
        else if (!SelectByPrefix(locationType_, DefaultLocationType(&ui_, edit_.fwp) + " "))
            locationType_->setCurrentIndex(-1);
    }
    if (auto* length = findChild<QLineEdit*>(ControlName(kDataWordLengthId)))
        length->setText(ToQt(FormatText("%d", stream.GetFwpWordLength(edit_.fwp))));
    (void)MaskDisplayText(this, kDataWordMaskId, kKeyMask, edit_.bitMask, false, stream.GetFwpWordLength(edit_.fwp));
    OpenPanel();
    CenterWindowAtCursor(this);
    changed_ = false;
}

std::string DataWordDialog::LocationType() const
{
    if (edition_ >= 2011)
        return "WDFR";
    const std::string text = FromQt(locationType_->currentText());
    return text.substr(0, text.find(' '));
}

void DataWordDialog::OnLocationTypeChosen()
{
    const std::string type = LocationType();
    const SubframeDefinition* subframe = GetSubframeEntry(edit_.fwp);
    if (type == "WDFR" && subframe != nullptr && !subframe->supercommutation.empty() &&
        !EqualNoCase(subframe->supercommutation, "NO")) {
        (void)DisplayErrorMessage(&ui_, kMsgNoWordFrameInSupercom, kCaptionVexaError, kIconExclamation);
        (void)SelectByPrefix(locationType_, shownType_ + " ");
        return;
    }
    SetChanged();
    OpenPanel();
}

void DataWordDialog::OpenPanel()
{
    const std::string type = LocationType();
    shownType_ = type;
    edit_.locationType = type;
    if (panel_ != nullptr) {
        panel_->hide();
        panel_->deleteLater();
    }
    panel_ = nullptr;
    rows_ = nullptr;
    every_ = nullptr;
    // While fragments carry their own masks the measurement's mask is not shown.
    move_->setVisible(edition_ < 2011 && (type == "MF" || type == "SF"));
    move_->setEnabled(!edit_.savedName.empty() && EqualNoCase(FromQt(name_->text()), edit_.savedName));
    const bool ownMask = type != "MFFR" && type != "SFFR" && type != "WDFR";
    mask_->setVisible(ownMask);
    for (const int id : {kDataWordMaskLabelId, kMaskBinaryRadioId, kMaskHexRadioId})
        if (QWidget* control = findChild<QWidget*>(ControlName(id)))
            control->setVisible(ownMask);
    if (type == "MFSC" || type == "SFSC")
        BuildSupercomPanel();
    else if (type == "MFFR")
        BuildMinorFragmentPanel();
    else if (type == "SFFR")
        BuildSubframeFragmentPanel();
    else if (type == "WDFR")
        BuildWordFramePanel();
    if (panel_ != nullptr)
        panelArea_->addWidget(panel_);
    // Once in the window, the list's room beside the rest of it is known.
    if (rows_ != nullptr)
        ListViewAutoSize(panel_, kLocationListId);
}

// ---- Supercommutation -------------------------------------------------------------------------------------

void DataWordDialog::BuildSupercomPanel()
{
    panel_ = new QGroupBox(QStringLiteral("Supercommutation"), this);
    panel_->setObjectName(QStringLiteral("SuperComWindow"));
    auto* form = new QFormLayout(panel_);
    const MethodFields fields = AddMethodFields(panel_, form, QStringLiteral("Location Definition:"), edit_);
    QComboBox* method = fields.method;
    QLineEdit *count = fields.count, *interval = fields.interval;
    interval->setMaxLength(3);
    every_ = WithId(new QListWidget(panel_), kLocationListId);
    form->addRow(every_);
    const RowButtons buttons = MakeRowButtons(panel_, kLocationAddId, kLocationEditId, kLocationDeleteId);
    form->addRow(buttons.layout);
    QPushButton *add = buttons.add, *edit = buttons.edit, *remove = buttons.remove;

    // An every-location list that is still empty starts with the edited cell.
    if (edit_.everyLocation.empty())
        edit_.everyLocation.push_back(edit_.locationType == "MFSC" ? edit_.fwp : edit_.first);
    const auto showMethod = [=, this] {
        const bool every = method->currentIndex() == 1;
        edit_.method = every ? "E" : "I";
        interval->setVisible(!every);
        form->labelForField(interval)->setVisible(!every);
        count->setEnabled(!every);
        for (QWidget* w : std::initializer_list<QWidget*>{every_, add, edit, remove})
            w->setVisible(every);
        FillPanelList();
        if (every)
            count->setText(ToQt(FormatText("%d", static_cast<int>(edit_.everyLocation.size()))));
    };
    showMethod();
    connect(method, &QComboBox::activated, this, [this, showMethod] {
        SetChanged();
        showMethod();
    });
    connect(count, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit_.count = TextToInt(FromQt(text));
        SetChanged();
    });
    connect(interval, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit_.interval = TextToInt(FromQt(text));
        SetChanged();
    });
    const auto enterEntry = [this, count](int index) {
        int value = index < 0 ? 0 : edit_.everyLocation[static_cast<size_t>(index)];
        if (EnterInteger(this, 0, value, "Enter New FWP Location") == 0)
            return false;
        if (value < 1) {
            (void)DisplayErrorMessage(&ui_, kMsgNumberTooSmall, kCaptionIllegalValueEntered, kIconInformation, 0);
            return false;
        }
        if (index < 0)
            edit_.everyLocation.push_back(value);
        else
            edit_.everyLocation[static_cast<size_t>(index)] = value;
        std::stable_sort(edit_.everyLocation.begin(), edit_.everyLocation.end());
        SetChanged();
        FillPanelList();
        count->setText(ToQt(FormatText("%d", static_cast<int>(edit_.everyLocation.size()))));
        return true;
    };
    connect(add, &QPushButton::clicked, this, [enterEntry] { (void)enterEntry(-1); });
    connect(edit, &QPushButton::clicked, this, [this, enterEntry] {
        if (every_->currentRow() >= 0)
            (void)enterEntry(every_->currentRow());
    });
    connect(every_, &QListWidget::itemDoubleClicked, this, [this, enterEntry] { (void)enterEntry(every_->currentRow()); });
    connect(remove, &QPushButton::clicked, this, [this, count] {
        const int row = every_->currentRow();
        if (row < 0)
            return;
        edit_.everyLocation.erase(edit_.everyLocation.begin() + row);
        SetChanged();
        FillPanelList();
        count->setText(ToQt(FormatText("%d", static_cast<int>(edit_.everyLocation.size()))));
    });
}

// ---- Fragments --------------------------------------------------------------------------------------------

void DataWordDialog::BuildMinorFragmentPanel()
{
    panel_ = new QGroupBox(QStringLiteral("Minor Frame Fragments"), this);
    panel_->setObjectName(QStringLiteral("MFFR"));
    auto* form = new QFormLayout(panel_);
    const MethodFields fields = AddMethodFields(panel_, form, QStringLiteral("Location Definition"), edit_);
    QComboBox* method = fields.method;
    QLineEdit *count = fields.count, *interval = fields.interval;
    auto* mask = WithId(new QPushButton(ToQt(MaskShown(edit_.bitMask)), panel_), kFragmentMaskId);
    auto* maskRow = new QHBoxLayout();
    maskRow->addWidget(mask);
    maskRow->addWidget(PanelRadixButtons(kFragmentMaskId));
    form->addRow(QStringLiteral("Bit Mask:"), maskRow);
    auto* length = WithId(new QLineEdit(panel_), kDataWordLengthId);
    length->setReadOnly(true);
    form->addRow(QStringLiteral("Reconstructed Word Length:"), length);
    rows_ = MakeRowList(panel_, {"Fragment #", "Xfer Order", "FWP", "BitMask"});
    form->addRow(rows_);
    const RowButtons buttons = MakeRowButtons(panel_, kLocationAddId, kLocationEditId, kLocationDeleteId);
    form->addRow(buttons.layout);
    QPushButton *add = buttons.add, *edit = buttons.edit, *remove = buttons.remove;

    const auto showMethod = [=, this] {
        const bool every = method->currentIndex() == 1;
        edit_.method = every ? "E" : "I";
        if (every && edit_.minorFragments.empty())
            edit_.minorFragments.push_back({1, "D", edit_.fwp, Setting(kKeyFragmentMask, "FW")});
        for (QWidget* w : std::initializer_list<QWidget*>{interval, mask})
            w->setVisible(!every);
        form->labelForField(interval)->setVisible(!every);
        form->labelForField(maskRow)->setVisible(!every);
        count->setEnabled(!every);
        for (QWidget* w : std::initializer_list<QWidget*>{rows_, add, edit, remove})
            w->setEnabled(every);
        FillPanelList();
        if (every)
            count->setText(ToQt(FormatText("%d", static_cast<int>(edit_.minorFragments.size()))));
        add->setEnabled(every && edit_.minorFragments.size() < static_cast<size_t>(kMaxFragments));
    };
    showMethod();
    connect(method, &QComboBox::activated, this, [this, showMethod] {
        SetChanged();
        showMethod();
    });
    connect(count, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit_.count = TextToInt(FromQt(text));
        SetChanged();
        ShowReconstructedLength();
    });
    connect(interval, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit_.interval = TextToInt(FromQt(text));
        SetChanged();
    });
    connect(mask, &QPushButton::clicked, this, [this] {
        if (EnterMaskValue(panel_, kFragmentMaskId, kKeyFragmentMask, ThePcmStream().GetFwpWordLength(edit_.fwp))) {
            edit_.bitMask = GetMaskFromControl(panel_, kFragmentMaskId, false);
            SetChanged();
            ShowReconstructedLength();
        }
    });
    connect(add, &QPushButton::clicked, this, [this, showMethod] {
        EditPanelRow(true);
        showMethod();
    });
    connect(edit, &QPushButton::clicked, this, [this] { EditPanelRow(false); });
    connect(rows_, &QTreeWidget::itemDoubleClicked, this, [this] { EditPanelRow(false); });
    connect(remove, &QPushButton::clicked, this, [this, showMethod] {
        DeletePanelRow();
        showMethod();
    });
}

void DataWordDialog::BuildSubframeFragmentPanel()
{
    panel_ = new QGroupBox(QStringLiteral("Subframe Fragment Location Definition"), this);
    panel_->setObjectName(QStringLiteral("SFFR"));
    auto* column = new QVBoxLayout(panel_);
    auto* lengthRow = new QFormLayout();
    auto* length = WithId(new QLineEdit(panel_), kDataWordLengthId);
    length->setReadOnly(true);
    lengthRow->addRow(QStringLiteral("Reconstructed Word Length:"), length);
    lengthRow->addRow(QStringLiteral("Bit Mask:"), PanelRadixButtons(0));
    column->addLayout(lengthRow);
    rows_ = MakeRowList(panel_, {"Fragment #", "Subframe", "Loc In SF", "Xfer Order", "BitMask"});
    column->addWidget(rows_);
    const auto [buttons, add, edit, remove] = MakeRowButtons(panel_, kLocationAddId, kLocationEditId, kLocationDeleteId);
    column->addLayout(buttons);
    const std::string subframe = GetSubframeEntry(edit_.fwp) ? GetSubframeEntry(edit_.fwp)->name : std::string();
    if (edit_.subframeFragments.empty() && edit_.first > 0)
        edit_.subframeFragments.push_back({1, subframe, edit_.first, "D", Setting(kKeyFragmentMask, "FW")});
    FillPanelList();
    connect(add, &QPushButton::clicked, this, [this] { EditPanelRow(true); });
    connect(edit, &QPushButton::clicked, this, [this] { EditPanelRow(false); });
    connect(rows_, &QTreeWidget::itemDoubleClicked, this, [this] { EditPanelRow(false); });
    connect(remove, &QPushButton::clicked, this, &DataWordDialog::DeletePanelRow);
}

void DataWordDialog::BuildWordFramePanel()
{
    panel_ = new QGroupBox(QStringLiteral("Word/Frame Locations"), this);
    panel_->setObjectName(QStringLiteral("WORD_FRAME_LOCATIONS"));
    auto* column = new QVBoxLayout(panel_);
    std::vector<const char*> titles = {"Location #", "Word Length", "# Fragments", "Fragment #", "Word Position",
                                       "Word Interval"};
    if (edition_ >= 2009)
        titles.push_back("End Word");
    titles.insert(titles.end(), {"Frame Position", "Frame Interval"});
    if (edition_ >= 2009)
        titles.push_back("End Frame");
    titles.insert(titles.end(), {"Bit Mask", "Fragment Transfer Order"});
    // From 106-11 a stream of several ID counters names the one that counts the measurement's frames.
    std::vector<std::string> counters;
    for (const IdCounterDefinition& counter : ThePcmStream().idCounters)
        if (!counter.name.empty())
            counters.push_back(counter.name);
    if (edition_ >= 2011 && counters.size() > 1) {
        auto* row = new QHBoxLayout();
        row->addWidget(WithId(new QLabel(QStringLiteral("ID Counter:"), panel_), kWordFrameIdCounterLabelId));
        auto* counter = WithId(new QComboBox(panel_), kWordFrameIdCounterId);
        for (const std::string& name : counters)
            counter->addItem(ToQt(name));
        if (edit_.wordFrame.idCounterName.empty())
            edit_.wordFrame.idCounterName = counters.front();
        counter->setCurrentIndex(std::max(0, counter->findText(ToQt(edit_.wordFrame.idCounterName))));
        connect(counter, &QComboBox::activated, this, [this, counter] {
            edit_.wordFrame.idCounterName = FromQt(counter->currentText());
            SetChanged();
        });
        row->addWidget(counter);
        column->addLayout(row);
    }
    column->addWidget(PanelRadixButtons(0));
    rows_ = MakeRowList(panel_, titles);
    column->addWidget(rows_);
    const auto [buttons, add, edit, remove] = MakeRowButtons(panel_, kWordFrameAddId, kWordFrameEditId, kWordFrameDeleteId);
    column->addLayout(buttons);
    // Without a definition the edited cell gives the first location.
    if (edit_.wordFrame.locations.empty()) {
        const PcmStream& s = ThePcmStream();
        const bool everyFrame = s.GetFwpType(edit_.fwp) == kFwpDataWord;
        WordFrameFragment f{edit_.fwp, 0, edit_.fwp, edit_.frame, everyFrame ? 1 : 0,
                            everyFrame ? s.minorFrameCount : edit_.frame,
                            FitMaskToWordLength(Setting(kKeyWordFrameMask, "FW"), s.GetFwpWordLength(edit_.fwp)), "D", 1};
        edit_.wordFrame.locations.push_back({s.GetFwpWordLength(edit_.fwp), {f}});
    }
    FillPanelList();
    connect(add, &QPushButton::clicked, this, [this] { EditPanelRow(true); });
    connect(edit, &QPushButton::clicked, this, [this] { EditPanelRow(false); });
    connect(rows_, &QTreeWidget::itemDoubleClicked, this, [this] { EditPanelRow(false); });
    connect(remove, &QPushButton::clicked, this, &DataWordDialog::DeletePanelRow);
}

void DataWordDialog::FillPanelList()
{
    if (every_ != nullptr) {
        every_->clear();
        for (const int value : edit_.everyLocation)
            every_->addItem(ToQt(FormatText("%d", value)));
        return;
    }
    if (rows_ == nullptr)
        return;
    const int selected = SelectedRow(rows_);
    rows_->clear();
    if (shownType_ == "MFFR") {
        for (const MinorFrameFragmentRow& r : edit_.minorFragments)
            AddRow(rows_, {FormatText("%d", r.fragment), OrderText(r.transferOrder), FormatText("%d", r.fwp),
                           MaskShown(r.mask)});
    } else if (shownType_ == "SFFR") {
        for (const SubframeFragmentRow& r : edit_.subframeFragments)
            AddRow(rows_, {FormatText("%d", r.fragment), r.subframe, FormatText("%d", r.position),
                           OrderText(r.transferOrder), MaskShown(r.mask)});
    } else if (shownType_ == "WDFR") {
        int number = 0;
        for (const WordFrameLocation& location : edit_.wordFrame.locations) {
            ++number;
            int k = 0;
            for (const WordFrameFragment& f : location.fragments) {
                const bool first = k++ == 0;
                std::vector<std::string> texts = {first ? FormatText("%d", number) : "",
                                                  first ? FormatText("%d", LocationWordLength(location)) : "",
                                                  first ? FormatText("%zu", location.fragments.size()) : "",
                                                  FormatText("%d", k), FormatText("%d", f.startWord),
                                                  FormatText("%d", f.wordInterval)};
                if (edition_ >= 2009)
                    texts.push_back(FormatText("%d", f.endWord));
                texts.push_back(FormatText("%d", f.startFrame));
                texts.push_back(FormatText("%d", f.frameInterval));
                if (edition_ >= 2009)
                    texts.push_back(FormatText("%d", f.endFrame));
                texts.push_back(MaskShown(f.bitMask));
                texts.push_back(OrderText(OrderLetterOf(f.transferOrder)));
                AddRow(rows_, texts);
            }
        }
    }
    if (rows_->topLevelItemCount() > 0)
        rows_->setCurrentItem(rows_->topLevelItem(std::clamp(selected, 0, rows_->topLevelItemCount() - 1)));
    // The columns as wide as their texts, and the list as wide as its columns where the screen has room.
    ListViewAutoSize(panel_, kLocationListId);
    ShowReconstructedLength();
    // A subframe that is not supercommutated takes at most nine fragments.
    if (shownType_ == "SFFR")
        if (auto* add = panel_->findChild<QPushButton*>(ControlName(kLocationAddId))) {
            const SubframeDefinition* subframe = GetSubframeEntry(edit_.fwp);
            const bool limited = subframe != nullptr && (subframe->supercommutation.empty() ||
                                                         EqualNoCase(subframe->supercommutation, "NO"));
            add->setEnabled(!limited || rows_->topLevelItemCount() < kMaxFragments);
        }
}

QWidget* DataWordDialog::PanelRadixButtons(int maskControlId)
{
    QWidget* pair = CreateMaskRadixButtons(panel_);
    (void)IsHexMaskMode(panel_, kMaskRadixKey);
    for (const int radio : {kMaskBinaryRadioId, kMaskHexRadioId})
        if (auto* button = pair->findChild<QRadioButton*>(ControlName(radio)))
            connect(button, &QRadioButton::clicked, this, [this, radio, maskControlId] {
                if (OnMaskRadixChange(panel_, radio, maskControlId))
                    FollowMaskRadix();
            });
    return pair;
}

void DataWordDialog::FollowMaskRadix()
{
    (void)OnMaskRadixChange(this, 0, kDataWordMaskId);
    if (panel_ != nullptr)
        (void)OnMaskRadixChange(panel_, 0, shownType_ == "MFFR" ? kFragmentMaskId : 0);
    FillPanelList();
}

void DataWordDialog::ShowReconstructedLength()
{
    auto* field = panel_ != nullptr ? panel_->findChild<QLineEdit*>(ControlName(kDataWordLengthId)) : nullptr;
    if (field == nullptr)
        return;
    int bits = 0;
    if (shownType_ == "MFFR" && edit_.method == "E") {
        for (const MinorFrameFragmentRow& r : edit_.minorFragments)
            bits += MaskBitCount(r.fwp, r.mask, false);
    } else if (shownType_ == "MFFR") {
        bits = MaskBitCount(edit_.fwp, edit_.bitMask, false) * std::max(1, edit_.count);
    } else if (shownType_ == "SFFR") {
        // Each fragment number counts once, by its first row.
        std::vector<int> seen;
        for (const SubframeFragmentRow& r : edit_.subframeFragments)
            if (std::find(seen.begin(), seen.end(), r.fragment) == seen.end()) {
                seen.push_back(r.fragment);
                bits += MaskBitCount(edit_.fwp, r.mask, false);
            }
    }
    field->setText(ToQt(FormatText("%d", bits)));
}

// The (location, fragment) of list row |row| of the word/frame list; false beyond it.
namespace {
bool WordFrameRow(const WordFrameDefinition& d, int row, int& location, int& fragment)
{
    for (size_t l = 0; l < d.locations.size(); ++l) {
        const int n = static_cast<int>(d.locations[l].fragments.size());
        if (row < n) {
            location = static_cast<int>(l);
            fragment = row;
            return true;
        }
        row -= n;
    }
    return false;
}
}  // namespace

void DataWordDialog::EditPanelRow(bool added)
{
    const int row = SelectedRow(rows_);
    if (shownType_ == "MFFR") {
        if (added) {
            MinorFrameFragmentRow fresh{static_cast<int>(edit_.minorFragments.size()) + 1, "D", edit_.fwp,
                                        Setting(kKeyFragmentMask, "FW")};
            if (EditMinorFragment(fresh, true)) {
                edit_.minorFragments.push_back(fresh);
                SetChanged();
            }
        } else if (row >= 0 && EditMinorFragment(edit_.minorFragments[static_cast<size_t>(row)], false)) {
            SetChanged();
        }
    } else if (shownType_ == "SFFR") {
        const std::string subframe = GetSubframeEntry(edit_.fwp) ? GetSubframeEntry(edit_.fwp)->name : std::string();
        if (added) {
            SubframeFragmentRow fresh{static_cast<int>(edit_.subframeFragments.size()) + 1, subframe,
                                      std::max(1, edit_.first), "D", Setting(kKeyFragmentMask, "FW")};
            if (EditSubframeFragment(fresh, true)) {
                edit_.subframeFragments.push_back(fresh);
                SetChanged();
            }
        } else if (row >= 0 && EditSubframeFragment(edit_.subframeFragments[static_cast<size_t>(row)], false)) {
            SetChanged();
        }
    } else if (shownType_ == "WDFR") {
        WordFrameDefinition& d = edit_.wordFrame;
        if (added) {
            const WordFrameLocation* last = d.locations.empty() ? nullptr : &d.locations.back();
            WordFrameFragment f = last != nullptr ? last->fragments.front() : WordFrameFragment{};
            f.fragmentPosition = 1;
            d.locations.push_back({last != nullptr ? last->wordLength : 0, {f}});
            if (EditWordFrameRow(static_cast<int>(d.locations.size()) - 1, 0, true))
                SetChanged();
            else
                d.locations.pop_back();
        } else {
            int location = 0;
            int fragment = 0;
            if (WordFrameRow(d, row, location, fragment) && EditWordFrameRow(location, fragment, false))
                SetChanged();
        }
    }
    FollowMaskRadix();  // the entry form may have switched the radix
}

void DataWordDialog::DeletePanelRow()
{
    const int row = SelectedRow(rows_);
    if (row < 0)
        return;
    if (shownType_ == "MFFR") {
        edit_.minorFragments.erase(edit_.minorFragments.begin() + row);
    } else if (shownType_ == "SFFR") {
        edit_.subframeFragments.erase(edit_.subframeFragments.begin() + row);
    } else if (shownType_ == "WDFR") {
        int location = 0;
        int fragment = 0;
        if (!WordFrameRow(edit_.wordFrame, row, location, fragment))
            return;
        auto& locations = edit_.wordFrame.locations;
        auto& fragments = locations[static_cast<size_t>(location)].fragments;
        // A location's first row stands for the whole location.
        if (fragment == 0)
            locations.erase(locations.begin() + location);
        else
            fragments.erase(fragments.begin() + fragment);
        for (WordFrameLocation& l : locations)
            for (size_t k = 0; k < l.fragments.size(); ++k)
                l.fragments[k].fragmentPosition = static_cast<int>(k) + 1;
    }
    SetChanged();
    FillPanelList();
}

bool DataWordDialog::EditMinorFragment(MinorFrameFragmentRow& row, bool added)
{
    const PcmStream& s = ThePcmStream();
    std::vector<std::string> words;
    for (int w = 1; w < s.wordsPerMinorFrame; ++w)
        if (s.GetFwpType(w) == kFwpDataWord)
            words.push_back(FormatText("%d", w));
    EntryForm form(ui_, "MFFREditEntry", "Edit Fragment Definition", panel_);
    form.AddChoice(kIdFragmentNumber, "Fragment Number:", Numbers(1, kMaxFragments), FormatText("%d", row.fragment));
    form.AddChoice(kIdFragmentOrder, "Fragment Transfer Order:", {"MSB", "LSB", "Default"}, OrderText(row.transferOrder));
    form.AddChoice(kIdFragmentWord, "Frame Word Position:", words, FormatText("%d", row.fwp));
    const int typedLength = s.GetFwpWordLength(row.fwp);
    form.AddMask(row.mask, kKeyFragmentMask, typedLength);
    form.AddDatabaseButton();
    if (added)
        form.SetChanged();
    CenterWindow(&form, panel_);
    if (form.exec() != 1)
        return false;
    row.fragment = form.Number(kIdFragmentNumber);
    row.transferOrder = OrderLetterOf(form.Choice(kIdFragmentOrder));
    row.fwp = form.Number(kIdFragmentWord);
    row.mask = MaskForWord(form.Mask(), typedLength, row.fwp);
    return true;
}

bool DataWordDialog::EditSubframeFragment(SubframeFragmentRow& row, bool added)
{
    const PcmStream& s = ThePcmStream();
    std::vector<std::string> subframes;
    for (int w = 1; w < s.wordsPerMinorFrame; ++w)
        if (const SubframeDefinition* d = GetSubframeEntry(w))
            if (std::find(subframes.begin(), subframes.end(), d->name) == subframes.end())
                subframes.push_back(d->name);
    if (subframes.empty() || CountSubframeOccurrences(row.subframe) < 1)
        return false;
    EntryForm form(ui_, "SFFREditEntry", "Edit Fragment Definition", panel_);
    form.AddChoice(kIdFragmentNumber, "Fragment Number:", Numbers(1, kMaxFragments), FormatText("%d", row.fragment));
    QComboBox* subframe = form.AddChoice(kIdFragmentSubframe, "Subframe Name:", subframes, row.subframe);
    QComboBox* position = form.AddChoice(kIdFragmentWord, "Location In Subframe:",
                                         Numbers(1, CountSubframeOccurrences(row.subframe)),
                                         FormatText("%d", row.position));
    form.AddChoice(kIdFragmentOrder, "Fragment Transfer Order:", {"MSB", "LSB", "Default"}, OrderText(row.transferOrder));
    // The mask box has the bits of the word the fragment's position lies in.
    const int typedLength = s.GetFwpWordLength(SubframePositionWord(row.subframe, row.position, edit_.fwp));
    form.AddMask(row.mask, kKeyFragmentMask, typedLength);
    form.AddDatabaseButton();
    if (added)
        form.SetChanged();
    // Another subframe offers its own positions, keeping the chosen index where it still exists.
    QObject::connect(subframe, &QComboBox::activated, &form, [subframe, position] {
        const int index = position->currentIndex();
        position->clear();
        for (const std::string& n : Numbers(1, CountSubframeOccurrences(FromQt(subframe->currentText()))))
            position->addItem(ToQt(n));
        position->setCurrentIndex(index < position->count() ? index : 0);
    });
    CenterWindow(&form, panel_);
    if (form.exec() != 1)
        return false;
    row.fragment = form.Number(kIdFragmentNumber);
    row.subframe = form.Choice(kIdFragmentSubframe);
    row.position = form.Number(kIdFragmentWord);
    row.transferOrder = OrderLetterOf(form.Choice(kIdFragmentOrder));
    row.mask = MaskForWord(form.Mask(), typedLength, SubframePositionWord(row.subframe, row.position, edit_.fwp));
    return true;
}

bool DataWordDialog::EditWordFrameRow(int location, int fragment, bool added)
{
    const PcmStream& s = ThePcmStream();
    WordFrameLocation& l = edit_.wordFrame.locations[static_cast<size_t>(location)];
    WordFrameFragment& f = l.fragments[static_cast<size_t>(fragment)];
    const int lastWord = s.wordsPerMinorFrame - 1;
    const int frames = s.minorFrameCount;
    EntryForm form(ui_, "WDFREditEntry", "Edit Word/Frame Entry", panel_);
    QComboBox* count = form.AddChoice(kIdFragmentCount, "Number Of Fragments:", Numbers(1, kMaxFragments),
                                      FormatText("%zu", l.fragments.size()));
    count->setEnabled(fragment == 0);
    form.AddChoice(581, "Start Word:", Numbers(1, lastWord), FormatText("%d", f.startWord));
    form.AddChoice(582, "Word Interval:", Numbers(0, lastWord), FormatText("%d", f.wordInterval));
    QComboBox* endWord = form.AddChoice(583, "End Word:", Numbers(1, lastWord), FormatText("%d", f.endWord));
    form.AddChoice(584, "Start Frame:", Numbers(1, frames), FormatText("%d", f.startFrame));
    form.AddChoice(585, "Frame Interval:", Numbers(0, frames), FormatText("%d", f.frameInterval));
    QComboBox* endFrame = form.AddChoice(586, "End Frame:", Numbers(1, frames), FormatText("%d", f.endFrame));
    // Before 106-09 the ends follow from the start and the interval.
    endWord->setEnabled(edition_ >= 2009);
    endFrame->setEnabled(edition_ >= 2009);
    const int typedLength = s.GetFwpWordLength(f.startWord);
    form.AddMask(f.bitMask, kKeyWordFrameMask, typedLength);
    form.AddChoice(kIdFragmentOrder, "Fragment Transfer Order:", {"MSB", "LSB", "Default"},
                   OrderText(OrderLetterOf(f.transferOrder)));
    if (added)
        form.SetChanged();
    CenterWindow(&form, panel_);
    if (form.exec() != 1)
        return false;
    f.startWord = form.Number(581);
    f.wordInterval = form.Number(582);
    f.endWord = edition_ >= 2009 ? form.Number(583) : f.wordInterval == 0 ? f.startWord : lastWord;
    f.startFrame = form.Number(584);
    f.frameInterval = form.Number(585);
    f.endFrame = edition_ >= 2009 ? form.Number(586) : f.frameInterval == 0 ? f.startFrame : frames;
    f.bitMask = MaskForWord(form.Mask(), typedLength, f.startWord);
    f.transferOrder = OrderLetterOf(form.Choice(kIdFragmentOrder));
    if (fragment == 0) {
        // More fragments copy this entry's places; fewer drop the last ones.
        const size_t wanted = static_cast<size_t>(std::max(1, form.Number(kIdFragmentCount)));
        WordFrameFragment copy = f;
        copy.wordInterval = 0;
        while (l.fragments.size() < wanted) {
            copy.fragmentPosition = static_cast<int>(l.fragments.size()) + 1;
            l.fragments.push_back(copy);
        }
        l.fragments.resize(wanted);
    }
    int bits = 0;
    for (const WordFrameFragment& each : l.fragments)
        bits += MaskBitCount(each.startWord, each.bitMask, false);
    l.wordLength = bits;
    return true;
}

void DataWordDialog::DeleteMeasurement()
{
    if (edit_.savedName.empty()) {
        done(0);
        return;
    }
    if (DeleteDataWordMeasurement(&ui_, edit_.savedName))
        done(1);
}

void DataWordDialog::MoveMeasurement()
{
    const std::vector<MoveTarget> targets = ListMoveTargets();
    std::vector<std::string> texts;
    for (const MoveTarget& target : targets)
        texts.push_back(target.text);
    int index = 0;
    if (texts.empty() || !ui_.AskChoice("Move This Measurement To:", texts, index) || index < 0 ||
        index >= static_cast<int>(targets.size()))
        return;
    CollectFields();
    if (MoveDataWord(&ui_, edit_, targets[static_cast<size_t>(index)]))
        done(1);
}

void DataWordDialog::CollectFields()
{
    edit_.name = FromQt(name_->text());
    edit_.parity = CutText(FromQt(parity_->currentText()), 2);
    edit_.parityTransferOrder = CutText(FromQt(parityOrder_->currentText()), 1);
    edit_.measurementTransferOrder = CutText(FromQt(measurementOrder_->currentText()), 1);
    edit_.filterOverwrite = edition_ == 2009 ? CutText(FromQt(filter_->currentText()), 1) : edit_.filterOverwrite;
    edit_.locationType = LocationType();
    if (mask_->isVisible() || edit_.locationType == "MF" || edit_.locationType == "SF" ||
        edit_.locationType == "MFSC" || edit_.locationType == "SFSC")
        edit_.bitMask = GetMaskFromControl(this, kDataWordMaskId, false);
    if (edit_.bitMask.empty())
        edit_.bitMask = "FW";
}

void DataWordDialog::accept()
{
    if (!changed_) {
        done(committed_ ? 1 : 0);
        return;
    }
    if (!Commit())
        return;
    done(1);
}

void DataWordDialog::reject()
{
    // What was written before the conversion was edited stays written.
    if (committed_ && !changed_) {
        done(1);
        return;
    }
    (void)ConfirmDiscardChanges(this, &ui_, 1, changed_);
}

// The conversion belongs to the name as saved: a changed edit is written into the grid first.
void DataWordDialog::EditConversion()
{
    if (changed_) {
        if (!Commit())
            return;
        changed_ = false;
        committed_ = true;
        name_->setText(ToQt(edit_.name));
        delete_->setEnabled(true);
    }
    if (edit_.savedName.empty()) {
        (void)DisplayErrorMessage(&ui_, kMsgEnterNameFirst, kCaptionVexaError, kIconInformation);
        return;
    }
    std::vector<int> fwps;
    (void)ListLocationPositions(edit_.savedName, &fwps, nullptr, 0);
    (void)EditDataConversion(this, ui_, edit_.savedName, std::move(fwps));
}

bool DataWordDialog::LoadDataWordFromDatabase()
{
    const std::optional<MeasurementRecord> record = ChooseDatabaseRecord(this, ui_, Globals());
    if (!record)
        return false;
    FillDataWordFromRecord(*record);
    return true;
}

void DataWordDialog::FillDataWordFromRecord(const MeasurementRecord& record)
{
    name_->setText(ToQt(record.Name()));
    delete_->setEnabled(!name_->text().isEmpty());
    move_->setEnabled(!edit_.savedName.empty() && EqualNoCase(FromQt(name_->text()), edit_.savedName));
    (void)SelectByPrefix(measurementOrder_, record[kSlotTransferOrder]);
    (void)SelectByPrefix(parityOrder_, record[kSlotParityTransferOrder]);
    (void)SelectByPrefix(parity_, record[kSlotParity]);
    const std::string& length = record[kSlotWordLength];
    const std::string mask = CutText(record[kSlotBitMask], kMaxMaskLength);
    const int bits = TextToInt(length);
    if (!EqualNoCase(CutText(LocationType(), 4), "WDFR")) {
        if (!length.empty())
            (void)SetControlText(this, kDataWordLengthId, length);
        if (!mask.empty())
            (void)ShowMaskInRadix(this, kDataWordMaskId, mask, kRadixBinary);
        return;
    }
    // Every word/frame location takes the record's word length and every fragment its mask.
    for (WordFrameLocation& location : edit_.wordFrame.locations) {
        if (bits >= 1 && bits <= kMaxMaskLength)
            location.wordLength = bits;
        if (!mask.empty())
            for (WordFrameFragment& fragment : location.fragments)
                fragment.bitMask = mask;
    }
    FillPanelList();
}

bool DataWordDialog::Commit()
{
    CollectFields();
    const bool wasNew = edit_.savedName.empty();
    if (!CommitDataWord(&ui_, edit_))
        return false;
    AfterCommit(wasNew);
    return true;
}

void DataWordDialog::AfterCommit(bool wasNew)
{
    const AppGlobals& globals = Globals();
    if (!globals.databaseEnabled)
        return;
    const std::string& name = edit_.savedName;
    if (loadedFromDatabase_)
        (void)CreateConversionFromDatabase(&ui_, name, globals.databaseVersion, globals.databasePath);
    if (storeInDatabase_->isChecked()) {
        DataWordValues values;
        values.wordLength = ControlText(this, kDataWordLengthId);
        values.bitMask = edit_.bitMask;
        values.transferOrder = edit_.measurementTransferOrder;
        values.parityTransferOrder = edit_.parityTransferOrder;
        values.parity = edit_.parity;
        (void)UpdateDatabaseFromDataWord(&ui_, name, values, edition_, globals.databaseVersion, globals.databasePath);
    }
    if (wasNew && (globals.databaseAddRoot || globals.databaseAddChildren))
        (void)AutoAddRootAndChildren(&ui_, name, edit_.locationType, edit_.fwp, edit_.frame, globals.databaseAddRoot,
                                     globals.databaseAddChildren, globals.databaseVersion, globals.databasePath);
}

int ShowEditDataWordDialog(QWidget* owner, UserInteraction& ui, int fwp, int frame, const MeasurementLocation* record)
{
    DataWordDialog dialog(ui, ReadDataWord(fwp, frame, record), owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
