#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "Accessibility.h"
#include "Concurrency/Scheduler.h"
#include "Geometry.h"
#include "RunningApplication.h"
#include "Subscription.h"
#include "Windows/TabbedBrowsers.h"
#include "Workspace.h"

namespace orvane {

/// Tells the daemon controller that something about the real desktop may have changed. It
/// decides nothing itself: no debouncing, no model of windows; the controller turns its
/// events into live syncs, reconcile passes and focus adoption.
///
/// Two sources feed it: five workspace notifications, and one Accessibility observer per
/// regular application (never our own process), attached one application per main-queue
/// turn at start and retried with growing delays while the application refuses its
/// registrations. A burst of notifications gives a burst of events.
///
/// Main thread only, `onEvent` included (it must not block). The references given at
/// construction must outlive the observer. Started once and stopped once; after `stop()`
/// nothing reaches `onEvent` and pending attaches and retries do nothing.
class WindowEventObserver {
  public:
    struct FocusMayHaveChanged {
        platform::Pid pid = 0;
        bool operator==(const FocusMayHaveChanged&) const = default;
    };
    struct AppActivated {
        platform::Pid pid = 0;
        bool operator==(const AppActivated&) const = default;
    };
    struct WindowSetMayHaveChanged {
        platform::Pid pid = 0;
        bool isLaunch = false;
        bool operator==(const WindowSetMayHaveChanged&) const = default;
    };
    struct SpaceChanged {
        bool operator==(const SpaceChanged&) const = default;
    };
    struct GeometryMayHaveChanged {
        bool operator==(const GeometryMayHaveChanged&) const = default;
    };
    using Event = std::variant<FocusMayHaveChanged, AppActivated, WindowSetMayHaveChanged,
                               SpaceChanged, GeometryMayHaveChanged>;
    using EventHandler = std::function<void(const Event&)>;

    /// Registered on every observed application, in this order.
    /// "AXUIElementDestroyed" is how a window closed or withdrawn by a client that keeps
    /// running is heard of at all.
    static constexpr std::array<std::string_view, 9> appNotifications{
        "AXFocusedWindowChanged", "AXMainWindowChanged",       "AXWindowCreated",
        "AXWindowMiniaturized",   "AXWindowDeminiaturized",    "AXWindowMoved",
        "AXWindowResized",        "AXFocusedUIElementChanged", "AXUIElementDestroyed",
    };
    /// Retry n of a refused attach runs n x `retryStep` seconds after the failure before it.
    static constexpr double retryStep = 0.5;
    static constexpr int maxRetries = 6;

    /// `mainQueue` runs the attach continuations and retries; `tabbedBrowsers` loses an
    /// application when it terminates. Registers nothing.
    WindowEventObserver(EventHandler onEvent, platform::Accessibility& ax,
                        platform::Workspace& workspace, Scheduler& mainQueue,
                        TabbedBrowsers& tabbedBrowsers);
    ~WindowEventObserver();
    WindowEventObserver(const WindowEventObserver&) = delete;
    WindowEventObserver& operator=(const WindowEventObserver&) = delete;

    /// Observes the workspace and attaches to the running applications, the first one now,
    /// the others one per main-queue turn.
    void start();
    /// Ends the workspace observations and drops every Accessibility observer.
    void stop();

    /// The applications observed now.
    std::vector<platform::Pid> observedPIDs() const;

  private:
    /// `attempt` is 0 for a first attach, n for retry n.
    void attach(const platform::RunningApplication& app, int attempt);
    void attachOneByOne(std::vector<platform::RunningApplication> apps);
    void retryAttach(const platform::RunningApplication& app, int attempt);
    void detach(platform::Pid pid);
    void handle(std::string_view notification, platform::Pid pid);
    void emit(const Event& event);
    /// Delivers `note`'s application to `react`, ignoring notes without one.
    platform::Subscription observe(platform::SystemEvent event,
                                   std::function<void(const platform::RunningApplication&)> react);

    const EventHandler onEvent_;
    platform::Accessibility& ax_;
    platform::Workspace& workspace_;
    Scheduler& mainQueue_;
    TabbedBrowsers& tabbedBrowsers_;
    std::map<platform::Pid, std::shared_ptr<platform::AXObserver>> observers_;
    std::vector<platform::Subscription> workspaceTokens_;
    bool stopped_ = false;
    /// Work posted to the main queue holds this weakly and does nothing once it is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orvane
