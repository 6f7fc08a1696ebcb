/*
 * A pill-shaped toggle with a snowflake icon: a bare 28-point circle when unfrozen, a filled pill
 * with text when frozen. The constructor settles text, size and accessibility values from the
 * frozen flag, and restyle picks the colours from that flag and the hover state. Pointer entry
 * starts a timer that puts an explanation bubble into the superview. Leaving, pressing, removal
 * and destruction all go through hideBubble, which cancels the timer and takes the bubble down.
 */
#include "Overview/FreezeSwitchView.h"

#include <chrono>
#include <cmath>

namespace orvane {

namespace {

/// `c` moved `share` of the way toward white.
ui::Color towardWhite(const ui::Color& c, double share) {
    // Moves a channel by a share of its distance to 1: 0.2 with a share of 0.15 becomes 0.2 + 0.8
    // * 0.15 = 0.32, and the result can't pass 1 for a channel and share within 0 to 1.
    auto mix = [share](double v) { return v + (1 - v) * share; };
    return {mix(c.red), mix(c.green), mix(c.blue), c.alpha};
}

}  // namespace

FreezeSwitchView::FreezeSwitchView(bool frozen, const std::string& home, double availableWidth,
                                   std::function<void()> onToggle, OverlayServices& services)
    : explanation_(frozen ? "Frozen on " + home +
                                ". This display keeps its windows while the others switch. "
                                "Click to unfreeze."
                          : "Freeze this display: it keeps showing these windows while your "
                            "other displays switch workspace."),
      frozen_(frozen),
      onToggle_(std::move(onToggle)),
      services_(services) {
    setAcceptsFirstMouse(true);
    updateLayer([](ui::Layer& layer) { layer.cornerRadius = 14; });

    icon_ = std::make_shared<ImageView>();
    icon_->setImage(services.symbols.image("snowflake", 13, frozen ? 600 : 400, 16));
    addSubview(icon_);

    label_ = std::make_shared<TextLabel>(ui::ViewRect{}, *services.text);
    label_->setFont({"DejaVu Sans", 12, 600});
    label_->setTextColor(ui::Color::white());
    label_->setHidden(!frozen);
    label_->setText("Frozen");
    addSubview(label_);
    // Setting the text doesn't resize the label, so this has to run again after each change of
    // text below.
    auto sizeToFit = [this] {
        const auto size = label_->naturalSize();
        label_->setFrame({0, 0, size.width, size.height});
    };
    sizeToFit();

    double width = 28;
    if (frozen) {
        // The width of the bare word "Frozen", measured before the longer text replaces it; it
        // decides below whether the longer text is worth showing.
        const double f = label_->frame().width;
        label_->setText("Frozen \u00b7 " + home);
        sizeToFit();
        // The 46 is what surrounds the label: 12 before the icon, 16 for the icon, 6 between icon
        // and label, and 12 after the label.
        const double m = std::floor(availableWidth - 46);
        // The longer text needs room for at least 32 points beyond the bare word. With f = 44, an
        // available width of 120 leaves m = 74, below 76, so the label stays "Frozen"; a width of
        // 200 leaves 154, and the longer text is cut to that if it is wider.
        if (m < f + 32) {
            label_->setText("Frozen");
            sizeToFit();
        } else {
            label_->setTruncation(TextLabel::Truncation::tail);
            ui::ViewRect r = label_->frame();
            r.width = std::min(m, r.width);
            label_->setFrame(r);
        }
        width = std::ceil(label_->frame().width) + 46;
    }
    setFrame({0, 0, width, 28});

    // Unfrozen, the icon sits in the middle of the circle: (28 - 16) / 2 = 6 on both axes.
    icon_->setFrame({frozen ? 12.0 : (width - 16) / 2, 6, 16, 16});
    const ui::ViewRect l = label_->frame();
    label_->setFrame(
        {icon_->frame().maxX() + 6, std::round((28 - l.height) / 2), l.width, l.height});

    auto& a = accessibility();
    a["role"] = "checkbox";
    a["label"] = "Freeze this display";
    a["value"] = frozen ? "1" : "0";
    a["help"] = explanation_;
    // Added after setFrame, because the area takes the bounds as they are at this moment.
    trackingAreas().push_back({bounds(), true, {}});
    restyle();
}

FreezeSwitchView::~FreezeSwitchView() {
    hideBubble();
}

// Frozen, the fill carries the state and hovering lightens it. Unfrozen, there is no fill until
// the pointer is over it, and a thin border and a dimmer icon mark the switch.
void FreezeSwitchView::restyle() {
    ui::Color background, border = ui::Color::white(0), tint = ui::Color::white();
    double borderWidth = 0;
    if (frozen_) {
        background = hovered_ ? towardWhite(frozenColor, 0.15) : frozenColor;
    } else {
        background = hovered_ ? ui::Color::white(0.16) : ui::Color::white(0);
        borderWidth = 0.5;
        border = ui::Color::white(hovered_ ? 0.35 : 0.18);
        tint = ui::Color::white(hovered_ ? 0.95 : 0.55);
    }
    updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = background;
        layer.borderWidth = borderWidth;
        layer.borderColor = border;
    });
    icon_->setTint(tint);
}

ui::View* FreezeSwitchView::hitTest(ui::ViewPoint p) {
    // Answers with the switch itself for a point within its frame, so the icon and label don't
    // receive the click in its place.
    return frame().contains(p.x, p.y) && !isHidden() ? this : nullptr;
}

bool FreezeSwitchView::mouse(const ui::MouseEvent& event) {
    using K = ui::MouseEvent::Kind;
    switch (event.kind) {
        case K::entered: {
            hovered_ = true;
            restyle();
            // A second entry without an exit would otherwise leave two timers running, with a
            // handle to the newer one alone.
            if (showBubble_) showBubble_->cancel();
            // Held weakly, so a waiting timer doesn't keep a discarded switch alive.
            std::weak_ptr<FreezeSwitchView> weak = weak_from_this();
            showBubble_ =
                services_.runtime.mainQueue().asyncAfter(std::chrono::milliseconds(450), [weak] {
                    if (auto self = weak.lock()) {
                        // The work has run, so its handle is dropped before the bubble goes up and
                        // hideBubble has no timer left to cancel.
                        self->showBubble_ = nullptr;
                        self->showBubbleNow();
                    }
                });
            return true;
        }
        case K::exited:
            hovered_ = false;
            restyle();
            hideBubble();
            return true;
        case K::down:
            press();
            return true;
        default:
            return event.kind == K::up || event.kind == K::dragged;
    }
}

// The toggle fires on mouse down. It leaves frozen_ as it was, and the callback comes last, so no
// member is used after it returns.
void FreezeSwitchView::press() {
    hideBubble();
    if (onToggle_) onToggle_();
}

// The bubble is a child of the superview, not of this view, so it would stay behind if the switch
// alone were removed.
void FreezeSwitchView::removeFromSuperview() {
    hideBubble();
    View::removeFromSuperview();
}

void FreezeSwitchView::hideBubble() {
    // Both members are emptied before the calls, so running this again, as removal followed by
    // destruction does, finds nothing to do.
    if (auto pending = std::exchange(showBubble_, nullptr)) pending->cancel();
    if (auto bubble = std::exchange(bubble_, nullptr)) bubble->removeFromSuperview();
}

void FreezeSwitchView::showBubbleNow() {
    View* parent = superview();
    // Does nothing if a bubble is already up, or if the switch left its superview while the timer
    // ran.
    if (bubble_ || !parent) return;
    auto text = std::make_shared<ui::WrappingLabel>(ui::ViewRect{}, *services_.text);
    text->setFont({"DejaVu Sans", 12, 400});
    text->setTextColor(ui::Color::white(0.92));
    text->setPreferredMaxWidth(240);
    text->setText(explanation_);
    const auto size = text->fittingSize(240, 200);
    const double w = std::ceil(size.width), h = std::ceil(size.height);
    text->setFrame({12, 8, w, h});
    // Margins around the text: 12 on the left and right, 8 above and below.
    const double bw = w + 24, bh = h + 16;
    // The bubble lines up with the switch's right edge but stays 8 points inside the parent. In a
    // parent 1000 wide with the switch ending at 998, right is 992, and a bubble 224 wide starts
    // at 768.
    const double right = std::min(parent->bounds().width - 8, frame().maxX());
    auto bubble = std::make_shared<ui::VisualEffectView>(
        ui::ViewRect{right - bw, frame().y - 8 - bh, bw, bh},
        ui::VisualEffectView::Material::hudWindow, ui::VisualEffectView::Blending::withinWindow);
    bubble->updateLayer([](ui::Layer& layer) {
        layer.cornerRadius = 10;
        layer.masksToBounds = true;
        layer.opacity = 0;
    });
    // Keeps the bubble from taking pointer events meant for the views under it.
    bubble->setIgnoresHits(true);
    bubble->addSubview(text);
    parent->addSubview(bubble);
    bubble_ = bubble;
    ui::LayerAnimation fade;
    fade.from = 0.0;
    fade.to = 1.0;
    fade.duration = 0.12;
    services_.layers.add(bubble, "fade", fade);
}

}  // namespace orvane
