#pragma once

#include "EventTaps.h"

namespace orvane::platform {

/// Event taps where there is no input to tap: every tap is refused and nothing is posted.
class NullEventTaps final : public EventTaps {
  public:
    std::shared_ptr<EventTap> createTap(TapPlacement, EventMask, EventTap::Callback) override {
        return nullptr;
    }
    bool post(const TapEvent&) override { return false; }
};

}  // namespace orvane::platform
