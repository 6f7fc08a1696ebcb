#pragma once

#include <cstdint>

namespace orvane::platform {

/// One key with exactly these modifiers held (`ModifierFlag` bits: shift, control, option,
/// command; caps lock and the like do not count), by virtual key code: the key's place on a
/// US keyboard, whatever the layout.
struct KeyChord {
    std::uint16_t keyCode = 0;
    std::uint32_t modifiers = 0;
    auto operator<=>(const KeyChord&) const = default;
};

}  // namespace orvane::platform
