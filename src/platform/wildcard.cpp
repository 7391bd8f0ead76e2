// src/platform/wildcard.cpp: file-name wildcard matching with the Windows rules.
#include "platform/wildcard.h"

namespace vexa {

static char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// '*' and '?' over the whole name. On a mismatch only the most recent '*' takes one more
// character: earlier stars can never do better, so the work stays pattern x name at most.
static bool MatchStarsAndMarks(std::string_view pattern, std::string_view name)
{
    size_t p = 0;
    size_t n = 0;
    size_t starAt = std::string_view::npos;
    size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    if (MatchStarsAndMarks(pattern, name))
        return true;
    // Windows lets a closing ".*" stand for "no extension" as well: "*.*" lists "README".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return MatchStarsAndMarks(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool HasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace vexa
