// src/groups/ui/source_definition.h: opening the sheet that defines a data source of a given type.
#pragma once

#include <string>

#include <QWidget>

#include "platform/user_interaction.h"

namespace vexa {

/// True when the program has an editor for the definition of a data source of |type| (the type as
/// the data source list shows it).
[[nodiscard]] bool HasSourceDefinitionEditor(const std::string& type);

/// Opens the editor of the definition of source |name| of |type|; true when it wrote its group.
bool EditSourceDefinition(QWidget* owner, UserInteraction& ui, const std::string& type, const std::string& name);

}  // namespace vexa
