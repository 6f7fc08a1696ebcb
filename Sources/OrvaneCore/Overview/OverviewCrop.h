#pragma once

#include <optional>

#include "Model/Rect.h"

namespace orvane {

/// The whole-pixel block of a picture to keep so that a rectangle of it (in fractions of the
/// picture, y from the top) survives, and where that rectangle lies inside the block.
struct OverviewCrop {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    /// The requested rectangle in fractions of the block: what a layer showing the block
    /// must pick to show exactly the requested part.
    Rect contentsRect;

    /// None when the picture or the rectangle is empty, the rectangle leaves the unit
    /// square, or the block would keep more than three quarters of the picture's pixels
    /// (not worth a copy).
    static std::optional<OverviewCrop> make(const Rect& rect, int width, int height);

    bool operator==(const OverviewCrop&) const = default;
};

}  // namespace orvane
