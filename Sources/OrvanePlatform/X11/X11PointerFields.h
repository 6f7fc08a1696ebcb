#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "InputEvent.h"

namespace orvane::platform::x11 {

/// Our modifier flags from a core event's state (Alt is option, Super is command).
inline std::uint32_t modifiersOf(std::uint16_t state) {
    std::uint32_t flags = 0;
    if (state & XCB_MOD_MASK_SHIFT) flags |= ModifierFlag::shift;
    if (state & XCB_MOD_MASK_LOCK) flags |= ModifierFlag::capsLock;
    if (state & XCB_MOD_MASK_CONTROL) flags |= ModifierFlag::control;
    if (state & XCB_MOD_MASK_1) flags |= ModifierFlag::option;
    if (state & XCB_MOD_MASK_4) flags |= ModifierFlag::command;
    return flags;
}

/// A press or release of an X button: 1 left, 3 right, the others "other".
inline InputEvent::Type pressType(std::uint32_t button, bool down) {
    using Type = InputEvent::Type;
    if (button == 1) return down ? Type::leftMouseDown : Type::leftMouseUp;
    if (button == 3) return down ? Type::rightMouseDown : Type::rightMouseUp;
    return down ? Type::otherMouseDown : Type::otherMouseUp;
}

/// A move with the buttons of `state` down.
inline InputEvent::Type motionType(std::uint16_t state) {
    using Type = InputEvent::Type;
    if (state & XCB_BUTTON_MASK_1) return Type::leftMouseDragged;
    if (state & XCB_BUTTON_MASK_3) return Type::rightMouseDragged;
    if (state & (XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5))
        return Type::otherMouseDragged;
    return Type::mouseMoved;
}

}  // namespace orvane::platform::x11
