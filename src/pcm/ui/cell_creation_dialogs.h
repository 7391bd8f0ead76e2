// src/pcm/ui/cell_creation_dialogs.h: the choices a click on an empty cell or a data word column offers,
// and the "Measurement Definition Options" dialog.
#pragma once

#include "platform/user_interaction.h"

class QWidget;

namespace vexa {

/// "Create New PCM Object" for an empty cell at |fwp| (only when NewCellKindWithoutChoice leaves the
/// choice): kNewCellMeasurement, kNewCellAsyncFormat, or 0 when cancelled.
int ChooseNewCellKind(QWidget* owner, UserInteraction& ui, int fwp);

/// "Create New Subframe": kNewSubframeIdCounter, kNewSubframeColumn, or 0. With word/frame-only
/// measurements the subframe button is disabled (message 233 says why).
int ChooseSubframeKind(QWidget* owner, UserInteraction& ui);

/// Turns data word |fwp| into an ID counter word (edited at once; Cancel takes it back) or, before
/// IRIG 106-11 and when chosen, into a subframe column under the first ID counter. 1 when created.
int CreateSubcommutatedColumn(QWidget* owner, UserInteraction& ui, int fwp);

/// The choice between word/frame-only measurements and all methods; 1 when a choice was made and kept.
int ShowMeasurementDefinitionOptions(QWidget* owner, UserInteraction& ui, bool cancelAllowed);

/// Decides the stream's word/frame-only flag, asking the options first when the choice was never made
/// and the format holds no measurement.
void DecideWdfrCreation(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
