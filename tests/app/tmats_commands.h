// tests/app/tmats_commands.h: the commands of a saved TMATS file as multisets, normalised for what a save renumbers.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "support/tmats_command_list.h"

namespace vexa::test {

// Reports what one multiset holds and the other does not (at most a few of each).
inline void ExpectSameCommands(const std::vector<Command>& actual, const std::vector<Command>& expected)
{
    std::vector<Command> missing;
    std::vector<Command> extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    for (size_t i = 0; i < std::min<size_t>(missing.size(), 5); ++i)
        ADD_FAILURE() << "lost: " << missing[i].first << ":" << missing[i].second << ";";
    for (size_t i = 0; i < std::min<size_t>(extra.size(), 5); ++i)
        ADD_FAILURE() << "added: " << extra[i].first << ":" << extra[i].second << ";";
    EXPECT_EQ(actual.size(), expected.size());
}

}  // namespace vexa::test
