// src/app/ui/group_editing.h: the menu and tree commands that open the group editors.
#pragma once

#include <string>

#include <QWidget>

#include "platform/user_interaction.h"

namespace vexa {

/// The T group of the RF data source |sourceName| (null: the user picks one among the RF sources).
/// True when the group was written.
bool EditRfSourceAttributes(QWidget* owner, UserInteraction& ui, const std::string* sourceName);

/// The R group of the recorder data source |sourceName| (null: the user picks one among the recorder
/// sources). True when the group was written.
bool EditRecorderSourceAttributes(QWidget* owner, UserInteraction& ui, const std::string* sourceName);

/// The M group of the data source |sourceName| (null: the user picks one among all sources). True
/// when the group was written.
bool EditMultiplexAttributes(QWidget* owner, UserInteraction& ui, const std::string* sourceName);

/// The H group's raw text editor of the open document; true when it wrote the group (the document
/// is then marked changed).
bool EditHardwareAttributes(QWidget* owner, UserInteraction& ui);

/// The V group of the data source |sourceName| (null: the user picks one), its existing group or a
/// new one; refused with a message before the 2004 edition. True when the group was written (the
/// document is then marked changed).
bool EditVendorAttributes(QWidget* owner, UserInteraction& ui, const std::string* sourceName);

}  // namespace vexa
