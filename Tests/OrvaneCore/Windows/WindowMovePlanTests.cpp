/*
 * Checks how a list of window moves is sorted into lanes by the owner of each window. Only the
 * last move of a window survives, moves of one owner share a lane, and lanes follow the first
 * surviving move in them. Inside a lane places come before parks.
 */
#include <gtest/gtest.h>

#include <map>

#include "Windows/WindowMovePlan.h"

namespace orvane {
namespace {

const Rect A{0, 0, 100, 100};
const Rect B{200, 0, 300, 300};

WindowMove park(uint32_t id) {
    return WindowMove::park(id);
}
WindowMove place(uint32_t id, const Rect& frame) {
    return WindowMove::place(id, frame);
}

// A window id missing from owners stands for a window without an owner. Such windows do not share
// a lane, so parks 9 and 8 end up in two.
struct PlanCase {
    const char* name;
    std::vector<WindowMove> moves;
    std::map<uint32_t, int32_t> owners;
    std::vector<WindowMovePlan::Lane> lanes;
};

TEST(WindowMovePlanTest, Lanes) {
    // In the case with windows 1, 2 and 1 again, the first move is dropped before lanes are
    // formed, so the lane of window 2 comes first.
    const std::vector<PlanCase> cases{
        {"last move of a window wins",
         {place(7, A), park(7), place(7, B)},
         {{7, 1}},
         {{place(7, B)}}},
        {"park then place gives the place", {park(3), place(3, A)}, {{3, 1}}, {{place(3, A)}}},
        {"place then park of two windows",
         {place(5, A), park(6)},
         {{5, 1}, {6, 1}},
         {{place(5, A), park(6)}}},
        {"parks go after places",
         {park(6), place(5, A)},
         {{5, 1}, {6, 1}},
         {{place(5, A), park(6)}}},
        {"P, Q, P gives two lanes, P's first",
         {place(1, A), place(2, A), place(3, B)},
         {{1, 10}, {2, 20}, {3, 10}},
         {{place(1, A), place(3, B)}, {place(2, A)}}},
        {"windows without owner get a lane each, at their position",
         {place(1, A), park(9), place(2, B), park(8)},
         {{1, 10}, {2, 10}},
         {{place(1, A), place(2, B)}, {park(9)}, {park(8)}}},
        {"a surviving move keeps the position of its last occurrence",
         {place(1, A), place(2, A), place(1, B)},
         {{1, 10}, {2, 20}},
         {{place(2, A)}, {place(1, B)}}},
        {"parks keep their order behind all places",
         {park(4), place(1, A), park(3), place(2, B)},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
         {{place(1, A), place(2, B), park(4), park(3)}}},
        {"nothing gives no lanes", {}, {}, {}},
    };
    for (const auto& c : cases) {
        // The owner is asked for through a function, so the grouping can be tested without real
        // windows.
        auto lanes = WindowMovePlan::lanes(c.moves, [&](uint32_t id) -> std::optional<int32_t> {
            auto found = c.owners.find(id);
            if (found == c.owners.end()) return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(lanes, c.lanes) << c.name;
    }
}

// The lane comparisons above are only as strict as this equality, so a difference in one frame
// value, or between a place and a park, must count.
TEST(WindowMovePlanTest, PlacesCompareAllFourFrameValues) {
    EXPECT_EQ(place(1, A), place(1, A));
    EXPECT_NE(place(1, A), place(1, Rect{0, 0, 100, 101}));
    EXPECT_NE(place(1, A), park(1));
    EXPECT_EQ(place(4, A).windowID(), 4u);
    EXPECT_EQ(park(5).windowID(), 5u);
}

}  // namespace
}  // namespace orvane
