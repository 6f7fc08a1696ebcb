#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "Diagnostics/InputTrace.h"
#include "Gestures/FourFingerRecognizer.h"
#include "Support/Clock.h"
#include "SystemUI.h"
#include "TouchDevices.h"
#include "Workspace.h"

namespace orvane {

/// Reads the raw contact frames of every trackpad, feeds them to the one four-finger
/// recognizer and hands its events to `onEvent`; publishes, for the pointer guard, whether a
/// four-finger hand owns the trackpad, until when scrolling still counts as owned, and how
/// many fingers touched in the latest frame. Re-attaches the trackpads after a device
/// arrives or goes and after the machine wakes.
///
/// `onEvent` runs on the devices' frame thread (or, for the ending event of a re-attach, on
/// the main thread), outside the lock, in order: the receiver hops to its own thread. Made
/// and started on the main thread; there is no stop: its devices run until the monitor goes,
/// which unregisters them.
class MultitouchGestureMonitor : public std::enable_shared_from_this<MultitouchGestureMonitor> {
  public:
    /// Logged when no touchpad can be read, at the start or once the last one went.
    static constexpr const char* unavailableLine =
        "Orvane: no touchpad can be read; four-finger gestures disabled";
    using OnEvent = std::function<void(const FourFingerEvent&)>;

    struct Services {
        /// Null: no trackpad framework on this platform.
        platform::TouchDevices* devices;
        platform::Workspace& workspace;
        Scheduler& main;
        /// Uptime, for `ownedUntil`.
        const Clock& clock;
        platform::SystemUI& ui;
        InputTrace& trace;
    };

    /// How long after the last owned frame scroll events still count as owned.
    static constexpr double scrollOwnership = 0.3;
    static constexpr double rescanDelay = 1.0;

    static std::shared_ptr<MultitouchGestureMonitor> create(Services services, OnEvent onEvent);
    ~MultitouchGestureMonitor();
    MultitouchGestureMonitor(const MultitouchGestureMonitor&) = delete;
    MultitouchGestureMonitor& operator=(const MultitouchGestureMonitor&) = delete;

    /// Loads the framework, watches for device changes and attaches the devices. Once.
    void startMonitoring();
    /// (Re)attaches every device; the number in the new list (0: none, or no framework).
    std::int64_t attachDevices();
    void watchForDeviceChanges();
    /// One re-attach `rescanDelay` from now on the main queue, unless one is pending.
    void scheduleRescan();
    /// Whether `startMonitoring` found the framework. Main thread.
    bool hasFramework() const { return framework_; }
    /// One frame of touching contacts at time `time`; on the frame thread.
    void process(const std::vector<TouchPoint>& touches, double time);

    /// The touching contacts of a frame of records: those in states 3 and 4; when there
    /// are none and no record has a known state (1 to 7), every record.
    static std::vector<TouchPoint> touchesOf(const platform::ContactRecord* records,
                                             std::int32_t count);

    // Read by the pointer guard, each under the lock.
    bool ownsHand() const;
    /// Owned, or `uptime` is before `ownedUntil`.
    bool ownsHandForScroll(double uptime) const;
    double ownedUntil() const;
    std::int64_t lastTouchCount() const;

    struct Token {};
    MultitouchGestureMonitor(Token, Services services, OnEvent onEvent);

  private:
    static std::int32_t frameCallback(void* context, const platform::ContactRecord* records,
                                      std::int32_t count, double timestamp, std::int32_t frame);
    void deliver(const std::vector<FourFingerEvent>& events);

    Services services_;
    OnEvent onEvent_;
    mutable std::mutex lock_;
    FourFingerRecognizer recognizer_;
    double ownedUntil_ = 0;
    std::int64_t lastTouchCount_ = 0;

    // Main thread.
    std::optional<std::vector<platform::TouchDevice>> devices_;
    bool framework_ = false;
    bool started_ = false;
    platform::Subscription deviceWatch_;
    platform::Subscription wakeObserver_;
    bool rescanPending_ = false;
};

}  // namespace orvane
