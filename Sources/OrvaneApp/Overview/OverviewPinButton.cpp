/*
 * Shows a pin icon on a rounded fill whose look follows three flags. Pinned and pointer-over
 * repaint icon, fill and border at once through `redraw`, while shown fades the opacity of the
 * whole layer, which starts at 0. A setter called with the value it already has does nothing.
 */
#include "Overview/OverviewPinButton.h"

namespace orvane {

OverviewPinButton::OverviewPinButton(ui::ViewRect frame, OverlayServices& services)
    : View(frame), services_(services) {
    updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = 13;
        layer.borderWidth = 0.5;
        layer.opacity = 0;
        layer.shadow = {ui::Color::black(), 0.35, 3, 0, -1};
    });
    icon_ = std::make_shared<ImageView>(ui::ViewRect{0, 0, frame.width, frame.height});
    icon_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    icon_->setTint(ui::Color::white());
    addSubview(icon_);
    // Comes last because it sets the image of `icon_`.
    redraw();
}

void OverviewPinButton::setPinned(bool pinned) {
    if (pinned == pinned_) return;
    pinned_ = pinned;
    redraw();
}

void OverviewPinButton::setPointerOver(bool over) {
    if (over == pointerOver_) return;
    pointerOver_ = over;
    redraw();
}

void OverviewPinButton::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    ui::LayerAnimation fade;
    fade.property = ui::LayerProperty::opacity;
    // Starting from the opacity visible now lets a fade be reversed midway without a jump.
    fade.from = ui::LayerAnimator::current(*this, ui::LayerProperty::opacity);
    fade.to = shown ? 1.0 : 0.0;
    fade.duration = 0.15;
    services_.layers.add(weak_from_this(), "fade", fade);
    // Without a shared owner (still being built) the fade cannot run: land at once.
    if (weak_from_this().expired())
        updateLayer([shown](ui::Layer& layer) { layer.opacity = shown ? 1 : 0; });
}

void OverviewPinButton::redraw() {
    icon_->setImage(services_.symbols.image(symbolName(), 12, 600, 26,
                                            pinned_ ? "Unpin live preview" : "Pin live preview"));
    // The pointer raises an unpinned button from 0.55 to 0.78 and a pinned one from 0.92 to 1.
    const double alpha = pointerOver_ ? (pinned_ ? 1.0 : 0.78) : (pinned_ ? 0.92 : 0.55);
    const ui::Color fill = pinned_ ? ui::Color::systemBlue() : ui::Color::black();
    updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = fill.withAlpha(alpha);
        layer.borderColor = ui::Color::white(pointerOver_ ? 0.45 : 0.25);
    });
}

}  // namespace orvane
