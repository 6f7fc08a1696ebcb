#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "Support/Clock.h"
#include "Support/Result.h"
#include "Support/UUIDSource.h"

namespace orvane {
namespace {

TEST(UUIDSource, RandomAndSequentialTextsAreUppercaseVersion4) {
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string uuid = makeUUID();
        EXPECT_TRUE(std::regex_match(uuid, shape)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);

    SequentialUUIDSource sequence;
    {
        ScopedUUIDSource scope(sequence);
        EXPECT_EQ(makeUUID(), "00000000-0000-4000-8000-000000000001");
        EXPECT_TRUE(std::regex_match(makeUUID(), shape));
    }
    EXPECT_NE(makeUUID(), "00000000-0000-4000-8000-000000000003");
}

TEST(Result, HoldsAValueOrAnError) {
    Result<std::string, std::string> good = std::string("v");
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
