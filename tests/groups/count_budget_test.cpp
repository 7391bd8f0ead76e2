// The counts a group loader reads, cut so that the records made from them stay within the file's size.
#include "groups/count_budget.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace vexa::test {
namespace {

// Four commands: a budget of 4 + 4 records. Each count takes its share in the order read; a count that
// does not fit is cut to what is left and marks the loader's counts as cut from then on.
TEST(CountBudget, CountsShareWhatTheFileCanHoldInTheOrderRead)
{
    TempDir dir;
    WriteFileBytes(dir.File("s.tmp"), "S-1\\A:3;\nS-1\\B:2000000000;\nS-1\\C:-5;\nS-1\\D:1;\n");
    GroupWorkFile file("S-1\\");
    ASSERT_EQ(file.LoadFile(dir.File("s.tmp")), GroupWorkFile::Load::Loaded);
    CountBudget counts(file);
    struct Step {
        const char* code;
        int count;
        bool cut;
    };
    const Step steps[] = {{"A", 3, false}, {"C", 0, false}, {"NONE", 0, false}, {"A", 3, false},
                          {"B", 2, true},  {"D", 0, true},  {"C", 0, true}};
    for (const Step& step : steps) {
        EXPECT_EQ(counts.Take(step.code), step.count) << step.code;
        EXPECT_EQ(counts.Cut(), step.cut) << step.code;
    }
}

}  // namespace
}  // namespace vexa::test
