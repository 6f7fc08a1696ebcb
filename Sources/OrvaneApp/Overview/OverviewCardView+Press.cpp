/*
 * Follows one press on a card from button down to its end, as either a pin click or a press that
 * may become a drag. The mouse handler routes events by the current gesture, and a frame watch
 * runs alongside to end a gesture whose release never arrives. Every ending goes through
 * endGesture, which clears the shared press state, so callers copy what they still need
 * beforehand.
 */
#include <cmath>

#include "Overview/OverviewCardView.h"
#include "ViewWindowContent.h"

namespace orvane {

namespace {

/// A release the pointer's buttons show but no event has brought counts as lost after this.
constexpr double lostReleaseSeconds = 0.1;

}  // namespace

bool OverviewCardView::mouse(const ui::MouseEvent& event) {
    using K = ui::MouseEvent::Kind;
    switch (event.kind) {
        case K::moved:
            moved(event.location);
            return true;
        case K::exited:
            clearHover();
            return true;
        case K::entered:
            return true;
        case K::down:
            if (event.button == 0) pressed(event.location);
            return true;
        case K::dragged:
            if (gesture_ == Gesture::pin)
                trackPin(event.location);
            else if (gesture_ == Gesture::press)
                dragged(event.location);
            return true;
        case K::up:
            if (gesture_ == Gesture::pin) {
                // Tests the release point itself, so sliding off the button before letting go
                // leaves the pin unchanged.
                trackPin(event.location);
                OverviewTileView* tile = pressedTile_;
                const bool inside = tile->pinButton().isPointerOver();
                endGesture();
                if (inside && onTogglePin) {
                    const bool pinned = onTogglePin(tile->windowID);
                    // The callback's answer decides the state, so a toggle that changed nothing
                    // does not redraw the pin.
                    if (pinned != tile->isPinned) {
                        tile->isPinned = pinned;
                        tile->updatePin();
                    }
                }
            } else if (gesture_ == Gesture::press) {
                released(event.location);
            }
            return true;
    }
    return false;
}

void OverviewCardView::pressed(ui::ViewPoint p) {
    if (inGesture()) endGesture();
    ui::ViewWindowContent* content = windowContent();
    if (!content) return;
    gestureContent_ = content;
    gestureWindow_ = content->window();
    // Remembers whether there was a window at all, since the expired pointer alone cannot tell a
    // closed window from one never recorded on the content.
    gestureHadWindow_ = !gestureWindow_.expired();
    pressPoint_ = p;
    pressScreen_ = screenPoint(p);
    pressedTile_ = tile(p);
    dragging_ = false;
    if (pressedTile_ && pressedTile_->pinButtonContains(p)) {
        gesture_ = Gesture::pin;
        trackPin(p);
    } else {
        gesture_ = Gesture::press;
    }
    watchGesture();
}

void OverviewCardView::trackPin(ui::ViewPoint p) {
    OverviewTileView& tile = *pressedTile_;
    // The button reacts only while it is attached to this tile and the tile is hovered or pinned.
    const bool live = tile.pinButton().superview() == &tile && (tile.isHovered || tile.isPinned);
    tile.pinButton().setPointerOver(live && tile.pinButtonContains(p));
}

// A press that began off the tiles never becomes a drag. Movement must exceed the threshold of 6:
// an offset of (3, 4) is 5 and is ignored, (6, 3) is about 6.7 and begins the drag. That first
// event reports only the beginning; later ones report moves.
void OverviewCardView::dragged(ui::ViewPoint p) {
    if (!pressedTile_) return;
    const uint32_t window = pressedTile_->windowID;
    if (!dragging_) {
        if (std::hypot(p.x - pressPoint_.x, p.y - pressPoint_.y) <= dragThreshold) return;
        pressedTile_->setAlpha(0.35);
        dragging_ = true;
        if (onDrag) onDrag(window, OverviewDragPhase::began, screenPoint(p));
        return;
    }
    if (onDrag) onDrag(window, OverviewDragPhase::moved, screenPoint(p));
}

// Window and screen point are taken before endGesture clears them, and the gesture is over before
// any callback runs, so a callback finds the card idle.
void OverviewCardView::released(ui::ViewPoint q) {
    OverviewTileView* pressedTile = pressedTile_;
    if (dragging_) {
        pressedTile->setAlpha(1);
        const uint32_t window = pressedTile->windowID;
        const platform::ScreenPoint at = screenPoint(q);
        endGesture();
        if (onDrag) onDrag(window, OverviewDragPhase::ended, at);
        return;
    }
    endGesture();
    // The tile under the release counts, even if the press began on another. Only a group passes
    // on a tab index.
    if (OverviewTileView* hit = tile(q)) {
        if (auto index = modelIndex(hit->windowID); index && onActivate)
            onActivate(hit->windowID, isGroup ? index : std::nullopt);
        return;
    }
    // A press and release both off the tiles but inside the card activate the card's active
    // window.
    if (pressedTile || !bounds().contains(q.x, q.y)) return;
    if (auto active = card.activeWindowID(); active && onActivate)
        onActivate(*active, isGroup ? std::optional<int64_t>(card.activeIndex) : std::nullopt);
}

bool OverviewCardView::gestureKey(const ui::KeyEvent& event) {
    if (!inGesture()) return false;
    if (event.down && event.keyCode == ui::KeyCode::escape) {
        // The cancel must come first: it needs the pressed tile and the drag flag that endGesture
        // clears.
        if (gesture_ == Gesture::press) cancelDrag();
        endGesture();
    }
    return true;
}

void OverviewCardView::eventsStopped() {
    if (!inGesture()) return;
    if (gesture_ == Gesture::press) cancelDrag();
    endGesture();
}

// Reports the point where the press began, not where the pointer is now. The flag drops before the
// callback, so a nested cancel cannot report twice.
void OverviewCardView::cancelDrag() {
    if (!dragging_ || !pressedTile_) return;
    pressedTile_->setAlpha(1);
    dragging_ = false;
    if (onDrag) onDrag(pressedTile_->windowID, OverviewDragPhase::cancelled, pressScreen_);
}

void OverviewCardView::endGesture() {
    gesture_ = Gesture::none;
    dragging_ = false;
    pressedTile_ = nullptr;
    gestureContent_ = nullptr;
    gestureWindow_.reset();
    buttonUpSince_.reset();
    watch_.reset();
}

void OverviewCardView::watchGesture() {
    // The card owns the subscription, so a strong capture here would keep the card alive through
    // its own watch.
    std::weak_ptr<OverviewCardView> weak = weak_from_this();
    watch_ = services_.animator.onFrame(1.0 / 60, [weak](double now) {
        auto self = weak.lock();
        if (!self || !self->inGesture()) return;
        bool stopped = self->windowContent() != self->gestureContent_;
        if (self->gestureHadWindow_) {
            auto window = self->gestureWindow_.lock();
            stopped = stopped || !window || !window->isVisible() ||
                      window->content().get() !=
                          static_cast<platform::WindowContent*>(self->gestureContent_);
        }
        // Bit 0 is the left button. If it is first seen up at 5.00, the gesture ends on the first
        // tick from 5.10 on, which leaves a normal release time to arrive; seeing it down again
        // restarts the count.
        if ((self->services_.pointer.pressedButtons() & 1) == 0) {
            if (!self->buttonUpSince_) self->buttonUpSince_ = now;
            stopped = stopped || now - *self->buttonUpSince_ >= lostReleaseSeconds;
        } else {
            self->buttonUpSince_.reset();
        }
        if (stopped) self->eventsStopped();
    });
}

// Climbs to the root view, then adds the window's origin: root x 40 in a window at x 1000 gives
// 1040. Without a window the result stays relative to the root.
platform::ScreenPoint OverviewCardView::screenPoint(ui::ViewPoint p) const {
    for (const View* v = this; v; v = v->superview()) p = v->toSuperview(p);
    double x = 0, y = 0;
    if (ui::ViewWindowContent* content = gestureContent_ ? gestureContent_ : windowContent())
        if (auto window = content->window()) {
            x = window->frame().x;
            y = window->frame().y;
        }
    return {x + p.x, y + p.y};
}

}  // namespace orvane
