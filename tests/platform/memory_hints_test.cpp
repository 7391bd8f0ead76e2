// tests/platform/memory_hints_test.cpp: large blocks for records filled once.
#include "platform/memory_hints.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace vexa {
namespace {

// A vector grows from small blocks (operator new) to large ones (large-page aligned) and back through
// a shrink: every value stays, and each large block starts on a large-page boundary.
TEST(LargeBlockAllocator, VectorKeepsItsValuesAcrossSmallAndLargeBlocks)
{
    constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
    std::vector<uint32_t, LargeBlockAllocator<uint32_t>> values;
    for (uint32_t i = 0; i < 1500000; ++i) {
        values.push_back(i * 2654435761u);
        if (values.capacity() * sizeof(uint32_t) >= kLargePage) {
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kLargePage, 0u) << i;
        }
    }
    for (uint32_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], i * 2654435761u) << i;
    values.resize(1000);
    values.shrink_to_fit();
    for (uint32_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], i * 2654435761u) << i;
}

}  // namespace
}  // namespace vexa
