/*
 * Measures, draws and tracks a pill-shaped text button. One font serves both measuring and
 * drawing, so a frame from fittingSize suits the label built in the constructor. A left press arms
 * the button and a release inside its bounds runs the action.
 */
#include "TabBars/FirstClickButton.h"

namespace orvane {

namespace {

const ui::Font buttonFont{"DejaVu Sans", 13, 400};

}  // namespace

ui::TextSize FirstClickButton::fittingSize(OverlayServices& services, const std::string& title) {
    const ui::TextSize text = services.text->measure(title, buttonFont);
    // Adds 16 pt on each side at a fixed height: text 60 wide gives 92 by 28.
    return {text.width + 32, 28};
}

FirstClickButton::FirstClickButton(ui::ViewRect frame, OverlayServices& services, std::string title,
                                   std::function<void()> action)
    : View(frame), title_(std::move(title)), action_(std::move(action)) {
    setAcceptsFirstMouse(true);
    updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = services.color("controlBackgroundColor");
        // Half the height makes the ends fully round.
        layer.cornerRadius = frame.height * 0.5;
        layer.borderWidth = 0.5;
        layer.borderColor = services.color("labelColor", 0.2);
    });
    const ui::TextSize text = services.text->measure(title_, buttonFont);
    auto label = std::make_shared<TextLabel>(
        ui::ViewRect{0, (frame.height - text.height) * 0.5, frame.width, text.height},
        *services.text);
    label->setText(title_);
    label->setFont(buttonFont);
    label->setTextColor(services.color("labelColor"));
    label->setAlignment(TextLabel::Alignment::centre);
    addSubview(label);
}

bool FirstClickButton::mouse(const ui::MouseEvent& event) {
    if (event.button != 0) return false;
    if (event.kind == ui::MouseEvent::Kind::down) {
        pressed_ = true;
        return true;
    }
    if (event.kind == ui::MouseEvent::Kind::up) {
        // A release outside, or one whose press began elsewhere, is still taken but does not fire.
        // The armed state is cleared before the action runs.
        const bool fire = pressed_ && bounds().contains(event.location.x, event.location.y);
        pressed_ = false;
        if (fire) performClick();
        return true;
    }
    return false;
}

}  // namespace orvane
