// src/platform/clock.h: a steady clock for pacing long loops.
#pragma once

#include <cstdint>

namespace vexa {

/// A steady clock in milliseconds, coarse (it moves in steps of a few milliseconds) and read without
/// asking the time stamp counter, so that a loop may read it once per item.
[[nodiscard]] std::int64_t CoarseMilliseconds();

}  // namespace vexa
