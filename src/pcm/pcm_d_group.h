// src/pcm/pcm_d_group.h: reading the D group (PCM measurement descriptions) of the loaded data link into PcmStream.
#pragma once

#include <climits>
#include <string>
#include <string_view>

#include "document/error_log.h"
#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

// Work files of the D group of the loaded stream (printf formats; the argument is the D group number).
/// The "SMF\" filter statements of the last split, one command per line.
inline constexpr const char* kWorkFileMeasurementFilter = "[vexa]DSMF0000.D%2.2d";
/// The tagged data measurements, renumbered by tag (IRIG 106-11 and later).
inline constexpr const char* kWorkFileTaggedData = "[vexa]DTAG0000.D%2.2d";
/// The value of the D group's COM command, as stored in the work file (no argument).
inline constexpr const char* kWorkFileMeasurementComment = "[vexa]TmpPCMMEASCOM";

/// Measurement numbers per chunk file of a split D group.
inline constexpr int kMeasurementsPerChunk = 100;

/// Placement kinds of PlaceLocationInCell.
inline constexpr int kPlaceMinorFrame = 0;   // a minor-frame location: held once, in row 1
inline constexpr int kPlaceSubframe = 2;     // a subframe location
inline constexpr int kPlaceAnyFwp = -1;      // every FWP type accepted

/// Reads the D group of the data link named in ThePcmStream() (its number, as an absolute value,
/// is stored in the stream) and places every measurement in the grid. Problems go to the error log
/// kErrorLogName; messages 145, 241, 244, 245 and 266 go to |owner|. Answers -1 when the group
/// cannot be loaded (cancel, unreadable files, a No answer, exhausted memory; message 266), 0 when
/// it loaded cleanly, 1 when problems were logged or corrected (the stream should then be
/// committed). A missing D work file answers 0 after message -145. No chunk file outlives the call.
/// What the grid does not hold is kept for the writer in kWorkFileKeptMeasurements (pcm_d_kept.h):
/// each measurement's commands as read, the commands the model does not hold, measurements that
/// place nothing (logged, written back as they stand) and commands beyond the lists' counts. Tagged
/// data measurements go to the tagged data file as read, numbered by tag within their list.
[[nodiscard]] int LoadMeasurementGroup(UserInteraction* owner);

/// Splits the D work file |fileName| (a work-file name) of group |d| into chunk files of
/// kMeasurementsPerChunk measurement numbers and, from IRIG 106-09, the filter file. False when the
/// file cannot be read or written or the user cancels (the chunk files made are then deleted).
[[nodiscard]] bool SplitMeasurementGroupFile(UserInteraction* owner, const std::string& fileName, int d);

/// Places a copy of |record| in cell (fwp, frame). True when placed, or passed over because a
/// minor-frame location (|kind| kPlaceMinorFrame) is held in frame 1 only; false when refused
/// (wrong FWP type, no such cell, or the same unfragmented name already there: |*problems| set) or
/// when no record could be made (|*abort| set). Either flag may be null. Messages go to the log
/// |log| only with an owner.
[[nodiscard]] bool PlaceLocationInCell(UserInteraction* owner, int fwp, int frame, const MeasurementLocation& record,
                                       bool* problems, bool* abort, int kind, const char* log);

/// False when |fwp| can take a location of |kind|; true (message 276 or 277 to |log|, only with
/// an owner) when it cannot: outside 1..MF1-1, a data word for a subframe location, or a subframe
/// column for a minor-frame location.
[[nodiscard]] bool CheckFwpTypeForLocation(UserInteraction* owner, const MeasurementLocation& record, int fwp,
                                           int frame, int kind, const char* log);

/// Sets the location count of every grid record of |record|'s measurement name.
void SetLocationCountForName(const MeasurementLocation& record, int count);

/// Orders every cell chain by measurement name (without regard to case); free records first, rows
/// headed by an asynchronous format slot untouched.
void SortCellChains();

/// The value of |prefix| + |code| in |file|, cut to |limit| characters (0: whole); false when the
/// command is missing or empty.
[[nodiscard]] bool FindMeasurementText(UserInteraction* owner, FileStream& file, const std::string& prefix,
                                       const std::string& code, int limit, std::string& value);
/// The same value read as a decimal integer (a negative value or no number reads 0); false when missing.
[[nodiscard]] bool FindMeasurementInt(UserInteraction* owner, FileStream& file, const std::string& prefix,
                                      const std::string& code, int& value);
/// The code of |command| as SplitCommand gives it (the text before the first ':', after the group's
/// "X-n\\"), before SplitCommand leaves out its ';': a view into |command|.
[[nodiscard]] std::string_view CommandCodeView(std::string_view command);
/// Whether |part| with its ';' left out (as SplitCommand gives a code or a value) starts with |word|,
/// or is |word| when |whole|; ASCII letters without regard to case. Tests a command's code or value
/// without copying it out.
[[nodiscard]] bool MatchesWithoutSemicolons(std::string_view part, std::string_view word, bool whole);
/// Appends one line of the reader's own (a corrected count or interval) to the log |log|.
void LogReaderNote(const char* log, const std::string& text);

/// What the reading of the D group has met so far: problems reported or corrected (messages, notes,
/// cut values, refused placements) and records placed in cells. The reader compares the counts
/// before and after each measurement; callers outside a load may ignore them.
struct MeasurementReadTally {
    long problems = 0;
    long placed = 0;
};
[[nodiscard]] MeasurementReadTally& ReadTally();

/// WriteMessageToFile for the D group reader: the message also counts as a problem in ReadTally().
template <typename... Args>
void LogReadMessage(UserInteraction* owner, const char* log, int messageNo, int captionNo, const Args&... args)
{
    ++ReadTally().problems;
    WriteMessageToFile(owner, log, messageNo, captionNo, args...);
}

/// How many locations (or entries) measurement (list, measurement) of the chunk file being read can
/// describe: the highest third index among its commands plus the number of its commands, so that
/// the locations without a command of their own stay within what the file holds. INT_MAX when
/// |file| is not the chunk being read.
[[nodiscard]] int DescribedLocationLimit(const FileStream& file, int list, int measurement);

/// Reads the location of measurement (list, measurement) of a type before IRIG 106-11 (MF, SF, MFSC,
/// SFSC, MFFR, SFFR; |record| holds its name, attributes and type) from the open chunk file |chunk|
/// and places it. Sets |problems| and |abort| as the reader's flags.
void LoadOlderLocationType(UserInteraction* owner, FileStream& chunk, const std::string& prefix,
                           MeasurementLocation& record, int list, int measurement, bool& problems, bool& abort);

/// Checks the record's count positions first, first + interval, ... of |subframe|: false after
/// message 270 (beyond the positions) or 269 (not found), to |log| or, without a log, to |owner|.
[[nodiscard]] bool CheckSubframeIntervalPositions(UserInteraction* owner, const std::string& subframe, int first,
                                                  const MeasurementLocation& record, const char* log);

/// Copies |record| into the cell of each existing position first, first + interval, ... (record's
/// count of them) of |subframe|; false when a record could not be made.
[[nodiscard]] bool PlaceSubframeIntervalLocations(UserInteraction* owner, const std::string& subframe, int first,
                                                  const MeasurementLocation& record);

/// Places |record| at |position| of |subframe|: false after message 272 (no such position) or 271
/// (no cell), to |log|, or when a record could not be made.
[[nodiscard]] bool PlaceSubframeEveryLocation(UserInteraction* owner, int position, const std::string& subframe,
                                              const MeasurementLocation& record, const char* log);

}  // namespace vexa
