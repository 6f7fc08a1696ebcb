/*
 * Checks three small support pieces: identifier generation, the value-or-error type, and a clock
 * that tests move by hand. Identifiers come from a free function whose source can be swapped for
 * the length of a scope, which is how a predictable sequence replaces the random one.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "Support/Clock.h"
#include "Support/Result.h"
#include "Support/UUIDSource.h"

namespace orvane {
namespace {

// 8-4-4-4-12 uppercase hex digits, version 4, variant 10xx.
bool isUppercaseV4(const std::string& text) {
    // Comes first because the checks below read fixed positions.
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = text[i];
        // The cast matters, as isdigit is undefined for negative char values.
        if (dash ? c != '-'
                 : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return text[14] == '4' && std::string("89AB").find(text[19]) != std::string::npos;
}

TEST(UUIDSource, RandomAndSequentialTextsAreUppercaseVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string uuid = makeUUID();
        EXPECT_TRUE(isUppercaseV4(uuid)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);

    // Declared outside the block so that it outlives the scope using it.
    SequentialUUIDSource sequence;
    {
        ScopedUUIDSource scope(sequence);
        EXPECT_EQ(makeUUID(), "00000000-0000-4000-8000-000000000001");
        EXPECT_TRUE(isUppercaseV4(makeUUID()));
    }
    // The sequence gave 1 and 2 above, so 3 would mean that it was still in use.
    EXPECT_NE(makeUUID(), "00000000-0000-4000-8000-000000000003");
}

TEST(Result, HoldsAValueOrAnError) {
    Result<std::string, std::string> good = std::string("v");
    // Value and error share a type here, so the Failure wrapper is what marks the error.
    Result<std::string, std::string> bad = Failure{std::string("e")};
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(*good, "v");
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "e");
    Result<void, int> done;
    Result<void, int> failed = Failure{3};
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(failed.error(), 3);
}

TEST(ManualClock, MovesOnlyWhenAdvanced) {
    ManualClock clock;
    auto start = clock.uptime();
    EXPECT_EQ(clock.uptime(), start);
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_DOUBLE_EQ(clock.uptimeSeconds(), 1.5);
}

}  // namespace
}  // namespace orvane
