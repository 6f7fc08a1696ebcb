#pragma once

#include <cstdint>
#include <string>

#include "Geometry.h"

namespace orvane::platform {

/// One input event as monitors and windows see it. `location` is y up (screen space), as
/// the mouse location is; event taps, which carry y-down points, convert at their edge.
struct InputEvent {
    /// The numbering of event types whose bit `1 << type` forms a monitor's mask.
    enum class Type : std::uint8_t {
        leftMouseDown = 1,
        leftMouseUp = 2,
        rightMouseDown = 3,
        rightMouseUp = 4,
        mouseMoved = 5,
        leftMouseDragged = 6,
        rightMouseDragged = 7,
        mouseEntered = 8,
        mouseExited = 9,
        keyDown = 10,
        keyUp = 11,
        flagsChanged = 12,
        scrollWheel = 22,
        otherMouseDown = 25,
        otherMouseUp = 26,
        otherMouseDragged = 27
    };

    Type type = Type::mouseMoved;
    ScreenPoint location;
    std::uint32_t modifiers = 0;
    /// The window the event goes to; 0: none of ours.
    WindowNumber window = 0;
    int clickCount = 0;
    std::uint16_t keyCode = 0;
    std::string characters;
    double deltaX = 0, deltaY = 0;
    /// Scroll events: the phases of `TapEvent`.
    std::uint8_t scrollPhase = 0;
    std::uint8_t momentumPhase = 0;
    /// Seconds of uptime.
    double timestamp = 0;

    bool isMouse() const {
        return type != Type::keyDown && type != Type::keyUp && type != Type::flagsChanged;
    }
};

/// Bits of `InputEvent::modifiers` and `Pointer::modifierFlags`.
namespace ModifierFlag {
inline constexpr std::uint32_t capsLock = 1u << 16;
inline constexpr std::uint32_t shift = 1u << 17;
inline constexpr std::uint32_t control = 1u << 18;
inline constexpr std::uint32_t option = 1u << 19;
inline constexpr std::uint32_t command = 1u << 20;
}  // namespace ModifierFlag

using EventMask = std::uint64_t;
constexpr EventMask maskOf(InputEvent::Type type) {
    return EventMask{1} << static_cast<unsigned>(type);
}

}  // namespace orvane::platform
