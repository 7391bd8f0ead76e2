// src/mdb/database_viewer.h: what the database viewer shows: the sorted measurement names, the details
// text of one record, and the stored window placement.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mdb/measurement_db.h"
#include "mdb/measurement_record.h"

namespace vexa {

class IniFile;

/// INI section and keys of the viewer.
inline constexpr const char* kSectionViewMdb = "ViewMdb";
inline constexpr const char* kKeyViewMdbEnabled = "Enabled";

/// The viewer's titles: while reading (with the count) and once filled.
inline constexpr const char* kViewerReadingTitle = "Reading Measurement Database (#%d)";
inline constexpr const char* kViewerTitle = "Measurement Database (left click to drag)";

/// Every record name of the open |db| in file order, then sorted without regard to case (equal names
/// keep their order). Only the name is read of each record. |counted| (when given) receives the
/// running count at most once per second.
[[nodiscard]] std::vector<std::string> ReadMeasurementNames(MeasurementDb& db,
                                                            const std::function<void(int count)>& counted = {});

/// The details text of |record| as the viewer's "View Details" shows it.
[[nodiscard]] std::string BuildMeasurementDetails(const MeasurementRecord& record);

/// A window rectangle in screen pixels.
struct ViewerPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The stored placement (absolute values of X, Y, DX, DY); none when X or DX is not stored, or when
/// any value lies beyond the screen of |screenWidth| x |screenHeight| (the window system places it).
[[nodiscard]] std::optional<ViewerPlacement> ReadViewerPlacement(const IniFile& ini, int screenWidth, int screenHeight);

/// Writes |placement| as X, DX, Y, DY.
void SaveViewerPlacement(IniFile& ini, const ViewerPlacement& placement);

}  // namespace vexa
