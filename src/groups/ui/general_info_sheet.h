// src/groups/ui/general_info_sheet.h: the property sheet of the G group (program information, points of
// contact, data sources, comments).
#pragma once

#include <QWidget>

#include "platform/user_interaction.h"

namespace vexa {

// Control ids of the sheet's pages (objectName "id<N>").
inline constexpr int kGeneralProgramNameId = 110;
inline constexpr int kGeneralOriginationDateId = 113;
inline constexpr int kGeneralRevisionNumberId = 114;
inline constexpr int kGeneralRevisionDateId = 115;
inline constexpr int kGeneralUpdateNumberId = 117;
inline constexpr int kGeneralUpdateDateId = 118;
inline constexpr int kGeneralPreTestId = 121;
inline constexpr int kGeneralPostTestId = 122;
inline constexpr int kGeneralClassificationId = 123;
inline constexpr int kGeneralContactListId = 124;
inline constexpr int kGeneralContactAddId = 131;
inline constexpr int kGeneralContactEditId = 132;
inline constexpr int kGeneralContactDeleteId = 133;
inline constexpr int kGeneralSourceListId = 134;
inline constexpr int kGeneralSourceAddId = 135;
inline constexpr int kGeneralSourceEditId = 136;
inline constexpr int kGeneralSourceDeleteId = 137;
inline constexpr int kGeneralSourceDefinitionId = 141;
inline constexpr int kGeneralCommentsId = 807;

/// The "Edit General Information" sheet over the G work file of the open document. True when it was
/// closed with its changes written (the document is then marked changed). A data source renamed from
/// it is renamed in every group at once, whatever becomes of the sheet.
bool EditGeneralInformation(QWidget* owner, UserInteraction& ui);

}  // namespace vexa
