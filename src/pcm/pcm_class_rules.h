// src/pcm/pcm_class_rules.h: Class I, 1553 and word-length rules of the loaded PcmStream.
#pragma once

#include <string>

#include "pcm/pcm_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The first Class I rule the stream breaks, as a phrase ("a bitrate greater than 10,000,000", ...);
/// null when TF is not Class I ("ONE") or no rule is broken.
[[nodiscard]] const char* CheckClassOneLimits();

/// When a Class I rule is broken: message 221 to |owner| and TF becomes "TWO" ("OTHR" before 2002);
/// the stream is marked changed. True when it demoted the stream.
[[nodiscard]] bool ReviewClassOneType(UserInteraction* owner);

/// True when |length| is allowed for the type format (Class I 4..16, 4..32 from 2005; 1553 only 24;
/// any other 1..64, the bits a mask can hold); otherwise message 218, 219 or 220 (or the message of
/// the bounds) and false.
[[nodiscard]] bool CheckWordLength(UserInteraction* owner, int length);

/// Positions with the old common word length take |length|, which becomes the common length; their
/// binary masks and the stored lengths of fragmented measurements follow (ApplyWordLengths).
void SetCommonWordLength(int length);
/// True when the common word length may become |length|: no binary mask of a word of the common length
/// would lose set bits (CheckMasksFitWordLengths, its message starting with |change|).
[[nodiscard]] bool CheckMasksFitCommonWordLength(UserInteraction* owner, const std::string& change, int length);
/// CheckWordLength and CheckMasksFitCommonWordLength, then SetCommonWordLength with MF2 and the flags
/// updated; false when refused.
[[nodiscard]] bool ApplyCommonWordLength(UserInteraction* owner, int length);
/// The first named ID counter that |count| minor frames leave fewer than two frames to count from
/// its start frame; null when none.
[[nodiscard]] const IdCounterDefinition* IdCounterShortOfFrames(int count);
/// A count outside 1..256 is refused (message 216), and one that leaves an ID counter fewer than two
/// frames to count (IdCounterShortOfFrames). A smaller count cuts ID counter end frames and subframe
/// depths to it and word/frame fragments to the frames left; the measurements that lose locations by
/// it are named to |owner| first, and a No (or no answer) refuses the count. What they keep is counted
/// anew, and a measurement left without locations is let go. A larger count keeps word/frame fragments
/// of every frame in every frame (the program's own columns growing with it) and, before 106-09, runs
/// the ranges with an interval that reached the old last frame to the new one, as the file will read
/// them; other fragments stay. True when accepted.
[[nodiscard]] bool ApplyMinorFrameCount(UserInteraction* owner, int count);
/// A count below 1 (161), outside 128..256 for 1553 (222) or above 1024 for Class I (223) is
/// refused; a smaller count first removes the subframes and ID counters of the vanishing positions.
/// True when applied.
[[nodiscard]] bool ApplyWordsPerMinorFrame(UserInteraction* owner, int count, bool dropRows);

}  // namespace vexa
