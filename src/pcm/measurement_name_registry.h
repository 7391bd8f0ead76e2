// src/pcm/measurement_name_registry.h: the registry of measurement names per data link of the open document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

// The registry knows, for the open document, which data link (the number n of its P group) each
// measurement name belongs to; names compare without regard to case and the first link registered
// for a name keeps it. An "edit" runs between two calls of EndMeasurementNameEdit (or a reset): the
// names added and the rows removed meanwhile can be rolled back. One instance for the whole run.

/// INI key (section "Vexa-9") of the duplicate-name check: "1" refuses a name another link uses.
inline constexpr const char* kKeyCheckForDupMeasurements = "CheckForDupMeasurements";

/// Sets the duplicate-name check; with |writeIni| also stores it ("1"/"0") in the user INI file.
void SetCheckForDupMeasurements(bool check, bool writeIni);

/// Sets the check from the user INI file (default on), without writing it back.
void LoadCheckForDupMeasurements();

/// The duplicate-name check in force.
[[nodiscard]] bool CheckForDupMeasurements();

/// Fills the registry from the measurement names of every PCM data link of the open document (P groups
/// 1, 2, ... until one has no link name). When a name stands in two links and the check is on, message
/// 456 is shown once and the check is turned off in memory only. False, with the registry left empty,
/// when the user cancelled the gathering (an incomplete registry must not pass for a complete one).
[[nodiscard]] bool RebuildMeasurementNameRegistry(UserInteraction* ui);

/// Empties the registry (a document was closed, or a rebuild begins), the edit's lists included.
void ResetMeasurementNameRegistry();

/// Replaces |*names| by the measurement names of link |linkName| (its D group, else its B group: codes
/// "MN-..."; else its S group: "TMN-", "HMN-", "SMN-"), in file order. True when at least one name
/// was read; false for an empty link name or null |names|. A cancel ends the reading of the file.
bool ReadDataLinkMeasurementNames(UserInteraction* ui, std::string_view linkName, std::vector<std::string>* names);

/// True when |name| may be used by link |linkNumber|: a new name is added for that link; a name of
/// another link is refused while the check is on (message 455 through |ui|; silent with null |ui|).
/// A name already registered keeps its link either way.
[[nodiscard]] bool RegisterMeasurementName(UserInteraction* ui, std::string_view name, int linkNumber);

/// True when |name| is registered for a link other than |linkNumber|.
[[nodiscard]] bool IsMeasurementNameInOtherLink(std::string_view name, int linkNumber);

/// The link number |name| is registered for; 0 when it is not registered.
[[nodiscard]] int MeasurementNameLinkNumber(std::string_view name);

/// The number of registered names.
[[nodiscard]] int MeasurementNameCount();

/// Removes |name| (null: every name), keeping what was removed for a rollback. True when a row was
/// deleted (always true for null).
bool UnregisterMeasurementName(const char* name);

/// Ends the current edit; without |keep| the names added during it are removed and the removed rows
/// restored first.
void EndMeasurementNameEdit(bool keep);

/// Before a measurement whose name another link also uses is deleted (|isDelete|) or renamed: while
/// the check is off and |name| is registered for a link other than |linkNumber| (the link being
/// edited), message -457 asks; false when the user answers No, else true.
[[nodiscard]] bool ConfirmSharedNameChange(UserInteraction* ui, std::string_view name, bool isDelete, int linkNumber);

}  // namespace vexa
