/*
 * Checks the handles that sit on the gaps between split panes, from layout to finished resize. A
 * state is rendered into one panel per split, keyed by the split's id, and panels no longer needed
 * are kept as spares for later renders. Injected mouse events then drive a handle: the drag
 * changes a ratio and shows a guide, and the release sends a single resize command, which the
 * scene records. The last test checks the geometry functions on their own, without a scene.
 */
#include <gtest/gtest.h>

#include "Dragging/DragSnapController.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using Type = platform::InputEvent::Type;

// Members are built in the order they are declared, before the constructor's body adds the
// display. The controller comes last because it refers to the ones above it, including `sent`,
// which its command callback fills. Its state callback returns an empty state, so the layouts
// under test reach it through renderDividers().
struct Scene {
    Scene() {
        desktop.addDisplay({.bounds = {0, 0, 1000, 800}});
        runtime.drain();
    }
    // Builds a state with one display and one workspace; `edit` can change the tiled layout before
    // it goes in. Windows 1 to 3 are listed even when the given tree places fewer.
    OrvaneState state(PaneNode root, const std::function<void(DisplayLayout&)>& edit = {}) {
        DisplayLayout layout = tiledLayout(std::move(root));
        if (edit) edit(layout);
        return StateBuilder()
            .display("D1")
            .workspace("W1", "Main")
            .layout("W1", "D1", layout)
            .windows("W1", "D1", {1, 2, 3})
            .build();
    }
    // Takes y from the top of the 800 pt high display and flips it for the event, so y = 300 is
    // sent as 500. Draining afterwards means the event's effects are in place on return.
    void mouse(Type type, double x, double y) {
        platform::InputEvent event;
        event.type = type;
        event.location = {x, 800 - y};
        input.inject(event);
        runtime.drain();
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    ui::Animator animator{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    TransientOverlays transients{runtime.mainQueue()};
    std::vector<OrvaneCommand> sent;
    DragSnapController controller{
        {.overlay = {runtime, host, desktop, animator, *text, theme},
         .monitors = host,
         .pointer = host,
         .cursors = host,
         .transients = transients,
         .windowList = [](std::uint32_t, platform::WindowNumber) { return platform::PlistArray{}; },
         .isNativeFullScreen = {},
         .ownPid = desktop.ownPid()},
        [] { return OrvaneState{}; },
        [this](const OrvaneCommand& command) { sent.push_back(command); }};
};

const PaneNode twoPanes = hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2}));

TEST(DividerHandles, OnePanelPerSplitOfEachShownTiledDisplay) {
    Scene s;
    s.controller.renderDividers(s.state(twoPanes), {});
    ASSERT_EQ(s.controller.dividerPanels().size(), 1u);
    const auto& panel = s.controller.dividerPanels().at("S");
    const DividerHandle handle = panel.view->handle();
    EXPECT_EQ(panel.window->level(), platform::WindowLevel::statusBar);
    EXPECT_TRUE(panel.window->isVisible());
    const Rect expected = DragSnapController::dividerPanelFrame(handle);
    EXPECT_EQ(expected.width, handle.frame.width + 14);  // 24 pt over a 10-pt gap
    // Handle frames are measured from the top and window frames from the bottom, hence the
    // conversion with the display's height.
    EXPECT_EQ(panel.window->frame(), ui::toScreen(expected, 800));

    // The same state again: nothing made, nothing moved.
    const auto counters = s.host.counters();
    s.controller.renderDividers(s.state(twoPanes), {});
    EXPECT_EQ(s.host.counters().makes, counters.makes);
    EXPECT_EQ(s.host.counters().frameSets, counters.frameSets);

    // A split that survives a change keeps its panel and only moves.
    const auto window = panel.window;
    // Split S keeps its id while its ratio goes from 0.5 to 0.3, and its second side becomes a new
    // split T.
    s.controller.renderDividers(
        s.state(hsplit("S", 0.3, leaf("A", {1}), vsplit("T", 0.5, leaf("B", {2}), leaf("C", {3})))),
        {});
    ASSERT_EQ(s.controller.dividerPanels().size(), 2u);
    EXPECT_EQ(s.controller.dividerPanels().at("S").window, window);
    EXPECT_NE(window->frame(), ui::toScreen(expected, 800));
    EXPECT_EQ(s.controller.dividerPanels().at("T").view->resizeCursor(), "resizeUpDown");

    // Displays without handles: their panels wait in the spare list and come back first.
    struct Case {
        const char* why;
        std::function<void(DisplayLayout&)> edit;
        std::set<std::string> excluded;
    };
    const std::vector<Case> none{
        {"full-screen space", {}, {"D1"}},
        {"floating", [](DisplayLayout& l) { l.mode = DisplayMode::floating; }, {}},
        {"zoomed", [](DisplayLayout& l) { l.zoomedPaneID = "A"; }, {}},
        {"centred", [](DisplayLayout& l) { l.centeredPaneID = "A"; }, {}},
    };
    // Every case is followed by a plain render, so each starts with a visible handle and shows
    // that it comes back.
    for (const Case& c : none) {
        s.controller.renderDividers(s.state(twoPanes, c.edit), c.excluded);
        EXPECT_TRUE(s.controller.dividerPanels().empty()) << c.why;
        s.controller.renderDividers(s.state(twoPanes), {});
        EXPECT_EQ(s.controller.dividerPanels().size(), 1u) << c.why;
    }
    s.controller.renderDividers(s.state(leaf("A", {1, 2})), {});
    EXPECT_TRUE(s.controller.dividerPanels().empty());
    // The two panels made for S and T are the most that were needed at once. A single pane has no
    // split, so both are now spare.
    EXPECT_EQ(s.controller.spareDividerPanelCount(), 2u);
    const int makes = s.host.counters().makes;
    s.controller.renderDividers(s.state(twoPanes), {});
    EXPECT_EQ(s.host.counters().makes, makes);  // from the spares

    // After clearing, the same state shows its handles again.
    s.controller.clearDividers();
    EXPECT_TRUE(s.controller.dividerPanels().empty());
    s.controller.renderDividers(s.state(twoPanes), {});
    EXPECT_EQ(s.controller.dividerPanels().size(), 1u);
}

TEST(DividerHandles, DraggingShowsTheGuideAndReleasingResizesOnce) {
    Scene s;
    s.controller.renderDividers(s.state(twoPanes), {});
    const auto& panel = s.controller.dividerPanels().at("S");
    // A copy, so the positions computed from it stay fixed while the panel is dragged.
    const DividerHandle handle = panel.view->handle();
    const Rect& parent = handle.parentBounds;
    const double x = handle.frame.x + handle.frame.width / 2, y = parent.y + 300;

    s.mouse(Type::mouseMoved, x, y);
    s.runtime.advance(0.2);
    EXPECT_EQ(panel.view->grip().alpha(), 1);
    EXPECT_EQ(s.host.current(), "resizeLeftRight");

    s.mouse(Type::leftMouseDown, x, y);
    ASSERT_TRUE(panel.view->isDragging());
    auto guide = s.controller.dividerGuide().panel();
    ASSERT_TRUE(guide && guide->isVisible());
    EXPECT_EQ(guide->frame(), ui::toScreen(parent, 800));

    // Far past the left end, outside the handle: the drag still belongs to it, clamped.
    s.mouse(Type::leftMouseDragged, parent.x + 5, y);
    // Five points from the left edge is far below the smallest share, so the ratio stops at 0.15.
    EXPECT_EQ(panel.view->currentRatio(), 0.15);
    EXPECT_EQ(panel.view->grip().alpha(), 1);  // leaving while dragging keeps the grip
    s.mouse(Type::leftMouseDragged, parent.x + parent.width * 0.3, y);
    EXPECT_NEAR(panel.view->currentRatio(), 0.3, 1e-9);
    EXPECT_TRUE(s.sent.empty());

    // The last drag was at 0.3 and the release is at 0.4. The command carries 0.4, so the release
    // position counts too.
    s.mouse(Type::leftMouseUp, parent.x + parent.width * 0.4, y);
    ASSERT_EQ(s.sent.size(), 1u);
    const auto& resize = std::get<commands::ResizePane>(s.sent[0]);
    EXPECT_EQ(resize.splitID, "S");
    EXPECT_NEAR(resize.ratio, 0.4, 1e-9);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_FALSE(panel.view->isDragging());
    s.runtime.advance(0.2);
    EXPECT_EQ(panel.view->grip().alpha(), 0);

    // A release without a press in the handle sends nothing.
    s.mouse(Type::leftMouseUp, x, y);
    EXPECT_EQ(s.sent.size(), 1u);
}

TEST(DividerHandles, GuideFramesAndRatios) {
    using F = DividerGuide::Frames;
    // The 10 pt gap leaves 990, or 495 for each side. Inset by 1 all round, the first runs from 1
    // to 494, which is 493 wide, and the second starts at 506. The 3 pt line is centred on 500.
    EXPECT_EQ(DividerGuide::frames(SplitAxis::horizontal, 1000, 500, 0.5),
              (F{{1, 1, 493, 498}, {506, 1, 493, 498}, {498.5, 4, 3, 492}}));
    // Here y grows upwards and the first pane is on top: 0.3 of 990 is 297, so it spans 703 to
    // 1000 and, inset by 1, starts at 704 with a height of 295.
    EXPECT_EQ(DividerGuide::frames(SplitAxis::vertical, 500, 1000, 0.3),
              (F{{1, 704, 498, 295}, {1, 1, 498, 691}, {4, 696.5, 492, 3}}));
    // Clamped: never thinner than 15 %.
    EXPECT_EQ(DividerGuide::frames(SplitAxis::horizontal, 1000, 500, 0.01),
              DividerGuide::frames(SplitAxis::horizontal, 1000, 500, 0.15));
    // Too small for the gap: sizes are 0, never negative.
    const F tiny = DividerGuide::frames(SplitAxis::horizontal, 4, 1, 0.5);
    EXPECT_EQ(tiny.first.width, 0);
    EXPECT_EQ(tiny.line.height, 0);

    // A split rectangle without length is measured as 1 pt long.
    DividerHandle flat{"S", SplitAxis::horizontal, {10, 0, 0, 100}, {10, 0, 0, 100}};
    // Half a point past the start over an assumed length of 1 gives 0.5, where the real length of
    // 0 would mean dividing by zero.
    EXPECT_EQ(DividerDragView::ratioAt({10.5, 50}, flat), 0.5);
    // The grip is centred both ways: (24 - 3) / 2 is 10.5 and (700 - 44) / 2 is 328.
    EXPECT_EQ(DividerDragView::gripFrame(SplitAxis::horizontal, 24, 700),
              (ui::ViewRect{10.5, 328, 3, 44}));
    EXPECT_EQ(DividerDragView::gripFrame(SplitAxis::vertical, 100, 24),
              (ui::ViewRect{40, 10.5, 20, 3}));
}

}  // namespace
}  // namespace orvane
