// src/groups/count_budget.h: the counts a group loader reads, cut so that the records made from them all
// stay within what the file can hold.
#pragma once

#include <cstddef>
#include <string>

#include "groups/group_work_file.h"

namespace vexa {

/// A damaged count cannot make a loader build more records than the file has commands (and a few more
/// for the records a loader always makes): every count read takes its share of that budget.
class CountBudget {
public:
    explicit CountBudget(const GroupWorkFile& file);

    /// The count stored under |code| (0 when missing or not a number), cut to what the budget has left.
    [[nodiscard]] int Take(const std::string& code);

    /// True once a count was cut.
    [[nodiscard]] bool Cut() const { return cut_; }

private:
    const GroupWorkFile& file_;
    size_t left_;
    bool cut_ = false;
};

}  // namespace vexa
