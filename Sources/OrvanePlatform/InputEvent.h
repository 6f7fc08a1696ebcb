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

/// The device-dependent bits of `InputEvent::modifiers` in a flag change: which of the left
/// and right keys of a kind is down, beside the device-independent `ModifierFlag` bits.
namespace DeviceModifier {
inline constexpr std::uint32_t leftControl = 0x1;
inline constexpr std::uint32_t leftShift = 0x2;
inline constexpr std::uint32_t rightShift = 0x4;
inline constexpr std::uint32_t leftCommand = 0x8;
inline constexpr std::uint32_t rightCommand = 0x10;
inline constexpr std::uint32_t leftOption = 0x20;
inline constexpr std::uint32_t rightOption = 0x40;
inline constexpr std::uint32_t rightControl = 0x2000;
inline constexpr std::uint32_t all = 0x207F;

/// The bit of a modifier key by its virtual key code (54 to 62, caps lock aside); 0 for
/// any other key.
constexpr std::uint32_t ofKey(std::uint16_t keyCode) {
    switch (keyCode) {
        case 54:
            return rightCommand;
        case 55:
            return leftCommand;
        case 56:
            return leftShift;
        case 58:
            return leftOption;
        case 59:
            return leftControl;
        case 60:
            return rightShift;
        case 61:
            return rightOption;
        case 62:
            return rightControl;
        default:
            return 0;
    }
}

/// The device-independent flags the held device bits make.
constexpr std::uint32_t flagsOf(std::uint32_t held) {
    std::uint32_t flags = 0;
    if (held & (leftShift | rightShift)) flags |= ModifierFlag::shift;
    if (held & (leftControl | rightControl)) flags |= ModifierFlag::control;
    if (held & (leftOption | rightOption)) flags |= ModifierFlag::option;
    if (held & (leftCommand | rightCommand)) flags |= ModifierFlag::command;
    return flags;
}
}  // namespace DeviceModifier

using EventMask = std::uint64_t;
constexpr EventMask maskOf(InputEvent::Type type) {
    return EventMask{1} << static_cast<unsigned>(type);
}

}  // namespace orvane::platform
