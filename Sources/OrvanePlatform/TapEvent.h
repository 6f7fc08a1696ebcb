#pragma once

#include <cstdint>

#include "Geometry.h"
#include "InputEvent.h"

namespace orvane::platform {

/// One event as an event tap sees it, before any application does. Unlike `InputEvent`,
/// `location` is a global point y down from the main display's top-left (the model's
/// space). A notice is no input: it tells the tap's callback that the tap was switched
/// off (its answer is ignored).
struct TapEvent {
    enum class Kind : std::uint8_t { input, disabledByTimeout, disabledByUserInput };

    Kind kind = Kind::input;
    InputEvent::Type type = InputEvent::Type::mouseMoved;
    Point location;
    std::uint32_t modifiers = 0;
    std::uint16_t keyCode = 0;
    int clickCount = 0;
    double deltaX = 0, deltaY = 0;
    /// Scroll events: where the event stands in its scroll sequence (began 1, changed 2,
    /// ended 4, cancelled 8, may begin 128; 0: a plain wheel event) and in the momentum that
    /// follows it (began 1, continue 2, end 3; 0: none).
    std::uint8_t scrollPhase = 0;
    std::uint8_t momentumPhase = 0;
    /// Seconds of uptime.
    double timestamp = 0;
    /// What the poster of a synthetic event put on it (`EventTaps::post`); 0 for the
    /// user's own input. Taps recognise their program's events by it.
    std::int64_t marker = 0;

    bool operator==(const TapEvent&) const = default;
};

}  // namespace orvane::platform
