#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Color.h"
#include "Theme.h"

namespace orvane::ui {

/// A colour as views name it: a fixed colour, the adaptive primary foreground, or a named
/// colour of the theme (secondary text, the system tints), each at an opacity. Resolved at
/// drawing time against the theme and the node's colour scheme, so one body draws both
/// appearances.
struct Paint {
    enum class Source { fixed, primary, named };
    Source source = Source::primary;
    Color color;
    std::string name;
    double opacity = 1;

    static Paint fixed(Color color) { return {Source::fixed, color, {}, 1}; }
    static Paint primary(double opacity = 1) { return {Source::primary, {}, {}, opacity}; }
    /// The system's secondary foreground style.
    static Paint secondary(double opacity = 1) { return named("secondaryLabelColor", opacity); }
    static Paint named(std::string name, double opacity = 1) {
        return {Source::named, {}, std::move(name), opacity};
    }
    Paint withOpacity(double factor) const {
        Paint paint = *this;
        paint.opacity *= factor;
        return paint;
    }

    /// The colour in `appearance`; an unknown name is the primary colour.
    Color resolve(const Theme& theme, Appearance appearance) const {
        Color base;
        switch (source) {
            case Source::fixed:
                base = color;
                break;
            case Source::named:
                if (auto found = theme.color(name, appearance)) {
                    base = *found;
                    break;
                }
                [[fallthrough]];
            case Source::primary:
                base = appearance == Appearance::dark ? Color::white() : Color::black();
                break;
        }
        return base.withAlpha(base.alpha * opacity);
    }
    bool operator==(const Paint&) const = default;
};

/// A linear gradient between two unit points of the shape's rectangle (0, 0 top-left).
struct LinearGradient {
    struct Stop {
        double offset = 0;
        Paint paint;
        bool operator==(const Stop&) const = default;
    };
    std::vector<Stop> stops;
    double startX = 0.5, startY = 0;
    double endX = 0.5, endY = 1;
    bool operator==(const LinearGradient&) const = default;

    /// Top to bottom, `top` to `bottom`.
    static LinearGradient vertical(Paint top, Paint bottom) {
        return {{{0, std::move(top)}, {1, std::move(bottom)}}};
    }
};

}  // namespace orvane::ui
