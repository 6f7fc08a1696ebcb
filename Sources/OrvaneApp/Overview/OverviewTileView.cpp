/*
 * Builds one window's tile and keeps its look in step with its state. The constructor stacks the
 * body with the picture layer and the icon, then the caption, then the pin button. Pictures come
 * in through refresh() or showLive(), which leave the waiting look, set the layer's contents and
 * pass the cut to show(). isHovered, isPinned and keyboardFocused are plain fields, so whoever
 * changes one must also call the update methods that read it: updateBorder(), updatePin() or
 * popOut().
 */
#include "Overview/OverviewTileView.h"

#include <algorithm>
#include <cmath>

#include "Animation/LayerPictures.h"
#include "Capture/BackdropCapture.h"
#include "Overview/TilePicture.h"
#include "Support/UnicodeText.h"
#include "ViewWindowContent.h"
#include "VisualEffectView.h"

namespace orvane {

namespace {

/// The title without surrounding white space and line breaks.
std::string trimmedTitle(const WindowRecord& record) {
    return UnicodeText::trimmingWhitespace(record.title);
}

}  // namespace

OverviewTileView::OverviewTileView(ui::ViewRect frame, const WindowRecord& window, bool activeTab,
                                   OverlayServices& services)
    : View(frame),
      windowID(window.id),
      record(window),
      isActiveTab(activeTab),
      services_(services) {
    // Made for every tile so that pinButton() can return a reference. It joins the tree only on
    // tiles of at least 120 by 80, and pinInTree() tells the two cases apart.
    pinButton_ = std::make_shared<OverviewPinButton>(ui::ViewRect{0, 0, 26, 26}, services);
    setAcceptsFirstResponder(true);

    const std::string title = trimmedTitle(record);
    auto& a = accessibility();
    a["role"] = "button";
    a["label"] =
        title.empty() || title == record.appName ? record.appName : record.appName + ", " + title;
    a["help"] = help;

    const ui::ViewRect b = bounds();
    // The shadow belongs to the tile's own layer because body_ clips to its bounds.
    updateLayer([](ui::Layer& layer) { layer.shadow = {ui::Color::black(), 0.4, 12, 0, -4}; });

    body_ = std::make_shared<ui::View>(b);
    body_->setCoversBelow(true);
    body_->updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = 10;
        layer.masksToBounds = true;
        layer.backgroundColor = waitingBackground;
    });
    thumbnailLayer_ = std::make_shared<ui::View>(ui::ViewRect{0, 0, b.width, b.height});
    thumbnailLayer_->setIgnoresHits(true);
    thumbnailLayer_->updateLayer(
        [](ui::Layer& layer) { layer.contentsGravity = ui::ContentsGravity::resizeAspectFill; });
    body_->addSubview(thumbnailLayer_);
    addSubview(body_);

    placeholderIcon_ = std::make_shared<ImageView>();
    placeholderIcon_->setScalesUp(true);
    placeholderIcon_->setImage(services.iconFor(record.pid));
    // A 200 by 120 tile gives min(84, 50.4, 64) = 50.4, placed at x 75 and y 35 + 8 = 43; the 8
    // lifts the icon away from the caption at the bottom.
    const double s = std::min({0.42 * b.width, 0.42 * b.height, 64.0});
    placeholderIcon_->setFrame(
        {std::round((b.width - s) / 2), std::round((b.height - s) / 2) + 8, s, s});
    body_->addSubview(placeholderIcon_);

    buildCaption();

    if (b.width >= 120 && b.height >= 80) {
        addSubview(pinButton_);
        placePinButton(b);
    }
    updateBorder();
    popOut(isHovered);
}

void OverviewTileView::buildCaption() {
    const std::string title = trimmedTitle(record);
    auto label = std::make_shared<TextLabel>(ui::ViewRect{}, *services_.text);
    label->setText(title.empty() ? record.appName : title);
    label->setFont({"DejaVu Sans", 11, isActiveTab ? 700 : 600});
    label->setTextColor(ui::Color::white());
    label->setTruncation(TextLabel::Truncation::tail);
    const auto size = label->naturalSize();

    const double width = frame().width;
    // The 34 covers 25 before the label, 5 after it and 4 to spare. A title 100 wide on a 200 wide
    // tile gives a caption of 134 and a label of 104; for the active tab the caption is 146 to fit
    // the dot, and the label is still 104.
    const double w = std::min(size.width + 34 + (isActiveTab ? 12 : 0), width - 16);
    // A tile up to 56 wide always ends here, as 56 - 16 = 40. The caption members then stay null,
    // which fadeCaption() checks.
    if (w <= 40) return;

    auto caption = std::make_shared<ui::VisualEffectView>(
        ui::ViewRect{std::round((width - w) / 2), 8, w, 20},
        ui::VisualEffectView::Material::hudWindow, ui::VisualEffectView::Blending::withinWindow);
    caption->updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = 10;
        layer.masksToBounds = true;
    });
    caption->setIgnoresHits(true);
    auto icon = std::make_shared<ImageView>(ui::ViewRect{5, 2, 16, 16});
    icon->setScalesUp(true);
    icon->setImage(services_.iconFor(record.pid));
    caption->addSubview(icon);
    label->setFrame({25, 2, w - (isActiveTab ? 42 : 30), 16});
    caption->addSubview(label);
    if (isActiveTab) {
        auto dot = std::make_shared<ui::View>(ui::ViewRect{w - 13, 7, 6, 6});
        dot->updateLayer([](ui::Layer& layer) {
            layer.cornerRadius = 3;
            layer.backgroundColor = ui::Color::systemBlue();
        });
        caption->addSubview(dot);
    }
    addSubview(caption);
    caption_ = caption;
    captionLabel_ = label;
    captionIcon_ = icon;
}

void OverviewTileView::refresh() {
    if (!thumbnailProvider) return;
    SharedSurfaceFrame frame = thumbnailProvider(windowID);
    // Compares frame objects, not pixels. showLive() clears displayedStill_, so the same still can
    // be shown again after live frames.
    if (!frame || frame == displayedStill_) return;
    transitionToPicture();
    displayedStill_ = frame;
    showingLive_ = false;
    thumbnailLayer_->updateLayer([&](ui::Layer& layer) {
        layer.contents = TilePicture::image(frame, frame->width(), frame->height());
    });
    show(frame->cut());
}

void OverviewTileView::showLive(const platform::SharedSurface& surface,
                                const std::optional<WindowCut>& cut) {
    if (!surface) return;
    if (!showingLive_) {
        transitionToPicture();
        displayedStill_ = nullptr;
        showingLive_ = true;
    }
    auto frame = std::make_shared<SurfaceFrame>(nullptr, surface);
    thumbnailLayer_->updateLayer([&](ui::Layer& layer) {
        layer.contents = LayerPictures::image(frame, frame->width(), frame->height());
    });
    show(cut);
}

void OverviewTileView::show(const std::optional<WindowCut>& cut) {
    BackdropCapture::apply(cut, *thumbnailLayer_);
    // The body follows the picture layer's radius but never goes below 10: a radius of 16 gives
    // 16, and 0 gives 10.
    const double r = std::max(thumbnailLayer_->layer().cornerRadius, 10.0);
    if (cut) thumbnailLayer_->updateLayer([r](ui::Layer& layer) { layer.cornerRadius = r; });
    if (body_->layer().cornerRadius != r) {
        body_->updateLayer([r](ui::Layer& layer) { layer.cornerRadius = r; });
        shadowCornerRadius_ = r;
    }
}

void OverviewTileView::transitionToPicture() {
    const ui::ViewWindowContent* content = windowContent();
    const auto window = content ? content->window() : nullptr;
    // Without window content, or in a window that is not visible, the look changes at once.
    // Content that has no window counts as visible.
    const bool visible = content && (!window || window->isVisible());
    if (visible && !services_.theme.reduceMotion()) {
        ui::LayerAnimation fade;
        fade.from = 0.0;
        fade.to = 1.0;
        fade.duration = 0.16;
        fade.timing = ui::TimingCurve::easeOut();
        services_.layers.add(thumbnailLayer_, "picture", fade);
    }
    placeholderIcon_->setHidden(true);
    body_->updateLayer([](ui::Layer& layer) { layer.backgroundColor = pictureBackground; });
}

void OverviewTileView::updateBorder() {
    const ui::Color accent = services_.theme.accent().value_or(ui::Color::systemBlue());
    double width = 0.5;
    ui::Color color = ui::Color::white(0.14);
    // Keyboard focus wins over hover, and hover over the active tab, so a focused tile under the
    // pointer gets the 3 wide border.
    if (keyboardFocused) {
        width = 3;
        color = accent;
    } else if (isHovered) {
        width = 2;
        color = accent.withAlpha(0.72);
    } else if (isActiveTab) {
        width = 1.5;
        color = ui::Color::white(0.45);
    }
    body_->updateLayer([&](ui::Layer& layer) {
        layer.borderWidth = width;
        layer.borderColor = color;
    });
}

void OverviewTileView::updatePin() {
    pinButton_->setPinned(isPinned);
    pinButton_->setShown(pinInTree() && (isHovered || isPinned));
}

void OverviewTileView::popOut(bool hovered) {
    const double scale = hovered ? popScale : 1;
    const ui::LayerTransform target{scale, scale, 0, 0};
    // What is on screen now: the layer holds any running animation's present value.
    const ui::LayerTransform from = layer().transform;
    // Both starting values must be read before updateLayer below overwrites them, or the
    // animations would run from target to target.
    const double fromRadius = layer().shadow.radius;
    updateLayer([&](ui::Layer& layer) {
        layer.zPosition = hovered ? 1 : 0;
        layer.transform = target;
        layer.shadow.radius = hovered ? 28 : 12;
        layer.shadow.opacity = hovered ? 0.75 : 0.4;
        layer.shadow.offsetX = 0;
        layer.shadow.offsetY = hovered ? -12 : -4;
    });
    auto self = weak_from_this();
    if (self.expired()) return;  // still being built: the resting pose, nothing to animate
    ui::LayerAnimation pop;
    pop.property = ui::LayerProperty::transform;
    pop.from = from;
    pop.to = target;
    pop.timing = ui::Spring{1, 320, 22};
    services_.layers.add(self, "pop", pop);
    ui::LayerAnimation shadow;
    shadow.property = ui::LayerProperty::shadowRadius;
    shadow.from = fromRadius;
    shadow.to = hovered ? 28.0 : 12.0;
    shadow.duration = 0.2;
    services_.layers.add(self, "shadow", shadow);
}

void OverviewTileView::placePinButton(const ui::ViewRect& r) {
    if (!pinInTree()) return;
    const ui::ViewRect b = bounds();
    // Works back from the popped-out tile, scaled about its centre. The button's top-right corner
    // lands 10 inside the popped tile's edges or 2 inside r, whichever is further in, and dividing
    // by k gives the unscaled place. On a tile 200 wide with r ending at 200, the right edge is
    // the smaller of 190.9 and 189.1, so x is about 163.1.
    const double cx = (b.x + b.width / 2), cy = (b.y + b.height / 2), k = popScale;
    const double x = std::min(cx + (b.width / 2 * k - 10) / k, cx + (r.maxX() - 2 - cx) / k) - 26;
    const double y = std::min(cy + (b.height / 2 * k - 10) / k, cy + (r.maxY() - 2 - cy) / k) - 26;
    pinButton_->setFrame({x, y, 26, 26});
}

bool OverviewTileView::pinButtonContains(ui::ViewPoint p) const {
    if (!pinInTree()) return false;
    double k;
    // Follows the same states as updatePin(): a button neither hovered nor pinned is not shown and
    // cannot be hit. Hover is tested first because a hovered tile is scaled even when pinned.
    if (isHovered)
        k = popScale;
    else if (isPinned)
        k = 1;
    else
        return false;
    // Undoes the scale about the tile's centre. For a hovered tile 200 wide centred at 300 in the
    // card, p.x = 399 becomes 100 + 99 / 1.1 = 190.
    const ui::ViewRect b = bounds(), f = frame();
    const double qx = (b.x + b.width / 2) + (p.x - (f.x + f.width / 2)) / k;
    const double qy = (b.y + b.height / 2) + (p.y - (f.y + f.height / 2)) / k;
    const ui::ViewRect pin = pinButton_->frame();
    return ui::ViewRect{pin.x - 4, pin.y - 4, pin.width + 8, pin.height + 8}.contains(qx, qy);
}

void OverviewTileView::fadeCaption(bool in, double delay, double duration) {
    if (!caption_) return;
    ui::LayerAnimation fade;
    fade.from = in ? 0.0 : 1.0;
    fade.to = in ? 1.0 : 0.0;
    fade.delay = delay;
    fade.duration = duration;
    // Fading in, the caption is held at 0 through the delay and the animation is then dropped.
    // Fading out, the final 0 has to be kept, since the layer's own opacity is not changed here
    // and the caption would reappear.
    fade.fillMode = in ? ui::FillMode::backwards : ui::FillMode::forwards;
    fade.removedOnCompletion = in;
    services_.layers.add(caption_, "caption", fade);
}

bool OverviewTileView::becomeFirstResponder() {
    accessibility()["focusedNotification"] = "posted";
    return true;
}

void OverviewTileView::resignFirstResponder() {
    // Only losing focus is handled here; becomeFirstResponder() leaves keyboardFocused to the code
    // that moves the focus.
    keyboardFocused = false;
    updateBorder();
}

}  // namespace orvane
