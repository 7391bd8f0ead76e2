// src/pcm/grid_name_index.h: the grid's measurement records gathered by name in one pass, for whole-stream passes.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "pcm/pcm_stream.h"

namespace vexa {

/// The key under which measurement names compare without regard to case (A..Z folded to a..z).
[[nodiscard]] std::string FoldMeasurementName(const std::string& name);

/// One measurement record of the grid with the cell it sits in.
struct NameRecord {
    int fwp = 0;
    int row = 1;
    int period = 1;                                 // frames after which the column repeats its rows
    const SubframeDefinition* subframe = nullptr;   // the column's subframe, null for other columns
    MeasurementLocation* record = nullptr;
};

/// The columns of one subframe.
struct SubframeLayout {
    std::vector<int> columns;   // FWPs ascending
    int depth = 0;              // depth of the first column
};

/// The grid of ThePcmStream() read once: every measurement's records (FWPs ascending, rows ascending,
/// chain order) and every subframe's columns, so that a pass over all measurements does not search
/// the whole grid again for each one. Valid while no record is cleared or moved and no rows change.
struct GridIndex {
    std::vector<NameRecord> firsts;                                   // first record of each name
    std::unordered_map<std::string, std::vector<NameRecord>> byName;  // folded name -> records
    std::unordered_map<std::string, SubframeLayout> subframes;        // folded subframe name -> layout

    void Build(const PcmStream& stream);
    /// The records of |name| (without regard to case); empty when it has none.
    [[nodiscard]] const std::vector<NameRecord>& Records(const std::string& name) const;
    /// The position of cell (fwp, row) in the named subframe, numbered row by row from 1; 0 when none.
    [[nodiscard]] int Position(const std::string& subframeName, int fwp, int row) const;
};

/// True when a walk restricted to subframe |name| (null: no restriction) visits the record's column:
/// a subframe column whose subframe bears that name (without regard to case) or has no name.
[[nodiscard]] bool InSubframe(const NameRecord& r, const std::string* name);

/// Calls |visit|(record, frame) for the records of one name in the order a walk over minor frames
/// 1..|frames| and, in each, over the FWPs meets them (a data word is met in every frame), as
/// FindNextLocation yields them; |visit| answers false to stop.
template <typename Visit>
void WalkFinds(const std::vector<NameRecord>& records, int frames, const std::string* subframe, Visit visit)
{
    for (int frame = 1; frame <= frames; ++frame)
        for (const NameRecord& r : records)
            if ((frame - 1) % r.period + 1 == r.row && InSubframe(r, subframe) && !visit(r, frame))
                return;
}

}  // namespace vexa
