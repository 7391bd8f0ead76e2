// src/app/ui/stream_editing.cpp: opening the editor of a data link (stream) from the tree.
#include "app/ui/stream_editing.h"

#include "app/ui/tmats_tree.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/ui/pcm_attributes_sheet.h"

namespace vexa {

bool EditStreamFormat(QWidget* owner, UserInteraction& ui, const std::string& name)
{
    bool changed = false;
    if (LoadStream(&ui, name.c_str()) == kLoadPcm && EditPcmAttributes(owner, ui, ThePcmStream().changed) == 1 &&
        CommitChanges(&ui)) {
        RebuildTmatsTree();
        changed = true;
    }
    SetStatusText(&ui, 2, "");
    return changed;
}

}  // namespace vexa
