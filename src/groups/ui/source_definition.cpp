// src/groups/ui/source_definition.cpp: opening the sheet that defines a data source of a given type.
#include "groups/ui/source_definition.h"

#include "groups/ui/recorder_sheet.h"
#include "groups/ui/transmission_sheet.h"

namespace vexa {

namespace {

// The recorder kinds, whose definition is an R group.
bool IsRecorderType(const std::string& type)
{
    for (const char* recorder : {"Tape", "Storage", "Distributed Source", "Direct Source", "Reproducer"})
        if (type == recorder)
            return true;
    return false;
}

}  // namespace

bool HasSourceDefinitionEditor(const std::string& type) { return type == "RF" || IsRecorderType(type); }

bool EditSourceDefinition(QWidget* owner, UserInteraction& ui, const std::string& type, const std::string& name)
{
    if (type == "RF")
        return EditTransmissionAttributes(owner, ui, name);
    return IsRecorderType(type) && EditRecorderAttributes(owner, ui, name);
}

}  // namespace vexa
