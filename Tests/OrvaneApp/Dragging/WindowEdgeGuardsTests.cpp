/*
 * Checks where guard bands lie along the edges of tiled windows, and how the panels covering them
 * are kept between renders. The band tests build a model, compute its bands and compare their
 * keys, made of window number and edge. The panel test renders a series of models through one
 * WindowEdgeGuards on a simulated host, so each step depends on the panels and spares the step
 * before left behind.
 */
#include "Dragging/WindowEdgeGuards.h"

#include <gtest/gtest.h>

#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// Builds a one-display model around the given pane tree. `edit` changes the layout before it is
// stored, and `editWindow2` changes the record of window 2 alone. Window 3 is recorded on the
// display but is in none of the trees used here, so it must get no bands.
OrvaneState stateWith(PaneNode root, const std::function<void(DisplayLayout&)>& edit = {},
                      const std::function<void(WindowRecord&)>& editWindow2 = {}) {
    DisplayLayout layout = tiledLayout(std::move(root));
    if (edit) edit(layout);
    return StateBuilder()
        .display("D1")
        .workspace("W1", "Main")
        .layout("W1", "D1", layout)
        .windows("W1", "D1", {1, 3})
        .window(2, "W1", "D1", editWindow2)
        .build();
}

// A set makes the comparison independent of the order in which bands are produced.
std::set<std::string> keys(const std::vector<EdgeGuardGeometry::Band>& bands) {
    std::set<std::string> out;
    for (const auto& band : bands) out.insert(band.key);
    return out;
}

// Shared by both tests; stateWith takes its tree by value, so no call can change it.
const PaneNode sideBySide = hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2}));

TEST(WindowEdgeGuards, BandsLeaveDividersToTheHandles) {
    // 1-right and 2-left are missing because these two edges face the divider between the panes.
    auto bands = WindowEdgeGuards::bands(stateWith(sideBySide), {});
    EXPECT_EQ(keys(bands), (std::set<std::string>{"1-left", "1-top", "1-bottom", "2-right", "2-top",
                                                  "2-bottom"}));
    // Window 1 lies 4 pt inside the visible frame's left edge: its band is cut at the edge.
    for (const auto& band : bands) {
        if (band.key == "1-left") {
            EXPECT_EQ(band.frame.x, 0);
        }
    }

    struct Case {
        const char* why;
        std::function<void(DisplayLayout&)> edit;
        std::function<void(WindowRecord&)> window2;
        std::set<std::string> excluded;
        std::set<std::string> keys;
    };
    // Hiding window 2 does not give window 1 its right band back, since the split is still in the
    // tree. Zooming B gives it all four edges, including the left one that otherwise faces the
    // divider. Centred, floating and excluded displays get no bands at all.
    const std::vector<Case> cases{
        {"minimised",
         {},
         [](WindowRecord& w) { w.minimized = true; },
         {},
         {"1-left", "1-top", "1-bottom"}},
        {"user full screen",
         {},
         [](WindowRecord& w) { w.userFullScreen = true; },
         {},
         {"1-left", "1-top", "1-bottom"}},
        {"zoomed: every edge",
         [](DisplayLayout& l) { l.zoomedPaneID = "B"; },
         {},
         {},
         {"2-left", "2-right", "2-top", "2-bottom"}},
        {"centred", [](DisplayLayout& l) { l.centeredPaneID = "A"; }, {}, {}, {}},
        {"floating", [](DisplayLayout& l) { l.mode = DisplayMode::floating; }, {}, {}, {}},
        {"excluded", {}, {}, {"D1"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            keys(WindowEdgeGuards::bands(stateWith(sideBySide, c.edit, c.window2), c.excluded)),
            c.keys)
            << c.why;

    // Flush with the visible frame's left edge: 3 pt, the part inside the window.
    EdgeGuardGeometry::Band left;
    for (const auto& band :
         EdgeGuardGeometry::bands({{1, {0, 25, 400, 300}}}, {{0, 25, 1000, 775}}, {}))
        if (band.key == "1-left") left = band;
    EXPECT_EQ(left.frame.width, 3);
}

TEST(WindowEdgeGuards, PanelsAreReusedByBandAndPooled) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    desktop.addDisplay({.bounds = {0, 0, 1000, 800}});
    platform::SimWindowHost host{desktop, runtime};
    ui::Animator animator{runtime};
    auto text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    // Declared after the services it uses, so it is destroyed before them.
    WindowEdgeGuards guards({runtime, host, desktop, animator, *text, theme}, host);

    guards.render(stateWith(sideBySide), {});
    ASSERT_EQ(guards.panels().size(), 6u);
    const auto left = guards.panels().at("1-left");
    EXPECT_EQ(left->level(), platform::WindowLevel::statusBar);
    EXPECT_FALSE(left->ignoresMouse());

    // A copy, so the next render is compared with the count as it was before.
    const auto counters = host.counters();
    guards.render(stateWith(sideBySide), {});
    EXPECT_EQ(host.counters().frameSets, counters.frameSets);  // unchanged: nothing touched

    // A press on a band ends there: the window below never sees it.
    platform::EventInjector input{host};
    const platform::ScreenRect f = left->frame();
    // The middle of the band, so the click cannot miss it by rounding at an edge.
    input.click({f.x + f.width / 2, f.y + f.height / 2});
    EXPECT_EQ(input.delivered().back().window, left->number());

    guards.render(stateWith(leaf("A", {1})), {});
    EXPECT_EQ(guards.panels().at("1-left"), left);  // the same band keeps its panel
    // Window 1 alone needs four bands, three of which it already has. The count 3 - 1 = 2 holds
    // only if the old panels go back before the new one is taken; otherwise a panel would be made
    // and three left spare.
    EXPECT_EQ(guards.pool().spareCount(), 2u);      // three 2-* went back, 1-right took one
    // Excluding the display sends the remaining four panels back as well, which makes six spares,
    // exactly what the last render needs.
    guards.render(stateWith(sideBySide, {}, {}), {"D1"});
    EXPECT_TRUE(guards.panels().empty());
    const int makes = host.counters().makes;
    guards.render(stateWith(sideBySide), {});
    EXPECT_EQ(host.counters().makes, makes);  // all from the pool
}

}  // namespace
}  // namespace orvane
