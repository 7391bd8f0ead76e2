// src/conversion/ui/graph_attributes_dialog.cpp: the "Edit Plot Attributes" dialog over the graph settings.
#include "conversion/ui/graph_attributes_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "conversion/graph_settings.h"
#include "platform/text_format.h"
#include "toolkit/ui/list_row_editor.h"
#include "toolkit/ui/list_view_helpers.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

namespace {

constexpr const char* kPlotColumns[] = {"Plot #", "Color", "Line Style", "Line Width", "Symbol"};
enum PlotColumn { kColumnName, kColumnColor, kColumnStyle, kColumnWidth, kColumnSymbol };

QComboBox* MakeList(QWidget* parent, int id, const std::vector<std::string>& entries)
{
    auto* list = WithId(new QComboBox(parent), id);
    for (const std::string& entry : entries)
        list->addItem(ToQt(entry));
    return list;
}

std::vector<std::string> NumberTexts(int first, int last)
{
    std::vector<std::string> texts;
    for (int n = first; n <= last; ++n)
        texts.push_back(FormatText("%d", n));
    return texts;
}

std::vector<std::string> ColourNames()
{
    std::vector<std::string> names;
    for (const NamedGraphColor& colour : kGraphColors)
        names.emplace_back(colour.name);
    return names;
}

std::string JoinLines(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries)
        text += entry + "\n";
    return text;
}

}  // namespace

GraphAttributesDialog::GraphAttributesDialog(QWidget* owner, QWidget* graphWindow,
                                             const std::vector<std::string>& plotNames)
    : QDialog(owner), graphWindow_(graphWindow), plotNames_(plotNames), ui_(this)
{
    setWindowTitle(QStringLiteral("Edit Plot Attributes"));
    BuildLayout();
    InitDialog();
    CenterWindowOnScreen(this);
    for (QComboBox* list : {method_, borderColor_, borderWidth_, printing_, xPrecision_, yPrecision_, xDivisions_,
                            yDivisions_})
        connect(list, &QComboBox::activated, this, &GraphAttributesDialog::MarkDirty);
    connect(method_, &QComboBox::activated, this, &GraphAttributesDialog::EnableGraphLimitFields);
    for (QLineEdit* edit : limits_)
        connect(edit, &QLineEdit::textEdited, this, &GraphAttributesDialog::MarkDirty);
    connect(ok_, &QPushButton::clicked, this, &GraphAttributesDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &GraphAttributesDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &GraphAttributesDialog::OnApply);
    plots_->SetNotifyHandler([this](ListNotification& note) { OnListNotify(note); });
}

void GraphAttributesDialog::BuildLayout()
{
    auto* graphBox = new QGroupBox(QStringLiteral("Graph Attributes"), this);
    auto* graphGrid = new QGridLayout(graphBox);
    borderColor_ = MakeList(graphBox, kGraphBorderColorId, ColourNames());
    borderWidth_ = MakeList(graphBox, kGraphBorderWidthId, NumberTexts(1, 7));
    xPrecision_ = MakeList(graphBox, kGraphXPrecisionId, NumberTexts(0, 8));
    yPrecision_ = MakeList(graphBox, kGraphYPrecisionId, NumberTexts(0, 8));
    xDivisions_ = MakeList(graphBox, kGraphXDivisionsId, NumberTexts(0, 9));
    yDivisions_ = MakeList(graphBox, kGraphYDivisionsId, NumberTexts(0, 9));
    const std::pair<const char*, QComboBox*> graphRows[] = {
        {"Border:", borderColor_},        {"Border Width:", borderWidth_}, {"X Label Precision:", xPrecision_},
        {"Y Label Precision:", yPrecision_}, {"X Divisions:", xDivisions_}, {"Y Divisions:", yDivisions_}};
    int row = 0;
    for (const auto& [label, list] : graphRows) {
        graphGrid->addWidget(new QLabel(QString::fromLatin1(label), graphBox), row, 0);
        graphGrid->addWidget(list, row++, 1);
    }

    auto* scalingBox = new QGroupBox(QStringLiteral("Plot Scaling Method"), this);
    auto* scalingGrid = new QGridLayout(scalingBox);
    method_ = MakeList(scalingBox, kGraphMethodId, {std::begin(kScalingMethodNames), std::end(kScalingMethodNames)});
    scalingGrid->addWidget(method_, 0, 0, 1, 4);
    const char* limitLabels[] = {"Min X:", "Max X:", "Min Y:", "Max Y:"};
    for (int i = 0; i < 4; ++i) {
        limits_[i] = WithId(new QLineEdit(scalingBox), kGraphMinXId + i);
        scalingGrid->addWidget(new QLabel(QString::fromLatin1(limitLabels[i]), scalingBox), 1 + i / 2, (i % 2) * 2);
        scalingGrid->addWidget(limits_[i], 1 + i / 2, (i % 2) * 2 + 1);
    }

    auto* dataBox = new QGroupBox(QStringLiteral("Data Attributes (double-click to edit)"), this);
    auto* dataLayout = new QVBoxLayout(dataBox);
    plots_ = new ListViewControl(dataBox, kGraphPlotListId, kListSingleSelection | kListNoSortHeader);
    dataLayout->addWidget(plots_);

    auto* printBox = new QGroupBox(QStringLiteral("If Printing Graphs:"), this);
    auto* printLayout = new QVBoxLayout(printBox);
    printing_ = MakeList(printBox, kGraphPrintingId, {std::begin(kPrintingNames), std::end(kPrintingNames)});
    printLayout->addWidget(printing_);

    ok_ = WithId(new QPushButton(QStringLiteral("OK"), this), 1);
    cancel_ = WithId(new QPushButton(QStringLiteral("Cancel"), this), 2);
    apply_ = WithId(new QPushButton(QStringLiteral("Apply"), this), kGraphApplyId);
    ok_->setDefault(true);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {ok_, cancel_, apply_})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(graphBox, 0, 0);
    grid->addWidget(dataBox, 0, 1, 1, 2);
    grid->addWidget(scalingBox, 1, 0);
    grid->addWidget(printBox, 1, 1, Qt::AlignTop);
    grid->addLayout(buttons, 1, 2);
    grid->setColumnStretch(1, 1);
}

void GraphAttributesDialog::InitDialog()
{
    const GraphSettings& settings = TheGraphSettings();
    const GraphAttributeTexts texts = GraphAttributesToTexts(settings, plotNames_);
    ShowGraphLimits();
    for (int column = 0; column < 5; ++column)
        ListViewAddColumn(this, kGraphPlotListId, column, kPlotColumns[column]);
    method_->setCurrentIndex(texts.method);
    printing_->setCurrentIndex(texts.printing);
    borderWidth_->setCurrentIndex(texts.borderWidth);
    xPrecision_->setCurrentIndex(texts.xPrecision);
    yPrecision_->setCurrentIndex(texts.yPrecision);
    xDivisions_->setCurrentIndex(texts.xDivisions);
    yDivisions_->setCurrentIndex(texts.yDivisions);
    borderColor_->setCurrentIndex(borderColor_->findText(ToQt(texts.borderColor)));  // -1: none of the table
    EnableGraphLimitFields();
    for (const PlotRowTexts& row : texts.rows)
        ListViewAddRow(this, kGraphPlotListId, -1, 0, 0, 0, row.name.c_str(),
                       {row.color.c_str(), row.style.c_str(), row.width.c_str(), row.symbol.c_str()});
    ListViewAutoSize(this, kGraphPlotListId);
    ListViewSelect(this, kGraphPlotListId, 0);
    apply_->setEnabled(false);
    apply_->setVisible(graphWindow_ != nullptr);
    dirty_ = changed_ = false;
}

void GraphAttributesDialog::ShowGraphLimits()
{
    const GraphSettings& s = TheGraphSettings();
    const double values[] = {s.minX, s.maxX, s.minY, s.maxY};
    for (int i = 0; i < 4; ++i)
        limits_[i]->setText(ToQt(GraphLimitText(values[i], i < 2 ? s.look.xPrecision : s.look.yPrecision)));
}

void GraphAttributesDialog::EnableGraphLimitFields()
{
    const int method = method_->currentIndex();
    for (int i = 0; i < 4; ++i)
        limits_[i]->setEnabled(GraphLimitsUsed(method, i >= 2));
}

void GraphAttributesDialog::MarkDirty()
{
    dirty_ = changed_ = true;
    if (graphWindow_)
        apply_->setEnabled(true);
}

GraphAttributeTexts GraphAttributesDialog::CollectTexts() const
{
    GraphAttributeTexts texts;
    texts.method = method_->currentIndex();
    texts.minX = FromQt(limits_[0]->text());
    texts.maxX = FromQt(limits_[1]->text());
    texts.minY = FromQt(limits_[2]->text());
    texts.maxY = FromQt(limits_[3]->text());
    texts.printing = printing_->currentIndex();
    texts.borderWidth = borderWidth_->currentIndex();
    texts.xPrecision = xPrecision_->currentIndex();
    texts.yPrecision = yPrecision_->currentIndex();
    texts.xDivisions = xDivisions_->currentIndex();
    texts.yDivisions = yDivisions_->currentIndex();
    texts.borderColor = FromQt(borderColor_->currentText());
    for (int row = 0; row < ListViewCount(this, kGraphPlotListId); ++row)
        texts.rows.push_back(RowTexts(row));
    return texts;
}

PlotRowTexts GraphAttributesDialog::RowTexts(int row) const
{
    std::string cells[5];
    for (int column = 0; column < 5; ++column)
        ListViewGetText(this, kGraphPlotListId, row, column, &cells[column]);
    return {cells[0], cells[1], cells[2], cells[3], cells[4]};
}

void GraphAttributesDialog::SetRowTexts(int row, const PlotRowTexts& texts)
{
    const std::string* cells[] = {&texts.name, &texts.color, &texts.style, &texts.width, &texts.symbol};
    for (int column = 0; column < 5; ++column)
        ListViewSetText(this, kGraphPlotListId, row, column, *cells[column]);
}

void GraphAttributesDialog::OnApply()
{
    apply_->setEnabled(false);
    (void)ApplyGraphAttributes(&ui_, CollectTexts(), TheGraphSettings());  // a refusal has said why
    if (graphWindow_)
        graphWindow_->repaint();
    ShowGraphLimits();
    dirty_ = false;
}

void GraphAttributesDialog::OnListNotify(ListNotification& note)
{
    const int row = ListViewNotify(this, note, kGraphPlotListId, 0, 0, 0, 0);
    if (note.code == ListNotifyCode::DoubleClick && row >= 0 && EditPlotRow(row))
        MarkDirty();
}

bool GraphAttributesDialog::EditPlotRow(int row)
{
    if (row < 0 || row >= ListViewCount(this, kGraphPlotListId))
        return false;
    ListViewSelect(this, kGraphPlotListId, row);
    const PlotRowTexts before = RowTexts(row);
    std::vector<std::string> styles;
    for (const NamedLineStyle& style : kGraphLineStyles)
        styles.emplace_back(style.name);
    const std::string choices[] = {JoinLines(ColourNames()), JoinLines(styles), JoinLines(NumberTexts(1, 8)),
                                   JoinLines({std::begin(kGraphSymbolNames), std::end(kGraphSymbolNames)})};
    for (;;) {
        ListRowEditor editor(this, kGraphPlotListId);
        editor.SetReadOnly(kColumnName);
        for (int column = kColumnColor; column <= kColumnSymbol; ++column) {
            editor.SetValueKind(column, kRowValueChoice);
            editor.SetChoices(column, choices[column - 1]);
        }
        if (editor.Run() != 1) {
            SetRowTexts(row, before);
            return false;
        }
        PlotRowTexts edited = RowTexts(row);
        const PlotRowEditCheck check = CheckPlotRowEdit(before, edited);
        if (check == PlotRowEditCheck::Refuse) {
            ShowMessage(&ui_, kPlotRowEditCaption, std::string(kPlotRowIncompatible) + kPlotRowRefused,
                        kButtonsOk | kIconInformation);
            continue;
        }
        if (check == PlotRowEditCheck::OfferWidthOne || check == PlotRowEditCheck::OfferSolid) {
            const bool widthOne = check == PlotRowEditCheck::OfferWidthOne;
            const Answer answer =
                ShowMessage(&ui_, kPlotRowEditCaption,
                            std::string(kPlotRowIncompatible) + (widthOne ? kPlotRowOfferWidthOne : kPlotRowOfferSolid),
                            kButtonsYesNoCancel | kIconInformation);
            if (answer == Answer::No)
                continue;
            if (answer != Answer::Yes) {
                SetRowTexts(row, before);
                return false;
            }
            (widthOne ? edited.width : edited.style) = widthOne ? "1" : "Solid";
            SetRowTexts(row, edited);
        }
        ListViewAutoSize(this, kGraphPlotListId);
        return true;
    }
}

void GraphAttributesDialog::accept()
{
    if (dirty_ && !ApplyGraphAttributes(&ui_, CollectTexts(), TheGraphSettings()))
        return;  // the refusal has said why
    dirty_ = false;
    done(changed_ ? 1 : 0);
}

void GraphAttributesDialog::reject()
{
    if (dirty_ &&
        ShowMessage(&ui_, "Save Changes?",
                    "Items have changed. If you cancel, these items will not take effect.\n\nDo you really want to cancel?",
                    kButtonsYesNo | kIconQuestion) != Answer::Yes)
        return;
    done(0);
}

bool EditGraphAttributes(QWidget* owner, QWidget* graphWindow, int plots, const char* names)
{
    GraphAttributesDialog dialog(owner, graphWindow, PlotRowNames(plots, names != nullptr ? names : ""));
    const bool changed = dialog.exec() == 1;
    if (changed && graphWindow != nullptr)
        graphWindow->update();
    return changed;
}

}  // namespace vexa
