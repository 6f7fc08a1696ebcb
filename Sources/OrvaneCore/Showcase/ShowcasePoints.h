#pragma once

namespace orvane::showcase {

/// Sizes, points and rectangles of a showcase in points, y down from the top-left corner of
/// what the scene draws in.
struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct PointRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    Point centre() const { return {x + width / 2, y + height / 2}; }
    /// A rectangle of `size` centred on `centre`.
    static PointRect centred(Point centre, Size size) {
        return {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height};
    }
    bool operator==(const PointRect&) const = default;
};

}  // namespace orvane::showcase
