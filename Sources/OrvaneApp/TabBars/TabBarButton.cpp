/*
 * Draws a button as a plate view under an image view and turns mouse events into two flags,
 * hovering and pressed. Each flag change goes through updateLook, which derives both colours from
 * the flags and the optional hover tint, so a caller that sets the tint must call updateLook
 * itself to have it considered at once.
 */
#include "TabBars/TabBarButton.h"

namespace orvane {

TabBarButton::TabBarButton(ui::ViewRect frame, OverlayServices& services,
                           std::function<void()> onClick)
    : View(frame), services_(services), onClick_(std::move(onClick)) {
    plate_ = std::make_shared<ui::View>();
    image_ = std::make_shared<ImageView>();
    addSubview(plate_);
    addSubview(image_);
    setAcceptsFirstMouse(true);
    updateTrackingAreas();
}

void TabBarButton::updateTrackingAreas() {
    trackingAreas().clear();
    trackingAreas().push_back({bounds(), true, {}});
}

void TabBarButton::updateLook() {
    ui::Color plateColor, imageTint;
    if (hoverTint && (hovering_ || pressed_)) {
        plateColor = hoverTint->withAlpha(pressed_ ? 1 : 0.85);
        imageTint = ui::Color::white();
    } else {
        // Without a hover tint the plate's alpha is 0.2 pressed, 0.12 hovered and 0.05 at rest.
        // With one, this branch is reached only at rest, so it gives 0.05.
        const double alpha = (!hoverTint && pressed_) ? 0.2 : hovering_ ? 0.12 : 0.05;
        plateColor = services_.color("labelColor", alpha);
        imageTint = services_.color("labelColor", hovering_ ? 1 : 0.72);
    }
    plate_->updateLayer([&](ui::Layer& layer) { layer.backgroundColor = plateColor; });
    image_->setTint(imageTint);
}

void TabBarButton::mouseEntered() {
    hovering_ = true;
    updateLook();
}

void TabBarButton::mouseExited() {
    hovering_ = false;
    updateLook();
}

bool TabBarButton::mouse(const ui::MouseEvent& event) {
    if (event.button != 0) return false;
    switch (event.kind) {
        case ui::MouseEvent::Kind::entered:
            mouseEntered();
            return true;
        case ui::MouseEvent::Kind::exited:
            mouseExited();
            return true;
        case ui::MouseEvent::Kind::down:
            pressed_ = true;
            updateLook();
            return true;
        case ui::MouseEvent::Kind::up: {
            // A release outside the bounds still clears the pressed look but queues no click.
            const bool inside = bounds().contains(event.location.x, event.location.y);
            pressed_ = false;
            updateLook();
            if (inside && onClick_) services_.runtime.mainQueue().async(onClick_);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace orvane
