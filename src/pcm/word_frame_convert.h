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

}  // namespace vexa
