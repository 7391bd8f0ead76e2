// src/bus/ui/bus_list_dialog.h: the bus list of a 1553 / ARINC 429 data link, the entry to the bus editor.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "bus/ui/bus_sheet.h"
#include "platform/user_interaction.h"

class QComboBox;
class QPlainTextEdit;

namespace vexa {

// Control ids of the bus list.
inline constexpr int kBusListId = 425;
inline constexpr int kBusAddId = 800;
inline constexpr int kBusEditId = 801;
inline constexpr int kBusDeleteId = 802;
inline constexpr int kBusCommentsId = 807;
inline constexpr int kBusParityId = 4241;
inline constexpr int kBusHelpId = 55;
inline constexpr int kBusDatabaseId = 539;
/// The most buses a link holds.
inline constexpr int kMaxBuses = 16;

/// The buses of the link being edited, as the bus work store holds them. Each row keeps the bus index
/// of its store keys as item data; a deleted bus takes its keys with it and the buses after it move
/// one index down. A bus whose number the list cannot show keeps its index without a row.
class BusListDialog : public QDialog {
    Q_OBJECT
public:
    BusListDialog(QWidget* owner, UserInteraction& ui, std::string link, int edition);

    /// Builds the store and fills the controls; false when the user cancelled the load.
    [[nodiscard]] bool InitDialog();
    /// The store index of list row |row| (0 when there is no such row).
    [[nodiscard]] int BusIndexOfRow(int row) const;
    /// The highest store index of a bus (0 when there is none): the group's bus count. A bus without a
    /// row counts only when the group counted it (NBS\N), unless |uncounted|.
    [[nodiscard]] int HighestBusIndex(bool uncounted = false) const;

    void accept() override;
    void reject() override;

private:
    void BuildLayout();
    void FillBusList();
    [[nodiscard]] BusRowTexts RowTexts(int row) const;
    // Opens the Edit Bus sheet for |row|; its number, name and type come back into the row.
    bool EditRow(int row, bool isNew);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    // Adds every measurement of the measurement database that names a message of the store.
    void OnAddFromDatabase();
    void UpdateButtons();

    UserInteraction& ui_;
    std::string link_;
    int edition_;
    bool changed_ = false;
    std::vector<int> hiddenBuses_;  // store indexes of the buses whose number the list cannot show
    int countedBuses_ = 0;          // the group's bus count (NBS\N) as read, moved down by a delete within it
    std::vector<std::string> fromDatabase_;  // measurements added from the database: conversions made at OK
    QComboBox* parity_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
};

/// Runs the bus list over the bus work store of the link loaded in ThePcmStream(). 1 when OK ended a
/// changed list and the link's group text "1553.TMP" was written anew, else 0.
int EditBusFormat(QWidget* owner, UserInteraction& ui);

/// Edits the B group of bus data link |link|: its group is copied into "1553.TMP" (none: the editor
/// starts empty and OK creates the group), the bus list runs, and only a group text written anew is
/// copied back over the link's B group. True when the document changed.
bool EditBusLink(QWidget* owner, UserInteraction& ui, const std::string& link);

}  // namespace vexa
