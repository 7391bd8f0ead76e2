// src/pcm/word_lengths.h: new lengths of the loaded stream's words and what follows them: the binary masks
// of their measurements and asynchronous formats, and the stored lengths of fragmented measurements.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

// Everything here works on ThePcmStream().

/// The length of each word 0..MF1-1 once the common word length is |length|: a word of the common
/// length takes |length|, the others (the sync pattern, a word of a length of its own) keep theirs.
[[nodiscard]] std::vector<int> WordLengthsWithCommonLength(int length);

/// The length each word numbered as the D group was read has with |lengths| (one per word now; empty: the
/// words' lengths now): 0 for a word deleted since. Empty when no measurement is kept as it stands.
[[nodiscard]] std::vector<int> KeptWordLengthsIn(const std::vector<int>& lengths = {});

/// True when every binary mask of a word whose length |lengths| changes keeps its set bits
/// (RefitMaskToWordLength): the masks of measurement records, of word/frame fragments (by their start
/// word), of asynchronous format slots and of the measurements kept as they stand (which the writer
/// restates, RestateKeptWordLengths). Otherwise a message that starts with |change| names the
/// measurements and formats whose masks would lose bits, and false.
[[nodiscard]] bool CheckMasksFitWordLengths(UserInteraction* owner, const std::string& change,
                                            const std::vector<int>& lengths);

/// Gives the words the lengths |lengths| (one per word; the sync pattern keeps its own). On every word
/// whose length changes, each binary mask is fitted to the new length where it keeps its set bits
/// (one that would lose some stays as it is), and a fragmented measurement with a fragment there
/// counts its stored length anew from its masks: FMF1, FSF1 and each word/frame location's MWL.
void ApplyWordLengths(const std::vector<int>& lengths);

}  // namespace vexa
