// src/conversion/conversion_editions.h: the conversion store's part of converting between IRIG 106 editions.
#pragma once

#include "platform/user_interaction.h"

namespace vexa {

// Each walks every entry of every store file (numbered from 0 while the file exists) and changes its
// keys through the store's value functions. A store file that cannot be written is named in the error
// log (kErrorLogName); its entries keep the changes in memory, and the conversion goes on. Each
// answers true when an entry was changed.

/// The additions of IRIG 106-00 removed: FPF deleted; BFM "BCD" becomes "OTH", "SIM" becomes "SIG"
/// (both without regard to case).
[[nodiscard]] bool Remove106_00ConversionChanges(UserInteraction* ui);

/// From the codes of 1996 to those of 1999: TRD4 "OTH" becomes "O", the date TRD5 takes four-digit
/// years, the alarm limits MA1..MA3 become the first row of the counted list (MA1-1.., MA\N 1), VOI\E
/// keeps its first four characters (a shorter value other than CVSD or OTHR is deleted), and a voice
/// or video measurement without a conversion type gets DCT "VOI" or "VID".
[[nodiscard]] bool UpdateConversionsTo106_99(UserInteraction* ui);

/// From the codes of 1999 to those of 1996: TRD4 "O" becomes "OTH", TRD5 takes two-digit years, the
/// first alarm row goes back to MA1..MA3 and every counted row is deleted (MA\N stays), BFM "FPT"
/// becomes "OTH", DP\N keeps its first character, and what 1996 does not know is deleted: MNA, MN\N,
/// MOT5, MOT6, DCT of PTM, BTM, VOI or VID, DPC\N and DPC-k, PTM, BTM.
[[nodiscard]] bool DowngradeConversionsTo106_96(UserInteraction* ui);

}  // namespace vexa
