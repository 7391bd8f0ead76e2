// src/app/edition_conversion.h: converting the open document between IRIG 106 editions, every store included.
#pragma once

#include "platform/user_interaction.h"

namespace vexa {

/// Makes the open document read as a file of edition |to| (four-digit years) when it was one of
/// |from|: before 2000 the 106-00 additions are removed, G\106 names |to|, a 1996 document is updated
/// to the codes of 1999 or a later one downgraded to 1996, and a document before 2011 gets the
/// changes of 106-11. The steps set the status texts, the progress and the busy popup's text; the
/// caller shows the popup. When anything changed, message -444 says so. The document edition of
/// AppGlobals becomes |to| in every case. Answers true when anything was converted (the caller marks
/// the document changed). Called with no ErrorLogSession open on the error log: the 106-11 step
/// loads streams, which keep logs of their own.
[[nodiscard]] bool ConvertTmatsVersion(UserInteraction* ui, int from, int to);

/// The converters of ConvertTmatsVersion; each sets the busy text of its step and answers true when
/// it changed a work file or a conversion.
[[nodiscard]] bool Remove106_00Changes(UserInteraction* ui);
[[nodiscard]] bool UpdateTo106_99(UserInteraction* ui);
[[nodiscard]] bool DowngradeTo106_96(UserInteraction* ui);
/// The changes of 106-11 for a document of |from|: bus remote terminals, the subframe filter lists of
/// 106-09, and measurement locations by word and frame.
[[nodiscard]] bool Add106_11Changes(UserInteraction* ui, int from);

}  // namespace vexa
