// src/pcm/word_frame_lists.h: the word/frame location table of PcmStream, its reading from the D group and its placement.
#pragma once

#include <string>
#include <vector>

#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

// Every function here works on ThePcmStream(). Entries are numbered from 1 (the wordFrameIndex of
// a "WDFR" record); a freed entry keeps its slot so that other numbers stay valid.

/// Entry |index| (1-based) of the table; null outside 1..the number of entries.
[[nodiscard]] WordFrameDefinition* GetWordFrameDefinition(int index);

/// With |index| 0 or below appends a new entry; with 1..the number of entries frees that one and
/// reuses it. The entry gets an empty ID counter name and |locationCount| empty locations. Answers
/// the entry's number; 0 when |locationCount| is below 1 or |index| is beyond the table.
[[nodiscard]] int AllocWordFrameDefinition(int index, int locationCount);

/// Gives location |location| (1-based) of entry |index| |fragmentCount| zeroed fragments (none
/// below 1). Nothing for an entry or location that does not exist.
void AllocWordFrameFragments(int index, int location, int fragmentCount);

/// Empties entry |index| (ID counter name, locations and fragments); its slot stays.
void FreeWordFrameDefinition(int index);

/// Fills fragment |fragment| (1-based) of location |location| of |record|'s entry from |values|
/// (ranges, mask cut to 64 characters, transfer order 'M', 'L' or else 'D', position). An end word
/// below 0 is the last word of the minor frame (MF1-1), an end frame below 0 the number of minor
/// frames. Nothing when the entry, location or fragment does not exist. A non-empty |idCounterName| replaces the entry's. The location's word length becomes
/// |wordLength|, or, for a fragmented location given 0, grows by the mask's bits at the start word.
void SetWordFrameFragment(const MeasurementLocation& record, int location, int fragmentCount, int fragment,
                          int wordLength, const WordFrameFragment& values, const std::string& idCounterName);

/// Records the data words made subframe columns for word/frame ranges of some frames while it is alive
/// (scopes nest: the inner one records). GiveBack makes them plain words again, as if never made: row 1
/// stays (the other rows hold only its copies) and the subframe slot is freed; the stream is marked no
/// more changed than before the give-back.
class MadeColumnsRecord {
public:
    MadeColumnsRecord();
    ~MadeColumnsRecord();
    MadeColumnsRecord(const MadeColumnsRecord&) = delete;
    MadeColumnsRecord& operator=(const MadeColumnsRecord&) = delete;

    [[nodiscard]] bool Empty() const { return columns_.empty(); }
    void GiveBack(UserInteraction* owner);
    /// Called by the maker of such a column: the innermost record alive, if any, notes it.
    static void Note(int fwp);

private:
    static MadeColumnsRecord* current_;
    std::vector<int> columns_;
    MadeColumnsRecord* previous_;
};

/// True when the fragment's ranges fit the format; false after message 292, 293, 276, 285, 287 or
/// 286 (to |log|, else to |owner|) or when a data word could not be made a subframe column.
[[nodiscard]] bool ValidateWordFrameLocation(UserInteraction* owner, const char* log, const std::string& name,
                                             const WordFrameFragment& ranges);

/// The depth of subframe column |fwp| when its rows repeat within the major frame: a column less deep
/// than the major frame, in an edition whose word/frame locations sit beside subframe definitions
/// (IRIG 106-04 to 106-10). Its row r is minor frames r, r + depth, ... ; the frames of a word/frame
/// location held for such a column are its rows. 0 for any other word, whose rows are its minor frames.
[[nodiscard]] int RepeatingColumnDepth(int fwp, int edition);
/// The repeating depth shared by every word of |f|'s word range (words beyond the minor frame aside):
/// 0 when none repeats, -1 when the words differ.
[[nodiscard]] int RangeRepeatingDepth(const WordFrameFragment& f, int edition);
/// The frames of |f| read from a file (minor frames of a major frame of |frames|) stated as rows of a
/// column of |depth| rows. False, |f| untouched, when they are not whole rows (every frame of each row
/// sampled) or the rows make no single range.
[[nodiscard]] bool MinorFramesToRows(WordFrameFragment& f, int depth, int frames);
/// The rows of |f| in a column of |depth| rows stated as the minor frames of a major frame of |frames|
/// they stand for: one fragment when one start, interval and end can say them, else one per row.
[[nodiscard]] std::vector<WordFrameFragment> RowsToMinorFrames(const WordFrameFragment& f, int depth, int frames);
/// |f|'s range as one range per run of words whose frames read alike (0 or the same repeating depth);
/// just |f| when they all do. Before 106-09, where a range with an interval runs to the last word, a
/// run short of the last word is stated a word at a time.
[[nodiscard]] std::vector<WordFrameFragment> SplitRangeByDepth(const WordFrameFragment& f, int edition);
/// False when |location| has fragments in a repeating column whose rows no one range of minor frames
/// says beside fragments of another kind, or a fragment over such a column and other words (one range
/// each): the file could not state what the grid shows. A location of one fragment always can be.
[[nodiscard]] bool CanStateWordFrameLocation(const WordFrameLocation& location, int edition);
/// |locations| as the file states them: the rows of locations held for repeating columns become the
/// minor frames they stand for, a location whose rows one range cannot say becoming one per row.
[[nodiscard]] std::vector<WordFrameLocation> StatedWordFrameLocations(const std::vector<WordFrameLocation>& locations,
                                                                      int edition);

/// Reads the word/frame locations of D group measurement (list, measurement) from the open chunk
/// file with |prefix|, stores them in a new entry (its number into |record|) and places them. True
/// when anything was placed. Refusals are logged to |log| and set |*problems|; a confirmed cancel
/// or exhausted memory sets |*abort|. Either flag may be null.
[[nodiscard]] bool LoadMeasurementLocations(UserInteraction* owner, const char* log, FileStream& file,
                                            const std::string& prefix, MeasurementLocation& record, int list,
                                            int measurement, bool* problems, bool* abort);

/// Puts the fragments of location |location| of entry |entry| (both 0-based) in position order,
/// fragment |fragment|'s position raised to 1 first; positions that are not 1..n are renumbered
/// after message 288 to |log| and set |*problems|.
void NormalizeFragmentPositions(UserInteraction* owner, const char* log, const std::string& name, int entry,
                                int location, int fragment, bool* problems);

/// True when the frame range does not cover every minor frame of the stream.
[[nodiscard]] bool IsPartialFrameRange(int startFrame, int frameInterval, int endFrame);
/// True when |fwp| is a column the program made (its subframe never written) on the word of every minor
/// frame of a measurement kept as it stands: no row takes a location of its frame alone, or the parser kit
/// would make a subframe of the word and refuse the kept measurement written after it.
[[nodiscard]] bool IsMadeColumnOnAKeptMinorFrameWord(int fwp);
/// Refuses a location of some minor frames, or a column, at word |fwp| (message 231); where a minor frame
/// measurement kept as it stands lies on the word, which no cell shows, the message names it instead.
void ReportWordHoldsMeasurements(UserInteraction* owner, int fwp);
/// True when plain data word |fwp| holds a measurement placed by another method than word and frame
/// (measurement |except| aside, when given), an asynchronous format, or the word of every minor frame of a
/// measurement kept as it stands, or when IsMadeColumnOnAKeptMinorFrameWord(fwp): it takes no range of
/// some frames.
[[nodiscard]] bool HoldsEveryFrameContent(int fwp, const std::string& except = {});
/// When the fragment's frames are partial, every word of its range must be a subframe column or be
/// made one, as deep as the major frame (as the reader makes them; not a word HoldsEveryFrameContent
/// names, the measurement |name|, or |replaced| when given, aside); false at the first that is not.
[[nodiscard]] bool MakePartialRangeColumns(UserInteraction* owner, const std::string& name,
                                           const WordFrameFragment& fragment, const std::string& replaced = {});

/// Placement kind for a fragment at |fwp|: 0 for a data or ID counter word covered in every minor
/// frame, 2 for a subframe column, -1 otherwise.
[[nodiscard]] int GetWordFrameCellKind(int fwp, int startFrame, int frameInterval, int endFrame);

/// Places copies of |record| in every cell of the fragment's word and frame ranges (frames cut to
/// each column's depth). True when at least one cell took it.
[[nodiscard]] bool PlaceWordFrameFragment(UserInteraction* owner, const WordFrameFragment& ranges, bool* problems,
                                          bool* abort, const char* log, const MeasurementLocation& record);

/// From IRIG 106-04: sets the stream's word/frame creation mode when its format defines no
/// subframes and every measurement of its D group is of type "WDFR".
void DetectWordFrameOnlyStream(UserInteraction* owner);

}  // namespace vexa
