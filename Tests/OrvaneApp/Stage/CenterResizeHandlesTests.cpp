/*
 * Checks the eight resize handles around a centred pane on a simulated desktop, from their
 * placement to the sizes that a drag reports. A test passes a container to `update`, finds the
 * resulting panels by their edges, and injects mouse events that come back as lines of text
 * through the begin, change and end callbacks. Container rectangles have y running down while
 * panel frames and events have y running up, so positions are flipped on the 900 pt height. The
 * reported sizes are never fed back into `update`, so each drag starts from the same container.
 */
#include "Stage/CenterResizeHandles.h"

#include <gtest/gtest.h>

#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "Stage/ResizeHandleGeometry.h"

namespace orvane {
namespace {

using G = ResizeHandleGeometry;

// One 1440 x 900 display; every report of the handles is one line in `reports`.
struct Scene {
    Scene() {
        desktop.addDisplay({});
        runtime.drain();
    }
    // Only the container and the floating flag vary between tests; the rest stays equal, so two
    // calls with the same arguments describe the same pane.
    static CentredPane entry(Rect container, bool floating = false) {
        return {"D1", "B", 7, container, Rect{0, 25, 1440, 875}, floating};
    }
    // Presses the middle of the handle for `edges` and moves once by (dx, dy) in screen points, so
    // a positive dy is upward. With `release` false the drag is left open for the test to end. The
    // handles must have been placed by `update` first, or `at` throws.
    void press(int32_t edges, double dx, double dy, bool release = true) {
        const auto panel = handles.panels().at("D1").at(edges);
        const auto f = panel->frame();
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::leftMouseDown;
        e.location = {f.x + f.width / 2, f.y + f.height / 2};
        input.inject(e);
        e.type = platform::InputEvent::Type::leftMouseDragged;
        e.location = {e.location.x + dx, e.location.y + dy};
        input.inject(e);
        if (!release) return;
        e.type = platform::InputEvent::Type::leftMouseUp;
        input.inject(e);
    }
    static std::string size(double w, double h) {
        return std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    ui::Animator animator{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    std::vector<std::string> reports;
    // Declared last because it is built from references to the members above, and so it is also
    // destroyed before them.
    CenterResizeHandles handles{
        OverlayContext{runtime, host, desktop, animator, *text, theme}, host, host,
        CenterResizeHandles::Callbacks{
            [this](const std::string& d) { reports.push_back("begin " + d); },
            [this](const std::string& d, double w, double h) {
                reports.push_back("change " + d + " " + size(w, h));
            },
            [this](const std::string& d, double w, double h) {
                reports.push_back("end " + d + " " + size(w, h));
            }}};
};

TEST(CenterResizeHandles, PlacesEightHandlesAndLeavesThemWhenNothingMoved) {
    Scene s;
    const Rect container{100, 200, 600, 400};
    s.handles.update({{"D1", Scene::entry(container)}});
    const auto& panels = s.handles.panels().at("D1");
    ASSERT_EQ(panels.size(), 8u);
    for (const G::Handle& handle : G::handles(container)) {
        const auto& panel = panels.at(handle.edges);
        EXPECT_EQ(panel->frame(), ui::toScreen(handle.frame, 900)) << handle.edges;
        EXPECT_EQ(panel->level(), platform::WindowLevel::statusBar);
        EXPECT_TRUE(panel->isVisible());
    }
    // Corners are ordered front last, above the sides' ends (the left side starts at y 211).
    s.input.click({97, 900 - 214});
    // The click is at (97, 214) from the top, where the left side's handle, starting at y 211,
    // overlaps the corner. The corner in front must get it.
    EXPECT_EQ(s.input.delivered().back().window, panels.at(G::left | G::top)->number());

    // Counts taken before an identical update; any frame set or reordering after it would show as
    // a difference.
    const auto counters = s.host.counters();
    s.handles.update({{"D1", Scene::entry(container)}});
    EXPECT_EQ(s.host.counters().frameSets, counters.frameSets);
    EXPECT_EQ(s.host.counters().orderFronts, counters.orderFronts);

    // A floating container gets none; a stage turning floating loses them.
    s.handles.update({{"D1", Scene::entry(container, true)}});
    EXPECT_TRUE(s.handles.panels().empty());
    s.handles.update({{"D1", Scene::entry(container)}});
    s.handles.update({});
    EXPECT_TRUE(s.handles.panels().empty());
}

TEST(CenterResizeHandles, DragsReportSymmetricSizes) {
    Scene s;
    s.handles.update({{"D1", Scene::entry(Rect{100, 200, 600, 400})}});
    // The centre stays put, so the opposite edge moves as well: 10 pt on the right gives 600 + 2 *
    // 10 = 620.
    s.press(G::right, 10, 0);
    EXPECT_EQ(s.reports,
              (std::vector<std::string>{"begin D1", "change D1 620x400", "end D1 620x400"}));
    EXPECT_EQ(s.host.current(), "frameResize:right");
    s.reports.clear();
    // Moving the left edge to the right shrinks the pane: 600 - 2 * 10 = 580.
    s.press(G::left, 10, 0);
    EXPECT_EQ(s.reports.back(), "end D1 580x400");
    s.press(G::right | G::bottom, 10, -10);  // screen y up: 10 pt down
    EXPECT_EQ(s.reports.back(), "end D1 620x420");
    s.press(G::top, 0, 10);
    EXPECT_EQ(s.reports.back(), "end D1 600x420");

    // Off the handle the drag goes on; the release anywhere ends it.
    s.reports.clear();
    // The press stays open here, far from the handle, so the release below is a separate event.
    s.press(G::right, 200, 300, false);
    platform::InputEvent up;
    up.type = platform::InputEvent::Type::leftMouseUp;
    up.location = {1200, 100};
    s.input.inject(up);
    // The width follows from the distance between press and release, not from the drag in between:
    // 600 + 2 * (1200 - 698) = 1604. The vertical movement leaves the height at 400, and the
    // result is not cut to the 1440 pt display.
    EXPECT_EQ(s.reports.back(), "end D1 " + Scene::size(600 + 2 * (1200 - 698), 400));
}

}  // namespace
}  // namespace orvane
