// src/app/edition_conversion.cpp: converting the open document between IRIG 106 editions, every store included.
#include "app/edition_conversion.h"

#include "app/document_road.h"
#include "conversion/conversion_editions.h"
#include "document/app_globals.h"
#include "document/irig_conversion.h"
#include "document/irig_edition.h"
#include "document/messages.h"
#include "pcm/word_frame_convert.h"
#include "platform/text_format.h"
#include "resources/string_table.h"

namespace vexa {

namespace {

constexpr int kMsgConverted = -444;  // shown without the error number

}  // namespace

bool Remove106_00Changes(UserInteraction* ui)
{
    SetBusyText(ui, "Removing IRIG 106-00 changes");
    bool changed = Remove106_00GroupChanges(ui);
    SetProgress(ui, 60);
    changed = Remove106_00ConversionChanges(ui) || changed;
    return changed;
}

bool UpdateTo106_99(UserInteraction* ui)
{
    SetBusyText(ui, "Updating file to IRIG 106-99");
    bool changed = UpdateGroupsTo106_99(ui);
    SetProgress(ui, 80);
    changed = UpdateConversionsTo106_99(ui) || changed;
    return changed;
}

bool DowngradeTo106_96(UserInteraction* ui)
{
    SetBusyText(ui, "Updating file from IRIG 106-99 to 106-96");
    bool changed = DowngradeGroupsTo106_96(ui);
    SetProgress(ui, 80);
    changed = DowngradeConversionsTo106_96(ui) || changed;
    return changed;
}

bool Add106_11Changes(UserInteraction* ui, int from)
{
    SetBusyText(ui, "Adding IRIG 106-11 Changes");
    SetProgress(ui, 0);
    bool changed = Add106_11BusChanges(ui);
    SetProgress(ui, 25);
    if (from == 2009)
        changed = Move106_09SubframeLists(ui) || changed;
    SetProgress(ui, 50);
    changed = ConvertDocumentStreamsToWordFrame(ui, from) || changed;
    return changed;
}

bool ConvertTmatsVersion(UserInteraction* ui, int from, int to)
{
    AppGlobals& globals = Globals();
    // The steps work for the target edition: streams converted to word/frame are committed in it.
    globals.documentEdition = to;
    if (from == to)
        return false;
    // A stream kept in memory was read in the other edition.
    ForgetLoadedStream();
    const int fromRev = YearToIrigRev(from);
    const int toRev = YearToIrigRev(to);
    SetStatusText(ui, 2, FormatText("Converting TMATS file from 106-%2.2d to 106-%2.2d", fromRev, toRev));
    if (ui != nullptr)
        ui->SetWaitCursor(true);
    bool changed = false;
    if (to < 2000)
        changed = Remove106_00Changes(ui);
    changed = WriteG106Version(ui, to) || changed;
    if (from == 1996 && to >= 1999)
        changed = UpdateTo106_99(ui) || changed;
    else if (from >= 1999 && to == 1996)
        changed = DowngradeTo106_96(ui) || changed;
    if (from < 2011 && to >= 2011)
        changed = Add106_11Changes(ui, from) || changed;
    SetProgress(ui, -1);
    SetStatusText(ui, 2, "");
    SetBusyText(ui, "");
    if (ui != nullptr)
        ui->SetWaitCursor(false);
    if (changed)
        DisplayErrorMessage(ui, kMsgConverted, kCaptionVexa, kIconInformation, fromRev, toRev);
    globals.documentEdition = to;
    return changed;
}

}  // namespace vexa
