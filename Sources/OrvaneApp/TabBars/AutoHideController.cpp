/*
 * Moves each auto-hidden bar between its place and a hidden spot directly above it. Touching the
 * strip made by `attach` calls `reveal`, which slides the bar down and starts a repeating pointer
 * check. The holder made by `wrap` and that check both start or cancel a delayed hide, and the
 * hide slides the bar away and ends the check. Entries, pending hides and watchers are separate
 * maps keyed by pane ID, and `revealed` in the entry is the state that late callbacks consult. A
 * pane has to be attached before revealing or positioning it has any effect.
 */
#include "TabBars/AutoHideController.h"

#include "TabBars/AutoHideBarView.h"
#include "TabBars/ClickThroughPanel.h"
#include "TabBars/TabBarOverlayManager.h"
#include "TimingCurve.h"
#include "ViewWindowContent.h"

namespace orvane {

std::shared_ptr<AutoHideController> AutoHideController::create(
    std::weak_ptr<TabBarOverlayManager> manager, OverlayServices& services) {
    return std::make_shared<AutoHideController>(Token{}, std::move(manager), services);
}

// Puts the bar inside a holder that takes over its frame. Entering the holder calls off a pending
// hide and leaving it starts one.
std::shared_ptr<ui::View> AutoHideController::wrap(std::shared_ptr<ui::View> barView,
                                                   const std::string& paneID) {
    auto holder = std::make_shared<AutoHideBarView>(barView->frame());
    std::weak_ptr<AutoHideController> weak = weak_from_this();
    holder->onHover = [weak, paneID](bool inside) {
        auto self = weak.lock();
        if (!self) return;
        if (inside)
            self->cancelHide(paneID);
        else
            self->scheduleHide(paneID);
    };
    holder->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = services_.color("windowBackgroundColor", 0.85);
        layer.backgroundBlurRadius = 20;
        layer.cornerRadius = 12;
        layer.maskedCorners = ui::Corner::minXMinY | ui::Corner::maxXMinY;
        layer.masksToBounds = true;
    });
    // Read before the bar is moved to the holder's origin. The mask then lets the bar follow the
    // holder's size.
    const ui::ViewRect f = barView->frame();
    barView->setFrame({0, 0, f.width, f.height});
    barView->setAutoresizingMask(ui::Autoresizing::width | ui::Autoresizing::height);
    holder->addSubview(std::move(barView));
    return holder;
}

void AutoHideController::attach(const std::string& paneID, const Panel& panel,
                                const platform::ScreenRect& barFrame) {
    // A known pane keeps its strip and merely moves its bar at once, shown or hidden as it was.
    if (auto it = entries_.find(paneID); it != entries_.end()) {
        it->second.barFrame = barFrame;
        position(paneID, it->second.revealed, false);
        return;
    }
    // Screen y grows upwards, so the top edge is y plus height. A bar at y 800 with height 30 gets
    // its strip from 827 to 830.
    const platform::ScreenRect stripFrame{barFrame.x, barFrame.y + barFrame.height - stripHeight,
                                          barFrame.width, stripHeight};
    Panel strip =
        ClickThroughPanel::make(services_.windowHost, stripFrame, platform::WindowLevel::floating);
    auto view = std::make_shared<AutoHideBarView>(ui::ViewRect{0, 0, barFrame.width, stripHeight});
    std::weak_ptr<AutoHideController> weak = weak_from_this();
    // Leaving the strip is ignored, since the pointer normally goes from it onto the bar; hiding
    // is left to the holder and the pointer check.
    view->onHover = [weak, paneID](bool inside) {
        if (!inside) return;
        if (auto self = weak.lock()) self->reveal(paneID);
    };
    view->updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = services_.color("windowBackgroundColor");
    });
    view->setAlpha(0.01);
    strip->setContent(std::make_shared<ui::ViewWindowContent>(view));
    strip->orderFront();
    // Stored before `position`, which looks the entry up and does nothing without it.
    entries_[paneID] = Entry{panel, strip, barFrame, false};
    position(paneID, false, false);
}

// Removes the strip and the pane's timers but leaves the bar's panel to the caller. A slide still
// running finds no entry when it ends and does nothing.
void AutoHideController::detach(const std::string& paneID) {
    cancelHide(paneID);
    watchers_.erase(paneID);
    auto it = entries_.find(paneID);
    if (it == entries_.end()) return;
    it->second.hotZone->orderOut();
    entries_.erase(it);
}

// Does not change `revealed`; callers set it first, because the end of the animation reads it.
void AutoHideController::position(const std::string& paneID, bool revealed, bool animated) {
    auto it = entries_.find(paneID);
    if (it == entries_.end()) return;
    const Entry& entry = it->second;
    const platform::ScreenRect bar = entry.barFrame;
    // One bar height further up: a bar at 800 to 830 hides at 830 to 860.
    const platform::ScreenRect hidden{bar.x, bar.y + bar.height, bar.width, bar.height};
    const Panel& panel = entry.panel;
    // A bar that is off screen starts its slide from the hidden spot, fully transparent. One still
    // sliding away is visible and turns back from where it is.
    if (revealed && !panel->isVisible()) {
        panel->setFrame(hidden);
        panel->setAlpha(0);
        panel->orderFront();
    }
    const platform::ScreenRect target = revealed ? bar : hidden;
    if (!animated) {
        // A slide still running would go on moving and fading the panel after the values set
        // below.
        services_.animator.cancel("frame:" + std::to_string(panel->number()));
        services_.animator.cancel("alpha:" + std::to_string(panel->number()));
        panel->setFrame(target);
        panel->setAlpha(revealed ? 1 : 0);
        if (!revealed) panel->orderOut();
        return;
    }
    const ui::TimingCurve curve{0.25, 1, 0.4, 1};
    auto& animator = services_.animator;
    animator.beginTransaction();
    animator.animateFrame(panel, target, slideDuration, curve);
    animator.animateAlpha(panel, revealed ? 1 : 0, slideDuration, curve);
    std::weak_ptr<AutoHideController> weak = weak_from_this();
    // The panel leaves the screen only after the slide, so that the movement stays visible.
    animator.commitTransaction([weak, paneID] {
        auto self = weak.lock();
        if (!self) return;
        auto found = self->entries_.find(paneID);
        // A reveal that came in meanwhile keeps the bar.
        if (found != self->entries_.end() && !found->second.revealed)
            found->second.panel->orderOut();
    });
}

void AutoHideController::reveal(const std::string& paneID) {
    cancelHide(paneID);
    auto it = entries_.find(paneID);
    // A bar already revealed only has its pending hide cancelled; its slide and its watcher are
    // not started afresh.
    if (it == entries_.end() || it->second.revealed) return;
    it->second.revealed = true;
    position(paneID, true, true);
    std::weak_ptr<AutoHideController> weak = weak_from_this();
    auto& runtime = services_.runtime;
    watchers_[paneID] =
        runtime.repeatingTimer(runtime.mainQueue(), watchInterval, watchInterval, [weak, paneID] {
            if (auto self = weak.lock()) self->checkPointer(paneID);
        });
}

void AutoHideController::checkPointer(const std::string& paneID) {
    auto it = entries_.find(paneID);
    if (it == entries_.end() || !it->second.revealed) {
        watchers_.erase(paneID);
        return;
    }
    const platform::ScreenRect f = it->second.barFrame;
    const platform::ScreenPoint p = services_.pointer.location();
    // For a bar from y 800 to 830 the pointer counts as near from 788 up to, but not including,
    // 842. Sideways there is no margin.
    const bool near =
        p.x >= f.x && p.x < f.x + f.width && p.y >= f.y - band && p.y < f.y + f.height + band;
    // A hide already pending is left alone. Scheduling again at each check would restart the 0.45
    // s wait every 0.2 s, and the bar would never hide.
    if (near)
        cancelHide(paneID);
    else if (!hasPendingHide(paneID))
        scheduleHide(paneID);
}

void AutoHideController::scheduleHide(const std::string& paneID) {
    cancelHide(paneID);
    std::weak_ptr<AutoHideController> weak = weak_from_this();
    pendingHide_[paneID] =
        services_.runtime.mainQueue().asyncAfter(delayFromSeconds(hideDelay), [weak, paneID] {
            auto self = weak.lock();
            if (!self) return;
            auto pending = self->pendingHide_.find(paneID);
            // Keeps the work item alive until this block ends. Erasing the map entry could
            // otherwise free the item, and with it the captured `paneID` that is still used below.
            // The entry goes first so that a later check can schedule a new hide.
            std::shared_ptr<WorkItem> running;
            if (pending != self->pendingHide_.end()) {
                running = std::move(pending->second);
                self->pendingHide_.erase(pending);
            }
            auto it = self->entries_.find(paneID);
            if (it == self->entries_.end() || !it->second.revealed) return;
            // A tab is being dragged: the bar stays, and the watcher asks again later.
            if (auto manager = self->manager_.lock(); manager && manager->isDragGhostVisible())
                return;
            // The check ends with the reveal it belongs to, and `revealed` is cleared before the
            // slide so that its completion takes the panel off screen.
            self->watchers_.erase(paneID);
            it->second.revealed = false;
            self->position(paneID, false, true);
        });
}

// Erasing matters as much as cancelling, since `hasPendingHide` only looks for the entry.
void AutoHideController::cancelHide(const std::string& paneID) {
    auto it = pendingHide_.find(paneID);
    if (it == pendingHide_.end()) return;
    it->second->cancel();
    pendingHide_.erase(it);
}

}  // namespace orvane
