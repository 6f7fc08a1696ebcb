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

/// Scales the canvas by `scale` about `centre`.
inline void scaleAbout(ui::Canvas& canvas, Point centre, double scale) {
    canvas.translate(centre.x, centre.y);
    canvas.scale(scale, scale);
    canvas.translate(-centre.x, -centre.y);
}

}  // namespace orvane::showcase
