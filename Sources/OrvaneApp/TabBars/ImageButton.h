#pragma once

#include <functional>
#include <memory>

#include "TabBars/ImageView.h"

namespace orvane {

/// A borderless button that is only its image: a tab's close button. It fires on a release
/// inside after a press on it.
class ImageButton : public ui::View {
  public:
    ImageButton(ui::ViewRect frame, std::function<void()> onClick);

    ImageView& image() { return *image_; }
    bool mouse(const ui::MouseEvent& event) override;
    /// What a click does, as a release inside would run it.
    void performClick() {
        if (onClick_) onClick_();
    }

  private:
    std::shared_ptr<ImageView> image_;
    std::function<void()> onClick_;
    bool pressed_ = false;
};

}  // namespace orvane
