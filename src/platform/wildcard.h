// src/platform/wildcard.h: file-name wildcard matching with the Windows rules.
#pragma once

#include <string_view>

namespace vexa {

/// True when |name| matches |pattern|. Only '*' (any run, also empty) and '?' (exactly one character)
/// are special; every other character, '[' and ']' included, stands for itself. Letters compare
/// without regard to ASCII case. A pattern ending in ".*" also matches a name without that dot
/// ("*.*" matches "README"). An empty pattern matches only an empty name. Time grows at most
/// with pattern length times name length: no exponential backtracking.
[[nodiscard]] bool WildcardMatch(std::string_view pattern, std::string_view name);

/// True when |text| holds a '*' or a '?'.
[[nodiscard]] bool HasWildcard(std::string_view text);

}  // namespace vexa
