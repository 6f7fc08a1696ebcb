#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ContactRecord.h"
#include "Subscription.h"

namespace orvane::platform {

/// A touch device as `TouchDevices` names it; stable while the device stays connected.
using TouchDevice = std::uint64_t;

/// Raw contact frames of the trackpads, at the grain of the system's multitouch framework:
/// load it, list the devices, register a frame callback on each and start it, and later
/// unregister and stop them. Frames reach a callback on the backend's own frame thread (one
/// thread for all devices, so callbacks never overlap); once `unregisterCallback` returns, the
/// callback is not running and is not called again for that device. Device lists, start and
/// stop, and the watch are main-thread calls.
class TouchDevices {
  public:
    /// One frame: its records (null when there are none), their count, the frame's time in
    /// seconds of uptime and its number; the answer is ignored.
    using FrameCallback = std::int32_t (*)(void* context, const ContactRecord* records,
                                           std::int32_t count, double timestamp,
                                           std::int32_t frame);

    virtual ~TouchDevices() = default;

    /// Whether the framework is there; nothing else may be called when it is not.
    virtual bool load() = 0;
    /// The devices now connected; none when the system cannot list them.
    virtual std::optional<std::vector<TouchDevice>> createList() = 0;
    virtual void registerCallback(TouchDevice device, FrameCallback callback, void* context) = 0;
    virtual void unregisterCallback(TouchDevice device, FrameCallback callback, void* context) = 0;
    /// Starts delivering the device's frames (`mode` is always 0).
    virtual void start(TouchDevice device, std::int32_t mode) = 0;
    virtual void stop(TouchDevice device) = 0;
    /// Calls `changed` on the main queue after each arrival or removal of a device, until the
    /// subscription ends; an inactive subscription when arrivals cannot be watched.
    virtual Subscription watchDevices(std::function<void()> changed) = 0;
};

}  // namespace orvane::platform
