#pragma once

#include <cstdint>

#include "Geometry.h"

namespace orvane::platform {

/// The pointer and the keyboard's modifier state, read afresh at each call.
class Pointer {
  public:
    virtual ~Pointer() = default;
    /// y up, in the screens' space.
    virtual ScreenPoint location() = 0;
    /// Bit 0 left, 1 right, 2 and up the others.
    virtual std::uint32_t pressedButtons() = 0;
    virtual std::uint32_t modifierFlags() = 0;
};

}  // namespace orvane::platform
