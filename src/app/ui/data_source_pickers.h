// src/app/ui/data_source_pickers.h: the data source, data link and message data definition pickers,
// and the dialogs that importing and duplicating a data source ask through.
#pragma once

#include <string>

#include <QDialog>

#include "app/data_source_copy.h"
#include "platform/user_interaction.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace vexa {

class QtUserInteraction;

/// Control ids of the "select" pickers (objectName "id<N>").
inline constexpr int kPickerPromptId = 805;
inline constexpr int kPickerListId = 806;
inline constexpr int kPickerNewId = 800;
inline constexpr int kPickerRenameId = 803;
inline constexpr int kPickerDeleteId = 802;
inline constexpr int kPickerOkId = 1;
inline constexpr int kPickerCancelId = 2;
inline constexpr int kPickerHelpId = 55;

/// What the three pickers list.
enum class PickerList { DataSources, DataLinks, MessageData };

/// The answer of the last picker: the chosen row's text and index (-1 nothing chosen, -2 no data
/// source defined).
struct PickerState {
    std::string name;
    int index = -1;
    char kind = 0;
};
[[nodiscard]] PickerState& ThePickerState();

/// The "select" window: a prompt over a list of names and the buttons New, Rename, Delete, OK (Edit
/// for data sources), Cancel and Help.
class SelectPickerDialog : public QDialog {
    Q_OBJECT
public:
    SelectPickerDialog(QWidget* owner, PickerList list, char kind);
    ~SelectPickerDialog() override;

    /// Fills the list; the rows it holds.
    int Fill();
    /// Chooses the selected row and closes with 1.
    void Choose();

private:
    void OnNew();
    void OnDelete();
    void OnRename();
    void ListChanged();
    [[nodiscard]] std::string SelectedName() const;

    PickerList list_;
    char kind_;
    QtUserInteraction* ui_ = nullptr;
    QLabel* prompt_ = nullptr;
    QListWidget* names_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

/// Lets the user choose a data source of |kind| ('R' RF, 'T' tape, 0 any; New, Rename and Delete are
/// offered for a kind). No source: -2 (message 154 when |reportNone|); one source: chosen without
/// asking. Answers the chosen index with |*name| (may be null) its name, or -1.
int SelectDataSource(QWidget* owner, char kind, bool reportNone, std::string* name);
/// Lets the user choose a data link; none: message 154. True with |name| set when one was chosen.
bool SelectDataLink(QWidget* owner, std::string& name);
/// Lets the user choose a message data definition (S group) or, when there is none, type a new name.
bool SelectMessageDataDefinition(QWidget* owner, std::string& name);

/// The row editor over two free fields, "Measurement Prefix" and "Measurement Suffix".
[[nodiscard]] PrefixSuffixEditor DialogPrefixSuffixEditor(QWidget* owner);
/// The open-file dialog, the stream list (selection dialog) and the prefix editor over |owner|.
[[nodiscard]] ImportHooks DialogImportHooks(QWidget* owner);

}  // namespace vexa
