// src/bus/ui/bus_list_dialog.cpp: the bus list of a 1553 / ARINC 429 data link, the entry to the bus editor.
#include "bus/ui/bus_list_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/bus_group_writer.h"
#include "bus/bus_work_store.h"
#include "bus/ui/bus_sheet.h"
#include "bus/ui/bus_ui_support.h"
#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "document/ui/ini_control_binding.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "document/work_folder.h"
#include "mdb/database_1553.h"
#include "mdb/measurement_db.h"
#include "mdb/record_conversions.h"
#include "mdb/ui/select_measurement_dialog.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

// Lists the buses of one link for adding, editing and deleting, and on OK writes the edited store
// back as group text. EditBusFormat and EditBusLink both go through RunBusList, which calls
// InitDialog before exec so that the store file is loaded and the rows are filled. Each row
// carries its bus's store index as item data, and the handlers address the store by that index,
// not by the row or the displayed number. Deletes and database additions reach the store file at
// once, while the group text is written in accept, and only when changed_ is set.
constexpr int kHelpContext = 14;
constexpr int kCaptionErrorReadingBus = 109;

std::string StorePath() { return WorkFilePath("%s", kBusStoreFile); }

// Every measurement name of the store ("MN-b-m-n" keys) in file order.
std::vector<std::string> StoreMeasurementNames()
{
    std::vector<std::string> names;
    const BusStoreKeys keys = BusStoreKeys::Load(StorePath());
    // Matching "MN-" with its dash leaves out the count keys, which start with "MN\N". The stored
    // counts are not consulted, so a measurement above its MN\N is included.
    for (const auto& [key, value] : keys.Entries())
        if (key.size() > 3 && EqualNoCase(key.substr(0, 3), "MN-") && !value.empty())
            names.push_back(value);
    return names;
}

std::string StoreText(const std::string& key, size_t maxLength)
{
    return IniFile(StorePath()).GetText(kBusStoreSection, key.c_str(), "", maxLength);
}

}  // namespace

BusListDialog::BusListDialog(QWidget* owner, UserInteraction& ui, std::string link, int edition)
    : QDialog(owner), ui_(ui), link_(std::move(link)), edition_(edition)
{
    setObjectName(QStringLiteral("1553_select_bus"));
    setWindowTitle(QStringLiteral("Edit Bus Attributes"));
    BuildLayout();
}

void BusListDialog::BuildLayout()
{
    auto* column = new QVBoxLayout(this);
    auto* buses = new QGroupBox("Defined Buses", this);
    auto* grid = new QGridLayout(buses);
    auto* list = new ListViewControl(buses, kBusListId, kListSingleSelection | kListNoSortHeader);
    grid->addWidget(list, 0, 0, 4, 1);
    int row = 0;
    for (const auto& [id, text] :
         std::vector<std::pair<int, const char*>>{{kBusAddId, "Add"}, {kBusEditId, "Edit"}, {kBusDeleteId, "Delete"}}) {
        auto* button = WithId(new QPushButton(text, buses), id);
        grid->addWidget(button, row++, 1);
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            if (id == kBusAddId)
                OnAdd();
            else if (id == kBusEditId)
                OnEdit();
            else
                OnDelete();
        });
    }
    // The rows stand for the bus indexes: the list is never sorted.
    list->SetNotifyHandler([this](ListNotification& note) {
        if (note.code == ListNotifyCode::ColumnClick)
            return;
        (void)ListViewNotify(this, note, kBusListId, kBusAddId, kBusEditId, kBusDeleteId, kMaxBuses);
        UpdateButtons();
    });
    column->addWidget(buses);

    auto* commentBox = new QGroupBox("Comments", this);
    auto* commentLayout = new QVBoxLayout(commentBox);
    comments_ = WithId(new QPlainTextEdit(commentBox), kBusCommentsId);
    commentLayout->addWidget(comments_);
    column->addWidget(commentBox);
    connect(comments_, &QPlainTextEdit::textChanged, this, [this] {
        // Text set by the program while loading also fires this signal; only an edit in the
        // focused box counts as a change.
        if (comments_->hasFocus())
            changed_ = true;
    });

    auto* parityBox = new QGroupBox("Bus Parity", this);
    auto* parityLayout = new QVBoxLayout(parityBox);
    parity_ = WithId(new QComboBox(parityBox), kBusParityId);
    parityLayout->addWidget(parity_);
    column->addWidget(parityBox);
    connect(parity_, &QComboBox::activated, this, [this] { changed_ = true; });

    auto* buttons = new QHBoxLayout();
    auto* database = WithId(new QPushButton("Add New Measurements From Database", this), kBusDatabaseId);
    auto* ok = WithId(new QPushButton("Ok", this), 1);
    auto* cancel = WithId(new QPushButton("Cancel", this), 2);
    ok->setDefault(true);
    auto* help = WithId(new QPushButton("Help", this), kBusHelpId);
    buttons->addWidget(database);
    buttons->addStretch();
    for (QPushButton* button : {ok, cancel, help})
        buttons->addWidget(button);
    column->addLayout(buttons);
    connect(database, &QPushButton::clicked, this, &BusListDialog::OnAddFromDatabase);
    connect(ok, &QPushButton::clicked, this, &BusListDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &BusListDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kHelpContext); });
}

bool BusListDialog::InitDialog()
{
    // Items and columns are set up before FillBusList runs, because it picks the parity from the
    // items and writes rows into the columns. Before 2007 the parity box stays empty and disabled,
    // and before 2004 there is no type column.
    if (edition_ >= 2007)
        (void)ComboAddStrings(this, kBusParityId, {"ODD", "NONE"});
    else
        parity_->setEnabled(false);
    (void)ListViewAddColumn(this, kBusListId, 0, "Number");
    (void)ListViewAddColumn(this, kBusListId, 1, "Name");
    if (edition_ >= 2004)
        (void)ListViewAddColumn(this, kBusListId, 2, "Type");
    if (!LoadBusWorkStore(&ui_, edition_))
        return false;
    FillBusList();
    EnableDatabaseControl(this, kBusDatabaseId, Globals());
    ListViewAutoSize(this, kBusListId);
    SetProgress(&ui_, -1);
    SetStatusText(&ui_, 2, "Edit Bus Definition.");
    changed_ = false;
    return true;
}

void BusListDialog::FillBusList()
{
    if (edition_ >= 2007) {
        // A missing parity counts as NONE. Two characters are enough to tell the items apart, so a
        // stored "OD" selects "ODD"; a value matching no item leaves the selection as it is.
        const std::string parity = CutText(StoreText("BP", 0).empty() ? "NONE" : StoreText("BP", 0), 2);
        for (int i = 0; i < parity_->count(); ++i)
            if (FromQt(parity_->itemText(i)).rfind(parity, 0) == 0) {
                parity_->setCurrentIndex(i);
                break;
            }
    }
    // The row indexes, hiddenBuses_ and countedBuses_ together mirror the numbering in the store,
    // so OnDelete has to shift all three alike.
    hiddenBuses_.clear();
    countedBuses_ = ReadBusCount(StoreText("NBS\\N", 0));
    for (int bus = 1; bus <= kMaxBuses; ++bus) {
        const std::string key = FormatText("BID-%d", bus);
        // Read whole: later editions write eight digits, whose first four are no number of their own.
        const std::string id = StoreText(key, 0);
        if (id.empty())
            continue;
        // A bus has two numbers: |bus| is its index in the store, |number| the three-bit value of
        // its BID. If BID-2 has the value 5, its row shows "101" and carries 2.
        const int number = BusNumberOfId(id);
        if (number < 0 || number > 7) {
            (void)DisplayErrorMessage(&ui_, 319, kCaptionErrorReadingBus, kIconExclamation, key, id);
            // The bus gets no row but stays in the group, and in its count when the group counted it, as it stands.
            hiddenBuses_.push_back(bus);
            continue;
        }
        const std::string digits = ValueToBinaryText(static_cast<std::uint32_t>(number), 3);  // "000" to "111"
        const std::string name = StoreText(FormatText("BNA-%d", bus), 32);
        const std::string type = StoreText(FormatText("BT-%d", bus), 8);
        (void)ListViewAddRow(this, kBusListId, -1, static_cast<std::uint32_t>(bus), 0, 0, digits.c_str(),
                             {name.c_str(), type.c_str()});
    }
    IniToEdit(this, kBusCommentsId, kBusStoreSection, "COM", "", StorePath(), 0);
    UpdateButtons();
}

// Answers 0 for no selection or a row out of range. Store indexes start at 1, so callers can take
// anything below 1 as no bus.
int BusListDialog::BusIndexOfRow(int row) const
{
    const QTreeWidget* list = ListViewById(this, kBusListId);
    const QTreeWidgetItem* item = list && row >= 0 ? list->topLevelItem(row) : nullptr;
    return item ? item->data(0, kListItemDataRole).toInt() : 0;
}

// The maximum is taken rather than the row count because indexes may have gaps and some buses have
// no row. Take rows for 1 and 2, a hidden bus 5 and a count of 3: the answer is 5 with |uncounted|
// and 2 without it. OnAdd asks with it and so steps over the keys of bus 5.
int BusListDialog::HighestBusIndex(bool uncounted) const
{
    int highest = 0;
    for (int r = 0; r < ListViewCount(this, kBusListId); ++r)
        highest = std::max(highest, BusIndexOfRow(r));
    for (const int bus : hiddenBuses_)
        if (uncounted || bus <= countedBuses_)
            highest = std::max(highest, bus);
    return highest;
}

void BusListDialog::UpdateButtons()
{
    ListViewUpdateButtons(this, kBusListId, kBusAddId, kBusEditId, kBusDeleteId, kMaxBuses);
}

BusRowTexts BusListDialog::RowTexts(int row) const
{
    BusRowTexts texts;
    (void)ListViewGetText(this, kBusListId, row, 0, &texts.number);
    (void)ListViewGetText(this, kBusListId, row, 1, &texts.name);
    (void)ListViewGetText(this, kBusListId, row, 2, &texts.type);
    return texts;
}

// Works on a copy of the row's texts and writes them back only when the sheet answers 1, so a
// cancelled edit leaves the list as it was. The sheet also gets the texts of the other rows,
// without the edited one.
bool BusListDialog::EditRow(int row, bool isNew)
{
    const int count = ListViewCount(this, kBusListId);
    if (row < 0 || row >= count)
        return false;
    std::vector<BusRowTexts> others;
    for (int r = 0; r < count; ++r)
        if (r != row)
            others.push_back(RowTexts(r));
    BusRowTexts texts = RowTexts(row);
    if (EditBusSheet(this, ui_, BusIndexOfRow(row), isNew, texts, others) != 1)
        return false;
    ListViewSetText(this, kBusListId, row, 0, texts.number);
    ListViewSetText(this, kBusListId, row, 1, texts.name);
    if (edition_ >= 2004)
        ListViewSetText(this, kBusListId, row, 2, texts.type);
    return true;
}

void BusListDialog::OnAdd()
{
    const int count = ListViewCount(this, kBusListId);
    if (count >= kMaxBuses)
        return;
    // A new bus takes the index after the last one in use, a bus without a row included, also one the
    // group does not count: its keys stay its own.
    const int next = HighestBusIndex(true);
    // The new index is next + 1, so |next| itself has to stay below kMaxBuses. A high hidden index
    // can reach this limit while the list still has room.
    if (next >= kMaxBuses)
        return;
    // The default name counts rows, the stored index does not: with rows for 1 and 2 and a hidden
    // bus 4, the new row is "Bus #3" at index 5.
    const std::string name = FormatText("Bus #%d", count + 1);
    const int row = ListViewAddRow(this, kBusListId, -1, static_cast<std::uint32_t>(next + 1), 0, 0, "", {name.c_str()});
    (void)ListViewSelect(this, kBusListId, row);
    // The row has to exist before the sheet opens, since EditRow reads its index and texts from
    // it; when the sheet is cancelled it is taken out again.
    if (EditRow(row, true)) {
        changed_ = true;
    } else {
        ListViewTakeBackRow(this, kBusListId, row);
    }
    UpdateButtons();
}

void BusListDialog::OnEdit()
{
    if (EditRow(ListViewSelection(this, kBusListId), false))
        changed_ = true;
    UpdateButtons();
}

void BusListDialog::OnDelete()
{
    const int row = ListViewSelection(this, kBusListId);
    const int bus = BusIndexOfRow(row);
    if (bus < 1 || DisplayErrorMessageCaption(&ui_, -83, "Delete 1553 Bus Definition",
                                              MessageStyle(kButtonsYesNo | kIconQuestion)) != Answer::Yes)
        return;
    // The bus's measurement names are free again.
    BusStoreKeys keys = BusStoreKeys::Load(StorePath());
    const std::string b = std::to_string(bus);
    // The names are gathered while the bus's keys still exist; after the delete below, the same
    // index stands for the bus that followed.
    std::vector<std::string> names;
    for (const int message : keys.Indexes(BusStoreKeys::Family::Main, b, keys.Count("NMS\\N-" + b)))
        (void)CollectMessageMeasurementNames(bus, message, names);
    for (const std::string& name : names)
        (void)UnregisterMeasurementName(name.c_str());
    if (!DeleteBusStoreEntry(BusEntry::Bus, {bus})) {
        (void)DisplayErrorMessage(&ui_, 322, kCaptionVexa, kIconInformation);
        return;
    }
    for (const std::string& name : names)
        NoteBusMeasurementNameChange(name, "");
    ListViewDeleteRow(this, kBusListId, row);
    // The buses after it moved one index down with their keys.
    QTreeWidget* list = ListViewById(this, kBusListId);
    // The deleted row is gone, so |row| is now the first one after it. Rows stand in ascending
    // index order, hence each row from here on moves down by one: deleting bus 2 of 1, 2, 3 leaves
    // the indexes 1 and 2.
    for (int r = row; list && r < list->topLevelItemCount(); ++r)
        list->topLevelItem(r)->setData(0, kListItemDataRole, BusIndexOfRow(r) - 1);
    for (int& hidden : hiddenBuses_)
        hidden -= hidden > bus ? 1 : 0;
    // Follows the rule DeleteBusStoreEntry applies to NBS\N: the count drops only when it included
    // the deleted bus.
    countedBuses_ -= bus <= countedBuses_ ? 1 : 0;
    const int count = ListViewCount(this, kBusListId);
    if (count > 0)
        (void)ListViewSelect(this, kBusListId, row < count ? row : count - 1);
    changed_ = true;
    UpdateButtons();
}

void BusListDialog::OnAddFromDatabase()
{
    AppGlobals& globals = Globals();
    if (globals.databaseVersion == kDatabaseTextV1) {
        (void)DisplayErrorMessage(&ui_, 417, kCaptionVexaError, kIconInformation);
        return;
    }
    if (DisplayErrorMessage(&ui_, -418, kCaptionVexa, MessageStyle(kButtonsYesNo | kIconQuestion)) != Answer::Yes)
        return;
    MeasurementDb db(globals.databaseVersion);
    if (!db.Open(&ui_, globals.databasePath))
        return;
    ui_.SetWaitCursor(true);
    // A name the stream already uses (this link's or another's) is not added again.
    const int link = ThePcmStream().pGroupNumber;
    // The registry is asked anew for each record, so names registered further down in this loop
    // are seen by the records that follow. Without a link number above 0, added names are not
    // registered.
    const auto taken = [](const std::string& name) { return MeasurementNameLinkNumber(name) != 0; };
    Database1553Adder adder(StorePath());
    int added = 0;
    int conversions = 0;
    MeasurementRecord record;
    while (db.Get(nullptr, record)) {
        if (!adder.Add(record, taken))
            continue;
        ++added;
        if (link > 0)
            (void)RegisterMeasurementName(nullptr, record.Name(), link);
        if (!FindConversionFile(record.Name(), nullptr))
            ++conversions;
        fromDatabase_.push_back(record.Name());
    }
    ui_.SetWaitCursor(false);
    if (added > 0) {
        if (!FlushBusStore()) {
            (void)DisplayErrorMessage(&ui_, 322, kCaptionVexa, kIconInformation);
            return;
        }
        changed_ = true;
    }
    (void)DisplayErrorMessage(&ui_, -415, kCaptionVexa, kIconInformation, globals.databasePath, added, "added",
                              conversions);
}

void BusListDialog::accept()
{
    // Unchanged counts as not confirmed: 0 goes back, RunBusList drops the conversions created
    // meanwhile, and the group text is not rewritten.
    if (!changed_) {
        done(0);
        return;
    }
    // A semicolon ends a command in TMATS text, so one inside a field would cut its value short in
    // the group.
    if (RefuseSemicolonInFields(&ui_, this))
        return;
    BusListValues values;
    values.linkName = link_;
    // The count comes from the highest index, not from the number of rows: with rows for 1 and 3
    // it must be 3, or bus 3 would fall outside it.
    values.busCount = HighestBusIndex();
    if (edition_ >= 2007)
        values.busParity = FromQt(parity_->currentText());
    std::string comments;
    for (char c : FromQt(MultiLineText(comments_)))
        comments += c == '\n' ? std::string("\r\n") : std::string(1, c);
    values.comments = comments;
    // A group text that could not be written keeps the list open: nothing may be copied back.
    // The measurement names as the group is written, to which the edit's renames and deletes are carried.
    const std::vector<std::string> names = StoreMeasurementNames();
    if (!WriteBusGroup(&ui_, values, edition_))
        return;
    if (PendingConversionNames* conversions = BusConversions())
        conversions->Carry(names, [this](const std::string& name) {
            return ConfirmSharedNameChange(&ui_, name, true, 0);
        });
    // The measurements added from the database and still in the store get the database's conversion.
    const AppGlobals& globals = Globals();
    // A measurement added from the database may have been deleted or renamed since; its name is
    // then no longer in |names| and is passed over.
    for (const std::string& name : fromDatabase_)
        if (std::find(names.begin(), names.end(), name) != names.end())
            (void)CreateConversionFromDatabase(&ui_, name, globals.databaseVersion, globals.databasePath);
    done(1);
}

void BusListDialog::reject() { (void)ConfirmDiscardChanges(this, &ui_, 1, changed_); }

namespace {

// The shared list of name changes is emptied before and after, so one run cannot carry over into
// the next. An InitDialog that fails leaves |result| at 0 and takes the same path out as Cancel.
int RunBusList(QWidget* owner, UserInteraction& ui, const std::string& link)
{
    BusListDialog dialog(owner, ui, link, Globals().documentEdition);
    CenterWindow(&dialog, owner);
    // Measurement renames and deletes reach the conversions only at OK.
    BusNameChanges().clear();
    PendingConversionNames conversions(BusNameChanges());
    int result = 0;
    if (dialog.InitDialog()) {
        // The store holds this link's names only after InitDialog has loaded it, so tracking has
        // to wait until here.
        for (const std::string& name : StoreMeasurementNames())
            conversions.Track(name);
        // BusConversions() points to a local object while the dialog runs. Putting the former
        // pointer back keeps it from outliving that object and lets a nested run return to the
        // outer one.
        PendingConversionNames* outer = BusConversions();
        BusConversions() = &conversions;
        result = dialog.exec();
        BusConversions() = outer;
    }
    if (result != 1)
        conversions.DropCreated();
    BusNameChanges().clear();
    EndMeasurementNameEdit(result == 1);
    SetProgress(&ui, -1);
    SetStatusText(&ui, 2, "Edit Bus Format Information.");
    return result == 1 ? 1 : 0;
}

}  // namespace

// Works on the B group text already in the work file and copies nothing back to the stream, unlike
// EditBusLink.
int EditBusFormat(QWidget* owner, UserInteraction& ui) { return RunBusList(owner, ui, ThePcmStream().dataLinkName); }

bool EditBusLink(QWidget* owner, UserInteraction& ui, const std::string& link)
{
    // A link without a B group yet starts an empty store (the copy leaves no earlier link's text).
    (void)CopyStreamToWorkFile(&ui, kWorkFile1553Copy, 'B', link);
    // Cancelled, failed and unchanged runs all end here, so the link's text in the stream is
    // replaced only after a confirmed edit.
    if (RunBusList(owner, ui, link) != 1)
        return false;
    if (!CopyWorkFileToStream(&ui, kWorkFile1553Copy, 'B', link))
        return false;
    // Set after the copy back, so a failed copy does not mark the document as changed.
    Globals().changed = true;
    return true;
}

}  // namespace vexa
