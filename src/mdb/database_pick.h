// src/mdb/database_pick.h: what the measurement editors take from the database: the list of names and
// bit masks to choose from, and the record of a chosen name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mdb/measurement_db.h"
#include "mdb/measurement_record.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The fields the choice list shows: the name and the bit mask.
inline const std::vector<int> kPickListFields = {kSlotName, kSlotBitMask};
/// The fields a fragment takes: the bit mask and the transfer order.
inline const std::vector<int> kFragmentFields = {kSlotBitMask, kSlotTransferOrder};

/// Every record of the open |db| in file order as a row of two texts: name and bit mask. |counted|
/// (when given) receives the running count at most once per second.
[[nodiscard]] std::vector<std::vector<std::string>> ReadNameAndMaskRows(MeasurementDb& db,
                                                                        const std::function<void(int count)>& counted = {});

/// Reads the record of |name| from the database |path| of |version| (opened and closed here); |fields|
/// limits what the XML form reads. False, with |record| cleared, when the database cannot be opened or
/// holds no such record.
[[nodiscard]] bool ReadDatabaseRecord(UserInteraction* owner, int version, const std::string& path,
                                      const std::string& name, MeasurementRecord& record,
                                      const std::vector<int>* fields = nullptr);

}  // namespace vexa
