// src/pcm/pcm_d_writer.h: the D group writer (measurement lists and every measurement's location keys).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"
#include "toolkit/row_table.h"

namespace vexa {

/// Rewrites "[vexa]PCMMEAS.D%2.2d" of the loaded link from ThePcmStream() (the D group number is
/// found first when it is 0): DLN, filter statements (once), lists, each list's tagged data, every
/// measurement of the grid once in each list it was read in (the first list when it has none), COM. With the text the load of this link kept: a
/// measurement read without problems and unchanged since is written as the file gave it, any other
/// gets the grid's keys followed by the commands the model does not hold; measurements without a
/// place follow in their list, then commands beyond the list's count, and after the lists the
/// group's unknown commands. The text goes to a scratch file that replaces the work file only
/// when complete, so a failure leaves the old work file as it was. False after the message box
/// ("Unable to open ..." or message 158); problems with single measurements are shown and skipped.
[[nodiscard]] bool WriteMeasurementDescription(UserInteraction* owner);

/// The keys of one measurement |record| first met in cell (|fwp|, |row|), written as measurement
/// |measurement| of list |list| (both from 1). Blanks are removed from the record's location type.
void WriteMeasurementKeys(UserInteraction* owner, FileStream& file, const std::string& prefix, int fwp, int row,
                          int list, int measurement, MeasurementLocation& record);

/// For each measurement of the grid (by folded name, FoldMeasurementName), a fingerprint of the keys
/// WriteMeasurementKeys would write for it, whatever its list and measurement numbers. A measurement
/// whose fingerprint is the same at commit as at load has not changed. Shows no message.
[[nodiscard]] std::unordered_map<std::string, std::uint64_t> FingerprintMeasurementKeys();

/// The number of distinct fragment positions 1..9 among the records of the record's measurement.
[[nodiscard]] int CountFragmentPositions(const MeasurementLocation& record);

/// The distinct subframe names (exact compare) of the measurement's records, in the order of their
/// first record in the minor frame walk; the scan ends at the first record whose column has no
/// subframe definition.
[[nodiscard]] std::vector<std::string> ListFragmentSubframes(const MeasurementLocation& record);

/// Empties |table| and adds the name of every measurement record of the grid once (walk: FWPs
/// ascending, rows ascending, chain order); answers the number added, 0 for a null table.
[[nodiscard]] int CollectMeasurementNames(SortedRowTable* table);

}  // namespace vexa
