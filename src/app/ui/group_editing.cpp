// src/app/ui/group_editing.cpp: the menu and tree commands that open the group editors.
#include "app/ui/group_editing.h"

#include <cstdlib>

#include "app/ui/data_source_pickers.h"
#include "document/app_globals.h"
#include "document/data_sources.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "groups/ui/multiplex_dialog.h"
#include "groups/ui/recorder_sheet.h"
#include "groups/ui/section_text_dialog.h"
#include "groups/ui/transmission_sheet.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

// The data source an editor opens on: |sourceName| when given, else the one picked among the sources of
// |kind| (0: of every kind). False when no file is open or the pick was cancelled.
bool SourceToEdit(QWidget* owner, char kind, const std::string* sourceName, std::string& name)
{
    if (!Globals().fileOpen)
        return false;
    if (sourceName != nullptr)
        name = *sourceName;
    else if (SelectDataSource(owner, kind, true, &name) < 0)
        return false;
    return true;
}

}  // namespace

bool EditRfSourceAttributes(QWidget* owner, UserInteraction& ui, const std::string* sourceName)
{
    std::string name;
    return SourceToEdit(owner, 'R', sourceName, name) && EditTransmissionAttributes(owner, ui, name);
}

bool EditRecorderSourceAttributes(QWidget* owner, UserInteraction& ui, const std::string* sourceName)
{
    std::string name;
    return SourceToEdit(owner, 'T', sourceName, name) && EditRecorderAttributes(owner, ui, name);
}

bool EditMultiplexAttributes(QWidget* owner, UserInteraction& ui, const std::string* sourceName)
{
    std::string name;
    return SourceToEdit(owner, 0, sourceName, name) && EditMultiplexModulation(owner, ui, name);
}

bool EditHardwareAttributes(QWidget* owner, UserInteraction& ui)
{
    if (!Globals().fileOpen || !EditTmatsSectionText(owner, ui, 'H', 1))
        return false;
    Globals().changed = true;
    return true;
}

bool EditVendorAttributes(QWidget* owner, UserInteraction& ui, const std::string* sourceName)
{
    if (!Globals().fileOpen)
        return false;
    const int edition = Globals().documentEdition;
    if (!HasVendorGroups(edition)) {
        DisplayErrorMessage(&ui, -445, kCaptionVexa, kIconInformation, 4, YearToIrigRev(edition));
        return false;
    }
    std::string name;
    if (!SourceToEdit(owner, 0, sourceName, name))
        return false;
    // The source's V group, or the next free number for a new one.
    const int group = std::abs(FindDataSource(&ui, name, 'V'));
    if (group < 1 || !EditTmatsSectionText(owner, ui, 'V', group))
        return false;
    Globals().changed = true;
    return true;
}

}  // namespace vexa
