#pragma once

#include <cstdint>
#include <vector>

#include "ContactRecord.h"

namespace orvane::platform {

/// What the kernel tells about one input device, as far as choosing touchpads goes.
struct EvdevDeviceFacts {
    bool pointer = false;  ///< INPUT_PROP_POINTER: moves a pointer (a touchpad)
    bool direct = false;   ///< INPUT_PROP_DIRECT: touches a screen
    bool hasPositionX = false, hasPositionY = false;
    int slotCount = 0;  ///< multitouch slots (ABS_MT_SLOT's maximum + 1); 0: none
    int minimumX = 0, maximumX = 0, minimumY = 0, maximumY = 0;
};

/// One event of a device as the kernel gives it, its time in seconds of CLOCK_MONOTONIC.
struct EvdevEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
    double time = 0;
};

/// Turns a touchpad's multitouch events (protocol B: slots with tracking ids) into contact
/// frames: each SYN_REPORT is one frame holding every slot that has a tracking id, in slot
/// order, as a record of state 4 with x = (x - min) / (max - min) and y = 1 - (y - min) /
/// (max - min), since frames grow upwards and the device's y grows down. A SYN_DROPPED
/// needs no handling here: the resynchronising events that follow it (libevdev's sync mode)
/// set the slots anew and end with the SYN_REPORT of the true state. Pure.
class EvdevFrameAssembler {
  public:
    /// Whether a device is a touchpad that can carry a four-finger hand: a pointer, not a
    /// touch screen, with four or more slots and non-empty position ranges.
    static bool isTouchpad(const EvdevDeviceFacts& facts);

    explicit EvdevFrameAssembler(const EvdevDeviceFacts& facts);

    /// The state the device was opened in.
    void setCurrentSlot(int slot);
    void setSlot(int slot, int trackingID, int x, int y);

    /// True when `event` completed a frame; `frame()` and `frameTime()` then hold it.
    bool feed(const EvdevEvent& event);
    const std::vector<ContactRecord>& frame() const { return frame_; }
    double frameTime() const { return frameTime_; }

  private:
    struct Slot {
        int trackingID = -1;
        int x = 0, y = 0;
    };

    EvdevDeviceFacts facts_;
    std::vector<Slot> slots_;
    int current_ = 0;
    std::vector<ContactRecord> frame_;
    double frameTime_ = 0;
};

}  // namespace orvane::platform
