// src/groups/ui/packet_editor.h: the packet editor of a packet telemetry (PKTM) data link's S group:
// input data flags, transfer frame headers, the frame's measurement list, the source packet tree and
// the link's comments.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/user_interaction.h"

class QTreeWidgetItem;
class QWidget;

namespace vexa {

// Control ids (objectName "id<N>").
inline constexpr int kPacketSyncMarkerId = 400;        // ASM
inline constexpr int kPacketErrorControlFlagId = 401;  // FEF
inline constexpr int kPacketConvolutionalFlagId = 402; // CEF
inline constexpr int kPacketFrameLengthId = 403;       // TFL
inline constexpr int kPacketTestArticleId = 404;       // TA
inline constexpr int kPacketChannelId = 405;           // VID
inline constexpr int kPacketOperationalFlagId = 406;   // OCF
inline constexpr int kPacketSecondaryFlagId = 407;     // SHF
inline constexpr int kPacketSyncFlagId = 408;          // OSF
inline constexpr int kPacketHeaderLengthId = 409;      // SHL
inline constexpr int kPacketDataFieldLengthId = 410;   // DFL
inline constexpr int kPacketMeasurementListId = 806;
inline constexpr int kPacketTreeId = 562;
inline constexpr int kPacketCommentsId = 807;

/// The kinds of the source packet tree's nodes (Qt::UserRole of column 0).
enum PacketNodeKind : int {
    kPacketNodeRoot = 590,
    kPacketNodePacket = 591,
    kPacketNodeFolder = 592,
    kPacketNodeMeasurement = 593,
    kPacketNodeLocations = 594,
    kPacketNodeLocation = 595,
    kPacketNodeComment = 596,
};

/// Menu commands of the list and the tree (with the expand/collapse ones of groups/ui/editor_tree.h).
inline constexpr int kPacketCmdAdd = 800;
inline constexpr int kPacketCmdEdit = 801;
inline constexpr int kPacketCmdDelete = 802;
inline constexpr int kPacketCmdAddLocation = 589;
inline constexpr int kPacketCmdDataConversion = 18;

/// Measurement renames made in the editor since it last opened: (name before, new name), the new name
/// empty for a deleted measurement.
[[nodiscard]] std::vector<std::pair<std::string, std::string>>& PacketNameChanges();

/// The "Edit Packet Attributes - Data Link: <name>" sheet over the S group of the loaded PCM stream
/// (its copy "SGROUP.TMP"). Editions other than 2005 to 2007 get message 73 and no sheet. 1 when OK
/// after a change wrote the definition and copied it back into the link's S group (a new group under
/// the first free number with its DLN when the link had none); else 0, every file left as it was.
int EditPacketAttributes(QWidget* owner, UserInteraction& ui);

/// The tree's popup menu for |item|: (command, text) in order, command 0 for a separator.
[[nodiscard]] std::vector<std::pair<int, std::string>> PacketTreeMenuItems(const QTreeWidgetItem* item);

/// Carries out tree menu |command| on |item| of the open editor; true when the tree changed (the sheet
/// is then marked changed).
bool RunPacketTreeCommand(QTreeWidgetItem* item, int command);

/// The list's popup menu for |row| (-1: no row clicked): (command, text) in order, 0 for a separator.
[[nodiscard]] std::vector<std::pair<int, std::string>> PacketListMenuItems(int row);

/// Carries out list menu |command| (800, 589, 801, 802, 18) on |row| of the measurement list (-1: no row
/// clicked); true when the list changed (the sheet is then marked changed).
bool RunPacketListCommand(int row, int command);

}  // namespace vexa
