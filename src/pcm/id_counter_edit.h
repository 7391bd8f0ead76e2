// src/pcm/id_counter_edit.h: the checks and the save of an edit of one ID counter of the loaded stream.
#pragma once

#include <string>

#include "pcm/pcm_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// True when |bit| may be the counter's MSB start bit (at least 1); else message 366.
[[nodiscard]] bool CheckIdCounterStartBit(UserInteraction* owner, int bit);
/// True when |frame| may be the initial (|initial|) or end frame: 1 to the number of minor frames
/// (message 363 with "starting" or "ending"), and below the end frame / above the initial frame
/// |other| (message 364).
[[nodiscard]] bool CheckIdCounterFrame(UserInteraction* owner, bool initial, int frame, int other);

/// The stored forms of the dialog's entries: "ID"/"OT", "M"/"L"/"D", "INC"/"DEC".
[[nodiscard]] std::string IdCounterSyncTypeCode(const std::string& entry);
[[nodiscard]] std::string IdCounterTransferOrderCode(const std::string& entry);
[[nodiscard]] std::string IdCounterDirectionCode(const std::string& entry);

/// Saves |edited| over the ID counter of ID counter word |fwp| (its subframes kept) after the name
/// check (ValidateIdCounterName), when its span of frames changes the check that each subframe's depth
/// divides the new span (message 351), and the check that a counter counting down does not go below 0
/// (unless it did as read); the end value is worked out again and the stream marked changed. False, and
/// nothing saved, when a check refuses or |fwp| is no ID counter word.
[[nodiscard]] bool SaveIdCounterEdit(UserInteraction* owner, int fwp, const IdCounterDefinition& edited);

}  // namespace vexa
