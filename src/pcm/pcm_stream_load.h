// src/pcm/pcm_stream_load.h: loading a data link into PcmStream and committing it back to its work files.
#pragma once

#include <string>

#include "platform/user_interaction.h"

namespace vexa {

/// Private copies of a link's B group (1553 editor) and S group (packet editor).
inline constexpr const char* kWorkFile1553Copy = "1553.TMP";
inline constexpr const char* kWorkFileSGroupCopy = "SGROUP.TMP";

/// What LoadStream loaded.
inline constexpr int kLoadNothing = 0;
inline constexpr int kLoadPcm = 1;
inline constexpr int kLoadBusLink = 2;
inline constexpr int kLoadMessageLink = 3;

/// Loads data link |name| into ThePcmStream(): kLoadPcm when a PCM stream (also a 1553 or packet P
/// group) is loaded or the link is loaded already (same spelling; unsaved changes kept); kLoadBusLink
/// or kLoadMessageLink for a recorder channel's bus or message link (the model then holds only the
/// name); kLoadNothing when no such link exists, |name| is null or empty, or reading failed (the model
/// is then empty). Problems are logged to kErrorLogName, headed "Stream: name", and shown through
/// |owner| at the end. A stream changed by repairs while loading is marked changed.
[[nodiscard]] int LoadStream(UserInteraction* owner, const char* name);

/// When the stream is marked changed, rewrites its P and then its D group work file; on success the
/// stream's changed flag is cleared and the document's set. False when a writer failed (it told the
/// user): the stream stays marked changed, the document's flag is untouched and the P group work file
/// is put back as it was. True when nothing needed writing.
[[nodiscard]] bool CommitChanges(UserInteraction* owner);

/// When the loaded link's D group was not read (it was loaded as a 1553 or packet telemetry format) and
/// its type format now has a grid, reads the D group into the grid as a load does. False when reading
/// failed.
[[nodiscard]] bool ReadUnreadMeasurements(UserInteraction* owner);

/// Copies the group work file of |letter| ('B' or 'S') of link |name| into work file |workFile|;
/// false when the link has no such group or a file cannot be read or written.
[[nodiscard]] bool CopyStreamToWorkFile(UserInteraction* owner, const char* workFile, char letter,
                                        const std::string& name);

/// Copies work file |workFile| back over the group work file of |letter| of link |name| (created
/// when missing, replaced only when the copy is complete); false when nothing was copied.
[[nodiscard]] bool CopyWorkFileToStream(UserInteraction* owner, const char* workFile, char letter,
                                        const std::string& name);

}  // namespace vexa
