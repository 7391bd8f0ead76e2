// src/groups/count_budget.cpp: the counts a group loader reads, within what the file can hold.
#include "groups/count_budget.h"

#include <algorithm>

namespace vexa {

CountBudget::CountBudget(const GroupWorkFile& file) : file_(file), left_(file.Commands().size() + 4) {}

int CountBudget::Take(const std::string& code)
{
    const auto stored = static_cast<size_t>(file_.Count(code, 1 << 30));
    const size_t count = std::min(stored, left_);
    cut_ = cut_ || count < stored;
    left_ -= count;
    return static_cast<int>(count);
}

}  // namespace vexa
