// src/toolkit/small_utilities.h: text-file lines, string-list pruning, word-number progressions, user name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"

namespace vexa {

// ---- Text files ------------------------------------------------------------------------------------

/// The next line of a text stream with its line feed: a CR LF end comes back as a single LF, stray
/// NUL bytes are dropped. At the end of the file or on a read error, what was read so far (empty at
/// the end). A null stream gives "".
[[nodiscard]] std::string ReadTextLine(FILE* stream);
/// As above; a stream opened in binary mode ('b') keeps its CR LF ends as they are.
[[nodiscard]] std::string ReadTextLine(FileStream& stream);

/// The whole file as text, lines joined with single LFs (CR LF ends become LF). Empty when the path is
/// empty or the file cannot be opened.
[[nodiscard]] std::string ReadTextFile(const std::string& path);

// ---- String lists (exact, case-sensitive comparisons) -----------------------------------------------

/// Index of the first entry equal to |text|, -1 when none.
[[nodiscard]] int FindString(const std::vector<std::string>& list, std::string_view text);

/// Removes every entry equal to an earlier one; the kept entries keep their order.
void RemoveDuplicateStrings(std::vector<std::string>& list);

/// For each string of |remove|, removes the first equal entry of |list| still there. When at least one
/// entry was removed, the empty entries of |list| are removed as well.
void RemoveStrings(std::vector<std::string>& list, const std::vector<std::string>& remove);

// ---- Word numbers ----------------------------------------------------------------------------------

/// Index of the first entry equal to |value|, -1 when none.
[[nodiscard]] int FindWord(const std::vector<std::uint16_t>& words, std::uint16_t value);

/// Reads the distinct numbers as first (smallest), step and last (largest): step 0 for one number, the
/// common difference of an arithmetic progression, -1 when the gaps differ. Each output may be null;
/// all are -1 for no numbers. True when first, step and last are all known (none is -1).
[[nodiscard]] bool GetWordProgression(const std::vector<std::uint16_t>& words, int* first, int* step, int* last);

// ---- User -------------------------------------------------------------------------------------------

/// The login name of the user running the program, at most 256 characters; empty when unknown.
[[nodiscard]] std::string CurrentUserName();

}  // namespace vexa
