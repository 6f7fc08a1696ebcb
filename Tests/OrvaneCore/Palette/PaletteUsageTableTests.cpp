#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Palette/PaletteUsageTable.h"

namespace orvane {
namespace {

constexpr double now = 1'800'000'000;
constexpr double day = 86400;

TEST(PaletteUsageTable, BoostFallsWithCountAndAge) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double count;
        double lastUse;
        int64_t boost;  // 0: left out
    } cases[] = {
        {1, now, 5},
        {6, now, 30},
        {600, now, 30},
        {6, now - day, 15},
        {6, now - 2 * day, 10},
        {6, now - 29 * day, 1},
        {6, now - 30 * day, 0},
        {1, now - day / 2, 3},
        {1, now + 5 * day, 5},  // a clock set back: counts as now
        {0, now, 0},
        // Hand-edited records: skipped, never undefined.
        {-1e308, now, 0},
        {-infinity, now, 0},
        {infinity, now, 0},
        {nan, now, 0},
        {6, nan, 0},
        {1e308, now, 30},
        {6, -1e308, 0},
    };
    for (const auto& c : cases) {
        PaletteBoosts boosts = PaletteUsageTable::boosts({{"ws:a", {c.count, c.lastUse}}}, now);
        PaletteBoosts expected;
        if (c.boost > 0) expected["ws:a"] = c.boost;
        EXPECT_EQ(boosts, expected) << c.count << " used at " << c.lastUse;
    }
}

TEST(PaletteUsageTable, RecordCountsUpAndKeepsOtherShapesUntilTrimmed) {
    PaletteUsageTable::Entries entries{{"app:Mail", {3}}, {"cmd:tidy", {1, 2, 3}}};
    // Entries of other lengths give no boost.
    EXPECT_TRUE(PaletteUsageTable::boosts(entries, now).empty());
    entries = PaletteUsageTable::recorded(entries, "app:Mail", now);
    entries = PaletteUsageTable::recorded(entries, "ws:new", now);
    EXPECT_EQ(entries, (PaletteUsageTable::Entries{
                           {"app:Mail", {4, now}}, {"cmd:tidy", {1, 2, 3}}, {"ws:new", {1, now}}}));
    EXPECT_EQ(PaletteUsageTable::recorded({{"x", {}}}, "x", now),
              (PaletteUsageTable::Entries{{"x", {1, now}}}));
}

TEST(PaletteUsageTable, TheTwoHundredAndFirstIdRemovesTheLeastRecentlyUsed) {
    PaletteUsageTable::Entries entries;
    for (int i = 0; i < 200; ++i) entries["id" + std::to_string(1000 + i)] = {1, now - 1000 + i};
    entries["id1050"] = {1, now - 5000};
    PaletteUsageTable::Entries after = PaletteUsageTable::recorded(entries, "fresh", now);
    EXPECT_EQ(after.size(), 200u);
    EXPECT_FALSE(after.contains("id1050"));
    EXPECT_TRUE(after.contains("id1000"));
    EXPECT_EQ(after["fresh"], (std::vector<double>{1, now}));

    // A NaN or empty time counts as 0, oldest of all; equal times go in key order; the use
    // just recorded stays even when every stored time lies ahead of it.
    entries.clear();
    for (int i = 0; i < 198; ++i) entries["f" + std::to_string(100 + i)] = {1, now + day};
    entries["b"] = {1, std::numeric_limits<double>::quiet_NaN()};
    entries["a"] = {};
    after = PaletteUsageTable::recorded(entries, "fresh", now);
    EXPECT_EQ(after.size(), 200u);
    EXPECT_FALSE(after.contains("a"));
    EXPECT_TRUE(after.contains("b"));
    after = PaletteUsageTable::recorded(after, "fresher", now);
    EXPECT_FALSE(after.contains("b"));
    after = PaletteUsageTable::recorded(after, "freshest", now - day);
    EXPECT_TRUE(after.contains("freshest"));
    EXPECT_FALSE(after.contains("fresh"));  // as old as "fresher", and first in key order
    EXPECT_TRUE(after.contains("fresher"));
}

}  // namespace
}  // namespace orvane
