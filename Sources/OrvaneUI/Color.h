#pragma once

namespace orvane::ui {

/// A colour in sRGB components 0...1, not premultiplied.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool operator==(const Color&) const = default;

    static Color white(double a = 1) { return {1, 1, 1, a}; }
    static Color black(double a = 1) { return {0, 0, 0, a}; }
    static Color clear() { return {0, 0, 0, 0}; }
    /// The system's blue: the default accent, and what overlays fall back to without one.
    static constexpr Color systemBlue() { return {0, 0.478, 1, 1}; }
};

}  // namespace orvane::ui
