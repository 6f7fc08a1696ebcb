#pragma once

// The desktop's shared state, for the desktop's own sources only.

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "X11/X11Desktop.h"

namespace orvane::platform {

/// Element tokens: the kind in the top byte, the XID or the pid below.
enum class X11ElementKind : std::uint8_t { none = 0, application = 1, window = 2, closeButton = 3 };

inline AXElement makeX11Element(X11ElementKind kind, Pid pid, std::uint32_t id) {
    return AXElement{(static_cast<std::uint64_t>(kind) << 56) | id, pid};
}
inline X11ElementKind kindOf(const AXElement& e) {
    return static_cast<X11ElementKind>(e.token >> 56);
}
inline std::uint32_t idOf(const AXElement& e) {
    return static_cast<std::uint32_t>(e.token & 0xFFFFFFFFu);
}

struct X11Desktop::State : std::enable_shared_from_this<X11Desktop::State> {
    std::mutex mutex;
    Runtime* runtime = nullptr;
    std::uint64_t nextID = 1;

    std::map<std::uint64_t, std::pair<Pid, std::weak_ptr<Observer>>> observers;
    std::map<std::uint64_t, std::pair<SystemEvent, NoteHandler>> noteHandlers;
    std::map<std::uint64_t, std::pair<std::string, NoteHandler>> distributedHandlers;
    std::map<std::uint64_t, ReconfigurationCallback> reconfigurationHandlers;
    std::vector<std::pair<std::uint32_t, SkyLight::NotifyProc>> notifyProcs;
    std::set<WindowNumber> watched;

    /// What the event thread last learnt of a client window, to tell real changes from the
    /// copies of one change that several event masks deliver.
    struct Tracked {
        std::optional<Pid> pid;
        bool mapped = false;
        bool iconic = false;
        /// A client's request to iconify it was carried out and the unmap not seen yet.
        bool iconifyAsked = false;
        /// Its creation has been told (it was mapped or iconic since the last time it went).
        bool announced = false;
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        /// The sibling below it, once a notice has told it.
        std::optional<xcb_window_t> above;
    };
    std::map<xcb_window_t, Tracked> windows;
    /// Processes known to own client windows, with what was last known of them.
    struct App {
        RunningApplication info;
        int pidfd = -1;
    };
    std::map<Pid, App> apps;
    /// The window each process last focused or was told to make main.
    std::map<Pid, xcb_window_t> mainWindows;
    /// The full-screen client each monitor showed when last told, by the monitor's UUID.
    std::map<std::string, xcb_window_t> shownFullScreen;
    /// Frames to go back to when a window leaves the full screen we gave it.
    std::map<xcb_window_t, std::array<std::int32_t, 4>> framesBeforeFullScreen;
    xcb_window_t focused = XCB_NONE;
    Pid activePid = 0;
    xcb_window_t windowManagerCheck = XCB_NONE;
    std::vector<X11Monitor> monitors;
    std::map<std::uint64_t, EventSink> sinks;
    /// Our own windows with their levels.
    std::map<xcb_window_t, std::int32_t> ownWindows;
    /// Transient windows parked with their owner: the owner, and the frame corner (root
    /// coordinates) they come back to.
    struct ParkedTransient {
        xcb_window_t owner = XCB_NONE;
        std::int32_t x = 0, y = 0;
    };
    std::map<xcb_window_t, ParkedTransient> parkedTransients;
    std::map<std::uint64_t, std::function<void()>> connectionLostHandlers;
    bool connectionLost = false;

    // Posting, with `mutex` held: each delivery runs later on the main queue.
    void postAX(Pid pid, const AXElement& element, std::string notification);
    void postNote(SystemEvent event, std::optional<RunningApplication> application);
    void postSkyLight(std::uint32_t type);
    void postReconfiguration(DisplayID display, std::uint32_t flags);
    void postConnectionLost(std::uint64_t handlerID);
};

class X11Desktop::Observer final : public AXObserver {
  public:
    Observer(std::shared_ptr<State> state, Pid pid, ObserverCallback callback, std::uint64_t id)
        : state_(std::move(state)), pid_(pid), callback_(std::move(callback)), id_(id) {}
    ~Observer() override;

    AXError addNotification(const AXElement& element, std::string_view notification) override;
    AXError removeNotification(const AXElement& element, std::string_view notification) override;
    void setScheduled(bool scheduled) override;

    /// On the main queue.
    void deliver(const AXElement& element, const std::string& notification);

  private:
    std::shared_ptr<State> state_;
    Pid pid_;
    ObserverCallback callback_;
    std::uint64_t id_;
    bool scheduled_ = false;
    std::set<std::pair<std::uint64_t, std::string>> registrations_;
};

}  // namespace orvane::platform
