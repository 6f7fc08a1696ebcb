#include "Chrome/TabDropSlot.h"

#include <gtest/gtest.h>

#include "Geometry/TabDropGeometry.h"

namespace orvane {
namespace {

// Bars A (three tabs) and B (two) side by side, a single-window pane C under A, and two
// displays, A, B and C on the first.
struct Desk {
    std::map<std::string, TabBarSpec> bars{
        {"A", {"A", {0, 25, 600, 36}, {0, 25, 600, 500}, {1, 2, 3}, 0, false}},
        {"B", {"B", {700, 25, 600, 36}, {700, 25, 600, 500}, {4, 5}, 0, false}}};
    std::vector<SinglePaneTarget> singlePanes{{"C", {0, 600, 600, 280}}};
    std::vector<DisplayTarget> displays{{"D1", {0, 0, 1440, 900}}, {"D2", {1440, 0, 1000, 800}}};
    std::map<std::string, double> scroll;
    std::map<std::string, std::vector<double>> edges{{"A", {0, 100, 200, 300}},
                                                     {"B", {0, 100, 200}}};
    TabDropSlot::Scene scene() const { return {bars, singlePanes, displays, scroll, edges}; }
};

/// The answer in a line: "bar A 2", "split top A", "join B", "display D2", "-".
std::string describe(const std::optional<TabDropSlot::Hit>& hit) {
    if (!hit) return "-";
    if (const auto* bar = std::get_if<TabDropSlot::BarSlot>(&*hit))
        return "bar " + bar->paneID + " " + std::to_string(bar->insertIndex);
    if (const auto* zone = std::get_if<TabDropSlot::ZoneSlot>(&*hit)) {
        const TabDropResolution& r = zone->resolution;
        static const char* edges[] = {"left", "right", "top", "bottom"};
        return (r.zone.isJoin() ? std::string("join")
                                : "split " + std::string(edges[static_cast<int>(*r.zone.edge)])) +
               " " + r.paneID;
    }
    return "display " + std::get<TabDropSlot::DisplaySlot>(*hit).uuid;
}

TEST(TabDropSlot, ResolvesBarsThenPaneZonesThenOtherDisplays) {
    struct Case {
        std::string source;
        double x, y;
        std::string expected;
        double scrollA = 0;
    };
    const std::vector<Case> cases{
        // The widened bar: 8 beside, 16 above, 40 below (over the window), inclusive.
        {"A", 300, 9, "bar A 3"},
        {"A", 300, 8.9, "-"},  // above the pane: the own display gives nothing
        {"A", 300, 101, "bar A 3"},
        {"A", 300, 101.5, "split top A"},
        {"A", -8, 40, "bar A 0"},    // left of the strip: relX 0, the first slot
        {"A", 692, 40, "bar B 0"},   // B's widened left edge
        {"A", 1308, 40, "bar B 2"},  // past B's last tab: the end, at most its count
        {"A", 150, 40, "bar A 1"},
        {"A", 150, 40, "bar A 2", 50},  // the strip scrolled by 50
        // Zones: the first candidate containing the point decides alone.
        {"A", 1000, 275, "join B"},
        {"A", 720, 300, "split left B"},
        {"B", 720, 300, "split left B"},
        {"A", 300, 860, "split bottom C"},
        {"A", 300, 275, "-"},  // the source's centre: no join tile, no band, no display
        {"C", 300, 700, "-"},  // the only tab over its own pane: nothing, display not tried
        // Displays: the source bar's own display is skipped.
        {"A", 2000, 400, "display D2"},
        {"A", 1400, 880, "-"},
        {"C", 1400, 880, "display D1"},  // no source bar: the first display containing it
        {"A", 2500, 400, "-"},
    };
    for (const Case& c : cases) {
        Desk desk;
        if (c.scrollA != 0) desk.scroll["A"] = c.scrollA;
        EXPECT_EQ(describe(TabDropSlot::resolve(desk.scene(), c.source, c.x, c.y)), c.expected)
            << c.source << " at " << c.x << "," << c.y;
    }
}

TEST(TabDropSlot, ZonesCarryTheirCandidateAndPreview) {
    Desk desk;
    auto hit = TabDropSlot::resolve(desk.scene(), "A", 720, 300);
    ASSERT_TRUE(hit);
    const auto& zone = std::get<TabDropSlot::ZoneSlot>(*hit);
    EXPECT_EQ(zone.candidate, (TabDropCandidate{"B", {700, 25, 600, 500}, false, 2}));
    EXPECT_EQ(zone.resolution.previewRect,
              TabDropGeometry::previewRect(zone.resolution.zone, {700, 25, 600, 500},
                                           TabDropSlot::splitGap));

    hit = TabDropSlot::resolve(desk.scene(), "A", 2000, 400);
    ASSERT_TRUE(hit);
    EXPECT_EQ(std::get<TabDropSlot::DisplaySlot>(*hit).frame, (Rect{1440, 0, 1000, 800}));

    EXPECT_EQ(TabDropSlot::candidates(desk.scene(), "C"),
              (std::vector<TabDropCandidate>{{"A", {0, 25, 600, 500}, false, 3},
                                             {"B", {700, 25, 600, 500}, false, 2},
                                             {"C", {0, 600, 600, 280}, true, 1}}));
}

}  // namespace
}  // namespace orvane
