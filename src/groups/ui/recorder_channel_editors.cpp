// src/groups/ui/recorder_channel_editors.cpp: the details list of a recorder channel and its editors.
#include "groups/ui/recorder_channel_editors.h"

#include "groups/ui/recorder_sheet.h"
#include "toolkit/ui/property_sheet.h"
#include "toolkit/ui/window_helpers.h"

namespace vexa {

bool ShowChannelDetails(QWidget* /*page*/, const RecorderTrack& /*track*/, int /*edition*/)
{
    return false;
}

void UpdateChannelEntryButtons(QWidget* /*page*/, const RecorderTrack* /*track*/, int edition)
{
    EnableSheetLinkButtons(0, edition);
}

void EnableSheetLinkButtons(int flag, int edition)
{
    QWidget* sheet = PropertySheetPage(0);
    if (sheet == nullptr)
        return;
    QWidget* message = ControlById(sheet, kRecorderMessageDataButtonId);
    QWidget* multiplex = ControlById(sheet, kRecorderMultiplexButtonId);
    if (edition < 2009) {
        if (message != nullptr)
            message->setEnabled(false);
        return;
    }
    if (message != nullptr)
        message->setEnabled(flag == 1);
    if (multiplex != nullptr)
        multiplex->setEnabled(flag == 0);
}

bool RunChannelEntryCommand(QWidget* /*page*/, int /*buttonId*/, RecorderTrack& /*track*/, int /*edition*/,
                            UserInteraction* /*ui*/)
{
    return false;
}

bool EditChannelMessageData(QWidget* /*sheet*/, UserInteraction& /*ui*/, const RecorderTrack* /*track*/, int /*edition*/)
{
    return false;
}

}  // namespace vexa
