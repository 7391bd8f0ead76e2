// src/pcm/data_word_edit.h: one measurement of the loaded PCM format as the data word editor edits it:
// read from the grid, written back (every location type), renamed and deleted.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pcm/pcm_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// One fragment of a minor-frame fragmented measurement placed location by location.
struct MinorFrameFragmentRow {
    int fragment = 1;
    std::string transferOrder = "D";  // "M", "L" or "D"
    int fwp = 0;
    std::string mask = "FW";          // binary or "FW"
};

/// One fragment of a subframe fragmented measurement.
struct SubframeFragmentRow {
    int fragment = 1;
    std::string subframe;
    int position = 0;                 // position in the subframe (from 1)
    std::string transferOrder = "D";
    std::string mask = "FW";
};

/// What the data word editor edits. The edited cell is (fwp, frame), frame being the column's row
/// (1 for a data or ID counter word). The location fields that count depend on the location type:
/// MF and SF: the edited cell; MFSC and SFSC: |method| "I" (|first|, |count|, |interval|) or "E"
/// (|everyLocation|: FWPs in the minor frame, or positions in the edited column's subframe; |first| is
/// such a number too); MFFR:
/// "I" (|first|, |count| fragments, |interval|, |bitMask|) or "E" (|minorFragments|); SFFR:
/// |subframeFragments|; WDFR: |wordFrame|.
struct DataWordEdit {
    int fwp = 0;
    int frame = 0;
    std::string savedName;  // the name when read from the grid; empty for a new measurement
    std::string name;
    std::string parity = "DE";
    std::string parityTransferOrder = "D";
    std::string measurementTransferOrder = "D";
    std::string filterOverwrite;
    std::string locationType;
    std::string bitMask = "FW";
    std::string method = "I";
    int first = 0;
    int count = 1;
    int interval = 1;
    std::vector<int> everyLocation;
    std::map<int, std::string> locationMasks;  // masks of the every-location entries as read; the edited
                                               // cell's entry takes |bitMask|, a new entry too
    std::vector<MinorFrameFragmentRow> minorFragments;
    std::vector<SubframeFragmentRow> subframeFragments;
    WordFrameDefinition wordFrame;
};

/// The edit of cell (fwp, frame): with |record| (a measurement of that cell) its attributes and every
/// location of its name; without, a new measurement of the cell's default location type.
[[nodiscard]] DataWordEdit ReadDataWord(int fwp, int frame, const MeasurementLocation* record);

/// The location type a new measurement of |fwp| starts with: "MF" for a data or ID counter word; for a
/// subframe column "SF", or "SFSC" when its subframe is supercommutated, and "WDFR" (from IRIG 106-04)
/// when the program made the column itself; empty otherwise (after message 323 for a subframe column
/// without a subframe).
[[nodiscard]] std::string DefaultLocationType(UserInteraction* owner, int fwp);

/// False (after message 334 or 339) when |newName| may not be given to the measurement called |oldName|
/// (empty: a new measurement): another measurement of the stream or a tagged data definition holds it.
[[nodiscard]] bool CheckMeasurementNameChange(UserInteraction* owner, const std::string& oldName,
                                              const std::string& newName);

/// Writes |edit| into the grid: the name checked (not empty, no ';', not another measurement's) and
/// registered (a renamed measurement's conversion follows it, unless its old name is shared with another
/// stream and the user answers No to keep the conversions as they are), every record of the old name replaced
/// by the locations the edit describes. The grid is changed only when every location fits (else the
/// placement's message, nothing changed). True
/// when committed; |edit|'s saved name then becomes its name.
[[nodiscard]] bool CommitDataWord(UserInteraction* owner, DataWordEdit& edit);

/// Deletes measurement |name|: with an owner asks first (message -117); every location cleared, its
/// conversion deleted (unless a link sharing the name keeps it) and the name unregistered. False when
/// the user answered No.
[[nodiscard]] bool DeleteDataWordMeasurement(UserInteraction* owner, const std::string& name);

/// A place a minor-frame or subframe measurement may move to.
struct MoveTarget {
    std::string text;  // "Word #%d (every frame)" or "Word #%d Frame #%d"
    int fwp = 0;
    int frame = 0;
};

/// Every data word (once, for every frame) and every row of a subframe column whose subframe is not
/// supercommutated nor one the program made (never written), in word order.
[[nodiscard]] std::vector<MoveTarget> ListMoveTargets();

/// Places the measurement |edit| describes (its attributes; type MF for a data word, SF for a subframe
/// column) at |target| by the group reader's placement rule (its messages), then removes the edited
/// cell's record of the measurement. False when the target refused it (nothing changed).
[[nodiscard]] bool MoveDataWord(UserInteraction* owner, const DataWordEdit& edit, const MoveTarget& target);

/// One row of the list of what a cell holds: a measurement record, or an asynchronous format.
struct CellContentRow {
    std::string name;
    std::string locationType;  // "Minor Frame", ..., "Async Stream" or "Async Data Merge"
    std::string bitMask;
    std::string parity;
    std::string parityTransferOrder;
    std::string measurementTransferOrder;
    bool async = false;
};

/// The rows of cell (fwp, frame): its measurement records in chain order (when every one is a
/// word/frame record, a name keeps only its last row), then each asynchronous format placed there.
[[nodiscard]] std::vector<CellContentRow> ListCellContents(int fwp, int frame);

/// The bit mask of a word/frame measurement: its fragments' common mask, "(multiple)" when they
/// differ (without regard to case); empty without a word/frame definition.
[[nodiscard]] std::string GetWordFrameBitMask(const MeasurementLocation& record);

}  // namespace vexa
