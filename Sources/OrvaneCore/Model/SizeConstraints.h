#pragma once

#include <optional>
#include <tuple>

#include "Codec/JSONField.h"
#include "Model/Rect.h"

namespace orvane {

/// Size limits of a window, learned from resizes that it did not obey.
struct SizeConstraints {
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;

    bool isEmpty() const { return !minWidth && !minHeight && !maxWidth && !maxHeight; }

    /// The limits after asking for `requested` and getting `actual` (sizes only; each axis
    /// alone; comparisons strict, so a size exactly `tolerance` off counts as obeyed).
    SizeConstraints updated(const Rect& requested, const Rect& actual, double tolerance) const;

    bool operator==(const SizeConstraints&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonGeometryField("minWidth", &SizeConstraints::minWidth),
                          jsonGeometryField("minHeight", &SizeConstraints::minHeight),
                          jsonGeometryField("maxWidth", &SizeConstraints::maxWidth),
                          jsonGeometryField("maxHeight", &SizeConstraints::maxHeight)};
    }
};

}  // namespace orvane
