// src/pcm/subframe_definition.h: checking an edited subframe definition and applying it to the grid's columns.
#pragma once

#include <vector>

#include "pcm/pcm_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

// Both work on ThePcmStream().

/// Checks |edited| as the definition of the subframe at FWP |p| (whose record now is |current|) and,
/// when it passes, applies it: the columns of the old definition that are no location of the new one
/// become plain words, the record is replaced, the rows of the columns that stay follow the depth
/// with their cells kept, and a supercommutated definition spreads over its locations (first word
/// and interval, or |everyLocation| for "EL"): only the columns new to it take a copy of p's cells.
/// The measurements that lose cells by it are named to |owner| first; a No refuses the definition.
/// A definition that is not supercommutated is refused when a subframe fragmented measurement would
/// keep fragments of different numbers in its column (in different minor frames of one word). The
/// supercommutated measurements of the subframe then count the cells they hold. Each refusal is told to
/// |owner| (messages 353, 354, 346, 347, 341, 348, 160, 342, 343, 344, 349, 350, 351, or the fragmented
/// measurement named). True when applied.
[[nodiscard]] bool ValidateAndSaveSubframe(UserInteraction* owner, int p, const SubframeDefinition& edited,
                                           const SubframeDefinition& current, const std::vector<int>* everyLocation);
/// Moves the subframe of column |p| (its record |record|) into a new slot of ID counter |counterIndex|:
/// every column of that subframe follows and the old slot becomes free. Messages of the slot
/// allocation (352) go to |owner|. False when nothing was moved (no such ID counter, the same one,
/// |p| is no subframe column, or no slot is left).
[[nodiscard]] bool MoveSubframeToIdCounter(UserInteraction* owner, int p, const SubframeDefinition& record,
                                           int counterIndex);
/// Copies the rows of subframe column |source| onto column |target| for a supercommutated subframe of
/// |locations| locations: each source "SF" record becomes "SFSC" (mode "E", |locations|) first; records
/// behind the head are copied when the target cell has none.
void CopySupercomCells(UserInteraction* owner, int source, int target, int locations);

}  // namespace vexa
