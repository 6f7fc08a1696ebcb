/*
 * Draws a pane's backdrop as a clear view holding one translucent, rounded glass subview. The
 * glass fill is set once, while highlighting changes only its border through applyLook. The
 * services are kept by reference and must outlive the view, since each highlight change reads
 * colours from them.
 */
#include "TabBars/ContainerTrayView.h"

namespace orvane {

ContainerTrayView::ContainerTrayView(ui::ViewRect frame, OverlayServices& services,
                                     bool highlighted)
    : View(frame), services_(services) {
    updateLayer([](ui::Layer& layer) { layer.backgroundColor = ui::Color::clear(); });
    glass_ = std::make_shared<ui::View>(ui::ViewRect{0, 0, frame.width, frame.height});
    // Lets the glass follow the tray's size.
    glass_->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    glass_->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = services.color("windowBackgroundColor", 0.6);
        layer.backgroundBlurRadius = 30;
        layer.cornerRadius = 18;
        layer.masksToBounds = true;
    });
    addSubview(glass_);
    setHighlighted(highlighted);
}

void ContainerTrayView::applyLook(ui::View& glass, OverlayServices& services, bool highlighted) {
    // Read on every call, so a changed accent shows at the next highlight change. Blue is used
    // when the theme has none.
    const ui::Color accent = services.theme.accent().value_or(ui::Color{0, 0.48, 1, 1});
    glass.updateLayer([&](ui::Layer& layer) {
        layer.borderColor =
            highlighted ? accent.withAlpha(0.9) : services.color("labelColor", 0.14);
        layer.borderWidth = highlighted ? 2 : 1;
    });
}

void ContainerTrayView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    applyLook(*glass_, services_, highlighted);
}

}  // namespace orvane
