#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "Bitmap.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The last picture of one scene, kept so that drawing the scene again at the same loop time
/// (the host drawing a page again around a showcase that has not moved on) copies its pixels
/// instead of drawing the scene. The picture is made in device pixels at the canvas's scale
/// and at the fraction of a pixel the bounds start at, so it lands on the pixels a direct
/// drawing would; it is drawn afresh when the time, the bounds' size, the scale, that
/// fraction, the appearance or any colour the scenes take from the theme changes. A canvas
/// that is turned or scaled unevenly draws the scene directly. The scene must draw nothing
/// but what those inputs give. Main thread only.
class ShowcasePicture {
  public:
    /// Draws one picture of the scene at loop time t in `bounds`.
    using Scene = std::function<void(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t)>;

    void draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t, const Scene& scene);
    /// How many times the scene was drawn (for tests).
    std::size_t drawn() const { return drawn_; }

  private:
    struct Key {
        double t = 0;
        double width = 0, height = 0;
        double scale = 0;
        double offsetX = 0, offsetY = 0;
        bool dark = false;
        /// Every system tint, the accent and the secondary colour, in that order.
        std::array<ui::Color, 13> colours;
        bool operator==(const Key&) const = default;
    };

    std::optional<Key> key_;
    ui::Bitmap picture_;
    std::size_t drawn_ = 0;
};

}  // namespace orvane::showcase
