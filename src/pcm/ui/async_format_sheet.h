// src/pcm/ui/async_format_sheet.h: the sheet that edits an asynchronous embedded or data merge format.
#pragma once

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

/// Opens the sheet on cell (|fwp|, |frame|): on the format named |name| placed there, or (no name, or
/// no format in the cell) on a new format whose kind the user chooses first. Answers 1 when the sheet
/// ended with a change (the format saved, or deleted with Delete Stream), else 0.
int EditAsyncFormatSheet(QWidget* owner, UserInteraction& ui, const char* name, int fwp, int frame);

}  // namespace vexa
