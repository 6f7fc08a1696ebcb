/*
 * Checks that a plain left click on the zoom button of a tiled window is swallowed and turned into
 * a toggle of its pane, while other clicks pass through. An injected press goes through the event
 * tap, the interceptor looks up the window in the modelled state, confirms the button by the hit
 * test and reports display and pane to the callback, which records them in `toggled`. The state is
 * modelled before the click. The last test covers the background cursor property on its own.
 */
#include "Shortcuts/GreenButtonInterceptor.h"

#include <gtest/gtest.h>

#include "Daemon/ManagementAccess.h"
#include "Shortcuts/BackgroundCursor.h"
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

/// One display with a tiled window W whose frame starts at (100, 50), with close,
/// minimise and zoom buttons in its title bar, and a second window F in the floating pane;
/// the interceptor reads `state`.
struct ZoomScene {
    ZoomScene() {
        desktop.setOwnPid(us);
        desktop.addDisplay({});
        tiledApp = desktop.launchApp({.bundleID = "com.example.tiled"});
        floatingApp = desktop.launchApp({.bundleID = "com.example.floating"});
        w = desktop.openWindow({.pid = tiledApp, .frame = {100, 50, 600, 400}});
        f = desktop.openWindow({.pid = floatingApp, .frame = {800, 50, 400, 300}});
        desktop.addTitleBarButton(w, {{108, 56, 12, 12}, "AXCloseButton"});
        desktop.addTitleBarButton(w, {{124, 56, 12, 12}, "AXMinimizeButton"});
        desktop.addTitleBarButton(w, {{140, 52, 20, 16}, "AXFullScreenButton"});
        desktop.addTitleBarButton(f, {{840, 52, 20, 16}, "AXZoomButton"});
        runtime.drain();
        own.start();
        model(DisplayMode::tiled, "W1");
    }

    // Replaces the whole state: W sits in tiled pane A and F in the floating pane of workspace W1.
    // Only the display mode and the active workspace vary, so a test can make the same windows
    // floating or hidden.
    void model(DisplayMode mode, const std::string& active) {
        DisplayInfo display;
        display.uuid = "D1";
        display.frame = {0, 0, 1440, 900};
        display.visibleFrame = {0, 25, 1440, 875};
        display.isMain = true;
        DisplayLayout layout = tiledLayout(leaf("A", {w}));
        layout.mode = mode;
        layout.floatingPane = leaf("floating-1", {f});
        // Returns an edit for the builder that gives a record the frame and pid of its simulated
        // window, so the model and the desktop agree on where a click lands.
        auto frame = [](Rect r, platform::Pid pid) {
            return [r, pid](WindowRecord& record) {
                record.frame = r;
                record.pid = pid;
            };
        };
        state = StateBuilder()
                    .display(display)
                    .workspace("W1", "Main")
                    .workspace("W2", "Other")
                    .active(active)
                    .layout("W1", "D1", layout)
                    .window(w, "W1", "D1", frame({100, 50, 600, 400}, tiledApp))
                    .window(f, "W1", "D1", frame({800, 50, 400, 300}, floatingApp))
                    .build();
    }

    // The interceptor gets the state through a callback, and registers the means to invalidate its
    // port with `access`, where portCount() can see it.
    void start() {
        interceptor = std::make_unique<GreenButtonInterceptor>(
            GreenButtonInterceptor::Services{desktop, host.eventTaps(), hitTest,
                                             runtime.mainQueue(),
                                             [this](std::function<void()> invalidate) {
                                                 return access.registerPort(std::move(invalidate));
                                             }},
            [this] { return state; },
            [this](const std::string& display, const std::string& pane) {
                toggled.emplace_back(display, pane);
            });
        interceptor->start();
    }

    /// A left press at a y-down point; whether a tap swallowed it.
    bool click(double x, double y, std::uint32_t flags = 0) {
        // Clearing first makes entry 0 below this very press. The drain then lets work queued by
        // the tap run, so `toggled` is complete when click() returns.
        input.clearDelivered();
        platform::InputEvent e;
        e.type = Type::leftMouseDown;
        // Events use y from the bottom: a y of 60 on the 900 high display is sent as 840.
        e.location = {x, host.mainHeight() - y};
        e.modifiers = flags;
        input.inject(e);
        runtime.drain();
        return input.delivered().at(0).droppedByTap;
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector input{host};
    OwnWindows own{&host, desktop};
    ForeignHitTest hitTest{desktop, own,
                           [this](std::uint32_t option, platform::WindowNumber relativeTo) {
                               return desktop.copyWindowInfo(option, relativeTo);
                           },
                           us};
    ManagementAccess access;
    platform::Pid tiledApp = 0, floatingApp = 0;
    platform::WindowNumber w = 0, f = 0;
    OrvaneState state;
    // Declared after the desktop, host, hit test and access it is built from, so it is destroyed
    // before them.
    std::unique_ptr<GreenButtonInterceptor> interceptor;
    std::vector<std::pair<std::string, std::string>> toggled;
};

TEST(GreenButtonInterceptor, AZoomButtonClickOfATiledWindowTogglesItsPane) {
    ZoomScene s;
    s.start();
    ASSERT_TRUE(s.interceptor->isRunning());
    EXPECT_EQ(s.access.portCount(), 1u);
    // (150, 60) lies inside the zoom button, which spans 140 to 160 by 52 to 68.
    EXPECT_TRUE(s.click(150, 60));
    EXPECT_EQ(s.toggled, (std::vector<std::pair<std::string, std::string>>{{"D1", "A"}}));

    s.toggled.clear();
    struct Case {
        const char* name;
        double x, y;
        std::uint32_t flags;
        bool asksApplication;
    };
    // These clicks all pass, but at different costs. Shift or a point outside the region is turned
    // away without asking the application; inside it, accessibility has to tell which button was
    // hit. W starts at (100, 50), so x 210 is 110 from its left edge and still inside, while 211
    // is out although it is still over the window.
    const Case passing[] = {
        {"with shift", 150, 60, platform::ModifierFlag::shift, false},
        {"right of the region", 211, 60, 0, false},
        {"the region's far corner, on the window itself", 210, 120, 0, true},
        {"the close button", 112, 60, 0, true},
        {"the minimise button", 128, 60, 0, true},
        // Found in the floating pane, but no tiled pane holds it.
        {"the floating window's zoom button", 850, 60, 0, true},
    };
    for (const Case& c : passing) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the check below counts only the calls this click caused.
        s.desktop.clearAXCalls();
        EXPECT_FALSE(s.click(c.x, c.y, c.flags));
        EXPECT_EQ(!s.desktop.axCalls().empty(), c.asksApplication);
    }
    EXPECT_TRUE(s.toggled.empty());
}

TEST(GreenButtonInterceptor, FloatingDisplaysHiddenWorkspacesAndOurPanelsPass) {
    struct Case {
        const char* name;
        DisplayMode mode;
        std::string active;
    };
    const Case cases[] = {
        {"a floating-mode display", DisplayMode::floating, "W1"},
        {"a hidden workspace", DisplayMode::tiled, "W2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomScene s;
        // Remodelled before the interceptor starts, so it never sees the default tiled state.
        s.model(c.mode, c.active);
        s.start();
        EXPECT_FALSE(s.click(150, 60));
        EXPECT_TRUE(s.toggled.empty());
    }
    ZoomScene s;
    s.start();
    // In y-down terms the panel covers x 100 to 300 and y 50 to 80, so it lies over the zoom
    // button. The state is the one that toggles in the first test; only the panel makes the click
    // pass.
    auto panel = s.host.makeWindow({100, s.host.mainHeight() - 80, 200, 30}, 25);
    panel->orderFront();
    s.runtime.drain();
    EXPECT_FALSE(s.click(150, 60));
    EXPECT_TRUE(s.toggled.empty());
}

TEST(GreenButtonInterceptor, NoTrustNoTapAndStopEndsTheThread) {
    ZoomScene s;
    // Trust is withdrawn before start(), which then installs no tap at all.
    s.desktop.setTrusted(false);
    s.start();
    EXPECT_FALSE(s.interceptor->isRunning());
    EXPECT_EQ(s.host.eventTaps().tapCount(), 0u);

    ZoomScene t;
    t.start();
    t.interceptor->stop();
    EXPECT_FALSE(t.interceptor->isRunning());
    // With the interceptor stopped, the press that would toggle the pane is delivered without
    // being dropped.
    EXPECT_FALSE(t.click(150, 60));
}

// The property is set once, with the same connection as caller and owner. Where the entry is
// missing, or the whole library is unavailable, enable() returns without setting anything.
TEST(BackgroundCursor, SetsThePropertyOnlyWhereTheEntriesExist) {
    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    BackgroundCursor::enable(desktop);
    ASSERT_EQ(desktop.connectionProperties().size(), 1u);
    const auto call = desktop.connectionProperties()[0];
    EXPECT_EQ(call.connection, call.owner);
    EXPECT_EQ(call.key, "SetsCursorInBackground");
    EXPECT_TRUE(call.value);

    // Fresh desktops are used because each keeps its own list of properties; one lacks the single
    // entry, the other everything.
    platform::SimDesktop missing{runtime};
    missing.removeSkyLightEntry("SLSSetConnectionProperty");
    BackgroundCursor::enable(missing);
    platform::SimDesktop absent{runtime};
    absent.setSkyLightAvailable(false);
    BackgroundCursor::enable(absent);
    EXPECT_TRUE(missing.connectionProperties().empty());
    EXPECT_TRUE(absent.connectionProperties().empty());
}

}  // namespace
}  // namespace orvane
