// src/pcm/ui/pcm_attributes_sheet.h: the "Edit PCM Attributes" property sheet over the loaded PCM stream.
#pragma once

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

/// Runs the sheet over ThePcmStream() (loaded by LoadStream). |startChanged| is the stream's changed
/// flag as the load left it: every page then starts changed. Answers 1 when the sheet ended with OK
/// after a change (the caller commits the stream), else 0; after a Cancel with changes (or a repaired
/// load) the model is cleared and the conversions are put back as they were when the sheet opened.
/// Messages and questions go through |ui|.
int EditPcmAttributes(QWidget* owner, UserInteraction& ui, bool startChanged);

}  // namespace vexa
