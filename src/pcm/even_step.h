// src/pcm/even_step.h: the common step of a run of word or frame numbers.
#pragma once

#include <cstddef>
#include <limits>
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

/// Number |k| of the run |first|, |first| + |interval|, ... as files give them. A number beyond the int
/// range is given as the range's end, so that it stays beyond every word and frame.
[[nodiscard]] inline int SteppedNumber(int first, long long k, int interval)
{
    const long long number = first + k * interval;
    if (number > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (number < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

}  // namespace vexa
