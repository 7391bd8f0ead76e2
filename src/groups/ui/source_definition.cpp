// src/groups/ui/source_definition.cpp: opening the sheet that defines a data source of a given type.
#include "groups/ui/source_definition.h"

#include "groups/ui/transmission_sheet.h"

namespace vexa {

// Only RF sources have their sheet yet; the recorder sources' sheet is not part of the program.
bool HasSourceDefinitionEditor(const std::string& type) { return type == "RF"; }

bool EditSourceDefinition(QWidget* owner, UserInteraction& ui, const std::string& type, const std::string& name)
{
    return type == "RF" && EditTransmissionAttributes(owner, ui, name);
}

}  // namespace vexa
