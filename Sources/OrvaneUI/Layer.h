#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Color.h"
#include "Image.h"

namespace orvane::ui {

/// Corners of a layer that its corner radius rounds (the others stay square). Bits as the
/// overlays name them: min-x/min-y is the bottom-left in a y-up view.
namespace Corner {
inline constexpr unsigned minXMinY = 1, maxXMinY = 2, minXMaxY = 4, maxXMaxY = 8, all = 15;
}

enum class ContentsGravity { resize, resizeAspect, resizeAspectFill, center };

struct Shadow {
    Color color = Color::black();
    double opacity = 0;
    double radius = 3;
    double offsetX = 0, offsetY = -3;
    bool operator==(const Shadow&) const = default;
};

/// Scale about the layer's centre, then translation, in the view's drawing units.
struct LayerTransform {
    double scaleX = 1, scaleY = 1;
    double translateX = 0, translateY = 0;
    bool isIdentity() const {
        return scaleX == 1 && scaleY == 1 && translateX == 0 && translateY == 0;
    }
    bool operator==(const LayerTransform&) const = default;
};

/// An alpha ramp laid over the layer's content (a scrolling strip's edge fade): stops of
/// (location 0...1 along the axis, alpha).
struct GradientMask {
    bool horizontal = true;
    std::vector<std::pair<double, double>> stops;
    bool operator==(const GradientMask&) const = default;
};

/// What a view's backing layer draws besides the view itself. Plain data: setting a field
/// through the owning view marks the view for redraw.
struct Layer {
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    unsigned maskedCorners = Corner::all;
    bool masksToBounds = false;
    double borderWidth = 0;
    Color borderColor = Color::black();
    Shadow shadow;
    /// Shown scaled into the bounds by `contentsGravity`; `contentsRect` picks the part of the
    /// picture in unit coordinates.
    SharedImage contents;
    ViewRect contentsRect{0, 0, 1, 1};
    ContentsGravity contentsGravity = ContentsGravity::resize;
    LayerTransform transform;
    /// Higher draws later among siblings; equal keeps subview order.
    double zPosition = 0;
    double opacity = 1;
    std::optional<GradientMask> mask;
    /// Behind-window blur radius. Kept for the Parts that read it back; no backend blurs
    /// what lies behind a window without a compositor, so nothing draws it.
    double backgroundBlurRadius = 0;
};

}  // namespace orvane::ui
