/*
 * Flashes a tinted plate over a rectangle, using one panel that is made on the first flash and
 * reused afterwards. A flash runs in three steps: fade in, wait on the main queue, fade out and
 * order the panel out. Calls may overlap, so flash numbers itself through generation_, and the
 * delayed steps stop when a newer number has been given out.
 */
#include "WindowHighlight.h"

#include <algorithm>

#include "ViewWindowContent.h"

namespace orvane {

WindowHighlight::WindowHighlight(OverlayContext context) : context_(context) {}

// Clearing the flag makes delayed steps that still run return before they touch the panel.
WindowHighlight::~WindowHighlight() {
    *alive_ = false;
    if (panel_) panel_->close();
}

ui::Color WindowHighlight::tint(std::optional<ui::Color> accent) {
    if (!accent) return ui::Color::systemBlue();
    const double high = std::max({accent->red, accent->green, accent->blue});
    const double low = std::min({accent->red, accent->green, accent->blue});
    // An accent of 0.5, 0.55, 0.6 gives 0.1 / 0.6, about 0.17, and falls back to blue. Black has
    // no highest channel to divide by, so it counts as 0 and falls back too.
    const double saturation = high > 0 ? (high - low) / high : 0;
    return saturation < 0.25 ? ui::Color::systemBlue() : *accent;
}

void WindowHighlight::flash(const Rect& rect) {
    const std::uint64_t generation = ++generation_;
    if (!panel_) {
        panel_ = context_.windows.makeWindow({}, platform::WindowLevel::floating + 1);
        panel_->setHasShadow(false);
        panel_->setIgnoresMouse(true);
        panel_->setCollectionBehavior(platform::WindowCollection::canJoinAllSpaces |
                                      platform::WindowCollection::transient |
                                      platform::WindowCollection::ignoresCycle |
                                      platform::WindowCollection::fullScreenAuxiliary);
        plate_ = std::make_shared<PlateView>();
        panel_->setContent(std::make_shared<ui::ViewWindowContent>(plate_));
    }
    plate_->setTint(tint(context_.theme.accent()));
    plate_->restyle();

    const platform::ScreenRect frame = context_.toScreen(rect);
    // An older flash may still be fading this panel; its animation has to stop before alpha is set
    // below, or both would drive the same value.
    context_.animator.cancel("alpha:" + std::to_string(panel_->number()));
    panel_->setFrame(frame);
    plate_->setFrame({0, 0, frame.width, frame.height});
    // Transparent before it is ordered front, so the plate doesn't appear at the previous flash's
    // alpha.
    panel_->setAlpha(0);
    panel_->orderFront();
    context_.animator.animateAlpha(panel_, 1, fadeIn, ui::TimingCurve::easeOut());

    std::weak_ptr<bool> alive = alive_;
    // The wait covers the fade-in as well as the hold: the fade-out starts 0.16 + 0.32 = 0.48
    // seconds after the call.
    context_.runtime.mainQueue().asyncAfter(
        delayFromSeconds(fadeIn + hold), [this, alive, generation] {
            auto a = alive.lock();
            // The alive flag is tested first, since generation_ may be read only while the object
            // exists.
            if (!a || !*a || generation_ != generation) return;
            context_.animator.animateAlpha(panel_, 0, fadeOut, ui::TimingCurve::easeInEaseOut(),
                                           [this, alive, generation](bool) {
                                               auto live = alive.lock();
                                               if (live && *live && generation_ == generation)
                                                   panel_->orderOut();
                                           });
        });
}

}  // namespace orvane
