#pragma once

#include <optional>

#include "Image.h"
#include "View.h"

namespace orvane {

/// Shows an image centred in its bounds: at its own size, scaled down proportionally when
/// it does not fit (or up as well when asked). A template image is drawn in the tint.
class ImageView : public ui::View {
  public:
    explicit ImageView(ui::ViewRect frame = {}, ui::SharedImage image = nullptr)
        : View(frame), image_(std::move(image)) {
        setIgnoresHits(true);
    }

    const ui::SharedImage& image() const { return image_; }
    void setImage(ui::SharedImage image);
    const std::optional<ui::Color>& tint() const { return tint_; }
    void setTint(std::optional<ui::Color> tint);
    void setScalesUp(bool up) { scalesUp_ = up; }
    /// Where the image is drawn in the bounds (y down from the top-left).
    ui::ViewRect imageRect() const;

    void draw(ui::Canvas& canvas) override;

  private:
    ui::SharedImage image_;
    std::optional<ui::Color> tint_;
    bool scalesUp_ = false;
};

}  // namespace orvane
