// src/mdb/ui/database_update_dialog.cpp: the update of the stream from the database, and its save into it.
#include "mdb/ui/database_update_dialog.h"

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "mdb/ui/select_database_dialog.h"
#include "platform/ini_file.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

DatabaseUpdateDialog::DatabaseUpdateDialog(UserInteraction& ui, QWidget* parent) : QDialog(parent), ui_(ui)
{
    setWindowTitle(QStringLiteral("Update All Measurements From Database"));
    auto* items = new QGroupBox(QStringLiteral("Select Items To Be Updated"), this);
    auto* grid = new QGridLayout(items);
    const UpdateChoices stored = Globals().iniPath.empty() ? UpdateChoices{} : LoadUpdateChoices(IniFile(Globals().iniPath));
    for (int position = 0; MdbUpdateBoxId(position) != 0; ++position) {
        auto* box = WithId(new QCheckBox(QString::fromLatin1(MdbUpdateBoxCaption(position)), items), MdbUpdateBoxId(position));
        box->setChecked(stored[static_cast<size_t>(position)]);
        connect(box, &QCheckBox::toggled, this, &DatabaseUpdateDialog::EnableOk);
        grid->addWidget(box, position % 12, position / 12);
        boxes_[static_cast<size_t>(position)] = box;
    }
    auto* current = new QGroupBox(QStringLiteral("Current Database In Use"), this);
    auto* currentLayout = new QVBoxLayout(current);
    path_ = WithId(new QPushButton(PathToQt(Globals().databasePath), current), kIdUpdateDatabasePath);
    currentLayout->addWidget(path_);
    auto* selectAll = WithId(new QPushButton(QStringLiteral("Select All"), this), kIdUpdateSelectAll);
    auto* clearAll = WithId(new QPushButton(QStringLiteral("Clear All"), this), kIdUpdateClearAll);
    ok_ = WithId(new QPushButton(QStringLiteral("OK"), this), 1);
    auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), 2);
    auto* help = WithId(new QPushButton(QStringLiteral("Help"), this), 55);
    ok_->setDefault(true);
    connect(selectAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(ok_, &QPushButton::clicked, this, &DatabaseUpdateDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DatabaseUpdateDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(&ui_, kUpdateHelpTopic); });
    connect(path_, &QPushButton::clicked, this, [this] {
        if (SelectMeasurementDatabase(this, ui_) == 1)
            path_->setText(PathToQt(Globals().databasePath));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectAll);
    buttons->addWidget(clearAll);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(items);
    layout->addWidget(current);
    layout->addLayout(buttons);
    EnableOk();
}

UpdateChoices DatabaseUpdateDialog::Choices() const
{
    UpdateChoices choices{};
    for (size_t i = 0; i < boxes_.size(); ++i)
        choices[i] = boxes_[i]->isChecked();
    return choices;
}

void DatabaseUpdateDialog::SetAll(bool checked)
{
    for (QCheckBox* box : boxes_)
        box->setChecked(checked);
    EnableOk();
}

void DatabaseUpdateDialog::EnableOk()
{
    const UpdateChoices choices = Choices();
    ok_->setEnabled(std::find(choices.begin(), choices.end(), true) != choices.end());
}

void DatabaseUpdateDialog::StoreChoices() const
{
    if (Globals().iniPath.empty())
        return;
    IniFile ini(Globals().iniPath);
    SaveUpdateChoices(ini, Choices());
}

void DatabaseUpdateDialog::accept()
{
    StoreChoices();
    std::unique_ptr<BusyScope> busy;
    const AppGlobals& globals = Globals();
    const StreamUpdateCounts counts =
        ApplyDatabaseToStream(&ui_, Choices(), globals.databaseVersion, globals.databasePath, [this, &busy](bool open) {
            busy.reset();
            if (open)
                busy = std::make_unique<BusyScope>(this, 1, false);
        });
    done(counts.changed ? 1 : 0);
}

void DatabaseUpdateDialog::reject()
{
    StoreChoices();
    done(0);
}

int UpdateMeasurementsFromDatabase(QWidget* owner, UserInteraction& ui)
{
    DatabaseUpdateDialog dialog(ui, owner);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

void SaveStreamMeasurementsToDatabase(QWidget* owner, UserInteraction& ui)
{
    const AppGlobals& globals = Globals();
    std::unique_ptr<BusyScope> busy;
    SaveMeasurementsToDatabase(&ui, globals.databaseVersion, globals.databasePath, [owner, &busy](bool open) {
        busy.reset();
        if (!open)
            return;
        busy = std::make_unique<BusyScope>(owner, 1, false);
        SetCancelWindowTitle(owner, "Saving Measurements");
    });
}

}  // namespace vexa
