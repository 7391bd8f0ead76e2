// src/mdb/database_pick.cpp: the choice list of database measurements and the record of a chosen name.
#include "mdb/database_pick.h"

#include "toolkit/progress_pacing.h"

namespace vexa {

// Fetches measurement records for choosing: one pass over an already open database builds the rows
// of the choice list, while the lookup by name opens a database of its own for a single record.
// Restart comes before the first Get; a closed database or a failed Restart gives an empty list.
std::vector<std::vector<std::string>> ReadNameAndMaskRows(MeasurementDb& db,
                                                          const std::function<void(int count)>& counted)
{
    std::vector<std::vector<std::string>> rows;
    if (!db.IsOpen() || !db.Restart())
        return rows;
    MeasurementRecord record;
    while (db.Get(nullptr, record, nullptr, &kPickListFields)) {
        rows.push_back({record.Name(), record[kSlotBitMask]});
        if (counted && OncePerSecond())
            counted(static_cast<int>(rows.size()));
    }
    return rows;
}

bool ReadDatabaseRecord(UserInteraction* owner, int version, const std::string& path, const std::string& name,
                        MeasurementRecord& record, const std::vector<int>* fields)
{
    // Cleared before the checks, so an empty name or a failed open leaves no old values.
    record.Clear();
    if (name.empty())
        return false;
    MeasurementDb db(version);
    if (!db.Open(owner, path))
        return false;
    if (db.Get(&name, record, nullptr, fields))
        return true;
    record.Clear();
    return false;
}

}  // namespace vexa
