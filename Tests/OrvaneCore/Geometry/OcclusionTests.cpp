#include <gtest/gtest.h>

#include "Geometry/Occlusion.h"

namespace orvane {
namespace {

TEST(Occlusion, CoveredFraction) {
    const Rect window{0, 0, 160, 160};
    struct Case {
        Rect rect;
        std::vector<Rect> covers;
        int64_t samples;
        double expected;
    };
    const Case cases[] = {
        {window, {{-10, -10, 500, 500}}, 16, 1},
        {window, {{80, 0, 80, 160}}, 16, 0.5},
        {window,
         {{80, 0, 80, 160}, {70, 0, 100, 160}},
         16,
         0.5625},  // overlapping covers count once
        {window, {}, 16, 0},
        {{0, 0, 0, 160}, {{-10, -10, 500, 500}}, 16, 0},
        {window, {{0, 0, 160, 160}}, 0, 0},
        // The sample centres lie at x = 5, 15, ...: a cover ending at 15 misses that column,
        // one starting at 15 takes it.
        {window, {{0, 0, 15, 160}}, 16, 1.0 / 16},
        {window, {{15, 0, 10, 160}}, 16, 1.0 / 16},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Occlusion::coveredFraction(c.rect, c.covers, c.samples), c.expected);
}

}  // namespace
}  // namespace orvane
