// src/toolkit/progress_pacing.h: the program-wide pacing of status texts and progress bars.
#pragma once

namespace vexa {

/// True at most once per change of the calendar second: when the current time in whole seconds is
/// at least one above the time of the last true answer (which it then remembers). The remembered
/// time is shared by every loop of the program, so nested loops share the pacing. The first call
/// of a run answers true.
[[nodiscard]] bool OncePerSecond();

/// Forgets the remembered time, so that the next OncePerSecond answers true (tests).
void ResetOncePerSecond();

}  // namespace vexa
