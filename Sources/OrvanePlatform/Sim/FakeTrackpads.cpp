/*
 * Keeps a table of invented touch devices, logs the calls made on them, and turns each hand-sent
 * frame into direct calls of the registered callbacks. Adding or removing a device posts the
 * watchers to the main scheduler. One mutex guards all the state and is released before any
 * callback or post, because the mutex is not recursive and callbacks may call back into this
 * object.
 */
#include "FakeTrackpads.h"

#include <algorithm>
#include <memory>

namespace orvane::platform {

bool FakeTrackpads::load() {
    std::lock_guard lock(mutex_);
    return !missing_;
}

std::optional<std::vector<TouchDevice>> FakeTrackpads::createList() {
    std::lock_guard lock(mutex_);
    calls_.push_back("createList");
    // The log entry above is made even then. No list at all differs from an empty list, which
    // means that no device is present.
    if (listNone_) return std::nullopt;
    std::vector<TouchDevice> list;
    for (const auto& [id, device] : devices_) list.push_back(id);
    return list;
}

void FakeTrackpads::registerCallback(TouchDevice device, FrameCallback callback, void* context) {
    std::lock_guard lock(mutex_);
    // Logged even for an unknown device, which is otherwise ignored. Registering the same pair
    // twice keeps two entries, so each frame reaches it twice.
    calls_.push_back("register " + std::to_string(device));
    if (auto found = devices_.find(device); found != devices_.end())
        found->second.registrations.push_back({callback, context});
}

void FakeTrackpads::unregisterCallback(TouchDevice device, FrameCallback callback, void* context) {
    std::lock_guard lock(mutex_);
    calls_.push_back("unregister " + std::to_string(device));
    if (auto found = devices_.find(device); found != devices_.end())
        std::erase_if(found->second.registrations, [&](const Registration& r) {
            // Both must match, and all matching entries go at once, so one call undoes a double
            // registration.
            return r.callback == callback && r.context == context;
        });
}

void FakeTrackpads::start(TouchDevice device, std::int32_t mode) {
    std::lock_guard lock(mutex_);
    calls_.push_back("start " + std::to_string(device) + " " + std::to_string(mode));
    if (auto found = devices_.find(device); found != devices_.end()) found->second.started = true;
}

void FakeTrackpads::stop(TouchDevice device) {
    std::lock_guard lock(mutex_);
    calls_.push_back("stop " + std::to_string(device));
    // Registrations and the frame counter survive a stop, so a later start carries on with both.
    if (auto found = devices_.find(device); found != devices_.end()) found->second.started = false;
}

Subscription FakeTrackpads::watchDevices(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextWatch_++;
    watchers_.emplace(id, std::move(changed));
    // The subscription refers to this object, which must outlive it. Cancelling does not recall
    // notices already posted, since those hold their own copy of the watcher.
    return Subscription([this, id] {
        std::lock_guard lock(mutex_);
        watchers_.erase(id);
    });
}

TouchDevice FakeTrackpads::addDevice() {
    TouchDevice id;
    {
        std::lock_guard lock(mutex_);
        // Numbers are not reused: after device 1 is removed, the next one added is 2.
        id = nextDevice_++;
        devices_.emplace(id, Device{});
    }
    // Called once the lock is released, because notify takes the same mutex.
    notify();
    return id;
}

void FakeTrackpads::removeDevice(TouchDevice device) {
    {
        std::lock_guard lock(mutex_);
        // The registrations go with the device. Watchers are notified even if the device was
        // unknown.
        devices_.erase(device);
    }
    notify();
}

void FakeTrackpads::notify() {
    std::vector<std::function<void()>> watchers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, watcher] : watchers_) watchers.push_back(watcher);
    }
    for (auto& watcher : watchers) main_.async(watcher);
}

void FakeTrackpads::setFrameworkMissing(bool missing) {
    std::lock_guard lock(mutex_);
    missing_ = missing;
}

void FakeTrackpads::setListAnswersNone(bool none) {
    std::lock_guard lock(mutex_);
    listNone_ = none;
}

void FakeTrackpads::sendFrame(TouchDevice device, const std::vector<ContactRecord>& records,
                              double t) {
    std::vector<Registration> targets;
    std::int32_t frame = 0;
    {
        std::lock_guard lock(mutex_);
        auto found = devices_.find(device);
        if (found == devices_.end() || !found->second.started) return;
        // Calling from a copy lets a callback unregister itself or others mid-frame; entries
        // removed that way still get this frame.
        targets = found->second.registrations;
        // Numbers start at 0 for each device and advance even with no callback registered, but a
        // frame for a stopped device returns above and uses none.
        frame = found->second.frames++;
    }
    // Chosen explicitly, because data() of an empty vector need not be null.
    const ContactRecord* data = records.empty() ? nullptr : records.data();
    for (const Registration& r : targets)
        r.callback(r.context, data, static_cast<std::int32_t>(records.size()), t, frame);
}

void FakeTrackpads::sendTouches(TouchDevice device, const std::vector<TouchPoint>& touches,
                                double t) {
    sendFrame(device, records(touches), t);
}

std::vector<ContactRecord> FakeTrackpads::records(const std::vector<TouchPoint>& touches,
                                                  std::int32_t state) {
    std::vector<ContactRecord> records;
    for (const TouchPoint& touch : touches)
        records.push_back(ContactRecord::make(state, touch.x, touch.y));
    return records;
}

std::vector<std::string> FakeTrackpads::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void FakeTrackpads::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

bool FakeTrackpads::isStarted(TouchDevice device) const {
    std::lock_guard lock(mutex_);
    auto found = devices_.find(device);
    // A removed device reads as not started, like one that was never added.
    return found != devices_.end() && found->second.started;
}

std::size_t FakeTrackpads::callbackCount(TouchDevice device) const {
    std::lock_guard lock(mutex_);
    auto found = devices_.find(device);
    return found == devices_.end() ? 0 : found->second.registrations.size();
}

}  // namespace orvane::platform
