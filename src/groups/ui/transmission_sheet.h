// src/groups/ui/transmission_sheet.h: the property sheet of the T group of an RF data source.
#pragma once

#include <string>

#include <QWidget>

#include "platform/user_interaction.h"

namespace vexa {

// Control ids (objectName "id<N>") beyond those of the fields.
inline constexpr int kSubcarrierListId = 149;
inline constexpr int kSubcarrierAddId = 800;
inline constexpr int kSubcarrierEditId = 801;
inline constexpr int kSubcarrierDeleteId = 802;
inline constexpr int kTransmissionCommentsId = 807;
inline constexpr int kEditMultiplexButtonId = 331;

/// The "Edit Transmission Attributes - Data Source: <name>" sheet over the T group of source
/// |sourceName| (a new group under the first free number when it has none). True when it was closed with
/// its changes written (the document is then marked changed).
bool EditTransmissionAttributes(QWidget* owner, UserInteraction& ui, const std::string& sourceName);

}  // namespace vexa
