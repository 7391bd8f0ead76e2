// src/groups/ui/source_definition.cpp: opening the sheet that defines a data source of a given type.
#include "groups/ui/source_definition.h"

namespace vexa {

bool HasSourceDefinitionEditor(const std::string& type)
{
    // The recorder sources' editor is not part of the program yet.
    (void)type;
    return false;
}

bool EditSourceDefinition(QWidget* owner, UserInteraction& ui, const std::string& type, const std::string& name)
{
    (void)owner;
    (void)ui;
    (void)type;
    (void)name;
    return false;
}

}  // namespace vexa
