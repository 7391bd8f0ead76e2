// src/platform/guid.h: random GUIDs in registry text form.
#pragma once

#include <string>

namespace vexa {

/// A new random (version 4) GUID as "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}", upper-case hex,
/// Y one of 8 9 A B; 38 characters. Randomness comes from std::random_device; empty when no
/// source of randomness is available.
[[nodiscard]] std::string NewGuidText();

}  // namespace vexa
