/*
 * Checks two decisions about windows: whether one should float instead of being tiled, and which
 * windows are really native tabs of one another and should count once. Floating is decided by
 * application, then subrole, then size. Grouping applies only to listed applications and compares
 * the process and the frame cut to whole points; the helpers build records and reduce results to
 * identifiers, so order is checked as well.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Geometry/WindowClassification.h"

namespace orvane {
namespace {

using C = WindowClassification;

TEST(WindowClassification, ListsHaveTheirEntries) {
    EXPECT_EQ(C::defaultFloatingBundleIDs().size(), 6u);
    EXPECT_EQ(C::nativeTabBundleIDs().size(), 5u);
    EXPECT_EQ(C::nativeTabBundleIDs().count("com.mitchellh.ghostty"), 1u);
}

TEST(WindowClassification, ShouldAutoFloatRulesInOrder) {
    struct Case {
        std::string bundleID;
        Rect frame;
        std::optional<std::string> subrole;
        bool expected;
    };
    // A listed application floats whatever its size and subrole, and identifiers match by exact
    // case. The size limits are strict: 299.9 wide or 199.5 high floats, while exactly 300 by 200
    // does not. A missing subrole alone decides nothing, and neither does the position.
    const Case cases[] = {
        {"com.apple.calculator", {0, 0, 1200, 800}, "AXStandardWindow", true},
        {"com.apple.Calculator", {0, 0, 1200, 800}, std::nullopt, false},  // case differs
        {"com.example.extra", {0, 0, 1200, 800}, std::nullopt, true},
        {"com.example.app", {0, 0, 1200, 800}, "AXDialog", true},
        {"com.example.app", {0, 0, 1200, 800}, "AXStandardWindow", false},
        {"com.example.app", {0, 0, 1200, 800}, std::nullopt, false},
        {"com.example.app", {0, 0, 299.9, 800}, std::nullopt, true},
        {"com.example.app", {0, 0, 300, 199.5}, std::nullopt, true},
        {"com.example.app", {-5000, -5000, 300, 200}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::shouldAutoFloat(c.bundleID, c.frame, c.subrole, {"com.example.extra"}),
                  c.expected)
            << c.bundleID << " " << c.frame.width << "x" << c.frame.height;
    }
}

WindowRecord window(uint32_t id, int32_t pid, std::string bundleID, Rect frame) {
    WindowRecord record;
    record.id = id;
    record.pid = pid;
    record.bundleID = std::move(bundleID);
    record.frame = frame;
    return record;
}

std::vector<uint32_t> ids(const std::vector<WindowRecord>& windows) {
    std::vector<uint32_t> result;
    for (const auto& w : windows) result.push_back(w.id);
    return result;
}

TEST(WindowClassification, CollapseNativeTabGroups) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Coordinates are truncated toward zero, not rounded: 800.9 becomes 800 and matches window 1,
    // and -0.7 becomes 0. Windows 12 and 13 have equal frames yet both stay, because 1e30 fits no
    // 64-bit integer and converting it would be undefined.
    const std::vector<WindowRecord> windows{
        window(1, 812, "com.apple.finder", {0, 25, 800, 600}),
        window(2, 500, "com.example.app", {0, 0, 500, 500}),
        window(3, 812, "com.apple.finder", {0.4, 25.2, 800.9, 600}),  // same group as 1
        window(4, 500, "com.example.app", {0, 0, 500, 500}),          // not listed: stays
        window(5, 900, "com.apple.Terminal", {10, 10, 500, 500}),
        window(6, 901, "com.apple.Terminal", {10, 10, 500, 500}),  // another process
        window(7, 812, "com.apple.finder", {-0.7, 25, 800, 600}),  // -0 and 0 agree
        window(8, 812, "com.apple.finder", {0, 26, 800, 600}),     // elsewhere
        window(9, 812, "com.apple.finder", {nan, 25, 800, 600}),   // no key: stays
        window(10, 812, "com.apple.finder", {nan, 25, 800, 600}),
        window(11, 812, "com.apple.finder", {1e30, 25, 800, inf}),
        window(12, 812, "com.apple.finder", {1e30, 25, 800, 600}),
        window(13, 812, "com.apple.finder", {1e30, 25, 800, 600}),
    };
    // The first window of a group stands for it, so 3 and 7 disappear in favour of 1, and the rest
    // keep their order.
    EXPECT_EQ(ids(C::collapseNativeTabGroups(windows)),
              (std::vector<uint32_t>{1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13}));
    EXPECT_TRUE(C::collapseNativeTabGroups({}).empty());
}

}  // namespace
}  // namespace orvane
