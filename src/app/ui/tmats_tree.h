// src/app/ui/tmats_tree.h: the tree of the open document in the main window, and its expansion memory.
#pragma once

#include <QPointer>

#include "platform/user_interaction.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vexa {

/// Control id of the tree.
inline constexpr int kTmatsTreeId = 562;

// Item codes (kept with each item).
inline constexpr int kItemGeneral = 13;
inline constexpr int kItemRfHead = -82;
inline constexpr int kItemTapeHead = -84;
inline constexpr int kItemConversionHead = -18;
inline constexpr int kItemMeasurement = 18;
inline constexpr int kItemHardware = 19;

// INI keys of the expansion memory.
inline constexpr const char* kKeyExpandGeneral = "ExpG";
inline constexpr const char* kKeyExpandConversions = "ExpE";
inline constexpr const char* kKeyExpandRfSources = "ExpR";
inline constexpr const char* kKeyExpandTapeSources = "ExpT";

/// The tree's state: the widget and the four remembered expansions.
struct TmatsTree {
    QPointer<QTreeWidget> tree;
    bool expandGeneral = false;      // ExpG
    bool expandConversions = false;  // ExpE
    bool expandRfSources = false;    // ExpR, also every data source item
    bool expandTapeSources = false;  // ExpT
    bool rebuilding = false;         // expansions made by the program are not remembered
};

/// The program's tree.
[[nodiscard]] TmatsTree& TheTmatsTree();

/// Creates the tree (objectName "id562") as the central widget of |mainWindow| and reads the four
/// expansion flags from the user INI file.
void CreateTmatsTree(QWidget* mainWindow);

/// Rebuilds every item from the open document: General Information with its two data source heads,
/// Airborne Hardware, and the Data Conversion head with the measurements that have a conversion,
/// sorted by name. Empty without a document.
void RebuildTmatsTree();

/// Expand All / Collapse All (every branch; the four flags become 1 / 0).
void TreeExpandAll(bool expand);

/// Expands or collapses the selected item (with its descendants when asked); false without a selection.
bool TreeExpandSelected(bool expand, bool withDescendants);

// Commands of the tree's context menu (besides the main-menu ids 17, 18, 23, 50, 51, 53, 54).
inline constexpr int kTreeCmdCopySource = 800;
inline constexpr int kTreeCmdEdit = 801;
inline constexpr int kTreeCmdDelete = 802;
inline constexpr int kTreeCmdRename = 803;
inline constexpr int kTreeCmdImportSource = 145;
inline constexpr int kTreeCmdRenameMeasurement = 563;

/// The context menu of |item| (entries by its code; each action's objectName is "id<command>";
/// commands not available in this program are disabled). Null for a null item; the caller owns it.
[[nodiscard]] QMenu* BuildTmatsTreeMenu(QTreeWidgetItem* item, QWidget* parent);

/// Carries out context-menu command |command| on |item| with |ui| for questions and prompts. Answers
/// true when the document changed (the tree has then been rebuilt).
bool RunTmatsTreeCommand(UserInteraction* ui, QTreeWidgetItem* item, int command);

/// Writes the four flags to the user INI file as "1"/"0" and forgets the tree.
void DestroyTmatsTree();

}  // namespace vexa
