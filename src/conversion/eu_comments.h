// src/conversion/eu_comments.h: the EU comment entries of the user INI file (section "EUComment").
#pragma once

#include <string>
#include <vector>

namespace vexa {

/// One entry: enabled ("Yes"/"No"), included in reports ("Yes"/"No"), the text added to a comment and
/// its default value.
struct EuCommentEntry {
    std::string enabled;
    std::string inReports;
    std::string text;
    std::string defaultValue;
};

/// The entries of section "EUComment" of |ini| in entry order, those with an empty E%d left out.
/// C is bounded by the keys the section holds.
[[nodiscard]] std::vector<EuCommentEntry> ReadEuCommentEntries(const std::string& ini);

/// Replaces section "EUComment" of |ini| by |entries| (C and E/R/S/D per entry, each value at most 99
/// characters). False when the file could not be written.
[[nodiscard]] bool StoreEuCommentEntries(const std::string& ini, const std::vector<EuCommentEntry>& entries);

/// Puts the line of every enabled entry whose key (text and ':') is not yet in |comment| in front of
/// it: the key, a blank and the default value when there is one, CR LF. Entries added in one run end
/// up in reverse entry order. True when the comment was extended.
bool AddEuCommentsToText(const std::vector<EuCommentEntry>& entries, std::string& comment);

}  // namespace vexa
