// src/pcm/ui/tagged_data_dialog.cpp: the "Tagged Data Definitions" dialog.
#include "pcm/ui/tagged_data_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "conversion/conversion_store.h"
#include "conversion/ui/data_conversion_sheet.h"
#include "document/messages.h"
#include "pcm/bit_mask_text.h"
#include "pcm/measurement_location.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_limits.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kMsgDeleteEntry = -83;
constexpr int kIdName = 101;
constexpr int kIdParity = 102;
constexpr int kIdParityOrder = 103;
constexpr int kIdMeasurementOrder = 104;
constexpr int kIdWordLength = 105;
constexpr int kIdTagNumber = 106;
constexpr int kIdBitMask = 107;
constexpr int kIdFragmentOrder = 108;
constexpr int kIdFragment = 109;

// Codes and the texts shown for them; anything else shows "Default" and saves the last code.
struct Coding {
    std::vector<std::pair<const char*, const char*>> pairs;
    const char* other;
};
// The last member is the code saved for "Default": parity uses "DE", while both kinds of order use
// "D".
const Coding kParity{{{"EV", "Even"}, {"OD", "Odd"}, {"NO", "None"}}, "DE"};
const Coding kParityOrder{{{"L", "Leads Word"}, {"T", "Trails Word"}}, "D"};
const Coding kOrder{{{"M", "MSB First"}, {"L", "LSB First"}}, "D"};

// A code outside the pairs is not reported. Parity "XX" shows as "Default", and accepting the
// measurement's entry then stores "DE" through Coded, so the original code is lost.
std::string Shown(const Coding& coding, const std::string& code)
{
    for (const auto& [c, text] : coding.pairs)
        if (EqualNoCase(code, c))
            return text;
    return "Default";
}

// Inverse of Shown, matching on the displayed text. The combo box items in EditEntry must
// therefore spell the texts as the tables do, or the choice is saved as the default code.
std::string Coded(const Coding& coding, const std::string& text)
{
    for (const auto& [c, shown] : coding.pairs)
        if (EqualNoCase(text, shown))
            return c;
    return coding.other;
}

// Accepts digits alone: "12" passes, while "", "-3", "1.5" and " 7" fail. There is no limit on
// length, so a passing text need not fit an int.
bool IsInteger(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

TaggedDataDialog::TaggedDataDialog(UserInteraction& ui, QWidget* parent)
    : QDialog(parent), ui_(ui), measurements_(ReadTaggedMeasurements())
{
    setObjectName(QStringLiteral("EditTaggedData"));
    setWindowTitle(QStringLiteral("Tagged Data Definitions"));
    // Tracking happens before any edit, so the names handed over are those read from the file.
    for (const TaggedMeasurement& t : measurements_)
        conversions_.Track(t.name);
    BuildLayout();
    // Needs BuildLayout first, because Fill writes to list_ and ends in UpdateButtons, which uses
    // four of the button pointers.
    Fill(0);
    CenterWindow(this, parent);
}

// Creates the widgets as children of the dialog, which deletes them. Only the list and the buttons
// that UpdateButtons switches are kept as members.
void TaggedDataDialog::BuildLayout()
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Double-click any entry to edit"), this));
    list_ = WithId(new QTreeWidget(this), kTaggedListId);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({"Measurement", "Parity", "Parity Transfer Order", "Measurement Transfer Order",
                            "Word Length", "Tag Number", "Bit Mask", "Fragment Transfer Order", "Fragment"});
    column->addWidget(list_);
    auto* buttons = new QHBoxLayout();
    auto* addMeasurement = WithId(new QPushButton(QStringLiteral("Add Measurement"), this), kTaggedAddMeasurementId);
    addDefinition_ = WithId(new QPushButton(QStringLiteral("Add Definition"), this), kTaggedAddDefinitionId);
    edit_ = WithId(new QPushButton(QStringLiteral("Edit"), this), kTaggedEditId);
    delete_ = WithId(new QPushButton(QStringLiteral("Delete"), this), kTaggedDeleteId);
    conversion_ = WithId(new QPushButton(QStringLiteral("Edit Conversion Information"), this), kTaggedConversionId);
    auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), 1);
    auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), 2);
    ok->setDefault(true);
    for (QPushButton* b : {addMeasurement, addDefinition_, edit_, delete_, conversion_, ok, cancel})
        buttons->addWidget(b);
    column->addLayout(buttons);
    connect(addMeasurement, &QPushButton::clicked, this, &TaggedDataDialog::AddMeasurement);
    connect(addDefinition_, &QPushButton::clicked, this, &TaggedDataDialog::AddDefinition);
    connect(edit_, &QPushButton::clicked, this, &TaggedDataDialog::EditSelected);
    // The signal's item and column are dropped. EditSelected works from the current item, so
    // double-click and the Edit button take the same path.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &TaggedDataDialog::EditSelected);
    connect(delete_, &QPushButton::clicked, this, &TaggedDataDialog::DeleteSelected);
    connect(conversion_, &QPushButton::clicked, this, &TaggedDataDialog::EditConversion);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TaggedDataDialog::UpdateButtons);
    connect(ok, &QPushButton::clicked, this, &TaggedDataDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &TaggedDataDialog::reject);
}

// Rebuilds the list from measurements_ after each edit, so no item pointer may be kept across a
// call. |select| is a row number and may lie past the end.
void TaggedDataDialog::Fill(int select)
{
    list_->clear();
    for (const TaggedMeasurement& t : measurements_) {
        // RowOf and RowFor count rows by this same rule, and the three must stay in step.
        // Measurements with 2, 0 and 3 definitions take rows 0-1, 2 and 3-5.
        const size_t rows = std::max<size_t>(1, t.tags.size());
        for (size_t d = 0; d < rows; ++d) {
            auto* item = new QTreeWidgetItem(list_);
            if (d == 0) {
                item->setText(0, ToQt(t.name));
                item->setText(1, ToQt(Shown(kParity, t.parity)));
                item->setText(2, ToQt(Shown(kParityOrder, t.parityTransferOrder)));
                item->setText(3, ToQt(Shown(kOrder, t.measurementTransferOrder)));
                item->setText(4, ToQt(t.wordLength));
            }
            if (d < t.tags.size()) {
                item->setText(5, ToQt(t.tags[d].tagNumber));
                item->setText(6, ToQt(t.tags[d].bitMask));
                item->setText(7, ToQt(Shown(kOrder, t.tags[d].transferOrder)));
                item->setText(8, ToQt(t.tags[d].fragment));
            }
        }
    }
    // The columns as wide as their texts and headings, the list as wide as its columns where the screen has
    // the room.
    ListViewAutoSize(this, kTaggedListId);
    // After the last row was deleted |select| is one too high, and the clamp moves it to the new
    // last row: 5 becomes 4 when five rows remain. An empty list selects nothing.
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(std::clamp(select, 0, list_->topLevelItemCount() - 1)));
    UpdateButtons();
}

void TaggedDataDialog::UpdateButtons()
{
    // The current item can exist without being selected, so both are tested. The slots behind
    // these buttons rely on a current row.
    const bool selected = list_->currentItem() != nullptr && list_->currentItem()->isSelected();
    for (QPushButton* b : {addDefinition_, edit_, delete_, conversion_})
        b->setEnabled(selected);
}

// Subtracts the rows of each measurement until the rest falls inside one. With 2, 0 and 3
// definitions, row 4 becomes 2, then 1, which is definition 1 of measurement 2. Only the upper
// bound is tested, so |row| must not be negative.
bool TaggedDataDialog::RowOf(int row, int& measurement, int& definition) const
{
    for (size_t m = 0; m < measurements_.size(); ++m) {
        const int rows = static_cast<int>(std::max<size_t>(1, measurements_[m].tags.size()));
        if (row < rows) {
            measurement = static_cast<int>(m);
            definition = measurements_[m].tags.empty() ? -1 : row;
            return true;
        }
        row -= rows;
    }
    return false;
}

// Inverse of RowOf: with 2, 0 and 3 definitions, measurement 2 and definition 1 give 2 + 1 + 1 =
// 4. A definition of -1 counts as 0, the single row of an empty measurement, and a measurement of
// -1 gives row 0.
int TaggedDataDialog::RowFor(int measurement, int definition) const
{
    int row = 0;
    for (int m = 0; m < measurement; ++m)
        row += static_cast<int>(std::max<size_t>(1, measurements_[static_cast<size_t>(m)].tags.size()));
    return row + std::max(0, definition);
}

void TaggedDataDialog::AddMeasurement()
{
    // The entry is added before it is edited because EditEntry works in place on an index. If the
    // edit is cancelled it is taken off again.
    measurements_.push_back({"", "DE", "D", "D", "", {{"1", "FW", "D", "1"}}});
    const int m = static_cast<int>(measurements_.size()) - 1;
    if (EditEntry(m, 0, true, true))
        changed_ = true;
    else
        measurements_.pop_back();
    // After a cancel |m| is one past the end, so the last remaining measurement is selected. With
    // none left the index is -1 and RowFor gives 0.
    Fill(RowFor(std::min(m, static_cast<int>(measurements_.size()) - 1), 0));
}

void TaggedDataDialog::AddDefinition()
{
    int m = 0;
    int d = 0;
    if (!RowOf(list_->indexOfTopLevelItem(list_->currentItem()), m, d))
        return;
    auto& tags = measurements_[static_cast<size_t>(m)].tags;
    // The new definition goes right after the selected one. For a measurement without definitions
    // d is -1, so it lands at 0.
    const int at = d + 1;
    tags.insert(tags.begin() + at, TagDefinition{"1", "FW", "D", "1"});
    if (EditEntry(m, at, false, false))
        changed_ = true;
    else
        tags.erase(tags.begin() + at);
    Fill(RowFor(m, at));
}

void TaggedDataDialog::EditSelected()
{
    int m = 0;
    int d = 0;
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (!RowOf(row, m, d))
        return;
    if (d < 0) {
        // A measurement without definitions gets its first one in the same entry.
        measurements_[static_cast<size_t>(m)].tags.push_back({"1", "FW", "D", "1"});
        // On cancel, clear removes just the definition pushed above, since the list was empty
        // before it.
        if (EditEntry(m, 0, true, false))
            changed_ = true;
        else
            measurements_[static_cast<size_t>(m)].tags.clear();
    } else if (EditEntry(m, d, d == 0, false)) {
        changed_ = true;
    }
    Fill(row);
}

void TaggedDataDialog::DeleteSelected()
{
    int m = 0;
    int d = 0;
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (!RowOf(row, m, d))
        return;
    if (DisplayErrorMessageCaption(&ui_, kMsgDeleteEntry, "Delete This Definition", kButtonsYesNo | kIconQuestion) !=
        Answer::Yes)
        return;
    TaggedMeasurement& t = measurements_[static_cast<size_t>(m)];
    // Both -1 (no definitions) and 0 are the measurement's first row. A first definition therefore
    // cannot be deleted alone; only rows from 1 on remove a single definition.
    if (d <= 0) {
        // The first row stands for the measurement: its name, conversion and every definition go.
        if (!t.name.empty()) {
            // The deletion is queued until OK has written the file, and skipped unless the
            // confirmation answers true. The name is copied into the closure because the
            // measurement is erased below.
            if (ConfirmSharedNameChange(&ui_, t.name, true, ThePcmStream().pGroupNumber))
                conversionChanges_.push_back([name = t.name] { DeleteConversion(name); });
            UnregisterName(t.name);
            // An empty new name marks a delete in the list of renames.
            renames_.emplace_back(t.name, "");
        }
        // Must come after every use of |t|, which refers to the erased element.
        measurements_.erase(measurements_.begin() + m);
    } else {
        t.tags.erase(t.tags.begin() + d);
    }
    changed_ = true;
    // The same row number now holds what followed the deleted rows, or is clamped by Fill at the
    // end.
    Fill(row);
}

// The sheet opens on the conversion as stored now: a rename not yet saved has not moved it, and OK
// moves it with the edits made here.
void TaggedDataDialog::EditConversion()
{
    int m = 0;
    int d = 0;
    if (!RowOf(list_->indexOfTopLevelItem(list_->currentItem()), m, d))
        return;
    const std::string& name = measurements_[static_cast<size_t>(m)].name;
    const int result = conversions_.Edit(name, [this](const std::string& stored) {
        return EditDataConversion(this, ui_, stored);
    });
    // Without the flag, accept would take its no-change path, where done drops what conversions_
    // created and OK saves nothing.
    if (result == 1)
        changed_ = true;
}

// |m| and |d| must exist already, and measurements_ must not grow or shrink while the entry is
// open, because |t| and |tag| refer into it. Apart from the mask, which check stores, fields are
// copied back after the entry is accepted, so a cancel leaves them as they were.
bool TaggedDataDialog::EditEntry(int m, int d, bool withMeasurement, bool isNew)
{
    TaggedMeasurement& t = measurements_[static_cast<size_t>(m)];
    TagDefinition& tag = t.tags[static_cast<size_t>(d)];
    QDialog entry(this);
    entry.setObjectName(QStringLiteral("EditEntry"));
    entry.setWindowTitle(QStringLiteral("Edit Entry"));
    auto* form = new QFormLayout();
    const auto line = [&entry, form](int id, const char* label, const std::string& value) {
        auto* edit = WithId(new QLineEdit(ToQt(value), &entry), id);
        form->addRow(QString::fromLatin1(label), edit);
        return edit;
    };
    const auto choice = [&entry, form](int id, const char* label, const QStringList& items, const std::string& value) {
        auto* combo = WithId(new QComboBox(&entry), id);
        combo->addItems(items);
        // findText gives -1 for a value not in the list, which selects the first item: a stored
        // fragment "9" opens as "1".
        combo->setCurrentIndex(std::max(0, combo->findText(ToQt(value))));
        form->addRow(QString::fromLatin1(label), combo);
        return combo;
    };
    // These stay null unless |withMeasurement| is set, and check and the final copy test the same
    // flag before using them.
    QLineEdit* name = nullptr;
    QComboBox* parity = nullptr;
    QComboBox* parityOrder = nullptr;
    QComboBox* measurementOrder = nullptr;
    QLineEdit* wordLength = nullptr;
    if (withMeasurement) {
        name = line(kIdName, "Measurement", t.name);
        name->setMaxLength(kMaxNameLength);
        parity = choice(kIdParity, "Parity", {"Odd", "Even", "None", "Default"}, Shown(kParity, t.parity));
        parityOrder = choice(kIdParityOrder, "Parity Transfer Order", {"Leads Word", "Trails Word", "Default"},
                             Shown(kParityOrder, t.parityTransferOrder));
        measurementOrder = choice(kIdMeasurementOrder, "Measurement Transfer Order", {"MSB First", "LSB First", "Default"},
                                  Shown(kOrder, t.measurementTransferOrder));
        wordLength = line(kIdWordLength, "Word Length", t.wordLength);
    }
    QLineEdit* tagNumber = line(kIdTagNumber, "Tag Number", tag.tagNumber);
    QLineEdit* mask = line(kIdBitMask, "Bit Mask", tag.bitMask);
    QComboBox* order = choice(kIdFragmentOrder, "Fragment Transfer Order", {"MSB First", "LSB First", "Default"},
                              Shown(kOrder, tag.transferOrder));
    QComboBox* fragment = choice(kIdFragment, "Fragment", {"1", "2", "3", "4", "5", "6", "7", "8"}, tag.fragment);
    auto* column = new QVBoxLayout(&entry);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout();
    auto* ok = WithId(new QPushButton(QStringLiteral("OK"), &entry), 1);
    auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), &entry), 2);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &entry, &QDialog::reject);

    // Empty for a new measurement, so its name is registered but there is no old name to
    // unregister and no conversion to rename.
    const std::string former = isNew ? std::string() : t.name;
    const auto refuse = [this](const std::string& text) {
        (void)DisplayMessage(&ui_, text, kCaptionVexaError, kIconExclamation);
        return false;
    };
    // All tests on the fields come before the first lasting effect. The registry and the queues
    // are touched at the end, so a refused entry can be corrected and checked again without
    // leaving half a rename behind.
    const auto check = [&]() -> bool {
        const std::string number = FromQt(tagNumber->text());
        if (number.empty())
            return refuse("\"Tag Number\" is a required field. Please enter a value, before continuing");
        if (!IsInteger(number))
            return refuse("The value you entered for \"Tag Number\" must be a whole number.");
        // Tag numbers must be unique across all measurements, not just within this one. The
        // definition being edited is skipped so it does not clash with itself.
        for (size_t i = 0; i < measurements_.size(); ++i)
            for (size_t j = 0; j < measurements_[i].tags.size(); ++j)
                if ((static_cast<int>(i) != m || static_cast<int>(j) != d) &&
                    EqualNoCase(measurements_[i].tags[j].tagNumber, number))
                    return refuse("Another 'Tag Number' exists with this same value.");
        std::string maskText = FromQt(mask->text());
        if (!ValidateMaskText(&ui_, maskText, false))
            return false;
        if (withMeasurement) {
            const std::string newName = FromQt(name->text());
            if (newName.empty())
                return refuse("\"Measurement\" is a required field. Please enter a value, before continuing");
            if (newName.find(';') != std::string::npos)
                return refuse("Error: The value you entered can not contain ';'");
            // Word length is optional, unlike the tag number and the name.
            if (!wordLength->text().isEmpty() && !IsInteger(FromQt(wordLength->text())))
                return refuse("The value you entered for \"Word Length\" must be a whole number.");
            for (size_t i = 0; i < measurements_.size(); ++i)
                if (static_cast<int>(i) != m && EqualNoCase(measurements_[i].name, newName))
                    return refuse("Another 'Measurement' exists with this same value.");
            // The comparison is exact, so a change of letter case alone, such as "Alt" to "ALT",
            // is still registered and queued as a rename. It skips the in-use test and the
            // unregistering of the former name.
            if (newName != former) {
                if (!EqualNoCase(newName, former) && IsMeasurementNameInUse(&ui_, newName))
                    return false;
                // Registered before the former name is released, so a refusal here leaves the
                // former name in place.
                if (!RegisterName(newName))
                    return false;
                if (!former.empty()) {
                    if (!EqualNoCase(newName, former))
                        UnregisterName(former);
                    // Names are captured by value because the closure runs from accept, long after
                    // this entry is gone.
                    conversionChanges_.push_back(
                        [this, newName, former] { (void)RenameConversion(&ui_, newName, former); });
                    renames_.emplace_back(former, newName);
                }
                // Queued after the rename on purpose: when it runs, a conversion moved to the new
                // name is found, and defaults are created only if there is none. In the other
                // order the defaults would be made first.
                conversionChanges_.push_back([newName] {
                    if (!FindConversionFile(newName, nullptr))
                        (void)CreateConversionFromDefaults(newName, true);
                });
            }
        }
        // Stores the text as ValidateMaskText left it, not as typed. That is why the mask is
        // missing from the copy after exec.
        tag.bitMask = maskText;
        return true;
    };
    // Capturing locals by reference works because exec returns before they go out of scope. A
    // failed check leaves the entry open with the typed values.
    connect(ok, &QPushButton::clicked, &entry, [&] {
        if (check())
            entry.accept();
    });
    CenterWindow(&entry, this);
    if (entry.exec() != QDialog::Accepted)
        return false;
    tag.tagNumber = FromQt(tagNumber->text());
    tag.transferOrder = Coded(kOrder, FromQt(order->currentText()));
    tag.fragment = FromQt(fragment->currentText());
    if (withMeasurement) {
        t.name = FromQt(name->text());
        t.parity = Coded(kParity, FromQt(parity->currentText()));
        t.parityTransferOrder = Coded(kParityOrder, FromQt(parityOrder->currentText()));
        t.measurementTransferOrder = Coded(kOrder, FromQt(measurementOrder->currentText()));
        t.wordLength = FromQt(wordLength->text());
    }
    return true;
}

bool TaggedDataDialog::RegisterName(const std::string& name)
{
    const int link = ThePcmStream().pGroupNumber;
    // Asked before registering, because afterwards the name would be known either way. A name that
    // was known already gets no undo step, so Cancel does not remove a registration this dialog
    // did not make.
    const bool known = MeasurementNameLinkNumber(name) != 0;
    if (!RegisterMeasurementName(&ui_, name, link))
        return false;
    if (!known)
        registryUndo_.push_back([name] { (void)UnregisterMeasurementName(name.c_str()); });
    return true;
}

void TaggedDataDialog::UnregisterName(const std::string& name)
{
    // The link must be read first, since it is needed to register the name again. A link of 0
    // means there is nothing to restore, and no undo step is added.
    const int link = MeasurementNameLinkNumber(name);
    if (!UnregisterMeasurementName(name.c_str()) || link == 0)
        return;
    registryUndo_.push_back([name, link] { (void)RegisterMeasurementName(nullptr, name, link); });
}

// The file is written first, then the conversion changes run in the order they were made, so a
// chain of renames A to B to C finds each step's source. Clearing the undo steps makes the
// registry changes final.
void TaggedDataDialog::accept()
{
    if (!changed_) {
        done(0);
        return;
    }
    // A file that cannot be written keeps the dialog open with the changes.
    if (!WriteTaggedMeasurements(measurements_)) {
        (void)DisplayMessage(&ui_, "Unable to write the tagged data file. Changes not saved.", kCaptionVexaError,
                             kIconStop);
        return;
    }
    for (const auto& change : conversionChanges_)
        change();
    conversionChanges_.clear();
    registryUndo_.clear();
    done(1);
}

// Both accept paths end here, and any result but 1 takes back the registry changes and drops the
// queued conversion work.
void TaggedDataDialog::done(int result)
{
    if (result != 1) {
        // Undone last to first. Renaming A to B and back to A queues: unregister B, register A,
        // unregister A, register B. Run backwards this ends with A registered, as at the start;
        // run forwards it would end with B.
        for (auto undo = registryUndo_.rbegin(); undo != registryUndo_.rend(); ++undo)
            (*undo)();
        registryUndo_.clear();
        conversionChanges_.clear();
        conversions_.DropCreated();
    }
    QDialog::done(result);
}

// Escape and the window's close button arrive here as well as Cancel. Closing is left to
// ConfirmDiscardChanges, which is told whether there are changes.
void TaggedDataDialog::reject()
{
    (void)ConfirmDiscardChanges(this, &ui_, 1, changed_);
}

int EditTaggedDataDialog(QWidget* owner, UserInteraction& ui)
{
    TaggedDataDialog dialog(ui, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
