/*
 * Keeps the last known state of each multitouch slot and turns it into a list of contacts whenever
 * the device reports a complete update. The slots are first filled from the device's current
 * state, then feed applies one event at a time in the order received. Position and tracking events
 * change the current slot only, so a frame also carries the fingers that did not move.
 */
#include "EvdevFrameAssembler.h"

#include <linux/input.h>

namespace orvane::platform {

namespace {

constexpr int minimumSlots = 4;

float normalised(int value, int minimum, int maximum) {
    // The maximum must be greater than the minimum, which isTouchpad checks. In a range of 0 to
    // 1000, 250 gives 0.25, which feed turns into 0.75 for y. Values outside the range are not
    // clamped.
    return static_cast<float>(static_cast<double>(value - minimum) / (maximum - minimum));
}

}  // namespace

bool EvdevFrameAssembler::isTouchpad(const EvdevDeviceFacts& facts) {
    return facts.pointer && !facts.direct && facts.hasPositionX && facts.hasPositionY &&
           facts.slotCount >= minimumSlots && facts.maximumX > facts.minimumX &&
           facts.maximumY > facts.minimumY;
}

EvdevFrameAssembler::EvdevFrameAssembler(const EvdevDeviceFacts& facts)
    : facts_(facts), slots_(static_cast<std::size_t>(facts.slotCount > 0 ? facts.slotCount : 0)) {
    frame_.reserve(slots_.size());
}

void EvdevFrameAssembler::setCurrentSlot(int slot) {
    current_ = slot;
}

void EvdevFrameAssembler::setSlot(int slot, int trackingID, int x, int y) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return;
    slots_[static_cast<std::size_t>(slot)] = {trackingID, x, y};
}

bool EvdevFrameAssembler::feed(const EvdevEvent& event) {
    if (event.type == EV_SYN) {
        if (event.code != SYN_REPORT) return false;
        // The same vector is refilled for each frame, so a reference from frame() shows the new
        // contents after the next report.
        frame_.clear();
        for (const Slot& slot : slots_) {
            // A negative tracking id marks a slot with no finger on it.
            if (slot.trackingID < 0) continue;
            frame_.push_back(
                ContactRecord::make(4, normalised(slot.x, facts_.minimumX, facts_.maximumX),
                                    1 - normalised(slot.y, facts_.minimumY, facts_.maximumY)));
        }
        frameTime_ = event.time;
        return true;
    }
    if (event.type != EV_ABS) return false;
    if (event.code == ABS_MT_SLOT) {
        current_ = event.value;
        return false;
    }
    // The slot number is stored unchecked, so this test makes events for a slot outside the table
    // be ignored until a valid slot is selected.
    if (current_ < 0 || static_cast<std::size_t>(current_) >= slots_.size()) return false;
    Slot& slot = slots_[static_cast<std::size_t>(current_)];
    switch (event.code) {
        case ABS_MT_TRACKING_ID:
            slot.trackingID = event.value;
            break;
        case ABS_MT_POSITION_X:
            slot.x = event.value;
            break;
        case ABS_MT_POSITION_Y:
            slot.y = event.value;
            break;
        default:
            break;
    }
    return false;
}

}  // namespace orvane::platform
