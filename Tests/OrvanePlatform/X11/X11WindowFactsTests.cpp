// WM_NORMAL_HINTS as a client wrote them, of every length: a flag whose fields the property
// does not hold is no hint, and nothing of a missing field is read.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "X11/X11WindowFacts.h"

namespace orvane::platform {
namespace {

TEST(X11WindowFactsTest, SizeHintsKeepOnlyTheFlagsWhoseFieldsThePropertyHolds) {
    // Every flag set; words 1… count up from 1, so a kept field shows which word it came from.
    auto property = [](std::size_t length) {
        std::vector<std::uint32_t> words(length);
        for (std::size_t i = 0; i < length; ++i) words[i] = static_cast<std::uint32_t>(i);
        if (length) words[0] = 0x3FF;
        return words;
    };
    constexpr std::uint32_t minSize = XCB_ICCCM_SIZE_HINT_P_MIN_SIZE,
                            maxSize = XCB_ICCCM_SIZE_HINT_P_MAX_SIZE,
                            steps = XCB_ICCCM_SIZE_HINT_P_RESIZE_INC,
                            base = XCB_ICCCM_SIZE_HINT_BASE_SIZE;
    struct Case {
        std::size_t length;
        std::uint32_t kept, dropped;
    };
    const Case cases[] = {
        {1, 0, minSize | maxSize | steps | base},
        {3, 0, minSize | maxSize | steps | base},
        {6, 0, minSize | maxSize},  // the minimum's height is missing
        {7, minSize, maxSize | steps | base},
        {11, minSize | maxSize | steps, base},
        {15, minSize | maxSize | steps, base},
        {18, minSize | maxSize | steps | base, 0},
    };
    for (const auto& c : cases) {
        const auto hints = X11WindowFacts::sizeHints(property(c.length));
        ASSERT_TRUE(hints) << c.length;
        EXPECT_EQ(hints->flags & c.kept, c.kept) << c.length;
        EXPECT_EQ(hints->flags & c.dropped, 0u) << c.length;
        // Words the property lacks read as zero.
        if (c.length <= 5) {
            EXPECT_EQ(hints->min_width, 0) << c.length;
        }
        if (c.length <= 15) {
            EXPECT_EQ(hints->base_width, 0) << c.length;
        }
        if (hints->flags & minSize) {
            EXPECT_EQ(hints->min_width, 5) << c.length;
        }
    }
    EXPECT_FALSE(X11WindowFacts::sizeHints({}));
    // Longer than ICCCM's eighteen words: the rest is ignored.
    EXPECT_EQ(X11WindowFacts::sizeHints(property(24))->win_gravity, 17u);
}

}  // namespace
}  // namespace orvane::platform
