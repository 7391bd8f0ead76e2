// src/pcm/grid_name_index.cpp: gathering the grid's measurement records by name and its subframe columns.
#include "pcm/grid_name_index.h"

#include <algorithm>

#include "pcm/measurement_location.h"

namespace vexa {

// Folds only the ASCII letters, so "Temp_A" and "TEMP_a" give one key; every other byte passes
// through unchanged and no locale takes part.
std::string FoldMeasurementName(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Adds to the three containers without clearing them, so it expects an empty index: a second call
// would enter each record twice.
void GridIndex::Build(const PcmStream& stream)
{
    for (int fwp = 1; fwp < stream.wordsPerMinorFrame; ++fwp) {
        const SubframeDefinition* subframe = GetSubframeEntry(fwp);
        const int depth = GetFwpDepth(fwp);
        if (subframe != nullptr && !subframe->name.empty()) {
            SubframeLayout& layout = subframes[FoldMeasurementName(subframe->name)];
            if (layout.columns.empty())
                layout.depth = depth;
            layout.columns.push_back(fwp);
        }
        // Period 1 lets WalkFinds meet row 1 in every frame. Other values must be at least 1 too,
        // since the walk takes a remainder by them.
        const int period = stream.GetFwpType(fwp) == kFwpSubframeColumn ? std::max(depth, 1) : 1;
        for (int row = 1; row <= depth; ++row) {
            for (MeasurementLocation* r = GetCellByIndex(fwp, row); r; r = r->next.get()) {
                if (r->name.empty() || r->asyncFormat != 0)
                    continue;
                const NameRecord entry{fwp, row, period, subframe, r};
                // The insertion tells whether the folded name is new, so |firsts| gets one record
                // per name, in grid order.
                auto [it, added] = byName.try_emplace(FoldMeasurementName(r->name));
                if (added)
                    firsts.push_back(entry);
                it->second.push_back(entry);
            }
        }
    }
}

const std::vector<NameRecord>& GridIndex::Records(const std::string& name) const
{
    // Lives for the whole run, so a reference to it can be returned for an unknown name.
    static const std::vector<NameRecord> kNone;
    const auto found = byName.find(FoldMeasurementName(name));
    return found == byName.end() ? kNone : found->second;
}

int GridIndex::Position(const std::string& subframeName, int fwp, int row) const
{
    const auto found = subframes.find(FoldMeasurementName(subframeName));
    if (found == subframes.end() || row < 1 || row > found->second.depth)
        return 0;
    const std::vector<int>& columns = found->second.columns;
    // The binary search relies on Build having pushed the FWPs in ascending order.
    const auto column = std::lower_bound(columns.begin(), columns.end(), fwp);
    if (column == columns.end() || *column != fwp)
        return 0;
    // With columns 3, 7 and 11, cell (7, 2) is (2 - 1) * 3 + 1 + 1 = 5.
    return (row - 1) * static_cast<int>(columns.size()) + static_cast<int>(column - columns.begin()) + 1;
}

bool InSubframe(const NameRecord& r, const std::string* name)
{
    if (name == nullptr)
        return true;
    return r.subframe != nullptr &&
           (r.subframe->name.empty() || FoldMeasurementName(r.subframe->name) == FoldMeasurementName(*name));
}

}  // namespace vexa
