// tests/platform/guid_test.cpp: random GUID text in registry form.
#include "platform/guid.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace vexa {
namespace {

// Checks the shape of the generated GUID text, character by character over 64 samples, and that
// 1000 calls do not repeat; only upper-case hex digits count.
bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

TEST(NewGuidText, HasRegistryFormWithVersionFourAndRfcVariant)
{
    for (int round = 0; round < 64; ++round) {
        const std::string guid = NewGuidText();
        SCOPED_TRACE(guid);
        // 32 hex digits, 4 dashes and 2 braces.
        ASSERT_EQ(guid.size(), 38u);
        EXPECT_EQ(guid.front(), '{');
        EXPECT_EQ(guid.back(), '}');
        for (size_t i = 1; i < 37; ++i) {
            if (i == 9 || i == 14 || i == 19 || i == 24)
                EXPECT_EQ(guid[i], '-') << "at " << i;
            else
                EXPECT_TRUE(IsUpperHex(guid[i])) << "at " << i;
        }
        // Index 15 opens the third group and holds the version.
        EXPECT_EQ(guid[15], '4');
        // Index 20 opens the fourth group; the RFC variant fixes its top two bits to 10, leaving
        // 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(guid[20]), std::string::npos);
    }
}

TEST(NewGuidText, CallsGiveDifferentGuids)
{
    std::set<std::string> seen;
    // The set drops repeats, so its final size reveals any.
    for (int round = 0; round < 1000; ++round)
        seen.insert(NewGuidText());
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace vexa
