// src/pcm/lost_locations.h: measurements that lose grid cells to an edit of the format: the question, the
// removal, and the counts of what remains.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

// Everything here works on ThePcmStream().

/// One grid cell: a FWP and one of its rows (1-based).
struct GridCellRef {
    int fwp = 0;
    int row = 1;
};

/// The names of the measurements with a record in |cells| (asynchronous format slots are no
/// measurements; word/frame ones only |withWordFrame|), once each without regard to case, in the
/// order met.
[[nodiscard]] std::vector<std::string> MeasurementsInCells(const std::vector<GridCellRef>& cells, bool withWordFrame);

/// True when the list |names| may lose locations and the asynchronous formats |formats| (data link
/// names) may be deleted: both are empty, or |owner| answers Yes to a question that starts with
/// |reason| and names at most ten of each ("and N more" for the rest).
[[nodiscard]] bool ConfirmLostLocations(UserInteraction* owner, const std::string& reason,
                                        const std::vector<std::string>& names,
                                        const std::vector<std::string>& formats = {});

/// What the cells of |columns| hold (every row): measurement names and asynchronous formats' data
/// link names, each once (without regard to case), in grid order.
[[nodiscard]] std::vector<std::string> HeldInColumns(const std::vector<int>& columns);

/// True when |what| may be deleted with the |names| it holds: |names| is empty, or |owner| answers
/// Yes to "<what> and the <n> measurement(s) it holds: <names>?" (ten named at most, then "and N
/// more"). Without an owner there is no one to ask: false when there is something to name.
[[nodiscard]] bool ConfirmDeletion(UserInteraction* owner, const std::string& what,
                                   const std::vector<std::string>& names);

/// What |columns| lose when they become plain data words (an ID counter or a subframe deleted), as
/// HeldInColumns names it: every measurement and asynchronous format placed there, except what a
/// plain data word holds as well: a minor frame measurement (MF, MFSC, MFFR), a word/frame
/// measurement of every minor frame, and from IRIG 106-11 an asynchronous format placed in every
/// minor frame of the column. With |formats| the formats' names go there instead of into the answer.
[[nodiscard]] std::vector<std::string> LostWithColumns(const std::vector<int>& columns,
                                                       std::vector<std::string>* formats = nullptr);

/// Deletes what LostWithColumns(|columns|) names: each measurement from the whole grid (a
/// measurement that can no longer be put together goes whole; its conversion when a name shared with
/// another link may be deleted, |owner| asked; its name let go), each asynchronous format with all
/// its placements. What a plain data word holds stays in row 1 of its column.
void EmptyColumnsForDataWords(UserInteraction* owner, const std::vector<int>& columns);

/// Clears the measurement records of |cells| (word/frame ones only |withWordFrame|). A fragmented measurement left without one of its
/// fragment numbers loses all its records (it can no longer be put together). A measurement left
/// without any record is let go (ReleaseMeasurementName). Answers the names of the measurements that
/// lost records here but keep others, for ReconcileLocationCounts.
[[nodiscard]] std::vector<std::string> DropCellRecords(UserInteraction* owner, const std::vector<GridCellRef>& cells,
                                                       bool withWordFrame);

/// What a measurement that no longer has a location leaves behind: its conversion is deleted when a
/// name shared with another link may be deleted (|owner| is asked), its word/frame entry
/// |wordFrameIndex| (0: none) is freed and its name is no longer registered for the link being edited.
void ReleaseMeasurementName(UserInteraction* owner, const std::string& name, int wordFrameIndex);

/// The names of the measurements kept as they stand (PcmStream::keptPlacements, not deleted) that name a
/// word now in |first|..|last|, once each, in the order read.
[[nodiscard]] std::vector<std::string> KeptOnWords(int first, int last);
/// The names of the measurements kept as they stand that name a minor frame beyond |count| (the grid does
/// not show them: a question names each that loses a location or frames, EndKeptMeasurementsAt).
[[nodiscard]] std::vector<std::string> KeptBeyondFrames(int count);
/// The measurements kept as they stand as |count| minor frames leave them: one left without a location
/// is deleted (its name let go, ReleaseMeasurementName), the others lose the locations beyond |count| and
/// end their frames there when written (KeptPlacement::lastFrame, EndKeptFramesAt).
void EndKeptMeasurementsAt(UserInteraction* owner, int count);
/// Deletes the measurements kept as they stand named |names| (without regard to case): they are no
/// longer written, and their names are let go (ReleaseMeasurementName).
void DropKeptMeasurements(UserInteraction* owner, const std::vector<std::string>& names);

/// Brings the records of |names| in line with the cells that hold them: a supercommutated
/// measurement ("MFSC", "SFSC") counts its cells, and one given by its first location and an
/// interval whose cells no longer follow them is given by every location ("E") instead. Records
/// that already agree are left as they are.
void ReconcileLocationCounts(const std::vector<std::string>& names);

}  // namespace vexa
