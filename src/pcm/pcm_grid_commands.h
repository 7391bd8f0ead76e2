// src/pcm/pcm_grid_commands.h: frame word position commands of the PCM grid: insert blank positions, move a block.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

// Both work on ThePcmStream(). Cells, ID counters and subframes move with their positions; the word
// numbers that other records keep (word/frame fragments, asynchronous format placements) follow too.

/// True when |count| blank words may be inserted behind FWP |after| of the frame as it is (before the
/// words per minor frame are raised): false, the owner told, when a word range that is one fragment of a
/// location could then not be stated (as for MoveFwpBlock).
[[nodiscard]] bool CanInsertBlankFwps(UserInteraction* owner, int after, int count);
/// True when the words per minor frame may be raised to |count| (always when it is not a raise): false,
/// the owner told, when a word range that is one fragment of a location could then not be stated (as
/// for MoveFwpBlock: without end words a range would take in the new words it reaches).
[[nodiscard]] bool CanRaiseWordsPerMinorFrame(UserInteraction* owner, int count);
/// Makes room for |count| new empty data words behind FWP |after|; the caller has already raised the
/// words per minor frame by |count|. False when |after| or |count| does not fit the format.
[[nodiscard]] bool InsertBlankFwps(UserInteraction* owner, int after, int count);
/// True when FWPs |first|..|last| may be moved behind |insertAfter|: 1 <= first <= last <= words - 1
/// and |insertAfter| in 1..words - 1 outside the block.
[[nodiscard]] bool CanMoveFwps(int first, int last, int insertAfter);
/// Moves FWPs |first|..|last| behind FWP |insertAfter| (see CanMoveFwps); false when it may not, or
/// when a word range that is one fragment of a location could then not be stated (its words unevenly
/// spaced, or in an edition without end words not reaching the last word; the owner is told and nothing
/// changes).
[[nodiscard]] bool MoveFwpBlock(UserInteraction* owner, int first, int last, int insertAfter);
/// Clears every record of measurement |name| (without regard to case) in the whole grid.
void DeleteMeasurementLocations(const std::string& name);
/// Empties every cell of |fwp|: each measurement found there is cleared from the whole grid, and its
/// conversion deleted when a name shared with another link may be deleted (the owner is asked); the
/// asynchronous formats placed there are deleted with all their placements, without asking.
void ClearFwpLocations(UserInteraction* owner, int fwp);
/// Removes FWP |fwp| (1..words - 1, emptied before): the later positions move one down with their
/// references and the words per minor frame become one fewer. False when |fwp| is out of range or
/// the count cannot change.
[[nodiscard]] bool RemoveFwp(UserInteraction* owner, int fwp);
/// Renumbers the word numbers of word/frame fragments and asynchronous placements: word p becomes
/// |newPosition|[p] (a word beyond the table keeps its number; |removedWord|, when given, drops out
/// of the ranges). A range whose words are no longer evenly spaced becomes one location per word.
void RenumberFwpReferences(const std::vector<int>& newPosition, int removedWord = -1);
/// After positions moved: every location given as a first position and an interval (measurements'
/// "I" forms, supercommutated subframes and asynchronous formats "FI", word ranges) is given the
/// interval that describes its cells now, or listed location by location where none does.
void DescribeLocationsAfterFwpChange();
/// Delete FWPs |first|..|last| of the grid: each position is deleted when what it holds may go
/// (the owner is asked for measurements, an ID counter with its subframes' measurements and a
/// subframe column with its own); a kept position moves the count on. A position whose removal would
/// leave a word range that is one fragment of a location unstated (as for MoveFwpBlock) stops the
/// deletion there (the owner is told). True when one was deleted.
[[nodiscard]] bool DeleteFwps(UserInteraction* owner, int first, int last);

}  // namespace vexa
