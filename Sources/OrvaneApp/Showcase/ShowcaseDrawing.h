#pragma once

#include <algorithm>

#include "Canvas.h"
#include "Color.h"
#include "Showcase/ShowcasePoints.h"
#include "Showcase/SystemTint.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::showcase {

/// What every showcase view draws with: the canvas (in points, y down), the theme for the
/// appearance and named colours, and the text system. The caller keeps all three alive.
struct ShowcaseDrawing {
    ui::Canvas& canvas;
    const ui::Theme& theme;
    ui::TextSystem& text;

    bool dark() const { return theme.appearance() == ui::Appearance::dark; }
    /// A named system colour for the appearance; the theme's, or our own stand-in for a name
    /// the theme does not hold.
    ui::Color tint(SystemTint tint) const;
    /// Black in the light appearance, white in the dark one.
    ui::Color primary(double opacity = 1) const;
    /// The accent colour (blue where the system gives none).
    ui::Color accent(double opacity = 1) const;
    ui::Color secondary() const;
};

inline ui::ViewRect viewRect(const PointRect& r) {
    return {r.x, r.y, r.width, r.height};
}

/// Strokes a line `width` wide just inside the edge of the continuous rounded rectangle
/// `rect`: its outline inset by half the line. A stroke clipped to the shape lies there too,
/// but clipping to a rounded outline makes a mask of the whole shape at every stroke.
inline void strokeInside(ui::Canvas& canvas, const ui::ViewRect& rect, double radius, double width,
                         const ui::Color& color) {
    const double half = width / 2;
    canvas.continuousRoundedRectPath(
        {rect.x + half, rect.y + half, std::max(0.0, rect.width - width),
         std::max(0.0, rect.height - width)},
        std::max(0.0, radius - half));
    canvas.strokePath(width, color);
}

/// Scales the canvas by `scale` about `centre`.
inline void scaleAbout(ui::Canvas& canvas, Point centre, double scale) {
    canvas.translate(centre.x, centre.y);
    canvas.scale(scale, scale);
    canvas.translate(-centre.x, -centre.y);
}

}  // namespace orvane::showcase
