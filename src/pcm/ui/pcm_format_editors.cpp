// src/pcm/ui/pcm_format_editors.cpp: the editors the PCM Format Display opens from its cells and labels.
#include "pcm/ui/pcm_format_editors.h"

#include <vector>

#include "document/app_globals.h"
#include "document/irig_edition.h"
#include "mdb/database_drop.h"
#include "pcm/cell_creation.h"
#include "pcm/measurement_location.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/async_format_sheet.h"
#include "pcm/ui/cell_creation_dialogs.h"
#include "pcm/ui/data_word_dialog.h"
#include "pcm/ui/measurement_picker.h"
#include "pcm/ui/frame_sync_dialog.h"
#include "pcm/ui/id_counter_dialog.h"

namespace vexa {

int OpenFormatLabel(QWidget* owner, UserInteraction& ui, int fwp)
{
    switch (ThePcmStream().GetFwpType(fwp)) {
    case kFwpDataWord: return CreateSubcommutatedColumn(owner, ui, fwp);
    case kFwpIdCounterWord: return ShowIdCounterDialog(owner, ui, fwp, true);
    // Before 106-11 the display opens a subframe's definition itself.
    case kFwpSubframeColumn:
        return HasFrameTriples(Globals().documentEdition) ? CreateSubcommutatedColumn(owner, ui, fwp) : 0;
    case kFwpSyncPattern: return ShowFrameSyncPatternDialog(owner, ui);
    default: return 0;
    }
}

int OpenFormatCell(QWidget* owner, UserInteraction& ui, int fwp, int row)
{
    if (CountLocations(fwp, row, false) == 0) {
        switch (ChooseNewCellKind(owner, ui, fwp)) {
        case kNewCellAsyncFormat: return EditAsyncFormatSheet(owner, ui, nullptr, fwp, row);
        case kNewCellMeasurement: return ShowEditDataWordDialog(owner, ui, fwp, row, nullptr);
        default: return 0;
        }
    }
    if (CountLocations(fwp, row, true) != 0)
        return EditDataWordAtCell(owner, ui, fwp, row, nullptr, nullptr);
    std::vector<int> formats;
    if (CollectAsyncFormatsInRange(fwp, row, formats) == 0)
        return 0;
    const std::string name = ThePcmStream().GetAsyncName(formats.front());
    return EditAsyncFormatSheet(owner, ui, name.c_str(), fwp, row);
}

PcmDisplayHooks PcmFormatEditorHooks(UserInteraction& ui)
{
    PcmDisplayHooks hooks;
    hooks.openCell = [&ui](QWidget* owner, int fwp, int row) { return OpenFormatCell(owner, ui, fwp, row) != 0; };
    hooks.openLabel = [&ui](QWidget* owner, int fwp) { return OpenFormatLabel(owner, ui, fwp) != 0; };
    hooks.dropOnCell = [&ui](QWidget*, int fwp, int row, const std::string& name) {
        const AppGlobals& globals = Globals();
        return PlaceDatabaseMeasurement(&ui, name, fwp, row, globals.databaseVersion, globals.databasePath);
    };
    return hooks;
}

}  // namespace vexa
