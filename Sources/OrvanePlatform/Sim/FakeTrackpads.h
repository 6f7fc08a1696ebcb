#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "Gestures/TouchPoint.h"
#include "TouchDevices.h"

namespace orvane::platform {

/// Trackpads for tests: devices that come and go, a framework that may be missing, a list
/// that may answer none, and frames sent by hand on the calling thread to every callback
/// registered on a started device. Arrival and removal notices go to the main queue given.
/// Every call is logged ("createList", "register 1", "start 1 0", "unregister 1", "stop 1").
class FakeTrackpads final : public TouchDevices {
  public:
    explicit FakeTrackpads(Scheduler& main) : main_(main) {}

    bool load() override;
    std::optional<std::vector<TouchDevice>> createList() override;
    void registerCallback(TouchDevice device, FrameCallback callback, void* context) override;
    void unregisterCallback(TouchDevice device, FrameCallback callback, void* context) override;
    void start(TouchDevice device, std::int32_t mode) override;
    void stop(TouchDevice device) override;
    Subscription watchDevices(std::function<void()> changed) override;

    // ---- Scripting
    TouchDevice addDevice();
    void removeDevice(TouchDevice device);
    void setFrameworkMissing(bool missing);
    void setListAnswersNone(bool none);
    /// One frame of `records` (none: a null record pointer) at time `t`, on this thread.
    void sendFrame(TouchDevice device, const std::vector<ContactRecord>& records, double t);
    /// The same with every touch as a record in state 4.
    void sendTouches(TouchDevice device, const std::vector<TouchPoint>& touches, double t);
    static std::vector<ContactRecord> records(const std::vector<TouchPoint>& touches,
                                              std::int32_t state = 4);

    // ---- Inspection
    std::vector<std::string> calls() const;
    void clearCalls();
    bool isStarted(TouchDevice device) const;
    std::size_t callbackCount(TouchDevice device) const;

  private:
    struct Registration {
        FrameCallback callback;
        void* context;
    };
    struct Device {
        bool started = false;
        std::vector<Registration> registrations;
        std::int32_t frames = 0;
    };
    void notify();

    Scheduler& main_;
    mutable std::mutex mutex_;
    std::map<TouchDevice, Device> devices_;
    TouchDevice nextDevice_ = 1;
    bool missing_ = false;
    bool listNone_ = false;
    std::vector<std::string> calls_;
    std::uint64_t nextWatch_ = 1;
    std::map<std::uint64_t, std::function<void()>> watchers_;
};

}  // namespace orvane::platform
