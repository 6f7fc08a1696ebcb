#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "TouchDevices.h"

namespace orvane::platform {

/// The kernel's touchpads (under any X server, or none): the devices among
/// `<folder>/event*` that `EvdevFrameAssembler::isTouchpad` accepts, read through libevdev,
/// opened read-only and never grabbed (a grab would take the pointer from the X server).
/// One thread reads every started device and the folder's inotify watch; frames go to the
/// callbacks there, with CLOCK_MONOTONIC times. A touchpad that cannot be opened for lack
/// of permission is named once on standard error. The X server's own gesture events carry
/// its driver's recognition, not contact frames, so they are not read.
class EvdevTouchDevices final : public TouchDevices {
  public:
    explicit EvdevTouchDevices(Scheduler& main, std::string folder = "/dev/input",
                               std::string sysfsFolder = "/sys/class/input");
    ~EvdevTouchDevices() override;
    EvdevTouchDevices(const EvdevTouchDevices&) = delete;
    EvdevTouchDevices& operator=(const EvdevTouchDevices&) = delete;

    /// Whether the device folder exists.
    bool load() override;
    std::optional<std::vector<TouchDevice>> createList() override;
    void registerCallback(TouchDevice device, FrameCallback callback, void* context) override;
    void unregisterCallback(TouchDevice device, FrameCallback callback, void* context) override;
    void start(TouchDevice device, std::int32_t mode) override;
    void stop(TouchDevice device) override;
    Subscription watchDevices(std::function<void()> changed) override;

  private:
    struct Device;
    void ensureThread();
    void wake();
    void loop();
    void readDevice(Device& device);
    void reportUnreadable(const std::string& path, int error);

    Scheduler& main_;
    const std::string folder_;
    const std::string sysfsFolder_;

    /// Devices, callbacks and watchers; held while a frame is handed to its callbacks.
    std::mutex mutex_;
    std::map<TouchDevice, std::unique_ptr<Device>> devices_;
    TouchDevice nextDevice_ = 1;
    std::map<std::uint64_t, std::function<void()>> watchers_;
    std::uint64_t nextWatcher_ = 1;
    int inotify_ = -1;
    /// Paths already named as unreadable.
    std::set<std::string> reported_;

    int wakeFD_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace orvane::platform
