// src/groups/ui/recorder_sheet.h: the property sheet of the R group of a recorder data source.
#pragma once

#include <string>

#include <QWidget>

#include "platform/user_interaction.h"

namespace vexa {

// Control ids (objectName "id<N>") beyond those of the fields.
inline constexpr int kRecorderTrackCountId = 179;
inline constexpr int kRecorderModuleListId = 203;
inline constexpr int kRecorderMediaListId = 208;
inline constexpr int kRecorderEventListId = 806;
inline constexpr int kRecorderEventAddId = 800;
inline constexpr int kRecorderEventEditId = 801;
inline constexpr int kRecorderEventDeleteId = 802;
inline constexpr int kRecorderEventMeasurementListId = 3027;
inline constexpr int kRecorderEventMeasurementAddId = 3024;
inline constexpr int kRecorderTrackListId = 307;
inline constexpr int kRecorderTrackAddId = 308;
inline constexpr int kRecorderTrackEditId = 309;
inline constexpr int kRecorderTrackDeleteId = 310;
inline constexpr int kRecorderDetailsFrameId = 311;
inline constexpr int kRecorderDetailsListId = 312;
inline constexpr int kRecorderDetailsAddId = 313;
inline constexpr int kRecorderDetailsEditId = 314;
inline constexpr int kRecorderDetailsDeleteId = 315;
inline constexpr int kRecorderReferenceListId = 317;
inline constexpr int kRecorderReferenceAddId = 800;
inline constexpr int kRecorderReferenceEditId = 801;
inline constexpr int kRecorderReferenceDeleteId = 318;
inline constexpr int kRecorderCommentsId = 807;
inline constexpr int kRecorderMessageDataButtonId = 316;
inline constexpr int kRecorderMultiplexButtonId = 331;

/// The "Edit Recorder/Reproducer Attributes - Data Source: <name>" sheet over the R group of source
/// |sourceName| (a new group under the first free number when it has none). True when it was closed
/// with its changes written (the document is then marked changed).
bool EditRecorderAttributes(QWidget* owner, UserInteraction& ui, const std::string& sourceName);

}  // namespace vexa
