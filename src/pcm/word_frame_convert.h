// src/pcm/word_frame_convert.h: rewriting the loaded stream's older location types as word/frame measurements.
#pragma once

#include "platform/user_interaction.h"

namespace vexa {

/// Rewrites every measurement of ThePcmStream() located as MF, MFSC, MFFR, SF, SFSC or SFFR as a
/// word/frame ("WDFR") measurement describing the same cells: a new word/frame definition and WDFR
/// records in place of the old ones. Measurements that cannot be converted are logged (message 460;
/// 461 when the number of locations changed) and the log is shown through |owner|. True (and the
/// stream marked changed) when at least one measurement was converted.
[[nodiscard]] bool ConvertStreamLocationsToWordFrame(UserInteraction* owner);

/// For a document being converted from |fromEdition| to IRIG 106-11, which locates measurements by
/// word and frame only. Nothing happens unless a PCM format has subframes (a P group's SF\N-k above
/// 0) or a D group locates a measurement by another type than WDFR or TD. Then every class I and II
/// stream (TF "ONE" or "TWO"; "OTHR" before 2002) is loaded as a link of |fromEdition|, converted by
/// ConvertStreamLocationsToWordFrame and, when that changed it, committed in the edition of the
/// program's AppGlobals. The model is empty afterwards. Status part 2 names the stream, the progress
/// runs from 50 to 100. The error log (kErrorLogName, with no ErrorLogSession open) keeps what it
/// held, followed by the stream reports the user was not shown. True when a stream was committed.
[[nodiscard]] bool ConvertDocumentStreamsToWordFrame(UserInteraction* owner, int fromEdition);

}  // namespace vexa
