// src/pcm/async_format_edit.h: what the asynchronous format sheet edits and the rules it applies: the
// location list, the frame-number rows, the mask check and the save into the loaded stream.
#pragma once

#include <string>
#include <vector>

#include "pcm/pcm_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// One location of the format: a frame word position and, for an embedded format, its bit mask.
struct AsyncLocationRow {
    int fwp = 0;
    std::string mask;
};

/// One row of the frame-number page (IRIG 106-11): a position and one frame triple.
struct AsyncFrameRow {
    int fwp = 0;
    FrameTriple triple;
};

/// The pages of the sheet for one format.
struct AsyncFormatEdit {
    int number = 0;  // 1..count: an existing format; 0: a new one
    int kind = kAsyncEmbedded;
    int cellFwp = 0;  // the cell the sheet was opened on
    int cellFrame = 1;
    std::string dataLinkName;
    bool supercommutated = false;
    std::string locationDefinition;  // "FI", "EL" or "CW" while supercommutated
    int locationCount = 1;
    int interval = 1;
    std::vector<AsyncLocationRow> rows;
    std::vector<AsyncFrameRow> frames;
    int dataBits = 0;
    int msbBit = 0;
    std::string parity;
    std::string maskAndPattern;
    std::string overheadMask;
    std::string freshDataPattern;
    std::string dataOverflowPattern;
    std::string staleDataPattern;
    std::string userDefinedPattern;
};

/// The pages filled from format |number| (0: a new format of |kind|) opened on cell (|fwp|, |frame|).
[[nodiscard]] AsyncFormatEdit LoadAsyncFormatEdit(UserInteraction* owner, int number, int kind, int fwp, int frame);

/// The location list from the supercommutation choices: one row for the edited cell, or for a placed
/// supercommutated format one per position that holds it; unless |initial| the list follows the
/// location count at the step of the location definition (cut where the steps break for "FI" and
/// "CW", rows added after the last one below the words per minor frame). The count follows the rows.
void FillAsyncLocationRows(UserInteraction* owner, AsyncFormatEdit& edit, bool initial);

/// The frame-number rows (IRIG 106-11): the stored triples of every listed position; a position
/// without any gets one for the edited cell's frame.
void FillAsyncFrameRows(AsyncFormatEdit& edit);

/// True when |mask| may be the mask of position |fwp| of an embedded format: '0'/'1' only (message
/// 371) and no longer than the word (message 372).
[[nodiscard]] bool ValidateAsyncMask(UserInteraction* owner, int fwp, const std::string& mask);

/// The triples of the frame rows of |fwp|, in row order, into |triples|; answers their number.
int CollectAsyncFrameTriples(const std::vector<AsyncFrameRow>& frames, int fwp, std::vector<FrameTriple>& triples);

/// Places format |number| at every listed position with its triples (from IRIG 106-11 the frame rows,
/// or 1 to the number of minor frames; earlier frame 1) and stores the triples with the format. False
/// when a position could not be placed (the others still are).
[[nodiscard]] bool SaveAsyncFormatLocations(UserInteraction* owner, int number, const AsyncFormatEdit& edit);

/// Writes the pages into the format (a new one is appended; at most 18, message 187 beyond), places
/// it anew and marks the stream changed. False when nothing could be saved or a position failed.
[[nodiscard]] bool ApplyAsyncFormatEdit(UserInteraction* owner, AsyncFormatEdit& edit);

/// The data links a format may carry: the PCM links no multiplex group references, less those another
/// format carries (the format's own name stays).
[[nodiscard]] std::vector<std::string> AsyncDataLinkChoices(UserInteraction* owner, int number);

}  // namespace vexa
