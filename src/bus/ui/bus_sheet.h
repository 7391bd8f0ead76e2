// src/bus/ui/bus_sheet.h: the Edit Bus sheet: one bus of the bus work store, its user-defined words,
// messages, terminals and track sequences.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

// Control ids of the sheet's pages.
inline constexpr int kBusNumberId = 426;
inline constexpr int kBusNameId = 427;
inline constexpr int kBusTypeId = 428;
inline constexpr int kUserWordGroupId = 429;
inline constexpr int kUserWordListId = 4291;
inline constexpr int kUserWordAddId = 4292;
inline constexpr int kUserWordEditId = 4293;
inline constexpr int kUserWordDeleteId = 4294;
inline constexpr int kBusMessageListId = 432;
inline constexpr int kBusMessageEditId = 434;
inline constexpr int kBusMessageAddId = 435;
inline constexpr int kBusMessageDeleteId = 436;
inline constexpr int kRemoteTerminalListId = 433;
inline constexpr int kRemoteTerminalEditId = 437;
inline constexpr int kRemoteTerminalAddId = 4361;
inline constexpr int kSubterminalListId = 442;
inline constexpr int kSubterminalEditId = 443;
inline constexpr int kSubterminalAddId = 4431;
inline constexpr int kSaveDefaultTerminalsId = 4371;
inline constexpr int kLoadDefaultTerminalsId = 4372;
inline constexpr int kTrackListId = 438;
inline constexpr int kTrackAddId = 439;
inline constexpr int kTrackEditId = 440;
inline constexpr int kTrackDeleteId = 441;
/// The most messages a bus holds, and track sequences.
inline constexpr int kMaxBusMessages = 32766;
inline constexpr int kMaxTrackSequences = 99;

/// A row of the bus list: what the sheet starts from and, after OK, what the row shows.
struct BusRowTexts {
    std::string number;
    std::string name;
    std::string type;
};

/// Edits bus |bus| of the store (a bus just added when |isNew|: it starts as changed). OK checks the
/// name (message 320 when empty) and that neither number nor name stands in |otherRows| (message 321),
/// stores the bus into "1553.INI" and puts what the row shows into |row|. Cancel leaves the store as
/// it was before the sheet opened, the messages' and measurements' edits included; the terminals
/// file keeps what was written into it. Answers 1 when the bus was stored, else 0.
int EditBusSheet(QWidget* owner, UserInteraction& ui, int bus, bool isNew, BusRowTexts& row,
                 const std::vector<BusRowTexts>& otherRows);

}  // namespace vexa
