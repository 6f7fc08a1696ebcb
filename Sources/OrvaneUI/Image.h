#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Bitmap.h"
#include "Canvas.h"

namespace orvane::ui {

/// A picture of a size in points: a bitmap of any pixel density, or a handler that draws it
/// on demand at the destination's scale (so it stays sharp on every display). Shared by
/// reference: the same image object may sit in several caches and views.
class Image {
  public:
    /// Draws the image's whole extent into a canvas whose units are the image's points, the
    /// origin at its top-left; false: nothing could be drawn.
    using DrawHandler = std::function<bool(Canvas&)>;

    Image(double width, double height, SharedBitmap bitmap)
        : width_(width), height_(height), bitmap_(std::move(bitmap)) {}
    Image(double width, double height, DrawHandler draw)
        : width_(width), height_(height), draw_(std::move(draw)) {}

    double width() const { return width_; }
    double height() const { return height_; }
    const SharedBitmap& bitmap() const { return bitmap_; }

    /// Drawn in the tint of the control that shows it, from its alpha alone.
    bool isTemplate() const { return template_; }
    void setTemplate(bool on) { template_ = on; }
    const std::optional<std::string>& accessibilityDescription() const { return description_; }
    void setAccessibilityDescription(std::optional<std::string> d) { description_ = std::move(d); }

    /// Draws the image scaled into `rect` of the canvas's current units; false when it drew
    /// nothing.
    bool draw(Canvas& canvas, const ViewRect& rect, double alpha = 1) const;

  private:
    double width_;
    double height_;
    SharedBitmap bitmap_;
    DrawHandler draw_;
    bool template_ = false;
    std::optional<std::string> description_;
};

using SharedImage = std::shared_ptr<Image>;

}  // namespace orvane::ui
