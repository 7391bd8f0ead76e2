// src/app/ui/stream_editing.cpp: opening the editor of a data link (stream) from the tree or the Edit menu.
#include "app/ui/stream_editing.h"

#include "app/ui/data_source_pickers.h"
#include "app/ui/tmats_tree.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/ui/pcm_attributes_sheet.h"

namespace vexa {

bool EditStreamFormat(QWidget* owner, UserInteraction& ui, const std::string& name)
{
    std::string link = name;
    if (link.empty() && !SelectDataLink(owner, link))
        return false;
    bool changed = false;
    if (LoadStream(&ui, link.c_str()) == kLoadPcm && EditPcmAttributes(owner, ui, ThePcmStream().changed) == 1 &&
        CommitChanges(&ui)) {
        RebuildTmatsTree();
        changed = true;
    }
    SetStatusText(&ui, 2, "");
    return changed;
}

}  // namespace vexa
