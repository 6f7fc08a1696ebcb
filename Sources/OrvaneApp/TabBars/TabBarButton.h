#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Color.h"
#include "Concurrency/Scheduler.h"
#include "TabBars/ImageView.h"
#include "TabBars/OverlayServices.h"
#include "View.h"

namespace orvane {

/// The round plate button at either end of a tab bar (new tab, close group). It fires one
/// main-queue turn after a release inside; a hover tint fills the plate while hovered or
/// pressed.
class TabBarButton : public ui::View {
  public:
    TabBarButton(ui::ViewRect frame, OverlayServices& services, std::function<void()> onClick);

    ImageView& image() { return *image_; }
    ui::View& plate() { return *plate_; }
    std::optional<ui::Color> hoverTint;
    bool isHovering() const { return hovering_; }
    bool isPressed() const { return pressed_; }

    void updateLook();
    /// Replaces the tracking areas by one over the bounds.
    void updateTrackingAreas();
    void mouseEntered();
    void mouseExited();
    bool mouse(const ui::MouseEvent& event) override;

  private:
    OverlayServices& services_;
    std::shared_ptr<ImageView> image_;
    std::shared_ptr<ui::View> plate_;
    std::function<void()> onClick_;
    bool hovering_ = false;
    bool pressed_ = false;
};

}  // namespace orvane
