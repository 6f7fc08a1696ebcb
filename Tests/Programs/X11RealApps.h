#pragma once

// Real Debian applications on a test's X server, and what the server says of their windows.
// The test applications (installed by ./dev): xterm (plain Xt, resize increments), mousepad
// and galculator (GTK 3), featherpad (Qt 5). Geometry is read from the server itself: the
// client window inside a reparenting manager's frame, translated to the root.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/OrvaneState.h"
#include "Protocol/IPCResponse.h"
#include "Protocol/OrvaneCommand.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/X11/CompositorProcess.h"
#include "TestSupport/X11/XvfbServer.h"

namespace orvane::test {

/// One real application, started with a home, configuration and runtime folder of its own
/// (no session bus, settings in memory), stopped when this object goes.
class RealApplication {
  public:
    /// Whether `program` is on the search path.
    static bool installed(const std::string& program);
    /// None when it cannot be started; `error` says why.
    static std::unique_ptr<RealApplication> start(const std::vector<std::string>& argv,
                                                  const std::string& display,
                                                  const std::string& folder,
                                                  std::string* error = nullptr);
    ~RealApplication();
    RealApplication(const RealApplication&) = delete;
    RealApplication& operator=(const RealApplication&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& program() const { return program_; }
    /// Whether it is still running.
    bool running();

  private:
    RealApplication() = default;
    pid_t pid_ = -1;
    std::string program_;
};

/// A rectangle in root coordinates.
struct XBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const XBox&) const = default;
};
std::string describe(const XBox& box);

/// WM_NORMAL_HINTS as the client set it: each field only when its flag is set and the
/// property holds its words.
struct XSizeHints {
    std::optional<int> minWidth, minHeight, maxWidth, maxHeight;
    std::optional<int> widthInc, heightInc, baseWidth, baseHeight;
};

/// A connection of the test's own to the X server, for reading what it holds and for input
/// as a person gives it (XTest).
class X11Inspector {
  public:
    explicit X11Inspector(const std::string& display);
    ~X11Inspector();
    X11Inspector(const X11Inspector&) = delete;
    X11Inspector& operator=(const X11Inspector&) = delete;

    bool connected() const;
    xcb_connection_t* connection() const { return x_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const std::string& name);
    std::string atomName(xcb_atom_t atom);

    /// The client windows of `pid` (_NET_WM_PID) that are mapped (in the manager's frame, or
    /// without a manager on the root), in creation order.
    std::vector<xcb_window_t> windowsOf(pid_t pid);
    /// Waits (at most `limit`) until `pid` has at least `count` mapped windows; them, or what
    /// there was.
    std::vector<xcb_window_t> waitForWindows(
        pid_t pid, std::size_t count = 1,
        std::chrono::milliseconds limit = std::chrono::seconds(20));

    /// The client window's inside in root coordinates (inside the manager's frame).
    XBox geometry(xcb_window_t window);
    /// The root's child holding `window` (the manager's frame, or the window itself).
    xcb_window_t topLevel(xcb_window_t window);
    /// The top-level's outside (its border included) in root coordinates.
    XBox outerGeometry(xcb_window_t window);
    bool viewable(xcb_window_t window);
    /// Whether the window bypasses the manager (our panels, menus).
    bool overrideRedirect(xcb_window_t window);
    std::string title(xcb_window_t window);
    std::optional<XSizeHints> normalHints(xcb_window_t window);
    /// _NET_WM_STATE by atom name ("_NET_WM_STATE_FULLSCREEN", …).
    std::vector<std::string> netStates(xcb_window_t window);
    bool hasNetState(xcb_window_t window, const std::string& name);
    /// The first word of WM_STATE: 1 normal, 3 iconic; none without one.
    std::optional<std::uint32_t> wmState(xcb_window_t window);

    /// The root's viewable children, bottom first.
    std::vector<xcb_window_t> stack();
    /// The place of `window`'s top-level in `stack()`; -1 when it is not shown.
    int stackPlace(xcb_window_t window);
    /// The root's child holding the input focus; none when the focus is on the root.
    xcb_window_t focusedTopLevel();
    /// _NET_ACTIVE_WINDOW as the manager set it.
    xcb_window_t activeWindow();
    /// Whether a manager owns WM_S0.
    bool hasWindowManager();

    /// Asks for a state change as the client itself does (a _NET_WM_STATE message to the
    /// root): 0 remove, 1 add, 2 toggle.
    void requestNetState(xcb_window_t window, std::uint32_t action, const std::string& first,
                         const std::string& second = "");
    /// Resizes the client window as the application itself does (a configure request).
    void requestSize(xcb_window_t window, int width, int height);
    /// A key press and release through XTest to the focused window ("F11", "ctrl+n"):
    /// `xdotool key`.
    bool key(const std::string& display, const std::string& keys);
    /// A click of the first button through XTest at a root point.
    void click(int x, int y);

    /// The screen's pixels in `box` (root coordinates), row by row, as 0xRRGGBB; none
    /// when the box does not lie on the screen.
    std::vector<std::uint32_t> pixels(const XBox& box);
    /// Records from now on the boxes `window`'s top-level is given (its configure notices):
    /// evidence of a geometry that may be gone again before a read would see it.
    void watchFrame(xcb_window_t window);
    /// Whether a watched top-level of `window` was given a box that meets `condition`
    /// since `watchFrame`.
    bool frameWas(xcb_window_t window, const std::function<bool(const XBox&)>& condition);

    /// The shown top-levels bottom first with their geometry, for failures.
    std::string describeStack();

  private:
    /// Takes the configure notices queued so far into `frameBoxes_`.
    void readFrameNotices();

    xcb_connection_t* x_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::map<std::string, xcb_atom_t> atoms_;
    std::map<xcb_window_t, std::vector<XBox>> frameBoxes_;  ///< by top-level
};

/// A test of real applications under `Orvane --backend x11` with its interface, on its own
/// Xvfb (1920 × 1080), under openbox when the parameter is true and without a window manager
/// otherwise. Missing applications fail the test with the package to install; a missing
/// openbox skips it, as the other window-manager tests do.
class RealAppsTest : public ::testing::TestWithParam<bool> {
  protected:
    static constexpr int screenWidth = 1920, screenHeight = 1080;

    void SetUp() override;
    void TearDown() override;

    bool underWindowManager() const { return GetParam(); }
    /// Starts an application and waits for its first `windows` windows; none (and a failure
    /// saying why) otherwise.
    RealApplication* startApp(const std::vector<std::string>& argv, std::size_t windows = 1);
    /// The windows of an application started by `startApp`.
    std::vector<xcb_window_t> windowsOf(const RealApplication& app);
    /// Starts the daemon with its interface, and waits until the model holds `windows`
    /// windows.
    void startDaemon(std::size_t windows);

    std::string socketPath() const { return folder.path() + "/d.sock"; }
    IPCResponse request(OrvaneCommand command);
    /// The model as it is, without a live sync first.
    OrvaneState peek();
    /// The model after a live sync.
    OrvaneState state();
    /// Every display tiled.
    void tile();
    /// Where the layout puts each shown window (frames, y down from the top of the screen as
    /// the model keeps them).
    std::map<std::uint32_t, Rect> laidOutFrames();
    /// Waits until the model tracks `window`.
    bool tracked(xcb_window_t window, std::chrono::milliseconds limit = std::chrono::seconds(15));
    /// Waits until `condition` holds, for at most `limit`.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(15));
    /// Types `keys` until `condition` holds: an application that has not yet taken a focus
    /// it was just given drops the keys, as a person would see and press again. Never types
    /// while the condition holds, so a late answer to an earlier press is not undone.
    bool pressUntil(const std::string& keys, const std::function<bool()>& condition,
                    int presses = 4);

    orvane::testing::SocketDirectory folder;
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<WindowManagerProcess> windowManager;
    std::unique_ptr<X11Inspector> inspector;
    std::vector<std::unique_ptr<RealApplication>> apps;
    std::unique_ptr<DaemonProcess> daemon;
};

/// The parameter's name in test names.
std::string managerName(const ::testing::TestParamInfo<bool>& info);

}  // namespace orvane::test
