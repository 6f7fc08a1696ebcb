#pragma once

#include "Model/Rect.h"

namespace orvane {

/// A display's visible frame (its bounds less the menu bar and the Dock) in the space of
/// its bounds.
struct VisibleFrame {
    /// `bounds` is in the system's space (y down); `screen` and `visible` are the platform's
    /// full and visible frames of the same screen in its own space (y up). When the insets do
    /// not fit inside the bounds, the bounds come back unchanged.
    static Rect from(const Rect& bounds, const Rect& screen, const Rect& visible);
};

}  // namespace orvane
