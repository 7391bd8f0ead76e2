// src/groups/ui/multiplex_dialog.h: the multiplex/modulation editor of a data source's M group.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "groups/group_form.h"
#include "platform/user_interaction.h"

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace vexa {

// Control ids (objectName "id<N>") beyond those of the fields.
inline constexpr int kBasebandNameBoxId = 323;
inline constexpr int kBasebandNameButtonId = 330;
inline constexpr int kMultiplexListId = 326;
inline constexpr int kMultiplexAddId = 800;
inline constexpr int kMultiplexEditId = 801;
inline constexpr int kMultiplexDeleteId = 802;
inline constexpr int kMultiplexCommentsId = 807;
inline constexpr int kMultiplexHelpId = 55;

/// The "Multiplex/Modulation - Data Source: <name>" dialog over the M group of source |sourceName| (a new
/// group under the first free number when it has none). True when OK wrote the group (the document is
/// then marked changed). Commands the dialog does not show are kept.
bool EditMultiplexModulation(QWidget* owner, UserInteraction& ui, const std::string& sourceName);

class MultiplexDialog : public QDialog {
    Q_OBJECT
public:
    MultiplexDialog(QWidget* owner, UserInteraction& ui, std::string sourceName, int number);

    /// Fills the dialog from the work file; false when it could not be read (reported).
    bool InitDialog();

    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    void UpdateBasebandNameControls();
    void OnBasebandName();
    void OnListButton(int id);
    bool EditSubcarrierRow();
    [[nodiscard]] bool SaveMultiplexModulation();
    [[nodiscard]] std::string FieldValue(const FormField& field) const;
    [[nodiscard]] std::string BasebandType() const;
    // A link name entered for |oldName|: refused when a PCM link has it (message 306), else renamed
    // everywhere. False when refused.
    bool TakeLinkName(const std::string& oldName, const std::string& newName);

    UserInteraction& ui_;
    std::string name_;
    int number_;
    std::string path_;
    int edition_;
    std::vector<FormField> fields_;
    std::vector<RowColumn> columns_;
    std::vector<std::string> shown_;  // field values at the load
    std::string shownBasebandName_;
    FormRows rows_;                   // subcarrier rows at the load
    bool modified_ = false;
    QGroupBox* nameBox_ = nullptr;
    QPushButton* nameButton_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
};

}  // namespace vexa
