// src/conversion/ui/update_options_dialog.cpp: the EU update file: on or off, its path, append or overwrite.
#include "conversion/ui/update_options_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "platform/ini_file.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kMaxPathLength = 259;

// Two radio buttons checked by the dialog's own rule: a click checks the one clicked alone.
void PairRadios(QRadioButton* first, QRadioButton* second, bool& changed)
{
    QObject::connect(first, &QAbstractButton::clicked, first, [first, second, &changed] {
        first->setChecked(true);
        second->setChecked(false);
        changed = true;
    });
    QObject::connect(second, &QAbstractButton::clicked, second, [first, second, &changed] {
        second->setChecked(true);
        first->setChecked(false);
        changed = true;
    });
}

}  // namespace

UpdateOptionsDialog::UpdateOptionsDialog(IniFile& ini, UserInteraction& ui, QWidget* parent)
    : SettingsDialog(ui, "VEXA-Update Options", parent), ini_(ini)
{
    BuildLayout();
    InitDialog();
    PairRadios(enable_, disable_, changed_);
    PairRadios(append_, overwrite_, changed_);
    connect(path_, &QLineEdit::textEdited, this, [this] { changed_ = true; });
}

void UpdateOptionsDialog::BuildLayout()
{
    setWindowTitle(QStringLiteral("VEXA-Update Options"));
    auto* group = new QGroupBox(QStringLiteral("Options"), this);
    auto* about = new QLabel(QStringLiteral(
        "When enabled, Vexa-9 will append EU conversion changes to an 'VEXA-Update' Conversion File, for any "
        "measurement that is defined as a Coefficient or Pair Set, and has been modified."), group);
    auto* use = new QLabel(QStringLiteral(
        "This allows you to use VEXA-Update to modify another TMATS file with the same EU information that was "
        "changed during this session."), group);
    about->setWordWrap(true);
    use->setWordWrap(true);
    enable_ = WithId(new QRadioButton(QStringLiteral("Enable"), group), kIdUpdateEnable);
    disable_ = WithId(new QRadioButton(QStringLiteral("Disable"), group), kIdUpdateDisable);
    path_ = WithId(new QLineEdit(group), kIdUpdatePath);
    path_->setMaxLength(kMaxPathLength);
    auto* browse = WithId(new QPushButton(QStringLiteral("Browse"), group), kIdUpdateBrowse);
    connect(browse, &QPushButton::clicked, this, &UpdateOptionsDialog::OnBrowse);
    append_ = WithId(new QRadioButton(QStringLiteral("Always Append"), group), kIdUpdateAppend);
    overwrite_ = WithId(new QRadioButton(QStringLiteral("Always Overwrite"), group), kIdUpdateOverwrite);
    for (QRadioButton* radio : {enable_, disable_, append_, overwrite_})
        radio->setAutoExclusive(false);  // two pairs in one group: each pair is kept by the dialog's own rule
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(about);
    groupLayout->addWidget(use);
    auto* onOff = new QHBoxLayout;
    onOff->addWidget(enable_);
    onOff->addWidget(disable_);
    onOff->addStretch();
    groupLayout->addLayout(onOff);
    groupLayout->addWidget(new QLabel(QStringLiteral("VEXA-Update File:"), group));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(browse);
    groupLayout->addLayout(pathRow);
    groupLayout->addWidget(new QLabel(QStringLiteral("File Creation Options:"), group));
    auto* mode = new QHBoxLayout;
    mode->addWidget(append_);
    mode->addWidget(overwrite_);
    mode->addStretch();
    groupLayout->addLayout(mode);
    QHBoxLayout* buttons = OkCancelRow();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void UpdateOptionsDialog::InitDialog()
{
    const bool enabled = ini_.GetInt(kSectionVexa, "EnableUpd", 0) != 0;
    enable_->setChecked(enabled);
    disable_->setChecked(!enabled);
    SetPathField(path_, ini_.GetText(kSectionVexa, "UpdPath", ""));
    const bool append = ini_.GetInt(kSectionVexa, "UpdAppend", 1) != 0;
    append_->setChecked(append);
    overwrite_->setChecked(!append);
    changed_ = false;
}

void UpdateOptionsDialog::OnBrowse()
{
    std::string path = PathOfField(path_);
    if (ChooseOpenFile(this, path, "Enter New VEXA-Update Pathname", "All Files (*.*)\n*.*\n", 1,
                       kFilePathMustExist) == 0)
        return;
    SetPathField(path_, path);
    changed_ = true;
}

bool UpdateOptionsDialog::ApplyDialog()
{
    // Written back as stored unless edited: a stored path Qt cannot show keeps its bytes.
    const std::string path = PathOfField(path_);
    bool ok = path.empty() ? ini_.DeleteKey(kSectionVexa, "UpdPath") : ini_.WriteText(kSectionVexa, "UpdPath", path);
    ok = ini_.WriteText(kSectionVexa, "EnableUpd", enable_->isChecked() ? "1" : "0") && ok;
    ok = ini_.WriteText(kSectionVexa, "UpdAppend", append_->isChecked() ? "1" : "0") && ok;
    return Stored(ini_.Flush() && ok, ini_.Path());
}

int EditUpdateOptions(QWidget* owner, UserInteraction& ui)
{
    IniFile ini(Globals().iniPath);
    UpdateOptionsDialog dialog(ini, ui, owner);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
