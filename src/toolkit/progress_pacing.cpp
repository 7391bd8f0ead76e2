// src/toolkit/progress_pacing.cpp: the program-wide pacing of status texts and progress bars.
#include "toolkit/progress_pacing.h"

#include <ctime>

namespace vexa {

namespace {

std::time_t& LastTrueAnswer()
{
    static std::time_t last = 0;
    return last;
}

}  // namespace

bool OncePerSecond()
{
    const std::time_t now = std::time(nullptr);
    if (now - LastTrueAnswer() < 1)
        return false;
    LastTrueAnswer() = now;
    return true;
}

void ResetOncePerSecond()
{
    LastTrueAnswer() = 0;
}

}  // namespace vexa
