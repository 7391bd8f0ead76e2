// src/groups/ui/recorder_channel_editors.h: the details list of a recorder channel on the Data Tracks page,
// its editors and the sheet's link buttons that follow the selected channel.
#pragma once

#include <QWidget>

#include "groups/recorder_info.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Fills the details frame and list of the Data Tracks page |page| with the data-type attributes of
/// |track| in |edition|; false (nothing filled) when the track's type shows no details list.
bool ShowChannelDetails(QWidget* page, const RecorderTrack& track, int edition);

/// Shows, labels and enables the details list's Add, Edit and Delete buttons for |track| (null: no
/// selected track), then the sheet's link buttons.
void UpdateChannelEntryButtons(QWidget* page, const RecorderTrack* track, int edition);

/// From 2009: "Edit Message Data" enabled when |flag| is 1 and "Edit Multiplex Info" when it is 0;
/// before: "Edit Message Data" disabled.
void EnableSheetLinkButtons(int flag, int edition);

/// The details list's button |buttonId| (Add, Edit, Delete) for |track|: the attributes edited are kept
/// in the track. True when they changed.
bool RunChannelEntryCommand(QWidget* page, int buttonId, RecorderTrack& track, int edition, UserInteraction* ui);

/// The message data editor for the data link of |track| (asked for when the track names none).
bool EditChannelMessageData(QWidget* sheet, UserInteraction& ui, const RecorderTrack* track, int edition);

}  // namespace vexa
