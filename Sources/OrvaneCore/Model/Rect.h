#pragma once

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

    bool operator==(const Rect&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("x", &Rect::x), jsonField("y", &Rect::y),
                          jsonField("width", &Rect::width), jsonField("height", &Rect::height)};
    }
};

}  // namespace orvane
