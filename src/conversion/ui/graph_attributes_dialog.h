// src/conversion/ui/graph_attributes_dialog.h: the "Edit Plot Attributes" dialog over the graph settings.
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "conversion/graph_attributes.h"
#include "toolkit/ui/qt_user_interaction.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vexa {

class ListViewControl;
struct ListNotification;

/// Control ids of the dialog (objectName "id<N>").
inline constexpr int kGraphMethodId = 10;
inline constexpr int kGraphMinXId = 11;
inline constexpr int kGraphMaxXId = 12;
inline constexpr int kGraphMinYId = 13;
inline constexpr int kGraphMaxYId = 14;
inline constexpr int kGraphBorderColorId = 15;
inline constexpr int kGraphBorderWidthId = 16;
inline constexpr int kGraphPrintingId = 17;
inline constexpr int kGraphXPrecisionId = 18;
inline constexpr int kGraphYPrecisionId = 19;
inline constexpr int kGraphXDivisionsId = 20;
inline constexpr int kGraphYDivisionsId = 21;
inline constexpr int kGraphApplyId = 22;
inline constexpr int kGraphPlotListId = 23;

/// The dialog of one EditGraphAttributes run. OK applies what is not applied yet and ends with 1 when
/// anything was changed; Cancel asks first when there are edits not applied and ends with 0 (values
/// applied before stay in the settings). Apply, shown only with a graph window, applies and repaints it.
class GraphAttributesDialog : public QDialog {
    Q_OBJECT
public:
    GraphAttributesDialog(QWidget* owner, QWidget* graphWindow, const std::vector<std::string>& plotNames);

    /// Edits the plot row |row| in the row editor with the line style and width rule; true when the row
    /// was changed.
    bool EditPlotRow(int row);

public slots:
    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    void InitDialog();
    void ShowGraphLimits();
    void EnableGraphLimitFields();
    void MarkDirty();
    void OnApply();
    void OnListNotify(ListNotification& note);
    [[nodiscard]] GraphAttributeTexts CollectTexts() const;
    [[nodiscard]] PlotRowTexts RowTexts(int row) const;
    void SetRowTexts(int row, const PlotRowTexts& texts);

    QPointer<QWidget> graphWindow_;
    std::vector<std::string> plotNames_;
    QtUserInteraction ui_;
    bool dirty_ = false;
    bool changed_ = false;
    QComboBox* method_ = nullptr;
    QLineEdit* limits_[4] = {};  // min X, max X, min Y, max Y
    QComboBox* borderColor_ = nullptr;
    QComboBox* borderWidth_ = nullptr;
    QComboBox* printing_ = nullptr;
    QComboBox* xPrecision_ = nullptr;
    QComboBox* yPrecision_ = nullptr;
    QComboBox* xDivisions_ = nullptr;
    QComboBox* yDivisions_ = nullptr;
    ListViewControl* plots_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
};

/// Edits the graph settings for the graph drawn in |graphWindow| (none: no Apply button) with |plots|
/// plot rows (cut to 0..10) named "1", "2", ... or by the lines of |names|. True when the user ended
/// with OK after changing something; the window is then repainted. The caller saves the settings.
bool EditGraphAttributes(QWidget* owner, QWidget* graphWindow, int plots, const char* names);

}  // namespace vexa
