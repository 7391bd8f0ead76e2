// src/bus/bus_group_writer.h: the bus work store written back as the TMATS text of the B group.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bus/bus_work_store.h"
#include "platform/user_interaction.h"

namespace vexa {

/// What the bus list gives the writer beside the store. A value left empty is taken from the store.
struct BusListValues {
    std::string linkName;                  // DLN: the name of the link being edited
    std::optional<int> busCount;           // the rows of the bus list (NBS\N)
    std::optional<std::string> busParity;  // the text of the "Bus Parity" list (BP)
    std::optional<std::string> comments;   // the comment as typed, with its line breaks (COM)
};

/// How a coded value is written: the dialogs store the texts of their lists ("EVEN", "Leads Word",
/// "MSB First", "Data Word"), the load stores the TMATS codes. A list text is written as its code;
/// every other value (a code, or one the lists do not know) is written as it stands.
enum class BusValueForm { Text, Parity, ParityTransferOrder, TransferOrder, WordType };
[[nodiscard]] std::string BusTmatsValue(BusValueForm form, std::string_view stored);
/// The other way: a code as its list shows it ("EV" -> "Even", "L" -> "Leads Word", "MSB" -> "MSB
/// First", "D" -> "Data Word"; without regard to case); any other value as it stands.
[[nodiscard]] std::string BusListText(BusValueForm form, std::string_view stored);

/// The B group text ("prefix code:value;" lines ending LF) in the order of the TMATS file: the link's
/// commands, each bus with its user-defined words, tracks and messages, each message with its receive
/// commands and measurements. Loops run over the entries present up to each count (a count is written
/// as stored, 0 when missing). Keys the writer does not know, or whose numbers lie outside their
/// counts, follow as they stand, before COM. Codes of a later edition than |edition| (or of an earlier
/// one only), and LBL and SDI of a bus whose type is not "A429", are not written. Empty values are not
/// written. Status texts and progress through |owner| (may be null).
[[nodiscard]] std::string RenderBusGroup(BusStoreKeys& store, const std::string& prefix,
                                         const BusListValues& values, int edition, UserInteraction* owner);

/// Writes the store back into the group text kBusGroupCopy with the prefix of the link's B group
/// (FindDataLink), then deletes the two INI files. The text replaces the old one only when written
/// completely; on failure message 322 is shown, the INI files stay and the answer is false, so the
/// caller copies nothing back.
[[nodiscard]] bool WriteBusGroup(UserInteraction* owner, const BusListValues& values, int edition);

}  // namespace vexa
