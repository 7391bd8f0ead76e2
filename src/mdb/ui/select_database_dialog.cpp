// src/mdb/ui/select_database_dialog.cpp: the database file and version dialog.
#include "mdb/ui/select_database_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "mdb/database_settings.h"
#include "platform/ini_file.h"
#include "toolkit/ui/file_dialogs.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

void FillDatabaseVersionCombo(QComboBox* list, int version)
{
    list->clear();
    for (const char* text : kDatabaseVersionTexts)
        list->addItem(QString::fromLatin1(text));
    list->setCurrentIndex(version >= 0 && version < list->count() ? version : -1);
}

SelectDatabaseDialog::SelectDatabaseDialog(AppGlobals& globals, IniFile& ini, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), globals_(globals), ini_(ini), ui_(ui)
{
    BuildLayout();
    InitDialog();
    connect(path_, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    connect(version_, &QComboBox::activated, this, &SelectDatabaseDialog::OnVersionChosen);
}

void SelectDatabaseDialog::BuildLayout()
{
    setWindowTitle(QStringLiteral("Select Measurement Database"));
    auto* current = new QGroupBox(QStringLiteral("Current Database In Use"), this);
    auto* currentLayout = new QHBoxLayout(current);
    path_ = WithId(new QLineEdit(current), kIdDatabasePath);
    path_->setMinimumWidth(360);
    auto* browse = WithId(new QPushButton(QStringLiteral("Browse"), current), kIdDatabaseBrowse);
    currentLayout->addWidget(path_);
    currentLayout->addWidget(browse);
    auto* versionGroup = new QGroupBox(QStringLiteral("MDB Version"), this);
    auto* versionLayout = new QVBoxLayout(versionGroup);
    version_ = WithId(new QComboBox(versionGroup), kIdDatabaseVersion);
    versionLayout->addWidget(version_);
    auto* ok = WithId(new QPushButton(QStringLiteral("Ok"), this), kIdDatabaseOk);
    auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), kIdDatabaseCancel);
    auto* help = WithId(new QPushButton(QStringLiteral("Help"), this), kIdDatabaseHelp);
    ok->setDefault(true);
    connect(browse, &QPushButton::clicked, this, &SelectDatabaseDialog::OnBrowse);
    connect(ok, &QPushButton::clicked, this, &SelectDatabaseDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SelectDatabaseDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kSelectDatabaseHelpTopic); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ok, cancel, help})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(current);
    layout->addWidget(versionGroup);
    layout->addLayout(buttons);
}

void SelectDatabaseDialog::InitDialog()
{
    SetPathField(path_, globals_.databasePath);
    FillDatabaseVersionCombo(version_, globals_.databaseVersion);
    shownVersion_ = version_->currentIndex();
    changed_ = false;
}

void SelectDatabaseDialog::OnVersionChosen(int index)
{
    if (index != shownVersion_)
        changed_ = true;
    shownVersion_ = index;
}

void SelectDatabaseDialog::OnBrowse()
{
    std::string path = globals_.databasePath;
    if (ChooseOpenFile(this, path, kChooseDatabaseTitle, kDatabaseFileFilter, 1,
                       kFilePathMustExist | kFileHideReadOnly) == 0 || path.empty())
        return;
    if (IsSameDatabasePath(path, globals_.databasePath))
        return;
    SetPathField(path_, path);
    changed_ = true;
}

void SelectDatabaseDialog::ApplyDialog()
{
    StoreDatabaseSelection(globals_, ini_, PathOfField(path_), version_->currentIndex());
    (void)ini_.Flush();
}

void SelectDatabaseDialog::accept()
{
    if (changed_)
        ApplyDialog();
    done(changed_ ? 1 : 0);
}

void SelectDatabaseDialog::reject()
{
    (void)ConfirmDiscardChanges(this, &ui_, kIdDatabaseOk, changed_);
}

int SelectMeasurementDatabase(QWidget* owner, UserInteraction& ui)
{
    IniFile ini(Globals().iniPath);
    SelectDatabaseDialog dialog(Globals(), ini, ui, owner);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
