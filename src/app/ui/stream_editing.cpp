// src/app/ui/stream_editing.cpp: opening the editor of a data link (stream) from the tree or the Edit menu.
#include "app/ui/stream_editing.h"

#include "app/ui/data_source_pickers.h"
#include "app/ui/tmats_tree.h"
#include "bus/ui/bus_list_dialog.h"
#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "groups/ui/message_editor.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/ui/pcm_attributes_sheet.h"
#include "resources/string_table.h"
#include "toolkit/text_conversions.h"

namespace vexa {

namespace {

// Whether |link| is named by a message channel (MSGIN) of a recorder and no group describes it yet.
bool IsMessageChannelLink(UserInteraction& ui, const std::string& link)
{
    if (!HasMessageDataGroups(Globals().documentEdition) || !IsUndescribedRecorderLink(&ui, link))
        return false;
    const auto types = RecorderChannelTypes(&ui);
    const auto found = types.find(link);
    return found != types.end() && EqualNoCase(found->second, "MSGIN");
}

}  // namespace

bool EditStreamFormat(QWidget* owner, UserInteraction& ui, const std::string& name)
{
    std::string link = name;
    if (link.empty() && !SelectDataLink(owner, link))
        return false;
    bool changed = false;
    // A message data link (an S group and no P group) opens the message data editor.
    if (HasMessageDataGroups(Globals().documentEdition) && FindDataLink(&ui, 'S', link) > 0 &&
        FindDataLink(&ui, 'P', link) <= 0) {
        changed = EditMessageAttributes(owner, ui, link);
        if (changed)
            RebuildTmatsTree();
    } else if (const int kind = LoadStream(&ui, link.c_str()); kind == kLoadBusLink) {
        // A bus data link without a P group opens the bus editor over its B group.
        changed = EditBusLink(owner, ui, ThePcmStream().dataLinkName);
        if (changed)
            RebuildTmatsTree();
    } else if (kind == kLoadPcm && EditPcmAttributes(owner, ui, ThePcmStream().changed) == 1 && CommitChanges(&ui)) {
        RebuildTmatsTree();
        changed = true;
    } else if (kind == kLoadNothing && FindDataLink(&ui, 'P', link) <= 0) {
        // A B group of a link that no recorder channel names (a multiplex link) opens the bus list as well;
        // a link no group describes (a recorder's time, analog or video channel) has nothing to edit.
        if (FindDataLink(&ui, 'B', link) > 0) {
            changed = EditBusLink(owner, ui, link);
            if (changed)
                RebuildTmatsTree();
        } else if (IsMessageChannelLink(ui, link)) {
            if (DisplayMessage(&ui, kNewMessageDataQuestion, kCaptionVexa, kButtonsYesNo | kIconQuestion, link) ==
                    Answer::Yes &&
                EditMessageAttributes(owner, ui, link)) {
                changed = true;
                RebuildTmatsTree();
            }
        } else {
            DisplayMessage(&ui, kNoStreamFormatText, kCaptionVexa, kIconInformation, link);
        }
    }
    // Reading and writing the link show their progress; the bar goes with the editor.
    SetProgress(&ui, -1);
    SetStatusText(&ui, 2, "");
    return changed;
}

}  // namespace vexa
