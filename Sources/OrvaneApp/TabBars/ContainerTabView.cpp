/*
 * Turns the pointer events of one tab into a selection, a close, a context menu or a drag. mouse()
 * routes each event to its handler, and the handlers share mouseDownScreenPoint and isDraggingTab.
 * A plain left press records the point, movement past the threshold starts the drag, and the
 * release either selects the tab or hands the drop to the manager. Presses that close the tab or
 * open the menu leave no point behind, so the drag and release that follow do nothing. The manager
 * is held weakly and locked at each use.
 */
#include "TabBars/ContainerTabView.h"

#include <cmath>
#include <cstdio>

#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

ContainerTabView::ContainerTabView(ui::ViewRect frame, OverlayServices& services)
    : View(frame), services_(services) {
    setAcceptsFirstMouse(true);
}

void ContainerTabView::setBackground(const ui::Color& color) {
    updateLayer([&](ui::Layer& layer) {
        layer.backgroundColor = color;
        layer.borderWidth = 0;
    });
    // The overscroll extension takes the same colour, so the two always match. It is held weakly
    // and skipped once gone.
    if (auto extension = overscrollExtension.lock())
        extension->updateLayer([&](ui::Layer& layer) { layer.backgroundColor = color; });
}

void ContainerTabView::applyRestBackground() {
    setBackground(isActive ? services_.color("labelColor", 0.09) : ui::Color::clear());
}

void ContainerTabView::animateCloseButton(double to) {
    if (!closeButton || closeButton->superview() != this) return;
    char key[48];
    // The address gives each tab its own animation key, so fades on neighbouring tabs do not share
    // one.
    std::snprintf(key, sizeof key, "tabClose:%p", static_cast<void*>(this));
    // The weak pointer lets a running fade outlive a replaced tab without keeping its button
    // alive. Starting from the current alpha avoids a jump when the pointer leaves halfway through
    // a fade.
    std::weak_ptr<ImageButton> weak = closeButton;
    services_.animator.animateValue(key, closeButton->alpha(), to, 0.1,
                                    ui::TimingCurve::easeInEaseOut(), [weak](double value) {
                                        if (auto button = weak.lock()) button->setAlpha(value);
                                    });
}

void ContainerTabView::mouseEntered() {
    // An active tab keeps its stronger rest colour while hovered.
    if (!isActive) setBackground(services_.color("labelColor", 0.055));
    animateCloseButton(1);
}

void ContainerTabView::mouseExited() {
    applyRestBackground();
    animateCloseButton(0);
}

void ContainerTabView::mouseDown(const ui::MouseEvent& event) {
    if (event.modifiers & platform::ModifierFlag::control) {
        rightMouseDown();
        return;
    }
    // A button still faded out does not catch the press, which then counts as one on the tab. The
    // target is 3 pt larger on each side: a 16 by 16 button at (10, 6) reacts over 22 by 22 at (7,
    // 3).
    if (closeButton && closeButton->superview() == this && closeButton->alpha() > 0.1) {
        const ui::ViewRect f = closeButton->frame();
        const ui::ViewRect grown{f.x - 3, f.y - 3, f.width + 6, f.height + 6};
        if (grown.contains(event.location.x, event.location.y)) {
            mouseDownScreenPoint.reset();
            if (onClose) onClose(windowID);
            return;
        }
    }
    mouseDownScreenPoint = services_.pointer.location();
    isDraggingTab = false;
}

void ContainerTabView::rightMouseDown() {
    // Cleared before the early return, so the release selects nothing even when no menu can open.
    mouseDownScreenPoint.reset();
    auto owner = manager.lock();
    if (!owner || !services_.menus) return;
    const platform::ScreenPoint at = services_.pointer.location();
    services_.menus->popUpContextMenu(owner->contextMenu().menu(windowID), at.x, at.y);
}

void ContainerTabView::mouseDragged() {
    if (!mouseDownScreenPoint) return;
    const platform::ScreenPoint now = services_.pointer.location();
    auto owner = manager.lock();
    if (!isDraggingTab) {
        // Measured in screen coordinates, like the recorded press. A move of 3 across and 4 down
        // is exactly 5 and starts the drag.
        const double distance =
            std::hypot(now.x - mouseDownScreenPoint->x, now.y - mouseDownScreenPoint->y);
        if (distance < 5) return;
        isDraggingTab = true;
        setAlpha(0.35);
        if (owner) owner->beginDragGhost(tabTitle, tabIcon, now);
    }
    // Also reached by the event that starts the drag, so the ghost is positioned straight away.
    if (owner) owner->moveDragGhost(paneID, now);
}

void ContainerTabView::mouseUp() {
    const bool dragged = isDraggingTab;
    // A release without a press of ours followed a close or a context menu, whose own
    // tracking would have taken it: it selects nothing.
    const bool pressed = mouseDownScreenPoint.has_value();
    // The press state and alpha are reset before any callback or early return, so every way out
    // leaves the tab ready for the next press.
    mouseDownScreenPoint.reset();
    isDraggingTab = false;
    setAlpha(1);
    if (!dragged) {
        if (pressed && onSelect) onSelect(paneID, tabIndex);
        return;
    }
    auto owner = manager.lock();
    if (!owner) return;
    // The slot is resolved while the drag visuals still exist. They are then ended before the hit
    // is checked, so a drop on nothing clears them too.
    auto hit = owner->resolveDropSlot(paneID, services_.pointer.location());
    owner->endDragVisuals();
    if (!hit) return;
    using Hit = TabBarOverlayManager;
    if (auto* bar = std::get_if<Hit::TabBarHit>(&*hit)) {
        if (bar->paneID == paneID) {
            // Within its own pane the tab can only land on an existing index: with three tabs,
            // insertIndex 3 becomes 2. The max keeps the upper bound at 0 for an empty list, as
            // std::clamp needs bounds in order.
            const int64_t last =
                std::max<int64_t>(static_cast<int64_t>(bar->bar.windowIDs.size()) - 1, 0);
            const int64_t to = std::clamp<int64_t>(bar->insertIndex, 0, last);
            if (to != tabIndex) owner->onReorderTab(paneID, tabIndex, to);
        } else {
            // Kept within the target's tabs here too: the model clamps, but other receivers
            // of the callback need not.
            const auto count = static_cast<int64_t>(bar->bar.windowIDs.size());
            // A tab from another pane adds to the row, so the upper bound is count itself: with
            // three tabs, index 3 appends.
            owner->onMoveTabToPane(windowID, bar->paneID,
                                   std::clamp<int64_t>(bar->insertIndex, 0, count));
        }
    } else if (auto* zone = std::get_if<Hit::ZoneHit>(&*hit)) {
        const TabDropResolution& drop = zone->resolution;
        // A zone with an edge splits the pane there. One without an edge joins the pane and passes
        // no index.
        if (drop.zone.edge)
            owner->onSplitPane(windowID, drop.paneID, *drop.zone.edge);
        else
            owner->onMoveTabToPane(windowID, drop.paneID, std::nullopt);
    } else if (auto* display = std::get_if<Hit::DisplayHit>(&*hit)) {
        owner->onMoveTabToDisplay(windowID, display->uuid);
    }
}

void ContainerTabView::closeClicked() {
    if (onClose) onClose(windowID);
}

bool ContainerTabView::mouse(const ui::MouseEvent& event) {
    using Kind = ui::MouseEvent::Kind;
    switch (event.kind) {
        case Kind::entered:
            mouseEntered();
            return true;
        case Kind::exited:
            mouseExited();
            return true;
        case Kind::down:
            if (event.button == 1)
                rightMouseDown();
            else if (event.button == 0)
                mouseDown(event);
            // Presses, drags and releases are reported as taken for every button, even those that
            // trigger nothing here.
            return true;
        case Kind::dragged:
            if (event.button == 0) mouseDragged();
            return true;
        case Kind::up:
            if (event.button == 0) mouseUp();
            return true;
        default:
            return false;
    }
}

}  // namespace orvane
