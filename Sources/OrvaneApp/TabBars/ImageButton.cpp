/*
 * Wraps an image that fills the button and fires on a left release inside, provided the press
 * began here. pressed_ links the two events and is cleared before the click runs.
 */
#include "TabBars/ImageButton.h"

namespace orvane {

ImageButton::ImageButton(ui::ViewRect frame, std::function<void()> onClick)
    : View(frame), onClick_(std::move(onClick)) {
    image_ = std::make_shared<ImageView>(ui::ViewRect{0, 0, frame.width, frame.height});
    image_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    addSubview(image_);
    setAcceptsFirstMouse(true);
}

bool ImageButton::mouse(const ui::MouseEvent& event) {
    if (event.button != 0) return false;
    switch (event.kind) {
        case ui::MouseEvent::Kind::down:
            pressed_ = true;
            return true;
        case ui::MouseEvent::Kind::up: {
            const bool fire = pressed_ && bounds().contains(event.location.x, event.location.y);
            pressed_ = false;
            if (fire) performClick();
            return true;
        }
        default:
            // Other left-button events are taken only while a press is held.
            return pressed_;
    }
}

}  // namespace orvane
