// src/conversion/ui/curve_options_dialog.cpp: the global curve fitting options.
#include "conversion/ui/curve_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "conversion/conversion_codes.h"
#include "conversion/graph_settings.h"
#include "document/app_globals.h"
#include "document/messages.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "toolkit/ui/qt_user_interaction.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr int kMsgInvalidBits = 405;
constexpr int kCaptionIllegalValue = 87;
constexpr int kMaxOrder = 10;

}  // namespace

CurveOptionsDialog::CurveOptionsDialog(IniFile& ini, UserInteraction& ui, QWidget* parent)
    : SettingsDialog(ui, "Global Curve Fitting Options", parent), ini_(ini)
{
    BuildLayout();
    InitDialog();
}

void CurveOptionsDialog::BuildLayout()
{
    setWindowTitle(QStringLiteral("Global Curve Fitting Options"));
    auto* plotting = new QGroupBox(QStringLiteral("Plotting Options"), this);
    allPoints_ = WithId(new QRadioButton(QStringLiteral("Plot all possible points, based upon measurement word size, "
                                                        "bitmask, and format."),
                                         plotting),
                        kIdCurveAllPoints);
    auto* note = new QLabel(QStringLiteral("When selected from the VEXA main menu, these measurement attributes are not "
                                           "available. In this case, plot all points assuming each measurement "
                                           "contains the following number of bits:"),
                            plotting);
    note->setWordWrap(true);
    bits_ = WithId(new QLineEdit(plotting), kIdCurveDefaultBits);
    pairsOnly_ = WithId(new QRadioButton(QStringLiteral("Plot only the EU values that were calculated from the "
                                                        "Telemetry Values in the Pair Sets listbox."),
                                         plotting),
                        kIdCurvePairsOnly);
    auto* plottingLayout = new QVBoxLayout(plotting);
    plottingLayout->addWidget(allPoints_);
    plottingLayout->addWidget(note);
    plottingLayout->addWidget(bits_);
    plottingLayout->addWidget(pairsOnly_);

    auto* best = new QGroupBox(QStringLiteral("Best Fit Options"), this);
    bestFit_ = WithId(new QCheckBox(QStringLiteral("Always Use Best Fit Solution"), best), kIdCurveUseBestFit);
    maxOrder_ = WithId(new QComboBox(best), kIdCurveMaxOrder);
    for (const char* entry : {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"})
        maxOrder_->addItem(QString::fromLatin1(entry));
    auto* bestLayout = new QGridLayout(best);
    bestLayout->addWidget(bestFit_, 0, 0, 1, 3);
    bestLayout->addWidget(new QLabel(QStringLiteral("Perform best fit calculations to:"), best), 1, 0);
    bestLayout->addWidget(maxOrder_, 1, 1);
    bestLayout->addWidget(new QLabel(QStringLiteral("order."), best), 1, 2);

    for (QRadioButton* radio : {allPoints_, pairsOnly_})
        connect(radio, &QAbstractButton::clicked, this, [this, radio] {
            allPoints_->setChecked(radio == allPoints_);
            pairsOnly_->setChecked(radio == pairsOnly_);
            changed_ = true;
        });
    connect(bestFit_, &QAbstractButton::clicked, this, [this] { changed_ = true; });
    connect(maxOrder_, &QComboBox::activated, this, [this] { changed_ = true; });
    connect(bits_, &QLineEdit::textEdited, this, [this] { changed_ = true; });

    QHBoxLayout* buttons = OkCancelRow();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plotting);
    layout->addWidget(best);
    layout->addLayout(buttons);
}

void CurveOptionsDialog::InitDialog()
{
    const AppGlobals& globals = Globals();
    allPoints_->setChecked(globals.curveAllPairs != 0);
    pairsOnly_->setChecked(globals.curveAllPairs == 0);
    bits_->setText(ToQt(FormatText("%d", ini_.GetInt(kSectionVexa, "CurveDefBits", 16))));
    bestFit_->setChecked(globals.useLsbfSolution != 0);
    maxOrder_->setCurrentIndex(std::clamp(globals.lsbfMaxOrder, 1, kMaxOrder) - 1);
    changed_ = false;
}

// Every value is checked before any is stored, so that a refused number of bits leaves the file as it was.
bool CurveOptionsDialog::ApplyDialog()
{
    const std::string bits = FromQt(bits_->text());
    if (LeadingInteger(bits) < 1) {
        (void)DisplayErrorMessage(&ui_, kMsgInvalidBits, kCaptionIllegalValue, kIconExclamation);
        return false;
    }
    AppGlobals& globals = Globals();
    globals.curveAllPairs = allPoints_->isChecked() ? 1 : 0;
    globals.useLsbfSolution = bestFit_->isChecked() ? 1 : 0;
    globals.lsbfMaxOrder = maxOrder_->currentIndex() + 1;
    bool ok = ini_.WriteText(kSectionVexa, "CurveAllPairs", globals.curveAllPairs ? "1" : "0");
    ok = ini_.WriteText(kSectionVexa, "CurveDefBits", bits) && ok;
    ok = ini_.WriteText(kSectionVexa, "UseLSBFSolution", globals.useLsbfSolution ? "1" : "0") && ok;
    ok = ini_.WriteText(kSectionVexa, "LSBFMaxOrder", FormatText("%d", globals.lsbfMaxOrder)) && ok;
    if (!Stored(ini_.Flush() && ok, ini_.Path()))
        return false;
    if (globals.curveAllPairs == 0)
        LoadGraphLimits(kSectionVexa, ini_.Path());
    return true;
}

int EditCurveOptions(QWidget* owner, UserInteraction& ui)
{
    IniFile ini(Globals().iniPath);
    CurveOptionsDialog dialog(ini, ui, owner);
    CenterWindow(&dialog, owner);
    return dialog.exec() == 1 ? 1 : 0;
}

}  // namespace vexa
