// src/document/irig_conversion.h: the group work-file edits that convert the open document between IRIG 106 editions.
#pragma once

#include <string>

#include "platform/user_interaction.h"

namespace vexa {

// Each converter walks a family of group work files from number 1 to the first missing one (the link
// groups by their link file names) and rewrites each file once. Indexed codes ("M-1\SIF2-3") are
// converted at every index the group holds. A work file that cannot be read or rewritten stays as it
// was: the error log (kErrorLogName) names it and the conversion goes on with the next file. Each
// answers true when a work file was changed, and sets the status progress at its steps.

/// Brings G\106 of the G work file to edition |to|: removed for an edition before 1999, otherwise
/// set to its two-digit revision (every G\106 command), or appended when the group has none. True
/// when the G work file was changed; false when it was already right or there is no G work file.
[[nodiscard]] bool WriteG106Version(UserInteraction* ui, int to);

/// Converts a TMATS date or date-time between the form of the 1996 edition ("MM-DD-YY",
/// "MM-DD-YY-HH-MM-SS") and the later form ("MM-DD-YYYY", "MM-DD-YYYY-HH-MM-SS"), from the form of
/// |fromEdition|. A two-digit year yy becomes 20yy, or 19yy when 20yy lies after |currentYear|; a
/// four-digit year keeps its last two digits. False (|date| unchanged) for a text that is not exactly
/// a date or date-time of the source form with two digits in every field.
[[nodiscard]] bool ConvertTmatsDate(std::string& date, int fromEdition, int currentYear);
/// ConvertTmatsDate with the year of the local clock.
[[nodiscard]] bool ConvertTmatsDate(std::string& date, int fromEdition);

/// Converts the date of "|letter|-|group|\|code|" in the work file |fileName| of |folder| (a path
/// ending in '/'): the first such command's value, when ConvertTmatsDate converts it, replaces the
/// value of every such command that holds the same date. True when the file was changed; a file that
/// cannot be read or rewritten is logged.
[[nodiscard]] bool ConvertDateAttribute(UserInteraction* ui, const std::string& folder, const std::string& fileName,
                                        char letter, int group, const char* code, int fromEdition);

/// T groups lose the RF4 value FQPSK-B that IRIG 106-00 added. Progress 0, 20 and 40.
[[nodiscard]] bool Remove106_00GroupChanges(UserInteraction* ui);

/// T, R, M and A groups from the codes of 1996 to those of 1999, and the dates of the G group
/// (OD, RD, UD) and of the recorders (RI4, RI5) from the 1996 form. Progress 0, 20, 40 and 60.
[[nodiscard]] bool UpdateGroupsTo106_99(UserInteraction* ui);

/// T, R, M, P and A groups from the codes of 1999 to those of 1996: values renamed, attributes 1996
/// does not know removed (recorder tape types and tracks, PCM data merge formats), the dates of the
/// G group and of the recorders into the 1996 form. Progress 0, 20, 40, 60, 70 and 75.
[[nodiscard]] bool DowngradeGroupsTo106_96(UserInteraction* ui);

/// B groups: the remote-terminal commands (RTRN, RTRA, RSTN, RSTA, RDWC) of three indices whose
/// last is 1 lose that index; those of any other index pattern but two are removed, each named in
/// the error log.
[[nodiscard]] bool Add106_11BusChanges(UserInteraction* ui);

/// D groups of IRIG 106-09: the subframe names of every list's filter (SMF\N-i, SMF\SMN-i-j) and the
/// lists' measurement names with their filter flags (MFOT-i-j) become the one filter list of the
/// group (SMF\N, SMF\SMN-r, SMF\MFOT-r, rows in name order).
[[nodiscard]] bool Move106_09SubframeLists(UserInteraction* ui);

}  // namespace vexa
