#pragma once

#include <cmath>
#include <tuple>

#include "Codec/JSONField.h"

namespace orvane {

/// A rectangle in points in the global display space: origin at the top-left corner of the
/// main display, y growing downward; (x, y) is the top-left corner.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }

    /// A rectangle of the given size centred in `container`, its origin rounded to whole
    /// points (halves away from zero); the size is kept as given.
    static Rect centered(double width, double height, const Rect& container) {
        return Rect{std::round(container.x + (container.width - width) * 0.5),
                    std::round(container.y + (container.height - height) * 0.5), width, height};
    }

    /// Every edge coordinate and both sizes differ from `other`'s by at most `tolerance`.
    bool isWithin(const Rect& other, double tolerance) const {
        return std::abs(x - other.x) <= tolerance && std::abs(y - other.y) <= tolerance &&
               std::abs(width - other.width) <= tolerance &&
               std::abs(height - other.height) <= tolerance;
    }

    bool operator==(const Rect&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonGeometryField("x", &Rect::x), jsonGeometryField("y", &Rect::y),
                          jsonGeometryField("width", &Rect::width),
                          jsonGeometryField("height", &Rect::height)};
    }
};

}  // namespace orvane
