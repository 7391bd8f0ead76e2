// src/pcm/even_step.h: the common step of a run of word or frame numbers.
#pragma once

#include <cstddef>
#include <vector>

namespace vexa {

/// The common step of ascending |values| (at least two), or 0 when they are not evenly spaced.
[[nodiscard]] inline int EvenStep(const std::vector<int>& values)
{
    if (values.size() < 2 || values[1] <= values[0])
        return 0;
    const int step = values[1] - values[0];
    for (std::size_t i = 2; i < values.size(); ++i)
        if (values[i] - values[i - 1] != step)
            return 0;
    return step;
}

}  // namespace vexa
