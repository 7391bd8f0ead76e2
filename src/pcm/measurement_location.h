// src/pcm/measurement_location.h: grid cells of the loaded PcmStream and the placements of asynchronous formats.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "pcm/pcm_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

// Every function here works on ThePcmStream(); without a loaded format they answer null, 0 or -1.

/// The SubframeDefinition of a subframe column; null for any other position.
[[nodiscard]] SubframeDefinition* GetSubframeEntry(int fwp);
/// The IdCounterDefinition of an ID counter word or subframe column; null otherwise.
[[nodiscard]] IdCounterDefinition* GetIdCounterDefinition(int fwp);
/// For a subframe column: the lowest ID counter word whose ID counter has the column's ID counter
/// name (without regard to case); -1 otherwise.
[[nodiscard]] int GetIdCounterWordOfSubframe(int fwp);
/// Rows of the column (see PcmStream::FwpDepth).
[[nodiscard]] int GetFwpDepth(int fwp);

/// Head record of |row| (1..depth) of |fwp| (1..MF1-1); only row 1 of an ID counter word; else null.
[[nodiscard]] MeasurementLocation* GetCellByIndex(int fwp, int row);
/// Head record of the row minor frame |frame| maps to; null outside the grid and for the sync word.
[[nodiscard]] MeasurementLocation* GetCell(int fwp, int frame);
/// The first free record of the cell, else a new record appended to its chain; null without a cell.
[[nodiscard]] MeasurementLocation* AddLocationToCell(UserInteraction* owner, int fwp, int frame);
/// The n-th (from 1) record holding a measurement (or, without |measurementsOnly|, an async slot).
[[nodiscard]] MeasurementLocation* GetNthLocation(int fwp, int frame, int n, bool measurementsOnly);
/// How many records GetNthLocation would count.
[[nodiscard]] int CountLocations(int fwp, int frame, bool measurementsOnly);
/// The cell's first record holding measurement |name| (without regard to case); null when none.
[[nodiscard]] MeasurementLocation* FindLocationInCell(int fwp, int frame, const std::string& name);

/// The first FWP from |start| on whose subframe is named |name| (without regard to case); -1 when none.
[[nodiscard]] int FindSubframeFwp(const std::string& name, int start);
/// Iterator over the records of one measurement: a non-null |name| restarts it. Frames 1..MF\N, in
/// each the FWPs in order; with |subframeName| only that subframe's columns; with |fragment| >= 1
/// only records of that fragment number. Null at the end.
[[nodiscard]] MeasurementLocation* FindNextLocation(const char* name, const char* subframeName, int* fwpOut,
                                                    int* frameOut, int fragment);
/// A "WDFR" record whose word/frame fragments all start at frame 1, step 1 and end at MF\N.
[[nodiscard]] bool CoversEveryMinorFrame(const MeasurementLocation* record);
/// From IRIG 106-11: row 1 of |fwp| holds a record that CoversEveryMinorFrame; before: |fwp| is a
/// data word whose row 1 holds a measurement.
[[nodiscard]] bool HasEveryFrameMeasurement(int fwp);
/// True when the subframe of a subframe column is one the program made itself (its hidden flag).
[[nodiscard]] bool IsSubframeInUse(int fwp);

/// Empties |fwps| and |frames| (either may be null) and appends the position of every record
/// FindNextLocation yields for |name| and |fragment|; answers their number (0 for an empty name).
[[nodiscard]] int ListLocationPositions(const std::string& name, std::vector<int>* fwps, std::vector<int>* frames, int fragment);
/// Positions of a subframe: its columns (FWPs whose subframe has the name, without regard to case)
/// times the depth of the first; numbered row by row, column by column, from 1.
[[nodiscard]] int CountSubframeOccurrences(const std::string& subframeName);
/// Stores FWP and row of position |n| and answers 1; minus the number of positions when |n| is
/// beyond them; 0 without columns. For |n| below 1 nothing is stored: 0 when both outputs are
/// given, 1 otherwise.
[[nodiscard]] int GetSubframeOccurrence(const std::string& subframeName, int n, int* fwpOut, int* rowOut);
/// The position number of cell (fwp, row) in the subframe; 0 when it is not one of its positions.
[[nodiscard]] int FindOccurrenceByPosition(const std::string& subframeName, int fwp, int row);
/// Iterator over the positions of a subframe (a non-null |subframeName| restarts it): the next
/// record holding |measurementName|, with its position number; null at the end.
[[nodiscard]] MeasurementLocation* FindNextSubframeLocation(const char* subframeName,
                                                            const std::string& measurementName, int* positionOut);
/// Samples of a measurement per major frame: its cells, divided by its fragment count for fragmented
/// and word/frame measurements.
[[nodiscard]] int CountMeasurementSamples(const std::string& name);
/// True (after message 334, or from IRIG 106-11 message 339 for a tagged data name, or a message naming
/// the measurement kept as it stands that has it) when |name| is used in the stream; the messages only
/// with an owner.
[[nodiscard]] bool IsMeasurementNameInUse(UserInteraction* owner, const std::string& name);

/// Every measurement name IsMeasurementNameInUse would find, folded with FoldMeasurementName, read
/// in one pass: for passes that try many names.
[[nodiscard]] std::unordered_set<std::string> CollectNamesInUse();

/// The first asynchronous format number placed in the range (fwp -1: every FWP; frame -1: every
/// row); with |number| above 0 only that one counts. 0 when none.
[[nodiscard]] int FindAsyncFormatInRange(int fwp, int frame, int number);
/// The same search answering the placement record; null when none.
[[nodiscard]] MeasurementLocation* FindAsyncFormatCell(int fwp, int frame, int number);
/// Every distinct format number placed in the range, in the order met; answers how many.
[[nodiscard]] int CollectAsyncFormatsInRange(int fwp, int frame, std::vector<int>& numbers);
/// In cell (fwp, frame): the number of the first placement whose format has data link name |name|.
[[nodiscard]] int FindAsyncFormatByName(const char* name, int fwp, int frame);
/// Clears every placement of format |number|; with |renumber| every placement of a higher number
/// is lowered by one.
void ClearAsyncFormatLocations(int number, bool renumber);
/// Clears every placement of format |number| in column |fwp| (nothing is renumbered).
void ClearAsyncFormatInColumn(int number, int fwp);
/// Deletes every format placed in the range (only the one named |name| when given), renumbering the
/// rest. With an owner asks first (message 137); false when the answer was No.
[[nodiscard]] bool DeleteAsyncFormats(UserInteraction* owner, const char* name, int fwp, int frame);
/// Places format |number| into column |fwp| for every frame of every triple (within the column's
/// depth); from IRIG 106-11 a column the triples do not fully cover becomes a hidden subframe
/// column first. False when a record cannot be made or the column cannot become a subframe.
[[nodiscard]] bool PlaceAsyncFormatLocations(UserInteraction* owner, int number, int fwp,
                                             const std::vector<FrameTriple>& triples, const std::string& mask);

}  // namespace vexa
