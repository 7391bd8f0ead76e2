// src/pcm/ui/cell_creation_dialogs.cpp: the new-cell and new-subframe choices and the measurement
// definition options.
#include "pcm/ui/cell_creation_dialogs.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/app_globals.h"
#include "document/messages.h"
#include "pcm/cell_creation.h"
#include "pcm/id_counters.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/id_counter_dialog.h"
#include "pcm/ui/subframe_dialog.h"
#include "platform/ini_file.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kIdHelp = 55;
constexpr int kMsgSubframesDisabled = 233;
constexpr int kIdWordFrameOnly = 100;
constexpr int kIdAllMethods = 101;

// A dialog of buttons that end it with their ids (Cancel 0) and a Help button.
int RunChoice(QWidget* owner, UserInteraction& ui, const char* name, const char* caption, const char* text,
              const std::vector<std::pair<int, const char*>>& choices, int helpTopic, int disabled = 0)
{
    QDialog dialog(owner);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(QString::fromLatin1(caption));
    auto* column = new QVBoxLayout(&dialog);
    if (text != nullptr)
        column->addWidget(new QLabel(QString::fromLatin1(text), &dialog));
    for (const auto& [id, label] : choices) {
        auto* button = WithId(new QPushButton(QString::fromLatin1(label), &dialog), id);
        button->setEnabled(id != disabled);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, id = id] { dialog.done(id); });
        column->addWidget(button);
    }
    auto* row = new QHBoxLayout();
    auto* cancel = WithId(new QPushButton("Cancel", &dialog), 2);
    auto* help = WithId(new QPushButton("Help", &dialog), kIdHelp);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(0); });
    QObject::connect(help, &QPushButton::clicked, &dialog, [&ui, helpTopic] { ShowHelpTopic(&ui, helpTopic); });
    row->addWidget(cancel);
    row->addWidget(help);
    column->addLayout(row);
    CenterWindowAtCursor(&dialog);
    return dialog.exec();
}

}  // namespace

int ChooseNewCellKind(QWidget* owner, UserInteraction& ui, int fwp)
{
    if (const int kind = NewCellKindWithoutChoice(fwp))
        return kind;
    return RunChoice(owner, ui, "CREATE_NEW_CELL", "Create New PCM Object", nullptr,
                     {{kNewCellMeasurement, "Create New Measurement"},
                      {kNewCellAsyncFormat, "Create New Asynchronous Embedded or Data Merge Stream"}},
                     11);
}

int ChooseSubframeKind(QWidget* owner, UserInteraction& ui)
{
    const bool wordFrameOnly = ThePcmStream().createWdfrEntries;
    if (wordFrameOnly)
        (void)DisplayErrorMessage(&ui, kMsgSubframesDisabled, kCaptionVexa, kIconInformation);
    return RunChoice(owner, ui, "GET_NEW_SUBFRAME_TYPE", "Create New Subframe",
                     "Which type of subframe do you wish to create?",
                     {{kNewSubframeColumn, "Create Subframe"}, {kNewSubframeIdCounter, "Create ID Counter"}}, 20,
                     wordFrameOnly ? kNewSubframeColumn : 0);
}

int CreateSubcommutatedColumn(QWidget* owner, UserInteraction& ui, int fwp)
{
    if (!CanStartSubcommutatedColumn(&ui, fwp))
        return 0;
    const int kind = Globals().documentEdition < 2011 ? ChooseSubframeKind(owner, ui) : kNewSubframeIdCounter;
    if (kind == kNewSubframeIdCounter)
        return CreateIdCounter(owner, ui, fwp);
    if (kind != kNewSubframeColumn || !SelectIdCounter(&ui, fwp, nullptr, 0, 0, 1, 0))
        return 0;
    // The new column's definition is edited at once; Cancel takes the column back.
    const auto editCounter = [&ui](QWidget* dialog, int counterFwp) {
        return ShowIdCounterDialog(dialog, ui, counterFwp, false) == 1;
    };
    if (EditSubframeDefinition(owner, ui, -fwp, 1, editCounter) == 1)
        return 1;
    (void)DeleteSubframeDefinition(nullptr, fwp, true);
    return 0;
}

int ShowMeasurementDefinitionOptions(QWidget* owner, UserInteraction& ui, bool cancelAllowed)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("SHOWPCM_OPTIONS_DIALOG"));
    dialog.setWindowTitle(QStringLiteral("Measurement Definition Options"));
    auto* column = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox("Options", &dialog);
    auto* inside = new QVBoxLayout(group);
    auto* intro = new QLabel("When editing a 106-04 or later TMATS file, measurements can be defined using the "
                             "'Word/Frame' method of describing measurements, which was introduced in 106-04:",
                             group);
    intro->setWordWrap(true);
    inside->addWidget(intro);
    auto* wordFrame = WithId(
        new QRadioButton("Only allow measurements to be added using the 'Word/Frame' method, and do not generate "
                         "TMATS 'subframe definitions'.",
                         group),
        kIdWordFrameOnly);
    inside->addWidget(wordFrame);
    auto* note = new QLabel("(applicable only for new stream definitions, or when editing existing TMATS files that "
                            "have only 'Word/Frame' measurements defined, with no subframe definitions)",
                            group);
    note->setWordWrap(true);
    inside->addWidget(note);
    auto* all = WithId(new QRadioButton("Allow all methods of describing measurements, and do require that subframes "
                                        "be defined, when needed. (Note: Removed from TMATS in 106-11)",
                                        group),
                       kIdAllMethods);
    inside->addWidget(all);
    column->addWidget(group);
    auto* row = new QHBoxLayout();
    auto* ok = WithId(new QPushButton("Ok", &dialog), 1);
    auto* cancel = WithId(new QPushButton("Cancel", &dialog), 2);
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addLayout(row);

    IniFile ini(Globals().iniPath);
    const bool wordFrameChosen = ini.GetInt(kSectionVexa, kKeyWdFrCreation, 0) != 0;
    wordFrame->setChecked(wordFrameChosen);
    all->setChecked(!wordFrameChosen);
    cancel->setEnabled(cancelAllowed);
    bool chosen = false;
    QObject::connect(wordFrame, &QRadioButton::clicked, &dialog, [&chosen] { chosen = true; });
    QObject::connect(all, &QRadioButton::clicked, &dialog, [&chosen] { chosen = true; });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        if (chosen) {
            (void)ini.WriteText(kSectionVexa, kKeyWdFrCreation, wordFrame->isChecked() ? "1" : "0");
            DecideWdfrCreation(&dialog, ui);
        }
        dialog.done(chosen ? 1 : 0);
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog,
                     [&] { (void)ConfirmDiscardChanges(&dialog, &ui, 1, chosen); });
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

void DecideWdfrCreation(QWidget* owner, UserInteraction& ui)
{
    if (WdfrCreationNeedsChoice())
        (void)ShowMeasurementDefinitionOptions(owner, ui, false);
    SetWdfrCreationFromSetting();
}

}  // namespace vexa
