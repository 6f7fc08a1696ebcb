#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Accessibility.h"
#include "DisplayServer.h"
#include "Preferences.h"
#include "Runtime.h"
#include "ScreenCapture.h"
#include "ShareableContent.h"
#include "WindowServer.h"
#include "Workspace.h"

namespace orvane::platform {

/// The desktop's calls, counted as the X11 backend would pay for them with its mirror of
/// the desktop: reads and writes cost the X server no reply, except a read that must see
/// this desktop's own write first. There the backend waits for the write's event, one
/// round trip that serves every write sent before it. Such a read is one of a window
/// written to since (an Accessibility read of it), or one of the whole desktop (the window
/// list, the focused or main window of an application) after any write.
struct SimCallCounts {
    std::size_t reads = 0;   ///< Accessibility reads, window lists, applications, displays
    std::size_t writes = 0;  ///< Accessibility writes and actions
    std::size_t roundTrips = 0;
    std::size_t windowLists = 0;  ///< of them, whole window lists
};

/// A display of the simulated desktop.
struct SimDisplaySpec {
    Rect bounds{0, 0, 1440, 900};
    std::string name = "Built-in Display";
    /// Uppercase UUID text; empty: one made from the display's identifier.
    std::string uuid{};
    /// False: the display's UUID cannot be made.
    bool uuidReadable = true;
    /// Insets of the visible frame from the bounds: menu bar at the top, Dock at an edge.
    double menuBar = 25, dockLeft = 0, dockBottom = 0, dockRight = 0;
    bool builtin = false;
    std::uint32_t vendor = 0x610;
    std::uint32_t model = 0xA050;
    /// In the screen list (a display the screen list does not know has no match there).
    bool inScreenList = true;
    /// Pixels per point of its screen.
    double backingScale = 1;
};

/// A window of the simulated desktop, as a test opens it.
struct SimWindowSpec {
    Pid pid = 0;
    Rect frame{100, 100, 800, 600};
    std::string title{};
    std::int64_t layer = 0;
    std::string role = "AXWindow";
    std::string subrole = "AXStandardWindow";  ///< empty: no subrole
    bool modal = false;
    bool closeButton = true;
    bool sizeSettable = true;
    std::optional<Size> minSize{}, maxSize{};
    /// Sizes are rounded to whole steps (terminals).
    std::optional<Size> sizeStep{};
    /// A child window: listed only in the parent's "AXChildren".
    std::optional<WindowNumber> parent{};
    /// Joins the native tab group of this window, as its selected tab.
    std::optional<WindowNumber> tabOf{};
    bool webArea = false;
    bool fullScreen = false;
    bool minimized = false;
    /// On every space of its display.
    bool allSpaces = false;
    /// The desktop picture and icons: left out by option bit 16.
    bool desktopElement = false;
    /// Its space; none: the current space of the display holding most of the frame.
    std::optional<SpaceID> space{};
};

struct SimMenuItem {
    std::optional<std::string> title{};
    bool enabled = true;
    /// Runs on the main queue `delay` seconds after a press.
    std::function<void()> action{};
    double delay = 0;
};

struct SimMenu {
    std::string title{};
    std::vector<SimMenuItem> items{};
};

struct SimAppSpec {
    std::optional<std::string> bundleID{};
    std::optional<std::string> name{};
    std::optional<std::string> bundlePath{};
    std::optional<std::string> executablePath{};
    ActivationPolicy policy = ActivationPolicy::regular;
    bool hidden = false;
    /// Menus of the menu bar, the first standing for the system's own menu.
    std::vector<SimMenu> menus{};
};

/// One Accessibility call as the desktop saw it.
struct AXCall {
    enum class Kind { copy, set, settable, perform, windowNumber, observe };
    Kind kind;
    AXElement element;
    /// The window the element stands for or belongs to, when it has one.
    std::optional<WindowNumber> window;
    std::string name;  ///< attribute, action or notification
    AXValue value;     ///< the value read or written
    AXError result = AXError::success;

    /// "set 12 AXPosition (10, 20) -> success"; `window` shows as its number, else the pid.
    std::string describe() const;
};

/// A title-bar button of a window, as "AXElementAtPosition" finds it: its region in global
/// y-down coordinates and its "AXSubrole" ("AXZoomButton", "AXCloseButton", ...).
struct SimTitleBarButton {
    Rect region;
    std::string subrole;
};

/// One "SLSSetConnectionProperty" call.
struct SimConnectionProperty {
    ConnectionID connection = 0;
    ConnectionID owner = 0;
    std::string key;
    bool value = false;
    bool operator==(const SimConnectionProperty&) const = default;
};

struct PreferenceWrite {
    std::string domain;
    std::string key;
    std::optional<PlistValue> value;
    bool operator==(const PreferenceWrite&) const = default;
};

/// A deterministic desktop in process: displays with spaces, applications with windows in
/// one z-order (front to back), native tab groups, menus, bundles and preferences. It
/// answers Accessibility, the window list, the display and screen lists, the workspace and
/// preferences as the system would, posts the notifications each change causes on the
/// runtime's main queue, fails on request, and logs what was asked of it.
///
/// Rules that callers depend on:
/// - On screen: not minimised, application not hidden, not a background tab, on its
///   display's current space (or all spaces). Parked (off-display) windows stay on screen.
/// - "AXWindows": the application's windows front to back, except background tabs and
///   child windows (those are in their parent's "AXChildren").
/// - Size writes are rounded to the size step and clamped to min/max; position writes are
///   exact; reads give the true frame.
/// - Untrusted, every Accessibility call answers `apiDisabled`, and no observer is made.
///
/// Any thread: one lock guards the model and is never held while a call waits (latency,
/// time-outs) or a callback runs. Observers must not outlive the desktop.
class SimDesktop final : public Accessibility,
                         public WindowServer,
                         public DisplayServer,
                         public Workspace,
                         public Preferences,
                         public ScreenCapture {
  public:
    static constexpr const char* skyLightPath =
        "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
    static constexpr double defaultMessagingTimeout = 6.0;

    explicit SimDesktop(Runtime& runtime);
    ~SimDesktop() override;
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // Accessibility
    bool isProcessTrusted() override;
    AXElement application(Pid pid) override;
    void setMessagingTimeout(const AXElement& element, double seconds) override;
    AXError copyAttribute(const AXElement& element, std::string_view attribute,
                          AXValue& out) override;
    AXError setAttribute(const AXElement& element, std::string_view attribute,
                         const AXValue& value) override;
    AXError isAttributeSettable(const AXElement& element, std::string_view attribute,
                                bool& out) override;
    AXError performAction(const AXElement& element, std::string_view action) override;
    AXError windowNumber(const AXElement& element, WindowNumber& out) override;
    AXError copyElementAtPosition(const AXElement& application, Point point,
                                  AXElement& element) override;
    AXError pidOf(const AXElement& element, Pid& out) override;
    std::shared_ptr<AXObserver> createObserver(Pid pid, ObserverCallback callback,
                                               AXError& error) override;

    // WindowServer
    std::optional<PlistArray> copyWindowInfo(std::uint32_t options,
                                             WindowNumber relativeTo) override;
    std::optional<SkyLight> loadSkyLight() override;

    // DisplayServer
    std::vector<DisplayID> onlineDisplays() override;
    std::vector<DisplayID> activeDisplays() override;
    Rect bounds(DisplayID display) override;
    DisplayID mainDisplay() override;
    bool isBuiltin(DisplayID display) override;
    std::uint32_t vendorNumber(DisplayID display) override;
    std::uint32_t modelNumber(DisplayID display) override;
    std::optional<std::string> uuidString(DisplayID display) override;
    std::vector<Screen> screens() override;
    Subscription onReconfiguration(ReconfigurationCallback callback) override;
    ScreenPoint mouseLocation() override;

    // Workspace
    Pid ownPid() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> runningApplication(Pid pid) override;
    std::vector<RunningApplication> runningApplications(std::string_view bundleID) override;
    std::optional<RunningApplication> frontmostApplication() override;
    bool unhide(Pid pid) override;
    bool activate(Pid pid) override;
    std::optional<std::string> applicationPath(std::string_view bundleID) override;
    std::optional<std::string> applicationPathToOpen(std::string_view url) override;
    std::optional<std::string> bundleIdentifierOfBundle(std::string_view path) override;
    std::optional<std::string> applicationName(std::string_view path) override;
    std::vector<std::string> applicationFolders() override;
    std::string bundleExtension() override { return "app"; }
    std::optional<std::vector<std::string>> listDirectory(std::string_view folder) override;
    std::string homeDirectory() override;
    void openApplication(std::string_view path, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void openURLs(const std::vector<std::string>& urls, std::string_view applicationPath,
                  const OpenConfiguration& configuration, OpenCompletion completion) override;
    void launchNewInstance(const std::vector<std::string>& arguments,
                           OpenCompletion completion) override;
    /// `openApplication` of a new instance with the arguments, recorded as its request.
    std::optional<std::string> launchApplication(
        std::string_view path, const std::vector<std::string>& arguments) override;
    std::optional<TerminalProgram> userTerminal() override;
    void revealInFileViewer(const std::vector<std::string>& paths) override;
    std::optional<std::string> desktopPictureURL(const Screen& screen) override;
    Subscription observe(SystemEvent event, NoteHandler handler) override;
    Subscription observeDistributed(std::string name, NoteHandler handler) override;

    // Preferences
    std::optional<PlistValue> get(std::string_view domain, std::string_view key) override;
    void set(std::string_view domain, std::string_view key,
             std::optional<PlistValue> value) override;
    bool synchronize(std::string_view domain) override;

    // ScreenCapture: every on-screen window a filled rectangle of `captureColour`, drawn
    // back to front over `captureBackground`, so a test can tell from a pixel which window
    // shows there.
    bool preflightAccess() override;
    /// Counted; grants nothing (`setScreenCaptureAccess` does).
    bool requestAccess() override;
    int screenCaptureAccessRequests() const { return accessRequests_; }
    std::optional<std::vector<ShareableDisplay>> shareableDisplays() override;
    std::optional<PixelBuffer> captureDisplay(DisplayID display, int width, int height) override;
    /// 0xRRGGBB of a window in captures; no channel below 0x40, so never the background.
    static std::uint32_t captureColour(WindowNumber window);
    static constexpr std::uint32_t captureBackground = 0x000000;
    /// A display picture less the `excluded` windows or, when `includedOnly` is not empty,
    /// of those windows alone; where no window is drawn the picture is `captureBackground`,
    /// or clear (alpha 0) with `clearBackground`.
    std::optional<PixelBuffer> captureDisplay(DisplayID display, int width, int height,
                                              const std::vector<WindowNumber>& excluded,
                                              const std::vector<WindowNumber>& includedOnly,
                                              bool clearBackground);
    /// Every display with its UUID text (empty when it cannot be made) and the on-screen
    /// windows, ours included, front to back; none while shareable content is unavailable.
    std::optional<ShareableContent> shareableContent();

    // ---- Scripting: displays and spaces
    /// Adds a display with one ordinary space; the first display added is the main one.
    DisplayID addDisplay(const SimDisplaySpec& spec);
    void removeDisplay(DisplayID display);
    /// New bounds for a display (a move or a mode change).
    void reconfigureDisplay(DisplayID display, const Rect& bounds);
    void setMainDisplay(DisplayID display);
    /// A new space on the display (type 0 ordinary, 4 full screen).
    SpaceID addSpace(DisplayID display, std::int32_t type = 0);
    void switchSpace(DisplayID display, SpaceID space);
    void moveWindowToSpace(WindowNumber window, SpaceID space);
    std::vector<SpaceID> spaces(DisplayID display) const;
    SpaceID currentSpace(DisplayID display) const;
    void setMouseLocation(ScreenPoint point);

    // ---- Scripting: applications
    Pid launchApp(const SimAppSpec& spec);
    void terminateApp(Pid pid);
    void hideApp(Pid pid);
    void setMenus(Pid pid, std::vector<SimMenu> menus);
    /// An application bundle at folder/name.app.
    void installBundle(const std::string& folder, const std::string& name,
                       std::optional<std::string> bundleID);
    /// The name the desktop shows for the bundle at `path` (as a desktop entry's Name
    /// differs from its file name); by default its file name.
    void setShownName(const std::string& path, std::string name);
    /// Another entry of a folder (a plain file, a folder).
    void addFolderEntry(const std::string& folder, const std::string& name);
    /// Runs when `openApplication` launches the bundle at `path` (after the launch).
    void onOpen(const std::string& path, std::function<void(Pid)> launched);
    /// The application that opens URLs beginning with `prefix` ("https:").
    void setURLHandler(const std::string& prefix, const std::string& applicationPath);
    void setOwnPid(Pid pid);
    void setHomeDirectory(std::string path);
    /// The answer of `launchNewInstance`'s completion (none: success).
    void setLaunchNewInstanceError(std::optional<std::string> error);
    /// What `userTerminal` answers (none at first).
    void setUserTerminal(std::optional<TerminalProgram> terminal);

    // ---- Scripting: windows
    WindowNumber openWindow(const SimWindowSpec& spec);
    void closeWindow(WindowNumber window);
    /// Moves and resizes as the user would (no clamping), posting what that causes.
    void moveWindow(WindowNumber window, const Rect& frame);
    void setTitle(WindowNumber window, std::string title);
    void setMinimized(WindowNumber window, bool minimized);
    /// Brings the window to the front of the whole z-order.
    void bringToFront(WindowNumber window);
    /// Puts the window directly above or below `relativeTo`, or with none at the front
    /// (`above`) or back of its layer, and on screen again after `setOrderedOut`. Our own
    /// windows (the window host's) are ordered through this.
    void orderWindow(WindowNumber window, std::optional<WindowNumber> relativeTo, bool above);
    /// Keeps the window in the list but off screen (an ordered-out panel).
    void setOrderedOut(WindowNumber window);
    void setWindowLayer(WindowNumber window, std::int64_t layer);
    /// Makes this tab the selected one of its group.
    void selectTab(WindowNumber window);

    // ---- Scripting: system notices
    void postSystemEvent(SystemEvent event);
    void postDistributed(const std::string& name, std::optional<std::string> object = std::nullopt);
    /// Posts an Accessibility notification from the application's element, as an
    /// application does for changes the sim does not model (a focused control moving).
    void postAccessibilityNotification(Pid pid, std::string notification);

    // ---- Faults
    void setTrusted(bool trusted);
    /// The next `times` calls naming `name` (attribute or action), on any element of `pid`
    /// (any process when none), answer `error`.
    void failCalls(std::string name, AXError error, int times,
                   std::optional<Pid> pid = std::nullopt);
    /// The application stops answering: each call waits for its messaging time-out (the
    /// clock moves) and answers `cannotComplete`.
    void setUnresponsive(Pid pid, bool unresponsive);
    /// Each Accessibility call on the application first waits this long.
    void setLatency(Pid pid, double seconds);
    void setObserverCreationError(Pid pid, AXError error);
    void setRegistrationResult(Pid pid, std::string notification, AXError result);
    /// The window's element reports this number (none: its own) to `windowNumber`.
    void setReportedWindowNumber(WindowNumber window, std::optional<WindowNumber> reported);
    void setWindowListAvailable(bool available);
    void setSkyLightAvailable(bool available);
    /// Leaves one SkyLight entry ("SLSCopySpacesForWindows") out of the framework.
    void removeSkyLightEntry(const std::string& name);
    void setSkyLightRegistrationResult(std::uint32_t type, std::int32_t result);
    void setScreenCaptureAccess(bool granted);
    /// False: the capture service gives no list of displays.
    void setShareableContentAvailable(bool available);
    /// Every display has a wallpaper window at first: lowest in the shareable content, the
    /// system's wallpaper title and owner, its own capture colour, drawn in no display
    /// picture.
    void setWallpaperWindows(bool shown);
    static WindowNumber wallpaperWindow(DisplayID display) { return 0x7E000000u + display; }
    /// The file URL `desktopPictureURL` gives for the display's screen (none: no picture).
    void setDesktopPicture(DisplayID display, std::optional<std::string> url);
    /// The next `times` captures of the display fail.
    void failDisplayCaptures(DisplayID display, int times);
    /// Each display capture first sleeps this long on the runtime's clock.
    void setCaptureDelay(double seconds);

    // ---- Inspection
    std::optional<Rect> frame(WindowNumber window) const;
    bool exists(WindowNumber window) const;
    bool isOnScreen(WindowNumber window) const;
    bool isMinimized(WindowNumber window) const;
    bool isFullScreen(WindowNumber window) const;
    std::optional<WindowNumber> mainWindow(Pid pid) const;
    /// All window numbers, front to back.
    std::vector<WindowNumber> zOrder() const;
    std::optional<SpaceID> spaceOf(WindowNumber window) const;
    /// The element standing for a window (valid while the window exists).
    AXElement windowElement(WindowNumber window) const;
    std::vector<AXCall> axCalls() const;
    /// `axCalls()` as lines, leaving out `windowNumber` lookups unless asked for.
    std::vector<std::string> axLog(bool withLookups = false) const;
    void clearAXCalls();
    SimCallCounts callCounts() const;
    void resetCallCounts();
    /// The windows SkyLight was last asked to report on.
    std::vector<WindowNumber> watchedWindows() const;
    /// Gives a window a title-bar button (an element with "AXRole" "AXButton", the subrole
    /// and "AXWindow"), found by `copyElementAtPosition` over its region.
    void addTitleBarButton(WindowNumber window, SimTitleBarButton button);
    /// Every "SLSSetConnectionProperty" call, in order.
    std::vector<SimConnectionProperty> connectionProperties() const;
    std::vector<PreferenceWrite> preferenceWrites() const;
    std::map<std::string, int> synchronizations() const;
    struct OpenRequest {
        std::string kind;  ///< "application", "urls", "newInstance", "reveal"
        std::vector<std::string> items;
        std::string applicationPath;
        OpenConfiguration configuration;
    };
    std::vector<OpenRequest> openRequests() const;
    /// Registered Accessibility observers that are alive.
    std::size_t observerCount() const;

    /// The desktop's state, defined where the sim's sources share it.
    struct Model;
    class Observer;

  private:
    /// Opens the bundle as `openApplication` does; none, else the completion's error.
    std::optional<std::string> startApplication(std::string_view path,
                                                const OpenConfiguration& configuration);

    Runtime& runtime_;
    std::unique_ptr<Model> model_;
    /// Asked on the main thread only.
    int accessRequests_ = 0;
};

}  // namespace orvane::platform
