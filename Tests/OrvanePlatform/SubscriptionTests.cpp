/*
 * Checks that a registration's end callback runs exactly once however its handle goes away, and
 * that property-list rows are looked up by key and read by type.
 */
#include "Subscription.h"

#include <gtest/gtest.h>

#include "PlistValue.h"

namespace orvane::platform {
namespace {

TEST(Subscription, EndsOnceWhetherResetMovedOrDestroyed) {
    int ended = 0;
    {
        Subscription a([&] { ++ended; });
        Subscription b = std::move(a);
        EXPECT_FALSE(a.isActive());
        b.reset();
        b.reset();
        EXPECT_EQ(ended, 1);
        Subscription c([&] { ++ended; });
        c = Subscription([&] { ended += 10; });  // the replaced registration ends at once
        EXPECT_EQ(ended, 2);
    }
    // The end of the scope destroys c, whose current callback adds 10 to the 2. The handle a was
    // moved from and b was already reset, so neither adds anything.
    EXPECT_EQ(ended, 12);
}

TEST(PlistValue, NumbersAndLookupsOfRows) {
    PlistValue row = PlistDict{{"kCGWindowNumber", 7}, {"kCGWindowName", "Doc"},
                               {"kCGWindowIsOnscreen", true}, {"alpha", 0.5}};
    ASSERT_NE(row.find("kCGWindowNumber"), nullptr);
    EXPECT_EQ(row.find("kCGWindowNumber")->number(), 7.0);
    EXPECT_EQ(row.find("alpha")->number(), 0.5);
    EXPECT_EQ(row.find("kCGWindowIsOnscreen")->number(), std::nullopt);  // a flag is no number
    EXPECT_EQ(*row.find("kCGWindowName")->string(), "Doc");
    EXPECT_EQ(row.find("missing"), nullptr);
    // A plain number has no keys, so the lookup finds nothing instead of failing.
    EXPECT_EQ(PlistValue(3).find("x"), nullptr);
}

}  // namespace
}  // namespace orvane::platform
