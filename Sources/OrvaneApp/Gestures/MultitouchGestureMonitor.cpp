/*
 * Turns raw trackpad frames into four-finger events and publishes the state of the hand to other
 * threads. A frame enters through frameCallback, is reduced to touching points by touchesOf, is
 * fed to the recognizer in process under lock_, and leaves as events through deliver once the lock
 * is free. Attachment runs beside this on the main thread: startMonitoring does it once, and
 * device and wake notices repeat it through a delayed rescan. The recognizer, ownedUntil_ and
 * lastTouchCount_ are shared between the threads and need lock_.
 */
#include "Gestures/MultitouchGestureMonitor.h"

#include <string>

namespace orvane {

namespace {

bool touching(std::int32_t state) {
    return state == 3 || state == 4;
}

bool known(std::int32_t state) {
    return state >= 1 && state <= 7;
}

}  // namespace

std::shared_ptr<MultitouchGestureMonitor> MultitouchGestureMonitor::create(Services services,
                                                                           OnEvent onEvent) {
    // The watchers and the rescan use weak_from_this, which works only for an object owned by a
    // shared_ptr.
    return std::make_shared<MultitouchGestureMonitor>(Token{}, services, std::move(onEvent));
}

MultitouchGestureMonitor::MultitouchGestureMonitor(Token, Services services, OnEvent onEvent)
    : services_(services), onEvent_(std::move(onEvent)) {}

MultitouchGestureMonitor::~MultitouchGestureMonitor() {
    // The callbacks carry this monitor: none may come after it.
    if (framework_ && devices_)
        for (platform::TouchDevice device : *devices_) {
            services_.devices->unregisterCallback(device, &frameCallback, this);
            services_.devices->stop(device);
        }
}

void MultitouchGestureMonitor::startMonitoring() {
    // The flag is set before loading, so a failed load is not tried again.
    if (started_) return;
    started_ = true;
    if (!services_.devices || !services_.devices->load()) {
        services_.ui.systemLog(unavailableLine);
        return;
    }
    framework_ = true;
    // Watching begins before the first attach, so a device that arrives in between leads to a
    // rescan. It also stays on when no device is found, which lets a later trackpad be picked up.
    watchForDeviceChanges();
    if (attachDevices() < 1) services_.ui.systemLog(unavailableLine);
}

std::int64_t MultitouchGestureMonitor::attachDevices() {
    if (!framework_) return 0;
    platform::TouchDevices& devices = *services_.devices;
    if (devices_)
        for (platform::TouchDevice device : *devices_) {
            // The old devices are let go first, because one that is also in the new list would
            // otherwise be registered twice.
            devices.unregisterCallback(device, &frameCallback, this);
            devices.stop(device);
        }
    auto list = devices.createList();
    if (!list) {
        // The old devices are already stopped; forgetting them keeps the next attach and the
        // destructor from letting them go again.
        devices_.reset();
        return 0;
    }
    devices_ = std::move(list);
    // A fresh recognizer: the gesture in progress gets the ending event a lift would have
    // given it, so that its receiver (a tracked swipe and its covers) never waits for ever.
    std::optional<FourFingerEvent> ending;
    {
        std::lock_guard guard(lock_);
        // The ending event has to be taken before the recognizer is replaced, as its gesture is
        // lost with it. ownedUntil_ is left as it is, so scroll ownership runs out by itself.
        ending = recognizer_.endingEvent();
        recognizer_ = FourFingerRecognizer();
        lastTouchCount_ = 0;
    }
    // Sent after the lock is released, since a receiver that asks ownsHand would otherwise
    // deadlock, and before the new devices are registered, so that it comes ahead of their events.
    if (ending) deliver({*ending});
    for (platform::TouchDevice device : *devices_) {
        // The callback is registered before the device starts, so the first frames have somewhere
        // to go.
        devices.registerCallback(device, &frameCallback, this);
        devices.start(device, 0);
    }
    const auto n = static_cast<std::int64_t>(devices_->size());
    services_.trace.log([n] { return "multitouch devices attached=" + std::to_string(n); });
    return n;
}

void MultitouchGestureMonitor::watchForDeviceChanges() {
    // The monitor holds these subscriptions itself; a strong pointer in their callbacks would form
    // a cycle and it would never be destroyed.
    std::weak_ptr<MultitouchGestureMonitor> weak = weak_from_this();
    deviceWatch_ = services_.devices->watchDevices([weak] {
        if (auto monitor = weak.lock()) monitor->scheduleRescan();
    });
    // No device notices: no wake rescan either.
    if (!deviceWatch_.isActive()) return;
    wakeObserver_ = services_.workspace.observe(platform::SystemEvent::didWake,
                                                [weak](const platform::WorkspaceNote&) {
                                                    if (auto monitor = weak.lock())
                                                        monitor->scheduleRescan();
                                                });
}

void MultitouchGestureMonitor::scheduleRescan() {
    // Notices that come close together share one rescan: with a delay of 1 second, notices at 0.0
    // and 0.4 lead to a single attach at about 1.0.
    if (rescanPending_) return;
    rescanPending_ = true;
    std::weak_ptr<MultitouchGestureMonitor> weak = weak_from_this();
    services_.main.asyncAfter(delayFromSeconds(rescanDelay), [weak] {
        auto monitor = weak.lock();
        if (!monitor) return;
        // Cleared before attaching, so that a notice caused during the attach can schedule another
        // rescan.
        monitor->rescanPending_ = false;
        monitor->attachDevices();
    });
}

std::vector<TouchPoint> MultitouchGestureMonitor::touchesOf(const platform::ContactRecord* records,
                                                            std::int32_t count) {
    std::vector<TouchPoint> touches;
    if (!records || count < 1) return touches;
    bool anyKnown = false;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t state = records[i].state();
        anyKnown = anyKnown || known(state);
        if (touching(state)) touches.push_back({records[i].x(), records[i].y()});
    }
    // The fallback is for frames whose states tell nothing. States 3, 4, 5 give two points; 5, 7
    // give none, as they are known and not touching; 0, 9 give both records.
    if (touches.empty() && !anyKnown)
        for (std::int32_t i = 0; i < count; ++i)
            touches.push_back({records[i].x(), records[i].y()});
    return touches;
}

std::int32_t MultitouchGestureMonitor::frameCallback(void* context,
                                                     const platform::ContactRecord* records,
                                                     std::int32_t count, double timestamp,
                                                     std::int32_t) {
    // The context is the raw pointer given at registration, which is why devices are unregistered
    // before the monitor goes.
    auto* monitor = static_cast<MultitouchGestureMonitor*>(context);
    const std::vector<TouchPoint> touches = touchesOf(records, count);
    if (records && count >= 2)
        monitor->services_.trace.log([&] {
            std::string states;
            for (std::int32_t i = 0; i < count; ++i) {
                if (i) states += ',';
                states += std::to_string(records[i].state());
            }
            return "frame count=" + std::to_string(count) + " states=" + states +
                   " touching=" + std::to_string(touches.size());
        });
    // Frames without touching points are fed as well; they set the touch count to 0 and show the
    // recognizer that the fingers have lifted.
    monitor->process(touches, timestamp);
    return 0;
}

void MultitouchGestureMonitor::process(const std::vector<TouchPoint>& touches, double time) {
    std::vector<FourFingerEvent> events;
    {
        std::lock_guard guard(lock_);
        lastTouchCount_ = static_cast<std::int64_t>(touches.size());
        events = recognizer_.feed(touches, time);
        // Each owned frame moves the limit on. It is taken from the clock and not from the frame's
        // own time, because ownsHandForScroll is given uptime: a last owned frame at 12.0 covers
        // scrolls before 12.3.
        if (recognizer_.ownsHand()) ownedUntil_ = services_.clock.uptimeSeconds() + scrollOwnership;
    }
    if (!events.empty()) deliver(events);
}

void MultitouchGestureMonitor::deliver(const std::vector<FourFingerEvent>& events) {
    services_.trace.log([&] { return "gesture " + describe(events); });
    if (onEvent_)
        for (const FourFingerEvent& event : events) onEvent_(event);
}

bool MultitouchGestureMonitor::ownsHand() const {
    std::lock_guard guard(lock_);
    return recognizer_.ownsHand();
}

bool MultitouchGestureMonitor::ownsHandForScroll(double uptime) const {
    std::lock_guard guard(lock_);
    // Reads the recognizer directly: calling ownsHand here would lock the same non-recursive mutex
    // twice.
    return recognizer_.ownsHand() || uptime < ownedUntil_;
}

double MultitouchGestureMonitor::ownedUntil() const {
    std::lock_guard guard(lock_);
    return ownedUntil_;
}

// Counts the points touchesOf kept, not the records in the frame. It is 0 before the first frame
// and again after a re-attach that found a device list.
std::int64_t MultitouchGestureMonitor::lastTouchCount() const {
    std::lock_guard guard(lock_);
    return lastTouchCount_;
}

}  // namespace orvane
