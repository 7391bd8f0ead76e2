// src/pcm/ui/pcm_format_editors.h: the editors the PCM Format Display opens from its cells and labels.
#pragma once

#include "pcm/ui/pcm_display_window.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Opens the editor behind the label of column |fwp|: a data word becomes an ID counter word or a
/// subframe column (from IRIG 106-11 a subframe column too), an ID counter word edits its counter,
/// the sync word its pattern. 1 when the format changed.
int OpenFormatLabel(QWidget* owner, UserInteraction& ui, int fwp);

/// Opens the editor of cell (|fwp|, |row|): an empty cell offers a new measurement (the data word
/// editor) or a new asynchronous format; a cell holding a measurement opens the picker of what the
/// cell holds; a cell that holds only asynchronous formats opens the first one's sheet. 1 when the
/// format changed.
int OpenFormatCell(QWidget* owner, UserInteraction& ui, int fwp, int row);

/// The display's hooks wired to the editors above (the drop of a measurement name opens nothing yet).
[[nodiscard]] PcmDisplayHooks PcmFormatEditorHooks(UserInteraction& ui);

}  // namespace vexa
