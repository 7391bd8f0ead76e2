// src/conversion/ui/eu_comment_options_dialog.cpp: the EU comment entries: listed, added, edited, deleted,
// enabled or disabled together, and stored whole on Ok.
#include "conversion/ui/eu_comment_options_dialog.h"

#include <utility>
#include <vector>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/eu_comments.h"
#include "document/app_globals.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr const char* kCaption = "EU Comment Field Options";
constexpr int kHelpTopic = 32;
constexpr int kMaxValueLength = 99;
enum Column { kColumnEnabled, kColumnInReports, kColumnText, kColumnDefault, kColumnCount };

}  // namespace

EuCommentOptionsDialog::EuCommentOptionsDialog(std::string ini, UserInteraction& ui, QWidget* parent)
    : SettingsDialog(ui, kCaption, parent), ini_(std::move(ini))
{
    BuildLayout();
    InitDialog();
}

void EuCommentOptionsDialog::BuildLayout()
{
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* group = new QGroupBox(QStringLiteral("The following strings will be part of the EU comment field:"), this);
    auto* list = new ListViewControl(group, kIdEuCommentList, kListSingleSelection | kListNoSortHeader);
    list->SetNotifyHandler([this](ListNotification& note) { OnListNotify(note); });
    const auto button = [this](const char* text, int id) {
        return WithId(new QPushButton(QString::fromLatin1(text), this), id);
    };
    QPushButton* enableAll = button("Enable All", kIdEuCommentEnableAll);
    QPushButton* disableAll = button("Disable All", kIdEuCommentDisableAll);
    QPushButton* add = button("Add", kIdEuCommentAdd);
    QPushButton* edit = button("Edit", kIdEuCommentEdit);
    QPushButton* remove = button("Delete", kIdEuCommentDelete);
    QPushButton* help = button("Help", kIdEuCommentHelp);
    QPushButton* cancel = button("Cancel", 2);
    QPushButton* ok = button("OK", 1);
    cancel->setDefault(true);
    connect(enableAll, &QPushButton::clicked, this, [this] { SetAllEnabled("Yes"); });
    connect(disableAll, &QPushButton::clicked, this, [this] { SetAllEnabled("No"); });
    connect(add, &QPushButton::clicked, this, [this] { (void)AddRow(); });
    connect(edit, &QPushButton::clicked, this, [this] { (void)EditRow(); });
    connect(remove, &QPushButton::clicked, this, [this] { (void)DeleteRow(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kHelpTopic); });
    connect(ok, &QPushButton::clicked, this, &EuCommentOptionsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &EuCommentOptionsDialog::reject);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list);
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* b : {enableAll, disableAll, add, edit, remove})
        listButtons->addWidget(b);
    listButtons->addStretch();
    groupLayout->addLayout(listButtons);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void EuCommentOptionsDialog::InitDialog()
{
    const char* titles[kColumnCount] = {"Enabled?", "Include In Reports?", "Text To Be Added To Comment",
                                        "Default Value"};
    for (int column = 0; column < kColumnCount; ++column)
        ListViewAddColumn(this, kIdEuCommentList, column, titles[column]);
    for (const EuCommentEntry& entry : ReadEuCommentEntries(ini_))
        ListViewAddRow(this, kIdEuCommentList, -1, 0, 0, 0, entry.enabled.c_str(),
                       {entry.inReports.c_str(), entry.text.c_str(), entry.defaultValue.c_str()});
    ListViewAutoSize(this, kIdEuCommentList);
    ListViewUpdateButtons(this, kIdEuCommentList, kIdEuCommentAdd, kIdEuCommentEdit, kIdEuCommentDelete, 0);
    changed_ = false;
}

void EuCommentOptionsDialog::OnListNotify(ListNotification& note)
{
    // A double click clicks Edit.
    (void)ListViewNotify(this, note, kIdEuCommentList, kIdEuCommentAdd, kIdEuCommentEdit, kIdEuCommentDelete, 0);
}

bool EuCommentOptionsDialog::EditSelectedRow()
{
    ListRowEditor editor(this, kIdEuCommentList);
    for (int column : {kColumnEnabled, kColumnInReports}) {
        editor.SetValueKind(column, kRowValueChoice);
        editor.SetChoices(column, "Yes\nNo");
    }
    for (int column : {kColumnText, kColumnDefault}) {
        editor.SetForbiddenChars(column, ";");
        editor.SetMaxLength(column, kMaxValueLength);
    }
    const bool confirmed = editor.Run() == 1;
    ListViewAutoSize(this, kIdEuCommentList);
    ListViewUpdateButtons(this, kIdEuCommentList, kIdEuCommentAdd, kIdEuCommentEdit, kIdEuCommentDelete, 0);
    return confirmed;
}

bool EuCommentOptionsDialog::AddRow()
{
    const int row = ListViewAddRow(this, kIdEuCommentList, -1, 0, 0, 0, "", {"", "", ""});
    if (row < 0)
        return false;
    ListViewSelect(this, kIdEuCommentList, row);
    if (!EditSelectedRow()) {
        ListViewTakeBackRow(this, kIdEuCommentList, row);
        ListViewUpdateButtons(this, kIdEuCommentList, kIdEuCommentAdd, kIdEuCommentEdit, kIdEuCommentDelete, 0);
        return false;
    }
    changed_ = true;
    return true;
}

bool EuCommentOptionsDialog::EditRow()
{
    if (!EditSelectedRow())
        return false;
    changed_ = true;
    return true;
}

bool EuCommentOptionsDialog::DeleteRow()
{
    const int row = ListViewSelection(this, kIdEuCommentList);
    if (row < 0)
        return false;
    if (ui_.ShowMessage("Delete EU Comment String", "Delete This Entry?", kButtonsYesNo | kIconQuestion) !=
        Answer::Yes)
        return false;
    ListViewDeleteRow(this, kIdEuCommentList, row);
    const int count = ListViewCount(this, kIdEuCommentList);
    if (count > 0)
        ListViewSelect(this, kIdEuCommentList, row < count ? row : count - 1);
    ListViewUpdateButtons(this, kIdEuCommentList, kIdEuCommentAdd, kIdEuCommentEdit, kIdEuCommentDelete, 0);
    changed_ = true;
    return true;
}

void EuCommentOptionsDialog::SetAllEnabled(const char* value)
{
    const int count = ListViewCount(this, kIdEuCommentList);
    if (count < 1)
        return;
    for (int row = 0; row < count; ++row)
        ListViewSetText(this, kIdEuCommentList, row, kColumnEnabled, value);
    changed_ = true;
}

bool EuCommentOptionsDialog::ApplyDialog()
{
    const int count = ListViewCount(this, kIdEuCommentList);
    std::vector<EuCommentEntry> entries(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        EuCommentEntry& entry = entries[static_cast<size_t>(row)];
        ListViewGetText(this, kIdEuCommentList, row, kColumnEnabled, &entry.enabled);
        ListViewGetText(this, kIdEuCommentList, row, kColumnInReports, &entry.inReports);
        ListViewGetText(this, kIdEuCommentList, row, kColumnText, &entry.text);
        ListViewGetText(this, kIdEuCommentList, row, kColumnDefault, &entry.defaultValue);
    }
    return Stored(StoreEuCommentEntries(ini_, entries), ini_);
}

int EditEuCommentOptions(QWidget* owner, UserInteraction& ui)
{
    EuCommentOptionsDialog dialog(Globals().iniPath, ui, owner);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
