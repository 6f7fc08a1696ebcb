#pragma once

#include <cstdint>
#include <string>

namespace orvane::ui {

/// A key press or release as the views see it: the key's place on the keyboard as a virtual
/// key code (an ANSI layout's, whatever the user's layout), the text the layout gives it
/// (empty for keys without text) and the modifier flags of the platform's input events.
struct KeyEvent {
    bool down = true;
    std::uint16_t keyCode = 0;
    std::string characters;
    std::uint32_t modifiers = 0;
};

/// The virtual key codes the toolkit's controls act on.
namespace KeyCode {
inline constexpr std::uint16_t a = 0, x = 7, c = 8, v = 9, returnKey = 36, tab = 48, space = 49,
                               backspace = 51, escape = 53, keypadEnter = 76, home = 115,
                               forwardDelete = 117, end = 119, left = 123, right = 124, down = 125,
                               up = 126;
}

}  // namespace orvane::ui
