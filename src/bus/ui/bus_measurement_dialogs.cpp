// src/bus/ui/bus_measurement_dialogs.cpp: the Edit Bus Measurement and Edit Bus Measurement Location dialogs.
#include "bus/ui/bus_measurement_dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "bus/bus_work_store.h"
#include "bus/ui/bus_ui_support.h"
#include "conversion/ui/data_conversion_sheet.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/enter_value_box.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Edits one measurement of a bus message together with its list of locations. InitDialog of the
// measurement dialog fills the controls from the remembered choices first and then lays the values
// of the bus work store over them; it has to run between construction and exec. Location rows live
// only in the list view until SaveBusMeasurementDefinition writes the whole measurement back under
// its keys. The location dialog never touches the store: it reads the selected row of its owner's
// list and writes its result into that same row. In both dialogs changed_ decides what OK means:
// exec gives 1 for an accepted change and 0 for an OK with nothing changed.
constexpr int kMeasurementHelp = 18;
constexpr int kLocationHelp = 19;
// The entry texts double as stored values: parity, order and word type are saved as the text shown
// and found again by their beginning. Rewording an entry would leave values stored earlier without
// a match.
const std::vector<std::string> kParities{"EVEN", "ODD", "NONE"};
const std::vector<std::string> kParityOrders{"Leads Word", "Trails Word"};
const std::vector<std::string> kWordTypes{"Data Word", "Command Word", "Status Word", "Time Word"};
// Here the position counts for the store, not the text: index 1 is saved as "T" and index 0 as
// "F", so the two entries must keep their order.
const std::vector<std::string> kFilters{"Measurement Filter/Overwrite Disabled", "Measurement Filter/Overwrite Enabled"};
const std::vector<std::string> kFragments{"1", "2", "3", "4", "5", "6", "7", "8", "9"};

std::string Setting(const char* key, const char* defaultValue)
{
    return IniFile(Globals().iniPath).GetText(Globals().sectionName.c_str(), key, defaultValue);
}
// Written and flushed at once, so a remembered choice outlives a Cancel of the dialog. The results
// are dropped on purpose of the cast: a failed write costs only the default, and the dialog goes
// on.
void Remember(const char* key, const std::string& value)
{
    IniFile settings(Globals().iniPath);
    (void)settings.WriteText(Globals().sectionName.c_str(), key, value);
    (void)settings.Flush();
}

// Qt selects the first item added to an empty combo box, so a filled combo starts at index 0. An
// empty |entries| leaves index -1, for which Current gives an empty string.
QComboBox* NewCombo(QWidget* parent, int id, const std::vector<std::string>& entries)
{
    auto* combo = WithId(new QComboBox(parent), id);
    for (const std::string& entry : entries)
        combo->addItem(ToQt(entry));
    return combo;
}

// The first entry beginning with |text|; an empty text selects the first entry. False when none.
bool SelectPrefix(QComboBox* combo, const std::string& text)
{
    // rfind with position 0 matches only at the start and respects case: "L" finds "Leads Word",
    // "OD" finds "ODD". Without a match, or without a combo, the earlier selection stays, and the
    // callers use that to keep a default.
    for (int i = 0; combo && i < combo->count(); ++i)
        if (FromQt(combo->itemText(i)).rfind(text, 0) == 0) {
            combo->setCurrentIndex(i);
            return true;
        }
    return false;
}

std::string Current(const QComboBox* combo)
{
    return combo && combo->currentIndex() >= 0 ? FromQt(combo->currentText()) : std::string();
}

QComboBox* ComboById(QWidget* dialog, int id) { return qobject_cast<QComboBox*>(ControlById(dialog, id)); }

}  // namespace

// ---- Measurement dialog ----------------------------------------------------------------------------------------

BusMeasurementDialog::BusMeasurementDialog(QWidget* owner, UserInteraction& ui, int b, int m, int n, QListWidget* names)
    : QDialog(owner), ui_(ui), b_(b), m_(m), n_(n), edition_(Globals().documentEdition), names_(names)
{
    // |names| is the caller's list, in which this measurement is row n - 1. The dialog reads its
    // name from there and puts the saved name back.
    setObjectName(QStringLiteral("1553_edit_measurement_info"));
    setWindowTitle(QStringLiteral("Edit Bus Measurement"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* name = WithId(new QLineEdit(this), kMeasurementNameId);
    name->setMaxLength(32);
    form->addRow("Measurement Name", name);
    form->addRow("Parity", NewCombo(this, kMeasurementParityId, kParities));
    form->addRow("Parity Transfer Order", NewCombo(this, kMeasurementParityOrderId, kParityOrders));
    auto* typeGroup = WithId(new QGroupBox("Type", this), kMeasurementTypeGroupId);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    // The combo exists in every edition, only without entries before 2007, so that lookups by id
    // still find it. As a child of the group box it disappears when InitDialog hides the group;
    // the filter combo below is hidden directly.
    typeLayout->addWidget(NewCombo(typeGroup, kMeasurementTypeId, edition_ >= 2007 ? kWordTypes : std::vector<std::string>{}));
    form->addRow(typeGroup);
    form->addRow(NewCombo(this, kMeasurementFilterId, edition_ >= 2009 ? kFilters : std::vector<std::string>{}));
    column->addLayout(form);
    auto* locations = new QGroupBox("Measurement Location", this);
    auto* grid = new QGridLayout(locations);
    grid->addWidget(new ListViewControl(locations, kBusLocationListId, kListSingleSelection | kListNoSortHeader), 0, 0, 4, 1);
    int row = 0;
    for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{
             {kBusLocationEditId, "Edit"}, {kBusLocationAddId, "Add"}, {kBusLocationDeleteId, "Delete"}}) {
        auto* button = WithId(new QPushButton(text, locations), id);
        grid->addWidget(button, row++, 1);
        // The init capture copies the id into the lambda, because C++17 does not allow a
        // structured binding to be captured by its plain name.
        connect(button, &QPushButton::clicked, this, [this, id = id] { OnLocation(id); });
    }
    column->addWidget(locations);
    auto* buttons = new QHBoxLayout;
    auto* conversion = WithId(new QPushButton("Edit Conversion Information", this), kMeasurementConversionId);
    auto* ok = WithId(new QPushButton("Ok", this), 1);
    auto* cancel = WithId(new QPushButton("Cancel", this), 2);
    ok->setDefault(true);
    auto* help = WithId(new QPushButton("Help", this), 55);
    for (QPushButton* button : {conversion, ok, cancel, help})
        buttons->addWidget(button);
    column->addLayout(buttons);
    connect(conversion, &QPushButton::clicked, this, &BusMeasurementDialog::EditConversion);
    connect(ok, &QPushButton::clicked, this, &BusMeasurementDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &BusMeasurementDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kMeasurementHelp); });
    // textEdited fires for the user's typing but not for setText, so filling in the name during
    // InitDialog neither warns nor marks the dialog as changed.
    connect(name, &QLineEdit::textEdited, this, [this, name] {
        (void)WarnSemicolonOnEdit(&ui_, name);
        changed_ = true;
    });
    // The last choices become the defaults of the next new measurement.
    for (const auto& [id, key, cut] : {std::tuple{kMeasurementTypeId, "BMT", 1}, {kMeasurementParityId, "BMN1", 2},
                                       {kMeasurementParityOrderId, "BMN2", 1}, {kMeasurementFilterId, "BBMEFOT", 0}}) {
        QComboBox* combo = ComboById(this, id);
        // activated fires only when the user picks an entry, so the selections made in InitDialog
        // do not overwrite the remembered defaults. Picking the entry already selected also counts
        // as a change.
        connect(combo, &QComboBox::activated, this, [this, combo, key = key, cut = cut] {
            const std::string text = FromQt(combo->currentText());
            // A short beginning is enough, since SelectPrefix completes it: "Command Word" with
            // cut 1 is kept as "C", "EVEN" with cut 2 as "EV". A cut of 0 keeps the whole text.
            Remember(key, cut > 0 ? CutText(text, cut) : text);
            changed_ = true;
        });
    }
    // The cast relies on the constructor having created the control under this id as a
    // ListViewControl a few lines up.
    auto* list = static_cast<ListViewControl*>(ListViewById(this, kBusLocationListId));
    list->SetNotifyHandler([this](ListNotification& note) {
        if (note.code == ListNotifyCode::ColumnClick)
            return;
        (void)ListViewNotify(this, note, kBusLocationListId, kBusLocationAddId, kBusLocationEditId, kBusLocationDeleteId,
                             kMaxBusLocationRows);
    });
}

// Builds the store key of one value of this measurement: code "MN" with 1, 2 and 3 gives
// "MN-1-2-3". Keys of a location carry its index as a fourth number.
std::string BusMeasurementDialog::Key(const char* code) const { return FormatText("%s-%d-%d-%d", code, b_, m_, n_); }

// The order matters: remembered defaults first, so that stored values can replace them, columns
// before the rows that fill them, and startName_ and changed_ last, once the controls hold their
// opening state.
void BusMeasurementDialog::InitDialog()
{
    if (edition_ < 2007)
        ControlById(this, kMeasurementTypeGroupId)->setVisible(false);
    else
        (void)SelectPrefix(ComboById(this, kMeasurementTypeId), Setting("BMT", "Data Word"));
    if (edition_ < 2009)
        ControlById(this, kMeasurementFilterId)->setVisible(false);
    else
        (void)SelectPrefix(ComboById(this, kMeasurementFilterId), Setting("BBMEFOT", ""));
    (void)SelectPrefix(ComboById(this, kMeasurementParityId), Setting("BMN1", "NONE"));
    (void)SelectPrefix(ComboById(this, kMeasurementParityOrderId), Setting("BMN2", "L"));
    // Each column is added at the current count, hence on the right. The order of the titles must
    // match the cells in FillMeasurementInfo, the columns table of the save and the column numbers
    // used by the location dialog.
    for (const char* title : {"Word Number", "Bit Mask", "Transfer Order", "Fragment Position"})
        (void)ListViewAddColumn(this, kBusLocationListId, ListViewColumnCount(this, kBusLocationListId), title);
    FillMeasurementInfo();
    ListViewAutoSize(this, kBusLocationListId);
    UpdateLocationButtons();
    // Keeps the name as it was on opening, empty if the row had none. The save compares with it to
    // detect a rename, and EditConversion uses it to find the conversion.
    startName_ = CutText(ControlText(this, kMeasurementNameId), 32);
    changed_ = false;
}

void BusMeasurementDialog::FillMeasurementInfo()
{
    const int row = n_ - 1;
    // The name comes from the caller's list, not from the store; a row outside the list leaves the
    // field empty.
    if (row >= 0 && row < names_->count())
        (void)SetControlText(this, kMeasurementNameId, FromQt(names_->item(row)->text()));
    // Without the test for a stored type, an empty text would match the first entry and wipe out
    // the remembered default that InitDialog has just selected.
    if (edition_ >= 2007 && !BusStoreText(Key("MT")).empty())
        (void)SelectPrefix(ComboById(this, kMeasurementTypeId), BusStoreText(Key("MT")));
    // A stored value selects the entry that begins with it; none stored, the first entry.
    if (BusStoreKeys::Load(BusStorePath()).Has(Key("MN"))) {
        (void)SelectPrefix(ComboById(this, kMeasurementParityId), BusStoreText(Key("MN1")));
        (void)SelectPrefix(ComboById(this, kMeasurementParityOrderId), BusStoreText(Key("MN2")));
        // Only "T" selects the second entry; an absent or different value selects the first.
        if (edition_ >= 2009)
            ComboById(this, kMeasurementFilterId)->setCurrentIndex(BusStoreText(Key("BME\\FOT")) == "T" ? 1 : 0);
    }
    BusStoreKeys keys = BusStoreKeys::Load(BusStorePath());
    const std::string parent = FormatText("%d-%d-%d", b_, m_, n_);
    // The stored count is limited to the number of rows that Add allows. The index l serves only
    // to read the keys: the save numbers the rows from 1 again, so indexes 1 and 3 would go back
    // as 1 and 2.
    for (const int l : keys.Indexes(BusStoreKeys::Family::Main, parent, std::min(keys.Count("NML\\N-" + parent), kMaxBusLocationRows))) {
        const std::string at = parent + "-" + std::to_string(l);
        const std::string word = CutText(keys.Value("MWN-" + at), 3);
        const std::string mask = CutText(keys.Value("MBM-" + at), 64);
        const std::string order = CutText(keys.Value("MTO-" + at), 3);
        const std::string fragment = CutText(keys.Value("MFP-" + at), 1);
        (void)ListViewAddRow(this, kBusLocationListId, -1, 0, 0, 0, word.c_str(), {mask.c_str(), order.c_str(), fragment.c_str()});
    }
}

void BusMeasurementDialog::UpdateLocationButtons()
{
    ListViewUpdateButtons(this, kBusLocationListId, kBusLocationAddId, kBusLocationEditId, kBusLocationDeleteId, kMaxBusLocationRows);
}

// Add, Edit and Delete change only the list view and changed_. The store follows when the
// measurement is saved, so cancelling the measurement dialog drops these edits.
void BusMeasurementDialog::OnLocation(int id)
{
    const int row = ListViewSelection(this, kBusLocationListId);
    // The location dialog takes its input from the selected row, so the row must be selected
    // before this runs. True means that the row has received new values.
    const auto runLocation = [this] {
        BusLocationDialog dialog(this, ui_);
        CenterWindow(&dialog, this);
        dialog.InitDialog();
        return dialog.exec() == 1;
    };
    if (id == kBusLocationAddId && ListViewCount(this, kBusLocationListId) < kMaxBusLocationRows) {
        // A blank row is added and selected first, because the location dialog can only fill an
        // existing selected row.
        const int added = ListViewAddRow(this, kBusLocationListId, -1, 0, 0, 0, "", {"", "", ""});
        (void)ListViewSelect(this, kBusLocationListId, added);
        if (runLocation()) {
            changed_ = true;
        } else {
            // Reached by Cancel and also by an OK without changes, which ends with 0 as well. The
            // blank row must go, or it would be saved as an empty location.
            ListViewTakeBackRow(this, kBusLocationListId, added);
        }
    } else if (id == kBusLocationEditId && row >= 0) {
        if (runLocation())
            changed_ = true;
    } else if (id == kBusLocationDeleteId && row >= 0) {
        ListViewDeleteRowSelectNext(this, kBusLocationListId, row);
        changed_ = true;
    }
    // Runs after every branch, since adding, taking back and deleting all alter the row count or
    // the selection on which the buttons depend.
    UpdateLocationButtons();
}

void BusMeasurementDialog::EditConversion()
{
    // The field must hold a name even when startName_ is the one used below.
    const std::string name = ControlText(this, kMeasurementNameId);
    if (name.empty()) {
        (void)DisplayErrorMessage(&ui_, 326, kCaptionVexaError, kIconInformation);
        return;
    }
    // Until the bus list's OK, a renamed measurement's conversion stays under its earlier name.
    const std::string current = startName_.empty() ? name : startName_;
    // The callback receives the name under which the conversion is stored. With pending
    // conversions, their Edit supplies that name; otherwise |current| is used directly. A
    // measurement opened as "ALT" and retyped as "ALT2" passes "ALT" as |current|.
    const auto edit = [this](const std::string& stored) { return EditDataConversion(this, ui_, stored); };
    PendingConversionNames* conversions = BusConversions();
    if ((conversions != nullptr ? conversions->Edit(current, edit) : edit(current)) == 1)
        changed_ = true;
}

// Checks come first, then the name registry, then the store. False keeps the dialog open, since
// accept closes it only on true.
bool BusMeasurementDialog::SaveBusMeasurementDefinition()
{
    const std::string name = ControlText(this, kMeasurementNameId);
    if (name.empty()) {
        (void)ui_.ShowMessage("Unable To Save Measurement Definition", "Please enter a measurement name.",
                              MessageStyle(kButtonsOk | kIconInformation));
        return false;
    }
    // Compares with the other rows of the caller's list, exactly and with case. Its own row n_ - 1
    // is skipped, or an unchanged name would clash with itself.
    for (int i = 0; i < names_->count(); ++i)
        if (i != n_ - 1 && FromQt(names_->item(i)->text()) == name) {
            (void)DisplayErrorMessage(&ui_, 321, kCaptionIllegalValueEntered, kIconInformation, "measurement name");
            return false;
        }
    // A name another data link uses is refused (message 455); the link's own names stay registered.
    const int link = ThePcmStream().pGroupNumber;
    // The new name is registered before the earlier one is freed, so a refusal returns with the
    // earlier name still registered. Without a positive group number this step is skipped.
    if (link > 0 && !RegisterMeasurementName(&ui_, name, link))
        return false;
    // A renamed measurement frees its earlier name.
    if (!startName_.empty() && startName_ != name) {
        (void)UnregisterMeasurementName(startName_.c_str());
        // EditConversion keeps working under the earlier name until the bus list's OK, so the
        // rename is passed on as a pair of old and new name.
        NoteBusMeasurementNameChange(startName_, name);
    }
    // No return may be placed between here and the matching call with false, or the wait cursor
    // would stay on.
    ui_.SetWaitCursor(true);
    // This key is also the mark by which FillMeasurementInfo recognises a saved measurement.
    WriteBusStoreText(Key("MN"), name);
    if (n_ - 1 < names_->count())
        names_->item(n_ - 1)->setText(ToQt(name));
    // The store takes the full entry text, unlike the settings, which take a cut one. SelectPrefix
    // finds the entry from either.
    if (edition_ >= 2007)
        WriteBusStoreText(Key("MT"), Current(ComboById(this, kMeasurementTypeId)));
    WriteBusStoreText(Key("MN1"), Current(ComboById(this, kMeasurementParityId)));
    WriteBusStoreText(Key("MN2"), Current(ComboById(this, kMeasurementParityOrderId)));
    if (edition_ >= 2009)
        WriteBusStoreText(Key("BME\\FOT"), ComboById(this, kMeasurementFilterId)->currentIndex() == 1 ? "T" : "F");
    const int rows = ListViewCount(this, kBusLocationListId);
    const std::string parent = FormatText("%d-%d-%d", b_, m_, n_);
    // Locations beyond the rows go, so that 1 to the count are the rows in order.
    BusStoreKeys keys = BusStoreKeys::Load(BusStorePath());
    // The bound is far above the row limit, so that leftovers are found beyond the count too. With
    // locations 1 to 4 stored and two rows left, the keys of 3 and 4 are written empty.
    for (const int l : keys.Indexes(BusStoreKeys::Family::Main, parent, 1 << 30))
        if (l > rows)
            for (const char* code : {"MWN", "MBM", "MTO", "MFP"})
                WriteBusStoreText(FormatText("%s-%s-%d", code, parent.c_str(), l), "");
    WriteBusStoreText("NML\\N-" + parent, std::to_string(rows));
    for (int r = 0; r < rows; ++r) {
        const std::string at = parent + "-" + std::to_string(r + 1);
        // The columns in list order, each with the same cut length that the load uses. Row 0
        // becomes location 1: for parent "1-2-3" its word number goes to "MWN-1-2-3-1".
        const std::pair<const char*, int> columns[] = {{"MWN", 3}, {"MBM", 64}, {"MTO", 3}, {"MFP", 1}};
        for (int c = 0; c < 4; ++c) {
            std::string cell;
            (void)ListViewGetText(this, kBusLocationListId, r, c, &cell);
            WriteBusStoreText(std::string(columns[c].first) + "-" + at, CutText(cell, columns[c].second));
        }
    }
    // The flush decides the result: if it fails, message 322 is shown and the dialog stays open
    // with the user's entries.
    const bool flushed = FlushBusStore();
    ui_.SetWaitCursor(false);
    if (!flushed)
        (void)DisplayErrorMessage(&ui_, 322, kCaptionVexa, kIconInformation);
    return flushed;
}

// An OK without changes saves nothing and reports 0, like a cancel. Otherwise the check for
// semicolons runs before the save, and a refusal by either leaves the dialog open.
void BusMeasurementDialog::accept()
{
    if (!changed_) {
        done(0);
        return;
    }
    if (!RefuseSemicolonInFields(&ui_, this) && SaveBusMeasurementDefinition())
        done(1);
}

// Qt also routes Escape and the window's close button through reject, so these ask about unsaved
// changes just as Cancel does.
void BusMeasurementDialog::reject() { (void)ConfirmDiscardChanges(this, &ui_, 1, changed_); }

// Runs the dialog modally for measurement n of |names|. True only when a change was saved and
// flushed.
bool EditMeasurementInfo(QWidget* owner, UserInteraction& ui, int b, int m, int n, QListWidget* names)
{
    BusMeasurementDialog dialog(owner, ui, b, m, n, names);
    CenterWindow(&dialog, owner);
    dialog.InitDialog();
    return dialog.exec() == 1;
}

// ---- Location dialog ------------------------------------------------------------------------------------------------

BusLocationDialog::BusLocationDialog(QWidget* owner, UserInteraction& ui)
    : QDialog(owner), owner_(owner), ui_(ui), edition_(Globals().documentEdition)
{
    setObjectName(QStringLiteral("1553_edit_measurement_location"));
    setWindowTitle(QStringLiteral("Edit Bus Measurement Location"));
    auto* form = new QFormLayout(this);
    // The word number sits on a push button: a click opens the integer box, so it cannot be typed
    // freely here.
    word_ = WithId(new QPushButton(this), kLocationWordId);
    form->addRow("Word Number", word_);
    mask_ = WithId(new QLineEdit(this), kLocationMaskId);
    mask_->setMaxLength(64);
    form->addRow("Bitmask", mask_);
    auto* full = new QGroupBox("Full Word Used?", this);
    auto* fullLayout = new QHBoxLayout(full);
    yes_ = WithId(new QRadioButton("Yes", full), kLocationFullYesId);
    no_ = WithId(new QRadioButton("No", full), kLocationFullNoId);
    fullLayout->addWidget(yes_);
    fullLayout->addWidget(no_);
    form->addRow(full);
    // Before 2009 "DEF" is not offered; a row that holds it then finds no match in InitDialog and
    // the order selected before stays.
    std::vector<std::string> orders{"MSB", "LSB"};
    if (edition_ >= 2009)
        orders.emplace_back("DEF");
    order_ = NewCombo(this, kLocationOrderId, orders);
    form->addRow("Transfer Order", order_);
    fragment_ = NewCombo(this, kLocationFragmentId, kFragments);
    form->addRow("Fragment Position", fragment_);
    auto* buttons = new QHBoxLayout;
    auto* help = WithId(new QPushButton("Help", this), 55);
    auto* ok = WithId(new QPushButton("Ok", this), 1);
    auto* cancel = WithId(new QPushButton("Cancel", this), 2);
    ok->setDefault(true);
    for (QPushButton* button : {help, ok, cancel})
        buttons->addWidget(button);
    form->addRow(buttons);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kLocationHelp); });
    connect(ok, &QPushButton::clicked, this, &BusLocationDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &BusLocationDialog::reject);
    // clicked is used because setChecked in UpdateFullWordControls does not emit it, so the
    // handler cannot set itself off again.
    connect(yes_, &QRadioButton::clicked, this, [this] {
        mask_->setText("FW");
        UpdateFullWordControls();
        changed_ = true;
    });
    // Leaves the mask empty, and accept refuses an empty mask, so the user must type one after
    // choosing No.
    connect(no_, &QRadioButton::clicked, this, [this] {
        mask_->clear();
        UpdateFullWordControls();
        changed_ = true;
    });
    connect(mask_, &QLineEdit::textEdited, this, [this] {
        (void)WarnSemicolonOnEdit(&ui_, mask_);
        // Typing exactly "FW" switches to Yes and disables the field at once; choosing No is then
        // the way to edit it again.
        UpdateFullWordControls();
        changed_ = true;
    });
    for (QComboBox* combo : {order_, fragment_})
        connect(combo, &QComboBox::activated, this, [this] { changed_ = true; });
    connect(word_, &QPushButton::clicked, this, [this] {
        int value = ReadBusCount(FromQt(word_->text()));
        // Any result but 1 leaves the shown number and changed_ as they were.
        if (EnterInteger(this, -kLocationWordId, value, "Enter New Word Number") != 1)
            return;
        word_->setText(ToQt(FormatText("%d", value)));
        changed_ = true;
    });
}

// The mask text alone decides the state of the field and both radio buttons, so this must follow
// each change of the text made in code.
void BusLocationDialog::UpdateFullWordControls()
{
    const bool full = mask_->text() == QLatin1String("FW");
    mask_->setEnabled(!full);
    // The two buttons exclude each other, and Qt ignores unchecking the one that is checked.
    // Whichever call passes true makes the switch, so the pair works in both directions.
    yes_->setChecked(full);
    no_->setChecked(!full);
}

// The remembered choices go in first and the filled cells of the owner's selected row replace
// them. The blank row made by Add therefore shows the defaults.
void BusLocationDialog::InitDialog()
{
    word_->setText(ToQt(CutText(Setting("BMWN", ""), 3)));
    (void)SelectPrefix(order_, Setting("BMTO", "MSB"));
    const bool full = ReadBusCount(Setting("BMBMYes", "0")) != 0;
    mask_->setText(full ? "FW" : "");
    UpdateFullWordControls();
    const int row = ListViewSelection(owner_, kBusLocationListId);
    if (row >= 0) {
        std::string word, mask, order, fragment;
        (void)ListViewGetText(owner_, kBusLocationListId, row, 0, &word);
        (void)ListViewGetText(owner_, kBusLocationListId, row, 1, &mask);
        (void)ListViewGetText(owner_, kBusLocationListId, row, 2, &order);
        (void)ListViewGetText(owner_, kBusLocationListId, row, 3, &fragment);
        if (!word.empty())
            word_->setText(ToQt(word));
        if (!mask.empty()) {
            mask_->setText(ToQt(mask));
            UpdateFullWordControls();
        }
        if (!order.empty())
            (void)SelectPrefix(order_, order);
        // A missing or unknown fragment position follows from the row, limited to the last entry:
        // row 2 selects "3", and row 12 is held at index 8, which is "9".
        if (fragment.empty() || !SelectPrefix(fragment_, fragment))
            fragment_->setCurrentIndex(std::min(row, fragment_->count() - 1));
    }
    // Filled-in defaults do not count as a change, so the user has to alter something before OK
    // accepts the row.
    changed_ = false;
}

void BusLocationDialog::accept()
{
    if (!changed_) {
        done(0);
        return;
    }
    // The mask becomes a row of the measurement's location list, which that dialog's own refusal cannot
    // see: a ';' is refused here, before the row takes it.
    if (RefuseSemicolonInFields(&ui_, this))
        return;
    // The conditions are listed in the order in which they are reported; the first missing field
    // shows its message and the dialog stays open.
    const std::pair<bool, int> checks[] = {{word_->text().isEmpty(), 388},
                                           {mask_->text().isEmpty(), 389},
                                           {order_->currentIndex() < 0, 390},
                                           {fragment_->currentIndex() < 0, 391}};
    for (const auto& [missing, message] : checks)
        if (missing) {
            (void)DisplayErrorMessage(&ui_, message, kCaptionVexaError, kIconInformation);
            return;
        }
    const int row = ListViewSelection(owner_, kBusLocationListId);
    if (row >= 0) {
        // The full texts go into the row; cutting them to their stored lengths is left to the
        // measurement's save.
        ListViewSetText(owner_, kBusLocationListId, row, 0, FromQt(word_->text()));
        ListViewSetText(owner_, kBusLocationListId, row, 1, FromQt(mask_->text()));
        ListViewSetText(owner_, kBusLocationListId, row, 2, FromQt(order_->currentText()));
        ListViewSetText(owner_, kBusLocationListId, row, 3, FromQt(fragment_->currentText()));
    }
    // The choices become the defaults of the next new location.
    Remember("BMWN", FromQt(word_->text()));
    Remember("BMTO", FromQt(order_->currentText()));
    // Only the choice of a full word is remembered, not a typed mask. The fragment position is not
    // remembered either, since InitDialog derives it from the row.
    Remember("BMBMYes", yes_->isChecked() ? "1" : "0");
    done(1);
}

void BusLocationDialog::reject() { (void)ConfirmDiscardChanges(this, &ui_, 1, changed_); }

}  // namespace vexa
