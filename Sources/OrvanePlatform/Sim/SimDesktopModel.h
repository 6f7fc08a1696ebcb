#pragma once

// The state behind SimDesktop, shared by its source files. Not part of the sim's interface.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Sim/SimDesktop.h"

namespace orvane::platform {

/// What an element token stands for. Tokens are built from these parts, so an element
/// keeps its identity as long as the thing it names exists.
enum class ElementKind : std::uint8_t {
    none = 0,
    application = 1,
    window = 2,
    closeButton = 3,
    tabGroup = 4,
    tab = 5,
    scrollArea = 6,
    webArea = 7,
    menuBar = 8,
    menuBarItem = 9,
    menu = 10,
    menuItem = 11,
    titleBarButton = 12,
};

struct ElementRef {
    ElementKind kind = ElementKind::none;
    Pid pid = 0;
    WindowNumber window = 0;  ///< window kinds
    std::uint32_t index = 0;  ///< tab index, menu index
    std::uint32_t item = 0;   ///< menu item index
};

AXElement makeElement(ElementKind kind, Pid pid, std::uint64_t payload);
ElementRef decodeElement(const AXElement& element);

struct SimDesktop::Model {
    struct Display {
        DisplayID id = 0;
        SimDisplaySpec spec;
        std::vector<SpaceID> spaces;
        SpaceID current = 0;
    };
    struct Space {
        SpaceID id = 0;
        DisplayID display = 0;
        std::int32_t type = 0;
        SpaceID returnTo = 0;  ///< full-screen spaces: the space left for it
    };
    struct App {
        Pid pid = 0;
        SimAppSpec spec;
        bool hidden = false;
        std::optional<WindowNumber> main;
        bool unresponsive = false;
        double latency = 0;
        std::optional<AXError> observerError;
        std::map<std::string, AXError, std::less<>> registrationResults;
        bool enhancedUserInterface = false;
    };
    struct Window {
        WindowNumber number = 0;
        SimWindowSpec spec;
        Rect frame;
        Rect frameBeforeFullScreen;
        std::string title;
        bool minimized = false;
        bool fullScreen = false;
        SpaceID space = 0;
        std::optional<std::uint64_t> tabGroup;
        std::optional<WindowNumber> reportedNumber;
        bool reportedOverride = false;
        /// One of our own windows ordered out: listed, not on screen.
        bool orderedOut = false;
        /// Scripted title-bar buttons, by index.
        std::vector<SimTitleBarButton> buttons;
    };
    struct TabGroup {
        std::vector<WindowNumber> tabs;
        WindowNumber selected = 0;
    };
    struct Failure {
        std::string name;
        AXError error;
        int remaining;
        std::optional<Pid> pid;
    };
    struct ObserverEntry {
        std::weak_ptr<Observer> observer;
    };
    struct FolderEntry {
        std::string name;
        bool bundle = false;
        std::optional<std::string> bundleID;
    };

    mutable std::mutex mutex;
    Runtime* runtime = nullptr;

    // Displays and spaces
    std::vector<Display> displays;
    std::map<SpaceID, Space> spaces;
    DisplayID main = 0;
    DisplayID nextDisplay = 1;
    SpaceID nextSpace = 1;
    ScreenPoint mouse;

    // Applications and windows
    std::map<Pid, App> apps;       ///< running ones
    std::vector<Pid> launchOrder;  ///< the system's order of running applications
    std::optional<Pid> active;
    Pid ownPid = 1000;
    Pid nextPid = 2000;
    std::map<WindowNumber, Window> windows;
    std::vector<WindowNumber> zOrder;  ///< front to back
    WindowNumber nextWindow = 101;
    std::map<std::uint64_t, TabGroup> tabGroups;
    std::uint64_t nextTabGroup = 1;

    // Accessibility
    bool trusted = true;
    std::vector<Failure> failures;
    std::map<std::uint64_t, double> timeouts;  ///< by element token
    std::vector<AXCall> calls;
    SimCallCounts counts;
    /// Windows written to since the last read that saw our writes.
    std::set<WindowNumber> unseenWrites;
    /// Counts a read (of `window`, or of the whole desktop when none and `wholeDesktop`).
    void countRead(std::optional<WindowNumber> window, bool wholeDesktop = false) {
        ++counts.reads;
        const bool waits =
            window ? unseenWrites.count(*window) != 0 : wholeDesktop && !unseenWrites.empty();
        if (!waits) return;
        ++counts.roundTrips;
        unseenWrites.clear();
    }
    void countWrite(std::optional<WindowNumber> window) {
        ++counts.writes;
        if (window) unseenWrites.insert(*window);
    }
    std::map<std::uint64_t, std::pair<Pid, std::weak_ptr<Observer>>> observers;
    std::uint64_t nextObserver = 1;

    // Window server
    bool windowListAvailable = true;
    bool skyLightAvailable = true;
    std::set<std::string> missingSkyLightEntries;
    std::map<std::uint32_t, std::int32_t> skyLightRegistrationResults;
    std::vector<std::pair<std::uint32_t, SkyLight::NotifyProc>> notifyProcs;
    std::vector<WindowNumber> watched;
    std::vector<SimConnectionProperty> connectionProperties;

    // Screen capture
    bool screenCaptureAccess = true;
    bool shareableContentAvailable = true;
    std::map<DisplayID, int> failingCaptures;  ///< display to failures still to come
    double captureDelay = 0;
    bool wallpaperWindows = true;
    std::map<DisplayID, std::string> desktopPictures;  ///< display to file URL

    // Workspace
    std::map<std::uint64_t, std::pair<SystemEvent, NoteHandler>> eventHandlers;
    std::map<std::uint64_t, std::pair<std::string, NoteHandler>> distributedHandlers;
    std::map<std::uint64_t, ReconfigurationCallback> reconfigurationHandlers;
    std::uint64_t nextHandler = 1;
    std::map<std::string, std::vector<FolderEntry>> folders;
    std::map<std::string, std::string> shownNames;  ///< bundle path to the name shown for it
    std::map<std::string, std::function<void(Pid)>> openHooks;
    std::vector<std::pair<std::string, std::string>> urlHandlers;
    std::string home = "/Users/tester";
    std::optional<std::string> launchNewInstanceError;
    std::optional<TerminalProgram> userTerminal;
    std::vector<OpenRequest> openRequests;

    // Preferences
    std::map<std::string, std::map<std::string, PlistValue, std::less<>>, std::less<>> preferences;
    std::vector<PreferenceWrite> preferenceWrites;
    std::map<std::string, int> synchronizations;

    // ---- Queries (mutex held)
    const Display* display(DisplayID id) const;
    Display* display(DisplayID id);
    DisplayID displayForFrame(const Rect& frame) const;
    DisplayID displayOfSpace(SpaceID space) const;
    bool isBackgroundTab(const Window& window) const;
    bool isOnScreen(const Window& window) const;
    /// The app's windows that "AXWindows" lists, front to back.
    std::vector<WindowNumber> listedWindows(Pid pid) const;
    std::optional<WindowNumber> focusedWindow(Pid pid) const;
    bool isWatched(WindowNumber window) const;
    /// Whether the element names something that exists now.
    bool isValid(const ElementRef& ref) const;
    RunningApplication running(const App& app) const;
    std::string uuidOf(const Display& display) const;

    // ---- Notices (mutex held): each is delivered later, on the main queue, to whoever is
    // registered for it at delivery time.
    void postAX(Pid pid, const AXElement& element, std::string notification);
    void postNote(SystemEvent event, std::optional<RunningApplication> application);
    void postSkyLight(std::uint32_t type);
    void postReconfiguration(DisplayID display, std::uint32_t flags);
    void postDisplayChange(DisplayID display, std::uint32_t flags);

    // ---- Changes (mutex held)
    void setFrame(Window& window, const Rect& frame, bool moved, bool resized);
    void raiseWithinApp(WindowNumber window);
    void bringToFront(WindowNumber window);
    void close(WindowNumber window);
    void setMinimized(Window& window, bool minimized);
    void setFullScreen(Window& window, bool fullScreen);
    void activate(Pid pid);
};

/// An observer of one application; registrations are (element token, notification).
class SimDesktop::Observer final : public AXObserver {
  public:
    Observer(SimDesktop::Model& model, Pid pid, ObserverCallback callback, std::uint64_t id)
        : model_(model), pid_(pid), callback_(std::move(callback)), id_(id) {}
    ~Observer() override;

    AXError addNotification(const AXElement& element, std::string_view notification) override;
    AXError removeNotification(const AXElement& element, std::string_view notification) override;
    void setScheduled(bool scheduled) override;

    /// Runs the callback when, at this moment, the observer is scheduled and registered for
    /// the notification on the element or on its application.
    void deliver(const AXElement& element, const std::string& notification);

    Pid pid() const { return pid_; }

  private:
    SimDesktop::Model& model_;
    Pid pid_;
    ObserverCallback callback_;
    std::uint64_t id_;
    std::set<std::pair<std::uint64_t, std::string>> registrations_;  ///< under model mutex
    bool scheduled_ = false;                                         ///< under model mutex
};

}  // namespace orvane::platform
