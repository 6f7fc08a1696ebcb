/*
 * Checks when mouse events are held back so that a staged window cannot be dragged by its title
 * bar. A scene lays out two panes, starts the lock on simulated event taps, and injects a press, a
 * drag and a release; the tap's verdict on each is then read from the delivered events. The lock
 * looks at the current state and window list through the services it is given, so `stage` has to
 * run before a drag is judged. Other cases cover windows and panels in front, switching the lock
 * off, and a tap that is denied or lost.
 */
#include "Stage/CentredDragLock.h"

#include <gtest/gtest.h>

#include "Daemon/ManagementAccess.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using Type = platform::InputEvent::Type;

constexpr platform::Pid us = 7;

/// One 1440 x 900 display with panes A and B side by side, each showing one window opened
/// on the sim where the layout puts it; the lock reads `state`.
struct LockScene {
    LockScene() {
        // The same process id goes to the lock's services, so both agree on which windows are our
        // own.
        desktop.setOwnPid(us);
        display.uuid = "D1";
        display.frame = {0, 0, 1440, 900};
        display.visibleFrame = {0, 25, 1440, 875};
        display.isMain = true;
        desktop.addDisplay({});
        a = desktop.openWindow({.pid = 40});
        b = desktop.openWindow({.pid = 41});
        runtime.drain();
    }

    /// `centred`: pane B is staged; `mode`: the display's mode.
    void stage(bool centred, DisplayMode mode = DisplayMode::tiled) {
        // Pane A takes the left half and pane B the right, one window in each.
        DisplayLayout layout = tiledLayout(hsplit("S", 0.5, leaf("A", {a}), leaf("B", {b})));
        layout.mode = mode;
        if (centred) layout.centeredPaneID = "B";
        state = StateBuilder()
                    .display(display)
                    .workspace("W1", "Main")
                    .layout("W1", "D1", layout)
                    .windows("W1", "D1", {a, b})
                    .build();
        // The frames come from a tiled copy of the layout, so a floating case has its windows in
        // the same places and differs from the tiled one only in the mode that the lock reads.
        DisplayLayout tiled = layout;
        tiled.mode = DisplayMode::tiled;
        auto frames = PaneLayoutEngine::computeLayout(tiled, display.visibleFrame);
        for (const auto& [id, frame] : frames->visibleWindowFrames) {
            desktop.moveWindow(id, frame);
            // B is put in front, so that nothing covers the window that may be staged.
            if (id == b) desktop.bringToFront(b);
        }
        frameA = frames->visibleWindowFrames.at(a);
        frameB = frames->visibleWindowFrames.at(b);
        runtime.drain();
    }

    // Separate from the constructor so that a test can first withdraw trust or make the taps
    // refuse.
    void start() {
        lock = std::make_unique<CentredDragLock>(
            CentredDragLock::Services{
                desktop, host.eventTaps(),
                [this](std::uint32_t option, platform::WindowNumber relativeTo) {
                    // A failed window query becomes an empty list.
                    return desktop.copyWindowInfo(option, relativeTo)
                        .value_or(platform::PlistArray{});
                },
                us,
                [this](std::function<void()> invalidate) {
                    // Registers the lock's invalidate callback with `access`, which is how losing
                    // the access reaches a running lock.
                    return access.registerPort(std::move(invalidate));
                },
                [this](std::uint64_t id) { access.unregisterPort(id); }},
            [this] { return state; });
        lock->start();
    }

    /// A press at a model point, a drag 40 pt to the right and the release there; whether
    /// each of the three was held back.
    std::vector<bool> drag(double x, double y) {
        // Drops the events of earlier drags, so the result covers just the three sent here.
        input.clearDelivered();
        // Model points have y running down and events have y running up, hence the flip by the
        // height of the main display.
        const double h = host.mainHeight();
        for (auto [type, dx] : {std::pair{Type::leftMouseDown, 0.0},
                                {Type::leftMouseDragged, 40.0},
                                {Type::leftMouseUp, 40.0}}) {
            platform::InputEvent e;
            e.type = type;
            e.location = {x + dx, h - y};
            input.inject(e);
        }
        std::vector<bool> held;
        for (const auto& d : input.delivered()) held.push_back(d.droppedByTap);
        return held;
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    ManagementAccess access;
    DisplayInfo display;
    platform::WindowNumber a = 0, b = 0;
    Rect frameA{}, frameB{};
    OrvaneState state;
    // Declared last, so it is destroyed first, while the `access`, `state` and `desktop` used by
    // its callbacks still exist.
    std::unique_ptr<CentredDragLock> lock;
};

const std::vector<bool> heldBack{true, true, true}, passed{false, false, false};

TEST(CentredDragLock, HoldsBackTitleBarDragsOfTheStagedWindowOnly) {
    struct Case {
        const char* name;
        bool centred;
        DisplayMode mode;
        // The press, from the staged window's (B's) or the other window's (A's) top-left.
        bool onStaged;
        // Offsets from the chosen window's top-left corner, with y running down.
        double dx, dy;
        std::vector<bool> expected;
    };
    // The rows around 52 pt fix the height of the held strip: 51.5 is still inside and 52 is
    // already outside. The corner at (0, 0) counts as inside. The floating row keeps pane B
    // centred, so the mode alone makes the drag pass.
    const Case cases[] = {
        {"title bar of the staged window", true, DisplayMode::tiled, true, 30, 10, heldBack},
        {"its top-left corner", true, DisplayMode::tiled, true, 0, 0, heldBack},
        {"51 pt down", true, DisplayMode::tiled, true, 30, 51.5, heldBack},
        {"52 pt down", true, DisplayMode::tiled, true, 30, 52, passed},
        {"lower in the window", true, DisplayMode::tiled, true, 30, 200, passed},
        {"the other window's title bar", true, DisplayMode::tiled, false, 30, 10, passed},
        {"nothing staged", false, DisplayMode::tiled, true, 30, 10, passed},
        {"a floating display", true, DisplayMode::floating, true, 30, 10, passed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so no press or tap carries over from the one before.
        LockScene s;
        s.stage(c.centred, c.mode);
        s.start();
        ASSERT_TRUE(s.lock->isRunning());
        const Rect& f = c.onStaged ? s.frameB : s.frameA;
        EXPECT_EQ(s.drag(f.x + c.dx, f.y + c.dy), c.expected);
    }
}

TEST(CentredDragLock, PassesWhatItCannotClaim) {
    LockScene s;
    s.stage(true);
    s.start();
    // Copied once, as the staged window does not move during this test.
    const Rect f = s.frameB;
    // Exactly on the right edge: outside the window.
    EXPECT_EQ(s.drag(f.x + f.width, f.y + 10), passed);
    // Another window in front of the staged one at the point.
    auto cover = s.desktop.openWindow({.pid = 42, .frame = {f.x, f.y, 200, 100}});
    // The cover spans 200 x 100 pt from the staged window's corner, so the press at (10, 10) lands
    // on it and not on the title bar.
    s.runtime.drain();
    EXPECT_EQ(s.drag(f.x + 10, f.y + 10), passed);
    s.desktop.closeWindow(cover);
    s.runtime.drain();
    // One of our panels (a tab bar) over the title bar takes the press itself.
    auto bar =
        s.host.makeWindow({f.x, 900 - (f.y + 36), f.width, 36}, platform::WindowLevel::floating);
    // The bar covers the top 36 pt of the window, and the press 10 pt down falls inside it.
    bar->orderFront();
    EXPECT_EQ(s.drag(f.x + 30, f.y + 10), passed);
    bar->orderOut();
    // The same press is held again once the bar is gone, which shows that the bar alone let it
    // through.
    EXPECT_EQ(s.drag(f.x + 30, f.y + 10), heldBack);
}

TEST(CentredDragLock, SwitchedOffWhileTheStageShowsNothing) {
    LockScene s;
    s.stage(true);
    s.start();
    // The state still names pane B as centred, so this switch has to win over what the state says.
    s.lock->setStaged(false);
    EXPECT_EQ(s.drag(s.frameB.x + 30, s.frameB.y + 10), passed);
    // Takes effect again without another `start`.
    s.lock->setStaged(true);
    EXPECT_EQ(s.drag(s.frameB.x + 30, s.frameB.y + 10), heldBack);
}

TEST(CentredDragLock, ANewPressStartsFresh) {
    LockScene s;
    s.stage(true);
    s.start();
    const double h = s.host.mainHeight();
    // Sends one event and returns whether the tap dropped it, so a sequence can be left without
    // its release.
    auto inject = [&](Type type, double x, double y) {
        platform::InputEvent e;
        e.type = type;
        e.location = {x, h - y};
        s.input.inject(e);
        return s.input.delivered().back().droppedByTap;
    };
    EXPECT_TRUE(inject(Type::leftMouseDown, s.frameB.x + 30, s.frameB.y + 10));
    // No release came; the next press lower in the window is the window's, and so is all
    // that follows it.
    EXPECT_FALSE(inject(Type::leftMouseDown, s.frameB.x + 30, s.frameB.y + 300));
    // The drag and the release follow the verdict on the latest press. Had the first, held press
    // still counted, both would be dropped.
    EXPECT_FALSE(inject(Type::leftMouseDragged, s.frameB.x + 60, s.frameB.y + 300));
    EXPECT_FALSE(inject(Type::leftMouseUp, s.frameB.x + 60, s.frameB.y + 300));
}

TEST(CentredDragLock, NoTapWithoutTrustAndNoneAfterTheAccessIsLost) {
    {
        LockScene s;
        s.stage(true);
        // Trust is taken away before `start`, so no tap may be created at all.
        s.desktop.setTrusted(false);
        s.start();
        EXPECT_FALSE(s.lock->isRunning());
        EXPECT_EQ(s.host.eventTaps().tapCount(), 0u);
    }
    {
        LockScene s;
        s.stage(true);
        s.start();
        // The running lock holds one registration, the route by which the loss below stops it.
        EXPECT_EQ(s.access.portCount(), 1u);
        bool lostNow = false;
        // Reports the access as gone; `lostNow` becomes true because it was there until this call,
        // and the lock stops without being told directly.
        EXPECT_FALSE(s.access.allows(false, lostNow));
        EXPECT_TRUE(lostNow);
        EXPECT_FALSE(s.lock->isRunning());
        EXPECT_EQ(s.drag(s.frameB.x + 30, s.frameB.y + 10), passed);
    }
    {
        // Refused by the system: nothing is locked.
        LockScene s;
        s.stage(true);
        // Must come before `start`, which is when the tap is asked for. After the refusal the lock
        // is not running and drags go through as usual.
        s.host.eventTaps().setRefused(true);
        s.start();
        EXPECT_FALSE(s.lock->isRunning());
        EXPECT_EQ(s.drag(s.frameB.x + 30, s.frameB.y + 10), passed);
    }
}

}  // namespace
}  // namespace orvane
