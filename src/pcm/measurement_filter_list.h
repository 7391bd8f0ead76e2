// src/pcm/measurement_filter_list.h: the list of measurements to filter or overwrite (the D group's SMF
// statements), read from and written to the stream's filter work file.
#pragma once

#include <string>
#include <vector>

namespace vexa {

/// One row: a measurement name and its value ("Yes"/"No" in the 2009 form; "Overwrite", "Filter" or
/// "Neither" after 2009).
struct FilterListRow {
    std::string name;
    std::string value;
};

/// The distinct measurement names of the loaded stream, in name order.
[[nodiscard]] std::vector<std::string> StreamMeasurementNames();

/// The rows of the list in the form of |edition| (every measurement of the stream, in name order, with
/// the value the filter work file gives it; in the 2009 form a filtered name that is no measurement
/// keeps a row of its own, after 2009 it is dropped).
[[nodiscard]] std::vector<FilterListRow> LoadMeasurementFilterList(int edition);

/// The value a double click gives: "Yes" <-> "No"; "Overwrite" -> "Filter" -> "Neither" -> "Overwrite".
[[nodiscard]] std::string NextFilterValue(const std::string& value, int edition);

/// Rewrites the filter work file from |rows| in the form of |edition|. False when it cannot be written.
[[nodiscard]] bool WriteMeasurementFilterList(const std::vector<FilterListRow>& rows, int edition);

}  // namespace vexa
