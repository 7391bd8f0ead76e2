// src/pcm/ui/subframe_dialog.h: the Subframe Definition dialog and its supercommutation side window.
#pragma once

#include <functional>

#include <QDialog>

#include "pcm/pcm_stream.h"
#include "platform/user_interaction.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vexa {

/// Control ids of the dialog and its side window.
inline constexpr int kSubframeNameId = 308;
inline constexpr int kSupercomChoiceId = 309;
inline constexpr int kSupercomCountId = 310;
inline constexpr int kLocationDefinitionId = 312;
inline constexpr int kSubframeDepthId = 313;
inline constexpr int kEditIdCounterId = 314;
inline constexpr int kSubframeIdCounterId = 316;
inline constexpr int kSupercomIntervalId = 317;
inline constexpr int kSupercomIntervalLabelId = 318;
inline constexpr int kEveryLocationListId = 806;
inline constexpr int kSubframeDeleteId = 802;

/// The modeless "SuperComWindow" beside the dialog: location definition, number of locations, interval,
/// and for "EL" the list of every location (one frame word position per line).
class SuperComWindow : public QDialog {
    Q_OBJECT
public:
    SuperComWindow(const SubframeDefinition& record, const std::string& subframeName, QWidget* owner);
    /// "FI" or "EL".
    [[nodiscard]] std::string LocationDefinition() const;
    [[nodiscard]] std::string Count() const;
    [[nodiscard]] std::string Interval() const;
    /// The every-location list as numbers; lines that are no number count as 0 (refused by the checks).
    [[nodiscard]] std::vector<int> EveryLocation() const;

signals:
    void edited();

private:
    void ShowKind(bool everyLocation);

    QComboBox* kind_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLabel* intervalLabel_ = nullptr;
    QLineEdit* interval_ = nullptr;
    QPlainTextEdit* every_ = nullptr;
};

class SubframeDialog : public QDialog {
    Q_OBJECT
public:
    /// |mode|: 0 edit, 1 edit with "Edit ID Counter", 2 new, 3 new with "Edit ID Counter".
    SubframeDialog(UserInteraction& ui, int position, int mode, QWidget* parent);
    [[nodiscard]] SuperComWindow* SideWindow() const { return side_; }
    /// Runs the "Edit ID Counter" button; answers true when the ID counter changed.
    std::function<bool(QWidget* owner, int idCounterFwp)> editIdCounter;

    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    void InitDialog();
    void OnSupercomChosen();
    void OpenSideWindow();
    void CloseSideWindow();
    [[nodiscard]] bool ApplyDialog();
    [[nodiscard]] bool SaveDefinition();

    UserInteraction& ui_;
    int position_;
    int mode_;
    bool changed_ = false;
    QLineEdit* name_ = nullptr;
    QComboBox* supercom_ = nullptr;
    QComboBox* depth_ = nullptr;
    QComboBox* idCounter_ = nullptr;
    QPushButton* editIdCounter_ = nullptr;
    QPushButton* delete_ = nullptr;
    SuperComWindow* side_ = nullptr;
};

/// Edits the subframe of column |position| (negative: a new definition at |position|); |flag| enables
/// "Edit ID Counter". Answers 1 when the definition was saved or deleted, else 0.
int EditSubframeDefinition(QWidget* owner, UserInteraction& ui, int position, int flag,
                           const std::function<bool(QWidget*, int)>& editIdCounter = {});

}  // namespace vexa
