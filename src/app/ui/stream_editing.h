// src/app/ui/stream_editing.h: opening the editor of a data link (stream) from the tree or the Edit menu.
#pragma once

#include <string>

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

/// Loads data link |name| (empty: the one the user chooses in the data link picker) and, for a PCM stream, runs the PCM attributes sheet; when the sheet ends
/// with a change the stream is committed and the tree rebuilt. Links of other kinds have no editor
/// in this program yet. Answers true when the document changed.
bool EditStreamFormat(QWidget* owner, UserInteraction& ui, const std::string& name);

}  // namespace vexa
