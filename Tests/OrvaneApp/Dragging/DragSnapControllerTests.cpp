/*
 * Drives a DragSnapController over a simulated desktop with a hand-advanced clock and checks which
 * commands a window drag ends in. A press picks the window under the pointer as the candidate,
 * drag events confirm it once it has moved far enough soon enough, and a release over a target
 * sends a command after a short delay. The commands are only collected in a vector and nothing
 * carries them out, so windows and model stay as the test last left them. Injected events need the
 * runtime drained, and delayed commands need the clock advanced.
 */
#include "Dragging/DragSnapController.h"

#include <gtest/gtest.h>

#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using Type = platform::InputEvent::Type;
using namespace orvane::testing;

// One 1000 × 800 display; two windows of another app tiled side by side where the model
// puts them, and the controller reading that model.
struct Scene {
    // The order matters: the windows must exist before the model can name their numbers, and the
    // model must exist before frames can be computed from it. Taking the frames from
    // candidateFrames and moving the real windows there makes desktop and model agree without
    // repeating any gap sizes here.
    Scene() {
        desktop.addDisplay({.bounds = {0, 0, 1000, 800}});
        const platform::Pid editor = desktop.launchApp({.name = "Editor"});
        a = desktop.openWindow({.pid = editor});
        b = desktop.openWindow({.pid = editor});
        c = desktop.openWindow({.pid = editor, .frame = {0, 0, 10, 10}});  // off the model's tree
        rebuild();
        const auto frames = DragSnapController::candidateFrames(state);
        frameA = frames.at(a);
        frameB = frames.at(b);
        desktop.moveWindow(a, frameA);
        desktop.moveWindow(b, frameB);
        controller.start();
        runtime.drain();
    }
    // Replaces the whole model. It also works after the controller has started, because the
    // controller gets its state through a callback.
    void rebuild(DisplayMode mode = DisplayMode::tiled) {
        DisplayLayout layout = tiledLayout(hsplit("S", 0.5, leaf("A", {a}), leaf("B", {b})));
        layout.mode = mode;
        state = StateBuilder()
                    .display("D1")
                    .workspace("W1", "Main")
                    .layout("W1", "D1", layout)
                    .windows("W1", "D1", {a, b})
                    .build();
    }
    // Frames here count y downwards from the top, event locations upwards from the bottom. On the
    // 800 pt display a point 10 pt below the top becomes y = 790.
    platform::ScreenPoint screen(double x, double y) const { return {x, 800 - y}; }
    void mouse(Type type, double x, double y, std::uint32_t modifiers = 0) {
        platform::InputEvent event;
        event.type = type;
        event.location = screen(x, y);
        event.modifiers = modifiers;
        input.inject(event);
        // Runs the work the event queued, so a test can check the controller as soon as this
        // returns.
        runtime.drain();
    }
    // 60 pt in and 10 pt down from the corner, a point in the title-bar area.
    void press(const Rect& on) { mouse(Type::leftMouseDown, on.x + 60, on.y + 10); }
    /// The window follows the pointer by (dx, dy), as a title-bar drag moves it.
    void drag(platform::WindowNumber window, Rect from, double dx, double dy, double x, double y,
              std::uint32_t modifiers = 0) {
        // The window must move before the event goes in: mouse() drains the runtime, so the
        // controller would otherwise handle the drag with the window still at its old place.
        desktop.moveWindow(window, {from.x + dx, from.y + dy, from.width, from.height});
        mouse(Type::leftMouseDragged, x, y, modifiers);
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    ui::Animator animator{runtime};
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Theme theme;
    TransientOverlays transients{runtime.mainQueue()};
    OrvaneState state;
    std::vector<OrvaneCommand> sent;
    platform::WindowNumber a = 0, b = 0, c = 0;
    Rect frameA, frameB;
    /// Runs once, as the next window list is read.
    std::function<void()> duringNextList;
    // Declared last, so the desktop, host, state and vector it refers to are built before it and
    // destroyed after it. The state callback returns a copy of the current model, so a test may
    // edit `state` between events.
    DragSnapController controller{
        {.overlay = {runtime, host, desktop, animator, *text, theme},
         .monitors = host,
         .pointer = host,
         .cursors = host,
         .transients = transients,
         .windowList =
             [this](std::uint32_t option, platform::WindowNumber relative) {
                 // The hook is emptied before it runs, so it cannot run again even if it causes
                 // another list to be read.
                 if (auto during = std::exchange(duringNextList, nullptr)) during();
                 // A list that cannot be read counts as an empty one.
                 return desktop.copyWindowInfo(option, relative).value_or(platform::PlistArray{});
             },
         .isNativeFullScreen = {},
         .ownPid = desktop.ownPid()},
        [this] { return state; },
        [this](const OrvaneCommand& command) { sent.push_back(command); }};
};

TEST(DragSnap, DraggingOntoAnotherWindowsEdgeSplitsItsPane) {
    Scene s;
    s.press(s.frameA);
    EXPECT_EQ(s.controller.candidateWindowID(), s.a);
    // Over B's left band, the window having moved 8 pt: confirmed, and a split preview.
    s.drag(s.a, s.frameA, 8, 0, s.frameB.x + 20, s.frameB.y + s.frameB.height / 2);
    ASSERT_TRUE(s.controller.activeDrop());
    EXPECT_EQ(s.controller.activeDrop()->second.splitEdge, SplitEdge::left);
    auto preview = s.controller.previewPanel();
    ASSERT_TRUE(preview && preview->isVisible());
    EXPECT_EQ(preview->frame(),
              DragSnapController::previewFrame(s.controller.activeDrop()->second.previewRect, 800));

    // Hides the preview at once, although the command is still waiting.
    s.mouse(Type::leftMouseUp, s.frameB.x + 20, s.frameB.y + s.frameB.height / 2);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(s.sent.empty());  // sent 0.06 s later
    s.runtime.advance(0.07);
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0], OrvaneCommand(commands::SplitPaneWithWindow{s.a, "B", SplitEdge::left}));
    // The recorded time is that of the release itself, not that of the delayed command 0.06 s
    // later.
    EXPECT_EQ(DragSnapController::lastMouseUpAt(), s.runtime.clock().uptimeSeconds() - 0.07);
}

TEST(DragSnap, APressReadWhileItsWindowIsDraggedOnStillFindsTheWindow) {
    // The press is read late: while the windows are listed, the window and the pointer move
    // on together, and the pointer as it was before the list lies above the listed frame.
    Scene s;
    // Window and pointer both go down by 100 pt, so the pointer stays 60 pt in and 10 pt down. The
    // press event itself lies at the old height, 90 pt above the moved frame's top.
    const Rect moved{s.frameA.x, s.frameA.y + 100, s.frameA.width, s.frameA.height};
    // Runs before the list is copied, so the list already holds the moved frame.
    s.duringNextList = [&] {
        s.desktop.moveWindow(s.a, moved);
        s.desktop.setMouseLocation(s.screen(s.frameA.x + 60, s.frameA.y + 110));
    };
    s.press(s.frameA);
    EXPECT_EQ(s.controller.candidateWindowID(), s.a);
    s.drag(s.a, moved, 0, 8, s.frameB.x + 20, s.frameB.y + 300);
    EXPECT_TRUE(s.controller.confirmedWindowDrag());
}

TEST(DragSnap, OnlyAWindowThatMovesEightPointsWithinPointFourSecondsSnaps) {
    struct Case {
        double moved, after;
        bool confirmed;
    };
    // Each limit is tried from both sides: 7.9 pt is too short even at 0.1 s, 8 pt at 0.39 s is
    // just enough, and 50 pt at 0.41 s is far enough but too late.
    for (const Case& c : {Case{7.9, 0.1, false}, Case{8, 0.39, true}, Case{50, 0.41, false}}) {
        Scene s;
        s.press(s.frameA);
        s.runtime.advance(c.after);
        s.drag(s.a, s.frameA, 0, c.moved, s.frameB.x + 20, s.frameB.y + 300);
        EXPECT_EQ(s.controller.confirmedWindowDrag(), c.confirmed) << c.moved << " " << c.after;
        // The pointer is over B in all three cases, so confirmation alone decides whether there is
        // a drop.
        EXPECT_EQ(s.controller.activeDrop().has_value(), c.confirmed);
        if (c.after > 0.4) {
            // Lost for the rest of the press, however far it goes.
            EXPECT_FALSE(s.controller.candidateWindowID());
            s.drag(s.a, s.frameA, 0, 80, s.frameB.x + 20, s.frameB.y + 300);
            EXPECT_FALSE(s.controller.activeDrop());
        }
    }
}

TEST(DragSnap, OptionMakesATabAndATargetOutsideEveryPaneIsTiled) {
    Scene s;
    s.press(s.frameA);
    s.drag(s.a, s.frameA, 8, 8, s.frameB.x + 20, s.frameB.y + 300, platform::ModifierFlag::option);
    ASSERT_TRUE(s.controller.activeDrop());
    EXPECT_TRUE(s.controller.activeDrop()->second.kind.isTab());
    EXPECT_EQ(s.controller.activeDrop()->second.previewRect, s.frameB);
    s.mouse(Type::leftMouseUp, s.frameB.x + 20, s.frameB.y + 300);
    s.runtime.advance(0.07);
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0], OrvaneCommand(commands::TabWindow{s.a, s.b}));

    // B taken out of the tree but still recorded on the display: its recorded frame is a
    // target, and with no pane to split the drop tiles beside it.
    s.sent.clear();
    // The callback hands the edited tree to the controller, with no restart needed.
    s.state.workspaces[0].layoutsByTopology.begin()->second.begin()->second.rootPane =
        leaf("A", {s.a});
    s.state.window(s.b)->frame = s.frameB;
    // The first drag left A 8 pt right of and 8 pt below frameA, since no command is carried out.
    // This press, 10 pt down, is still 2 pt inside it, and the next drag to (8, 0) moves it 8 pt
    // up, just enough to confirm.
    s.press(s.frameA);
    s.drag(s.a, s.frameA, 8, 0, s.frameB.x + 20, s.frameB.y + 300);
    ASSERT_TRUE(s.controller.activeDrop());
    s.mouse(Type::leftMouseUp, s.frameB.x + 20, s.frameB.y + 300);
    s.runtime.advance(0.07);
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0], OrvaneCommand(commands::TileWindow{s.a, s.b, SplitAxis::horizontal}));
}

TEST(DragSnap, AReleaseOverNoTargetReportsAMovedOrResizedWindow) {
    struct Case {
        double dx, dw;
        DisplayMode mode;
        bool reported;
    };
    // Movement and resizing are each held to 10 pt and not added up: 9.9 pt of both stays
    // unreported. A floating layout reports nothing even at 10 pt.
    for (const Case& c :
         {Case{10, 0, DisplayMode::tiled, true}, Case{9.9, 9.9, DisplayMode::tiled, false},
          Case{0, 10, DisplayMode::tiled, true}, Case{10, 0, DisplayMode::floating, false}}) {
        Scene s;
        s.rebuild(c.mode);
        s.press(s.frameA);
        s.runtime.advance(0.5);  // too late to snap
        const Rect moved{s.frameA.x + c.dx, s.frameA.y, s.frameA.width + c.dw, s.frameA.height};
        s.desktop.moveWindow(s.a, moved);
        s.mouse(Type::leftMouseUp, moved.x + 60, moved.y + 10);
        // Together the two steps place the report after 0.13 s and no later than 0.15 s, a longer
        // wait than the 0.06 s of a drop.
        s.runtime.advance(0.13);
        EXPECT_TRUE(s.sent.empty());
        s.runtime.advance(0.02);
        if (c.reported) {
            ASSERT_EQ(s.sent.size(), 1u) << c.dx << " " << c.dw;
            EXPECT_EQ(s.sent[0], OrvaneCommand(commands::HandleNativeWindowResize{s.a, moved}));
        } else {
            EXPECT_TRUE(s.sent.empty()) << c.dx << " " << c.dw;
        }
    }
}

TEST(DragSnap, PressesLookThroughPanelsAndOurOwnWindowsAndIgnoreTheDesktop) {
    Scene s;
    // A panel of ours and another app's menu over A: the press still finds A.
    auto ours = s.host.makeWindow({s.frameA.x, 800 - s.frameA.y - 100, 300, 100},
                                  platform::WindowLevel::floating);
    ours->setIgnoresMouse(true);
    ours->orderFront();
    const platform::Pid menus = s.desktop.launchApp({.name = "Menus"});
    s.desktop.openWindow({.pid = menus, .frame = {s.frameA.x, s.frameA.y, 300, 100}, .layer = 101});
    s.press(s.frameA);
    EXPECT_EQ(s.controller.candidateWindowID(), s.a);

    // The desktop: nothing pressed, nothing on release.
    s.mouse(Type::leftMouseUp, 0, 0);
    s.sent.clear();
    s.desktop.moveWindow(s.c, {2000, 2000, 10, 10});
    // The point has to lie outside both tiled frames, and `c` has been moved off the display so
    // that it cannot be hit.
    s.mouse(Type::leftMouseDown, 500, 2);
    EXPECT_FALSE(s.controller.candidateWindowID());
    s.mouse(Type::leftMouseUp, 500, 2);
    // Long enough for both the drop delay and the resize report, so an empty vector means that
    // nothing was still waiting.
    s.runtime.advance(1);
    EXPECT_TRUE(s.sent.empty());
}

TEST(DragSnap, PreviewFrames) {
    // The preview is inset by 6 pt a side and flipped: 400 × 300 becomes 388 × 288, with y = 800 -
    // 56 - 288 = 456. For 30 × 30 the inset leaves 18 × 18, which gives y = 800 - 56 - 18 = 726,
    // and only then is the size raised to 40 × 40.
    EXPECT_EQ(DragSnapController::previewFrame({100, 50, 400, 300}, 800),
              (platform::ScreenRect{106, 456, 388, 288}));
    // Smaller than 52 × 52: 40 × 40 at the inset origin.
    EXPECT_EQ(DragSnapController::previewFrame({100, 50, 30, 30}, 800),
              (platform::ScreenRect{106, 726, 40, 40}));
}

}  // namespace
}  // namespace orvane
