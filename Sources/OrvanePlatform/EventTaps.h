#pragma once

#include <memory>

#include "EventTap.h"

namespace orvane::platform {

/// Session event taps: callbacks that see input before every application and may pass,
/// drop or replace each event (`EventTap`), and posting synthetic events with a marker that
/// taps can recognise. Taps run in chain order; a tap placed at the head goes before those
/// already there.
class EventTaps {
  public:
    virtual ~EventTaps() = default;
    /// A new enabled tap over the event types of `mask`; null when the system refuses one
    /// (then nothing was changed).
    virtual std::shared_ptr<EventTap> createTap(TapPlacement placement, EventMask mask,
                                                EventTap::Callback callback) = 0;
    /// Posts a synthetic event as if the user gave it; taps see `event.marker` on it.
    /// False when it could not be posted.
    virtual bool post(const TapEvent& event) = 0;
};

}  // namespace orvane::platform
