// src/groups/ui/multiplex_dialog.cpp: the multiplex/modulation editor of a data source's M group.
#include "groups/ui/multiplex_dialog.h"

#include <cstdlib>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/data_sources.h"
#include "document/messages.h"
#include "document/ui/warn_semicolon_on_edit.h"
#include "document/work_folder.h"
#include "groups/group_work_file.h"
#include "groups/multiplex_info.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kHelpContext = 5;
constexpr int kCaptionMultiplexReading = 93;
constexpr const char* kGroupName = "Multiplex/Modulation (M)";

}  // namespace

MultiplexDialog::MultiplexDialog(QWidget* owner, UserInteraction& ui, std::string sourceName, int number)
    : QDialog(owner),
      ui_(ui),
      name_(std::move(sourceName)),
      number_(number),
      path_(WorkFilePath("[vexa]MULT.M%2.2d", number)),
      edition_(Globals().documentEdition),
      fields_(MultiplexFields()),
      columns_(MultiplexRowColumns(edition_))
{
    setObjectName(QStringLiteral("multiplex_info"));
    setWindowTitle(ToQt(FormatText("Multiplex/Modulation - Data Source: %s", name_.c_str())));
    BuildLayout();
}

void MultiplexDialog::BuildLayout()
{
    // Two columns side by side, the sub carrier list across both below them (its six columns need the
    // width), the buttons at the bottom: in one column the dialog is taller than a laptop's screen and
    // OK/Cancel fall below it.
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout();
    outer->addLayout(columns);
    auto* column = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    columns->addLayout(column);
    columns->addLayout(right);
    const auto fieldRow = [this](QFormLayout* form, QWidget* parent, int index) {
        const FormField& field = fields_[static_cast<size_t>(index)];
        QWidget* control = field.choices.empty() ? static_cast<QWidget*>(new QLineEdit(parent)) : new QComboBox(parent);
        form->addRow(field.label, WithId(control, field.controlId));
    };
    const auto box = [&](QVBoxLayout* into, const char* title, std::initializer_list<int> indexes) {
        auto* group = new QGroupBox(title, this);
        auto* form = new QFormLayout(group);
        for (int index : indexes)
            fieldRow(form, group, index);
        into->addWidget(group);
        return form;
    };
    box(column, "Composite Signal Structure", {0, 1, 2});
    QFormLayout* baseband = box(column, "Baseband Signal", {3});
    auto* filter = new QGroupBox("Low Pass Filter", this);
    auto* filterForm = new QFormLayout(filter);
    fieldRow(filterForm, filter, 4);
    fieldRow(filterForm, filter, 5);
    baseband->addRow(filter);
    nameBox_ = WithId(new QGroupBox("Data Link Name", this), kBasebandNameBoxId);
    auto* nameLayout = new QVBoxLayout(nameBox_);
    nameButton_ = WithId(new QPushButton(nameBox_), kBasebandNameButtonId);
    nameLayout->addWidget(nameButton_);
    baseband->addRow(nameBox_);
    box(column, "Sub Carriers", {6});
    column->addStretch();

    auto* irig = new QGroupBox("IRIG Sub Carriers", this);
    auto* grid = new QGridLayout(irig);
    auto* list = new ListViewControl(irig, kMultiplexListId, kListSingleSelection);
    grid->addWidget(list, 0, 0, 4, 1);
    int row = 0;
    for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{
             {kMultiplexAddId, "Add"}, {kMultiplexEditId, "Edit"}, {kMultiplexDeleteId, "Delete"}}) {
        auto* button = WithId(new QPushButton(text, irig), id);
        grid->addWidget(button, row++, 1);
        connect(button, &QPushButton::clicked, this, [this, id = id] { OnListButton(id); });
    }
    auto* otherForm = new QFormLayout();
    fieldRow(otherForm, irig, 7);
    grid->addLayout(otherForm, 4, 0, 1, 2);
    outer->addWidget(irig);
    box(right, "Reference Channel", {8});
    auto* commentBox = new QGroupBox("Comments", this);
    auto* commentLayout = new QVBoxLayout(commentBox);
    comments_ = WithId(new QPlainTextEdit(commentBox), kMultiplexCommentsId);
    commentLayout->addWidget(comments_);
    right->addWidget(commentBox);

    auto* buttons = new QHBoxLayout();
    auto* ok = WithId(new QPushButton("OK", this), 1);
    cancel_ = WithId(new QPushButton("Cancel", this), 2);
    ok->setDefault(true);
    auto* help = WithId(new QPushButton("Help", this), kMultiplexHelpId);
    buttons->addStretch();
    for (QPushButton* button : {ok, cancel_, help})
        buttons->addWidget(button);
    outer->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &MultiplexDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &MultiplexDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kHelpContext); });
    connect(nameButton_, &QPushButton::clicked, this, &MultiplexDialog::OnBasebandName);
    list->SetNotifyHandler([this](ListNotification& note) {
        (void)ListViewNotify(this, note, kMultiplexListId, kMultiplexAddId, kMultiplexEditId, kMultiplexDeleteId,
                             kMaxMultiplexSubcarriers);
    });
    // Changes the user makes: textEdited and activated come from the user only.
    for (const FormField& field : fields_) {
        QWidget* control = ControlById(this, field.controlId);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setMaxLength(field.width);
            connect(edit, &QLineEdit::textEdited, this, [this, id = field.controlId] {
                (void)CheckControlForSemicolon(&ui_, this, id);
                modified_ = true;
            });
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            std::vector<std::string> texts;
            for (const CodedChoice& choice : field.choices)
                texts.emplace_back(choice.text);
            (void)ComboAddStrings(this, field.controlId, texts);
            connect(combo, &QComboBox::activated, this, [this, id = field.controlId] {
                modified_ = true;
                if (id == kBasebandTypeId)
                    UpdateBasebandNameControls();
            });
        }
    }
}

std::string MultiplexDialog::FieldValue(const FormField& field) const
{
    QWidget* control = ControlById(this, field.controlId);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex() < 0 ? std::string() : FromQt(combo->currentText());
    return ControlText(this, field.controlId);
}

std::string MultiplexDialog::BasebandType() const
{
    auto* combo = qobject_cast<QComboBox*>(ControlById(this, kBasebandTypeId));
    return combo->currentIndex() < 0 ? std::string() : FromQt(combo->currentText());
}

bool MultiplexDialog::InitDialog()
{
    SetStatusText(&ui_, 2, "Initializing Multiplex/Modulation Information...");
    for (const char* title : {"SCO Number", "Data Type", "Modulation Sense", "Low Pass Filter Bandwidth",
                              "Low Pass Filter Type", "Measurement/Data Link Name"})
        (void)ListViewAddColumn(this, kMultiplexListId, 99, title);
    ListViewAutoSize(this, kMultiplexListId);

    GroupWorkFile group(FormatText("M-%d\\", number_));
    const GroupWorkFile::Load load = group.LoadFile(path_);
    if (load == GroupWorkFile::Load::Failed) {
        (void)DisplayErrorMessage(&ui_, 85, kCaptionVexaError, kIconExclamation, kGroupName);
        return false;
    }
    if (load == GroupWorkFile::Load::Missing)
        (void)DisplayErrorMessage(&ui_, -145, kCaptionVexa, kIconInformation, kGroupName);
    shown_ = ReadFormFields(group, fields_);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FormField& field = fields_[i];
        if (auto* combo = qobject_cast<QComboBox*>(ControlById(this, field.controlId)))
            combo->setCurrentIndex(combo->findText(ToQt(shown_[i])));
        else
            (void)SetControlText(this, field.controlId, shown_[i]);
    }
    auto* baseband = qobject_cast<QComboBox*>(ControlById(this, kBasebandTypeId));
    if (baseband->currentIndex() < 0) {
        baseband->setCurrentIndex(0);  // "PCM"
        if (load == GroupWorkFile::Load::Loaded) {
            (void)DisplayErrorMessage(&ui_, 300, kCaptionMultiplexReading, kIconInformation);
            modified_ = true;
        }
    }
    const std::string kind = LinkNameKind(BasebandType());
    if (!kind.empty())
        shownBasebandName_ = group.Text(kind == "MN" ? "BB\\MN" : "BB\\DLN", kMaxLinkName);
    nameButton_->setText(ToQt(shownBasebandName_));

    rows_ = ReadFormRows(group, "SI\\N", columns_, kMaxMultiplexSubcarriers);
    for (size_t i = 0; i < rows_.shown.size(); ++i) {
        const std::array<std::string, 6> texts = ShownSubcarrierRow(rows_.shown[i]);
        (void)ListViewAddRow(this, kMultiplexListId, -1, static_cast<std::uint32_t>(i + 1), 0, 0, texts[0].c_str(),
                             {texts[1].c_str(), texts[2].c_str(), texts[3].c_str(), texts[4].c_str(), texts[5].c_str()});
    }
    ListViewAutoSize(this, kMultiplexListId);
    (void)ListViewSelect(this, kMultiplexListId, 0);
    ListViewUpdateButtons(this, kMultiplexListId, kMultiplexAddId, kMultiplexEditId, kMultiplexDeleteId,
                          kMaxMultiplexSubcarriers);
    comments_->setPlainText(ToQt(group.Text("COM")));
    if (!rows_.unshown.empty())
        (void)DisplayMessage(&ui_,
                             "This group holds %d subcarriers; only the first %d are shown. The others are kept "
                             "unchanged and written after the rows shown.",
                             kCaptionVexaWarning, kIconInformation,
                             static_cast<int>(rows_.shown.size() + rows_.unshown.size()), kMaxMultiplexSubcarriers);
    UpdateBasebandNameControls();
    // Only changes after the load count as the user's.
    connect(comments_, &QPlainTextEdit::textChanged, this, [this] {
        (void)CheckControlForSemicolon(&ui_, this, kMultiplexCommentsId);
        modified_ = true;
    });
    SetStatusText(&ui_, 2, "Edit Multiplex/Modulation Information");
    return true;
}

void MultiplexDialog::UpdateBasebandNameControls()
{
    const std::string kind = LinkNameKind(BasebandType());
    nameBox_->setVisible(!kind.empty());
    nameButton_->setVisible(!kind.empty());
    nameBox_->setTitle(kind == "MN" ? "Measurement Name" : "Data Link Name");
}

bool MultiplexDialog::TakeLinkName(const std::string& oldName, const std::string& newName)
{
    // A name given where there was none names a link; it renames nothing.
    if (oldName.empty())
        return true;
    if (FindDataLink(&ui_, 'P', newName) > 0) {
        (void)DisplayErrorMessage(&ui_, 306, kCaptionVexaError, kIconExclamation, "Data Link");
        return false;
    }
    if (!RenameDataLink(&ui_, oldName, newName, true))
        return false;
    // The other groups have the new name: that cannot be taken back.
    cancel_->setEnabled(false);
    Globals().changed = true;
    return true;
}

void MultiplexDialog::OnBasebandName()
{
    const std::string old = FromQt(nameButton_->text());
    std::string text = old;
    if (!ui_.AskText("Enter Data Link Name", "Enter Data Link Name", text))
        return;
    text = text.substr(0, kMaxLinkName);
    if (text == old)
        return;
    if (text.find(';') != std::string::npos) {
        (void)DisplayErrorMessage(&ui_, 402, 139, kIconExclamation);
        return;
    }
    if (!TakeLinkName(old, text))
        return;
    nameButton_->setText(ToQt(text));
    modified_ = true;
}

bool MultiplexDialog::EditSubcarrierRow()
{
    const int row = ListViewSelection(this, kMultiplexListId);
    if (row < 0)
        return false;
    for (;;) {
        ListRowEditor editor(this, kMultiplexListId);
        editor.SetForbiddenChars(0, ";");
        editor.SetMaxLength(0, 5);
        editor.SetValueKind(1, kRowValueChoice);
        editor.SetChoiceArray(1, {"PCM", "ANAlog", "PAM", "OTHer"});
        editor.SetValueKind(2, kRowValueChoice);
        editor.SetChoiceArray(2, {"POSitive", "NEGative"});
        editor.SetForbiddenChars(3, ";");
        editor.SetMaxLength(3, 6);
        editor.SetValueKind(4, kRowValueChoice);
        editor.SetChoiceArray(4, SubcarrierFilterTypes(edition_));
        editor.SetForbiddenChars(5, ";");
        editor.SetMaxLength(5, kMaxLinkName);
        for (int field : {1, 2, 4})
            editor.SetRequired(field, true);
        if (editor.Run() != 1) {
            ListViewUpdateButtons(this, kMultiplexListId, kMultiplexAddId, kMultiplexEditId, kMultiplexDeleteId,
                                  kMaxMultiplexSubcarriers);
            return false;
        }
        std::string type;
        std::string name;
        (void)ListViewGetText(this, kMultiplexListId, row, 1, &type);
        (void)ListViewGetText(this, kMultiplexListId, row, 5, &name);
        const std::string old = editor.GetOriginalValue(5);
        if (LinkNameKind(type).empty())
            ListViewSetText(this, kMultiplexListId, row, 5, "");
        else if (!EqualNoCase(old, name) && !TakeLinkName(old, name)) {
            editor.RestoreListRow();
            continue;
        }
        break;
    }
    ListViewAutoSize(this, kMultiplexListId);
    ListViewUpdateButtons(this, kMultiplexListId, kMultiplexAddId, kMultiplexEditId, kMultiplexDeleteId,
                          kMaxMultiplexSubcarriers);
    return true;
}

void MultiplexDialog::OnListButton(int id)
{
    if (id == kMultiplexAddId) {
        if (ListViewCount(this, kMultiplexListId) >= kMaxMultiplexSubcarriers)
            return;
        const int row = ListViewAddRow(this, kMultiplexListId, -1, 0, 0, 0, "", {"", "", "", "", ""});
        (void)ListViewSelect(this, kMultiplexListId, row);
        if (EditSubcarrierRow()) {
            modified_ = true;
        } else {
            ListViewDeleteRow(this, kMultiplexListId, row);
            (void)ListViewSelect(this, kMultiplexListId, row - 1);
        }
    } else if (id == kMultiplexEditId) {
        if (EditSubcarrierRow())
            modified_ = true;
    } else if (id == kMultiplexDeleteId) {
        const int row = ListViewSelection(this, kMultiplexListId);
        if (row >= 0 && DisplayErrorMessage(&ui_, -83, kCaptionVexa, kButtonsYesNo | kIconQuestion) == Answer::Yes) {
            ListViewDeleteRow(this, kMultiplexListId, row);
            (void)ListViewSelect(this, kMultiplexListId, std::min(row, ListViewCount(this, kMultiplexListId) - 1));
            modified_ = true;
        }
    }
    ListViewUpdateButtons(this, kMultiplexListId, kMultiplexAddId, kMultiplexEditId, kMultiplexDeleteId,
                          kMaxMultiplexSubcarriers);
}

bool MultiplexDialog::SaveMultiplexModulation()
{
    GroupWorkFile group(FormatText("M-%d\\", number_));
    const GroupWorkFile::Load load = group.LoadFile(path_);
    if (load == GroupWorkFile::Load::Failed) {
        (void)DisplayErrorMessage(&ui_, 307, kCaptionVexa, kIconInformation);
        return false;
    }
    SetStatusText(&ui_, 2, "Saving Multiplex/Modulation Information...");
    if (load == GroupWorkFile::Load::Missing)
        group.SetText("ID", name_);  // a new group begins with the source's name
    std::vector<std::string> values;
    for (const FormField& field : fields_)
        values.push_back(FieldValue(field));
    WriteFormFields(group, fields_, shown_, values);

    // The baseband name, under the code its signal type takes.
    const size_t basebandField = 3;
    const std::string type = values[basebandField];
    const std::string name = FromQt(nameButton_->text());
    if (type.empty()) {
        (void)DisplayErrorMessage(&ui_, 301, kCaptionMultiplexReading, kIconInformation);
    } else if (type != shown_[basebandField] || name != shownBasebandName_) {
        const std::string kind = LinkNameKind(type);
        group.SetText("BB\\MN", kind == "MN" ? name : std::string(), kMaxLinkName);
        group.SetText("BB\\DLN", kind == "DLN" ? name : std::string(), kMaxLinkName);
    }

    const QTreeWidget* list = ListViewById(this, kMultiplexListId);
    std::vector<FormRow> rows;
    for (int row = 0; row < ListViewCount(this, kMultiplexListId); ++row) {
        std::array<std::string, 6> texts;
        for (int c = 0; c < 6; ++c)
            (void)ListViewGetText(this, kMultiplexListId, row, c, &texts[static_cast<size_t>(c)]);
        // A row as it was read keeps both its name commands.
        const std::uint32_t loaded = ListViewItemData(list, row);
        if (loaded >= 1 && loaded <= rows_.shown.size() && ShownSubcarrierRow(rows_.shown[loaded - 1]) == texts)
            rows.push_back(rows_.shown[loaded - 1]);
        else
            rows.push_back(SubcarrierRowFromShown(texts));
    }
    // The subcarrier count is stated even when it is 0 and the group never had one.
    WriteFormRows(group, "SI\\N", columns_, rows_, rows, true);
    group.SetText("COM", EditedLines(FromQt(MultiLineText(comments_)), group.Text("COM")));
    const bool saved = group.SaveFile(path_);
    SetStatusText(&ui_, 2, "");
    if (!saved) {
        (void)DisplayErrorMessage(&ui_, 307, kCaptionVexa, kIconInformation);
        return false;
    }
    Globals().changed = true;
    return true;
}

void MultiplexDialog::accept()
{
    if (!modified_) {
        done(0);
        return;
    }
    // A field holding ';', or a write that failed, keeps the dialog open with what the user entered.
    if (!RefuseSemicolonInFields(&ui_, this) && SaveMultiplexModulation())
        done(1);
}

void MultiplexDialog::reject()
{
    // After a name change that cannot be taken back, closing the window acts as OK.
    if (!cancel_->isEnabled()) {
        accept();
        return;
    }
    (void)ConfirmDiscardChanges(this, &ui_, 1, modified_);
}

bool EditMultiplexModulation(QWidget* owner, UserInteraction& ui, const std::string& sourceName)
{
    const int number = std::abs(FindDataSource(&ui, sourceName, 'M'));
    if (number < 1) {
        (void)DisplayErrorMessage(&ui, 303, kCaptionVexaError, kIconExclamation, "multiplex");
        return false;
    }
    MultiplexDialog dialog(owner, ui, sourceName, number);
    CenterWindow(&dialog, owner);
    if (!dialog.InitDialog())
        return false;
    const bool written = dialog.exec() == 1;
    SetStatusText(&ui, 2, "");
    return written;
}

}  // namespace vexa
