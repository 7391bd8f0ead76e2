// src/pcm/pcm_p_group.h: reading and writing the P group (PCM format attributes) of the loaded data link.
#pragma once

#include <string>

#include "pcm/id_counters.h"
#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

class PGroupKeys;

/// Work files of the P group keys the model does not hold, edited by the attribute sheet.
inline constexpr const char* kWorkFileMinorFrameFilter = "[vexa]TmpPCMFMT.MFF";
inline constexpr const char* kWorkFileFormatChange = "[vexa]TmpPCMFMT.FFI";
inline constexpr const char* kWorkFileAlternateTag = "[vexa]TmpPCMFMT.ALTTAG";

/// Fills ThePcmStream() from the P group work file of its data link (the name must be set; the P
/// group number is found by it). A link without a P group gets a new format from the INI defaults
/// (after the new-format notice) and the first free group number. Problems go to the error log
/// "VEXA9TMP.TMP"; too-long values are reported through the command reader's log. Answers -1 on
/// failure (cancelled), 1 when something was corrected, 0 otherwise.
[[nodiscard]] int ReadPcmFormat(UserInteraction* owner);

/// For a stream loaded as a 1553 format and set to another type: reads the P group's ID counters,
/// minor frame filter, format switch, alternate tag and asynchronous formats, which a 1553 load leaves
/// unread and kept, into the model (problems go to the error log, as at a load). -1 when cancelled,
/// 1 when something was corrected, 0 otherwise (also when there was nothing to read).
[[nodiscard]] int ReadUnreadPcmFormat(UserInteraction* owner);

/// A new format from the "PD1".."PSYNC4" keys of the program's INI section. 0, or -1 when the frame
/// word positions could not be made.
[[nodiscard]] int CreateDefaultPcmFormat(UserInteraction* owner);

/// Reads the subframes of ID counter slot |j| (its SF keys) into |counter|; sets |corrected| for a
/// repair. |naming| (may be null) holds the subframe names stored so far and gains the new ones.
/// False when cancelled.
[[nodiscard]] bool LoadSubframes(PGroupKeys& keys, IdCounterDefinition& counter, int j, bool& corrected,
                                 SubframeNaming* naming = nullptr);

/// Reads asynchronous embedded format |n| of the file into record |r| (1-based) and places it in the
/// grid; false when it was rejected (the record is then cleared and holds no cell).
[[nodiscard]] bool LoadAsyncEmbeddedFormats(PGroupKeys& keys, int n, int r);
/// The same for asynchronous data merge format |n|.
[[nodiscard]] bool LoadAsyncDataMerge(PGroupKeys& keys, int n, int r);

/// Rewrites "[vexa]PCMFMT.P%2.2d" of the stream's P group from ThePcmStream(). False (after the
/// message box) when the file cannot be opened or written; formats whose cells cannot be found are
/// reported and left out.
[[nodiscard]] bool WritePcmFormat(UserInteraction* owner);

/// The AEF keys of every embedded format.
void WriteAsyncEmbeddedFormats(UserInteraction* owner, FileStream& file, const std::string& prefix);
/// The ADM keys of every data merge format.
void WriteAsyncDataMerge(UserInteraction* owner, FileStream& file, const std::string& prefix);

}  // namespace vexa
