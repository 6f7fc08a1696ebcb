#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Accessibility.h"
#include "DisplayServer.h"
#include "Posix/DesktopApplications.h"
#include "Posix/PosixProcesses.h"
#include "Runtime.h"
#include "Support/Result.h"
#include "WindowServer.h"
#include "Workspace.h"
#include "X11/X11Connection.h"
#include "X11/X11Mirror.h"
#include "X11/X11Monitor.h"
#include "X11/X11WindowFacts.h"

namespace orvane::platform {

/// The real desktop of an X server, seen from outside as the window system of the original
/// platform sees other applications: application elements per process, window elements per
/// top-level client window (its XID is the window number), the window list, RandR monitors
/// as displays, and the processes that own client windows as running applications.
///
/// With an EWMH window manager running, moves, raises and state changes are asked of it
/// (`_NET_MOVERESIZE_WINDOW`, `_NET_ACTIVE_WINDOW`, `_NET_WM_STATE`); with none, windows are
/// configured directly and their size hints are enforced here, and this desktop takes the
/// window manager's part for iconifying (WM_STATE, WM_CHANGE_STATE).
///
/// Coordinates: X root coordinates shifted so that the main (primary) monitor's top-left is
/// the origin, y down, as the window list and "AXPosition" want them; screens are y up.
///
/// Reads are answered from a mirror of the desktop (X11Mirror) that one pass fills at connect
/// and the event thread keeps true; writes are sent without waiting for the server. A read
/// of a window we wrote to waits until the write's events are in the mirror (a fence: one
/// round trip at most). Process facts (executable, desktop entry) are looked up once per
/// process and dropped when it ends.
///
/// One thread of ours waits for X events, updates the mirror and turns the events into
/// Accessibility notifications, SkyLight change types, workspace notes and reconfiguration
/// callbacks, all delivered on the runtime's main queue; a second one waits for the exit of
/// every known process. Every other call may come from any thread; none but the event
/// thread waits for replies, except `mouseLocation`. Observers and subscriptions may
/// outlive the desktop (they then hear nothing).
class X11Desktop final : public Accessibility,
                         public WindowServer,
                         public DisplayServer,
                         public Workspace {
  public:
    /// Connects to `display` (empty: $DISPLAY) and starts listening.
    static Result<std::unique_ptr<X11Desktop>, std::string> connect(
        Runtime& runtime, const std::string& display = {});
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Accessibility
    bool isProcessTrusted() override { return true; }
    /// Reads come from the mirror and writes are sent without waiting; only a read that
    /// must see our own write waits, and then on the X server.
    bool callsWaitOnApplications() const override { return false; }
    /// Moves, resizes and parks of this thread go into xcb's buffer until the last
    /// `sendHeldWrites`, which flushes them in one write; a fence (a read that must see
    /// them) flushes them with it.
    void holdWrites() override;
    void sendHeldWrites() override;
    AXElement application(Pid pid) override;
    void setMessagingTimeout(const AXElement&, double) override {}
    AXError copyAttribute(const AXElement& element, std::string_view attribute,
                          AXValue& out) override;
    AXError setAttribute(const AXElement& element, std::string_view attribute,
                         const AXValue& value) override;
    AXError setPositionAndSize(const AXElement& element, Point position, Size size) override;
    std::optional<Size> sizeWithinDeclaredLimits(const AXElement& element, Size size) override;
    AXError isAttributeSettable(const AXElement& element, std::string_view attribute,
                                bool& out) override;
    AXError performAction(const AXElement& element, std::string_view action) override;
    AXError windowNumber(const AXElement& element, WindowNumber& out) override;
    AXError pidOf(const AXElement& element, Pid& out) override;
    std::shared_ptr<AXObserver> createObserver(Pid pid, ObserverCallback callback,
                                               AXError& error) override;

    // WindowServer
    std::optional<PlistArray> copyWindowInfo(std::uint32_t options,
                                             WindowNumber relativeTo) override;
    std::optional<SkyLight> loadSkyLight() override;

    // DisplayServer
    std::vector<DisplayID> onlineDisplays() override;
    std::vector<DisplayID> activeDisplays() override { return onlineDisplays(); }
    Rect bounds(DisplayID display) override;
    DisplayID mainDisplay() override;
    bool isBuiltin(DisplayID display) override;
    std::uint32_t vendorNumber(DisplayID display) override;
    std::uint32_t modelNumber(DisplayID display) override;
    std::optional<std::string> uuidString(DisplayID display) override;
    std::vector<Screen> screens() override;
    Subscription onReconfiguration(ReconfigurationCallback callback) override;
    ScreenPoint mouseLocation() override;

    // Workspace: the processes owning client windows, matched to the desktop entries that
    // stand for application bundles here (X11Desktop+Applications.cpp). An application is
    // hidden when every one of its windows is iconified; unhiding maps them again.
    Pid ownPid() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> runningApplication(Pid pid) override;
    /// From the mirror alone: no process facts are looked up.
    bool isHidden(Pid pid) override;
    std::vector<RunningApplication> runningApplications(std::string_view bundleID) override;
    std::optional<RunningApplication> frontmostApplication() override;
    bool unhide(Pid pid) override;
    bool activate(Pid pid) override;
    std::optional<std::string> applicationPath(std::string_view bundleID) override;
    std::optional<std::string> applicationPathToOpen(std::string_view url) override;
    std::optional<std::string> bundleIdentifierOfBundle(std::string_view path) override;
    std::optional<std::string> iconFileOfBundle(std::string_view path) override;
    std::optional<std::string> applicationName(std::string_view path) override;
    std::vector<std::string> applicationFolders() override;
    std::string bundleExtension() override;
    std::optional<std::vector<std::string>> listDirectory(std::string_view folder) override;
    std::string homeDirectory() override;
    void openApplication(std::string_view path, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void openURLs(const std::vector<std::string>& urls, std::string_view applicationPath,
                  const OpenConfiguration& configuration, OpenCompletion completion) override;
    std::optional<std::string> launchApplication(
        std::string_view path, const std::vector<std::string>& arguments) override;
    std::optional<TerminalProgram> userTerminal() override;
    void launchNewInstance(const std::vector<std::string>& arguments,
                           OpenCompletion completion) override;
    void revealInFileViewer(const std::vector<std::string>& paths) override;
    Subscription observe(SystemEvent event, NoteHandler handler) override;
    Subscription observeDistributed(std::string name, NoteHandler handler) override;

    /// `handler` runs once, on the main queue, when the connection to the X server breaks
    /// (the server ended or dropped us), also when it broke before the call; never when the
    /// desktop closes the connection itself.
    Subscription onConnectionLost(std::function<void()> handler);

    /// A button went down over `rootChild` (a child of the root). Without a window manager
    /// we stand in for one: a client window clicked gets the keyboard focus, which the
    /// focus notifications then tell the model. Event thread.
    void clientClicked(xcb_window_t rootChild);

    /// Whether an EWMH window manager runs now.
    bool hasWindowManager() const { return windowManager_.load(); }
    /// The monitors in RandR's order, coordinates of the root, as the mirror holds them.
    std::vector<X11Monitor> monitors();
    /// The same (no round trip; any thread).
    std::vector<X11Monitor> knownMonitors();
    /// Returns once the mirror has seen every event the server sent before now, ours and
    /// other clients' (one round trip): for a reader that must see a change another client
    /// has just made.
    void settle();
    /// `settle`, then the mirror's generation (see `DesktopGeneration`).
    std::uint64_t settledGeneration();
    X11Connection& connection() { return *x_; }
    /// Requests sent so far that change a window (configures, maps, focus, restacks), and
    /// fences sent to wait for the server (a read that must see our writes, a settle): a
    /// test's measure of what a piece of work sends the server.
    std::uint64_t windowWritesSent() const { return windowWrites_.load(std::memory_order_relaxed); }
    std::uint64_t fencesSent() const { return fences_.load(std::memory_order_relaxed); }
    /// Flushes of window writes so far (each one write to the socket), fences' aside.
    std::uint64_t writeFlushes() const { return writeFlushes_.load(std::memory_order_relaxed); }

    /// Sees every event of the desktop's connection on its event thread, before the desktop
    /// does; true keeps the event from the desktop. A sink must not block: it may send
    /// requests and wait for their replies, and hands what it learns to the main queue. It
    /// is not called once its subscription has ended.
    using EventSink = std::function<bool(const xcb_generic_event_t&)>;
    Subscription addEventSink(EventSink sink);
    /// Marks `window` (a child of the root) as one of our own at window level `level`, so
    /// that the window list shows it with its level as layer; none: no longer ours.
    void setOwnWindow(xcb_window_t window, std::optional<std::int32_t> level);

    /// Registries and the event cache shared with the event threads and with observers.
    struct State;
    class Observer;

  private:
    X11Desktop(Runtime& runtime, std::unique_ptr<X11Connection> connection);

    // Windows, from the mirror
    /// Client windows bottom to top: the window manager's stacking list, else the root's
    /// children.
    std::vector<xcb_window_t> stackingOrder();
    /// Top-level client windows (mapped or iconic), bottom to top; with `only`, those of
    /// that process alone.
    std::vector<X11WindowFacts> clientWindows(bool withOverrideRedirect,
                                              std::optional<Pid> only = std::nullopt);
    /// The same, each handed to `visit` in that order with the mirror held for reading, so
    /// that a reader of a few fields of every window copies none of them. `visit` must not
    /// call back into the desktop.
    void forEachClient(bool withOverrideRedirect, std::optional<Pid> only,
                       const std::function<void(const X11WindowFacts&)>& visit);
    /// The clients (override-redirect ones left out) whose WM_TRANSIENT_FOR names `owner`,
    /// bottom to top, as `forEachClient` hands them.
    void forEachDialogOf(xcb_window_t owner,
                         const std::function<void(const X11WindowFacts&)>& visit);
    /// Those of `order` that count as clients, handed to `visit`, the mirror held by the caller.
    void visitClients(const X11Mirror::Desktop& d, bool withOverrideRedirect,
                      const std::set<xcb_window_t>& own, const std::vector<xcb_window_t>& order,
                      const std::function<void(const X11WindowFacts&)>& visit) const;
    /// `windows` bottom to top, those not stacked left out.
    static std::vector<xcb_window_t> inStackingOrder(
        const X11Mirror::Desktop& d, const std::unordered_set<xcb_window_t>& windows);
    /// Our own windows shown to readers.
    std::set<xcb_window_t> ownWindowSet() const;
    /// What the mirror holds of `window`, once our writes to it are seen.
    std::optional<X11WindowFacts> windowFacts(xcb_window_t window);
    /// The window an element names, if it still exists and belongs to the element's process.
    /// With `origin`, the main monitor's corner too. `seeOwnWrites`: once our writes to it
    /// are seen.
    std::optional<X11WindowFacts> validWindow(
        const AXElement& element, std::pair<std::int32_t, std::int32_t>* origin = nullptr,
        bool seeOwnWrites = true);
    /// The same, `read` handed the facts in place, the mirror held for reading (it must not
    /// call back into the desktop); false for no such window.
    bool withValidWindow(const AXElement& element,
                         const std::function<void(const X11WindowFacts&)>& read,
                         std::pair<std::int32_t, std::int32_t>* origin = nullptr,
                         bool seeOwnWrites = true);
    xcb_window_t focusedTopLevel();
    /// The focused window of `pid`, else the one last focused or made main, else its
    /// frontmost shown one.
    std::optional<xcb_window_t> mainWindowOf(Pid pid);
    /// Root coordinates of the main monitor's top-left.
    std::pair<std::int32_t, std::int32_t> mainOrigin();
    Rect frameOf(const X11WindowFacts& f, std::pair<std::int32_t, std::int32_t> origin) const;
    /// Waits until the mirror has seen our writes to `window` (XCB_NONE: every write).
    void awaitWrites(xcb_window_t window);
    /// Waits until the mirror has seen our last mapping or focusing.
    void awaitStateWrites();
    void awaitWrite(std::optional<std::uint32_t> unseen);
    /// Notes request `sequence`, sent to change `window`; `stateWrite` as the mirror takes it.
    void wrote(xcb_window_t window, std::uint32_t sequence, bool stateWrite = false);
    /// Sends a request whose event shows the event thread has handled everything before;
    /// gives its sequence.
    std::uint32_t sendFence();
    /// Flushes a window write, unless this thread holds its writes (`holdWrites`).
    void flushWrite();
    /// Whether this thread holds its writes to this desktop now.
    bool holdingWrites() const;

    // Window writes: sent, flushed, never waited for. Without a window manager, a move or a
    // resize to where the mirror has the window, with none of our writes to it unseen, sends
    // nothing: the server alone places windows then, and the mirror follows its every change.
    AXError moveWindow(const X11WindowFacts& f, Point position,
                       std::pair<std::int32_t, std::int32_t> origin);
    AXError resizeWindow(const X11WindowFacts& f, Size size);
    /// A move, a resize or both as one request; without a manager, only what changes.
    AXError configureWindow(const X11WindowFacts& f, std::optional<Point> position,
                            std::optional<Size> size, std::pair<std::int32_t, std::int32_t> origin);
    /// The client size WM_NORMAL_HINTS allow for `size`: within the minimum and maximum and,
    /// with `steps`, rounded down to the resize increments.
    static Size hintedSize(const xcb_size_hints_t& hints, Size size, bool steps);
    /// How long a placement of ours counts as unanswered by the manager.
    static constexpr double placementAnswerWait = 1.0;
    // Parking (X11Desktop+Parking.cpp)
    /// Whether a frame (root coordinates) shows at most a sliver on every monitor.
    bool outOfSight(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    /// A move of `f`'s frame corner to (x, y), root coordinates: out of sight, its
    /// transients go with it, and where a manager would keep it on screen it is iconified
    /// through the manager instead (true: nothing more to send); back in sight, a window
    /// parked so is mapped again and its transients come back.
    bool parkOrReturn(const X11WindowFacts& f, std::int32_t x, std::int32_t y);
    /// The shown dialogs of `owner`, by id.
    std::vector<X11WindowFacts> shownTransientsOf(xcb_window_t owner);
    void parkTransients(xcb_window_t owner, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height);
    void returnTransients(xcb_window_t owner);
    /// Whether we hold `window` parked through the manager.
    bool parkedThroughManager(xcb_window_t window);

    /// Whether the window's inside has this size with none of our writes to it unseen.
    bool unchangedSize(const X11WindowFacts& f, std::uint32_t width, std::uint32_t height);
    void setIconic(const X11WindowFacts& f, bool iconic);
    void setFullScreen(const X11WindowFacts& f, bool fullScreen);
    /// A client's _NET_WM_STATE request, carried out without a manager where we stand in
    /// for one (full screen).
    void carryOutStateRequest(const xcb_client_message_event_t& request);
    void focusWindow(xcb_window_t window);
    /// Brings a client to the front of the clients: without a manager, right under the
    /// lowest of our shown windows above the normal level, which keep the front.
    void raiseWindow(xcb_window_t window);
    /// The lowest of our shown windows above the normal level in the server's stacking.
    std::optional<xcb_window_t> lowestRaisedOwnWindow() const;
    void closeWindow(xcb_window_t window);

    // The mirror's upkeep, on the event thread (and at connect)
    void fillMirror();
    void mirrorEvent(const xcb_generic_event_t* event);
    /// Selects the events of windows of other clients and reads their facts into the mirror.
    void watchWindows(const std::vector<xcb_window_t>& windows);
    void rereadWindow(xcb_window_t window);
    /// Stores facts just read in the mirror, and the states a placement steps aside for.
    void storeFacts(std::vector<X11WindowFacts> facts);
    void readRootProperty(xcb_atom_t atom);
    /// Asks the server which top-level holds the focus.
    xcb_window_t readFocusedTopLevel();
    /// Whether our own connection made `window`.
    bool isOurs(xcb_window_t window) const;

    // Full-screen spaces (X11Desktop+Spaces.cpp)
    struct FullScreenSpaces {
        /// The viewable full-screen clients whose centre lies on a monitor.
        std::set<xcb_window_t> clients;
        /// The topmost of them on each monitor, by the monitor's UUID.
        std::map<std::string, xcb_window_t> shown;
    };
    FullScreenSpaces fullScreenSpaces();
    /// The space entries of `loadSkyLight`.
    void addSpaceEntries(SkyLight& sky);
    /// After the mirror took `event`: tells a change of what the monitors show as a change
    /// of the active space.
    void noteSpaces(const xcb_generic_event_t* event);

    // Applications
    /// The running applications, front to back; with `only`, that process alone.
    std::vector<RunningApplication> scanApplications(std::optional<Pid> only = std::nullopt);
    /// Names a scanned application after its desktop entry, found by the window class and
    /// instance of its windows or by its executable.
    void describeApplication(RunningApplication& app, const std::string& windowClass,
                             const std::string& windowInstance);

    // Events
    void startListening();
    void eventLoop();
    void processLoop();
    void handleEvent(const xcb_generic_event_t* event);
    void track(xcb_window_t window, bool announce);
    void refreshFocus();
    void refreshWindowManager();
    void refreshClientList();
    void refreshMonitors();
    void announceApp(Pid pid, xcb_window_t window);

    /// What is looked up once per process: its executable and the desktop entry its window
    /// class or executable names. Kept until the process ends.
    struct ProcessFacts {
        std::optional<std::string> executablePath;
        std::string windowClass, windowInstance;
        std::optional<std::string> bundleIdentifier, bundlePath, localizedName;
        std::string commandName;
    };
    ProcessFacts processFacts(Pid pid, const std::string& windowClass,
                              const std::string& windowInstance);
    void forgetProcess(Pid pid);
    /// /proc's command name of the process, cached with its facts when it has them.
    std::string commandName(Pid pid);

    Runtime& runtime_;
    std::unique_ptr<X11Connection> x_;
    std::shared_ptr<State> state_;
    X11Mirror mirror_;
    std::atomic<std::uint32_t> lastFence_{0};
    std::atomic<bool> fenceSent_{false};
    std::atomic<std::uint64_t> windowWrites_{0};
    std::atomic<std::uint64_t> fences_{0};
    std::atomic<std::uint64_t> writeFlushes_{0};
    std::mutex processFactsLock_;
    std::map<Pid, ProcessFacts> processFacts_;  ///< under `processFactsLock_`
    PosixProcesses programs_{{}};
    DesktopApplications applications_{runtime_, programs_};
    std::atomic<bool> windowManager_{false};
    std::atomic<bool> stopping_{false};
    xcb_window_t wakeWindow_ = XCB_NONE;
    int processWake_ = -1;
    std::thread events_;
    std::thread processes_;
};

}  // namespace orvane::platform
