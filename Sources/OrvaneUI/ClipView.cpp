/*
 * Keeps a larger document scrolled under a fixed window by moving this view's bounds origin, with
 * the layer masking what falls outside. Direct calls, reveal requests and wheel steps go through
 * scrollTo, which clamps the origin, stores it and tells the observers only if it changed.
 */
#include "ClipView.h"

#include <algorithm>
#include <vector>

namespace orvane::ui {

ClipView::ClipView(ViewRect frame) : View(frame) {
    setFlipped(true);
    updateLayer([](Layer& layer) { layer.masksToBounds = true; });
}

void ClipView::setDocumentView(std::shared_ptr<View> document) {
    if (document_) document_->removeFromSuperview();
    document_ = std::move(document);
    if (document_) addSubview(document_);
}

void ClipView::scrollTo(ViewPoint origin) {
    const double docWidth = document_ ? document_->frame().width : 0;
    const double docHeight = document_ ? document_->frame().height : 0;
    // The inner max keeps the upper limit from dropping below zero, which std::clamp does not
    // allow. A document 300 high in a window 500 high gives limits 0 and 0, so it stays at its
    // top.
    origin.x = std::clamp(origin.x, 0.0, std::max(0.0, docWidth - frame().width));
    origin.y = std::clamp(origin.y, 0.0, std::max(0.0, docHeight - frame().height));
    if (origin == this->origin()) return;
    setBoundsOrigin(origin);
    // Observers may remove themselves while told.
    std::vector<std::function<void()>> told;
    for (const auto& [token, observer] : observers_) told.push_back(observer);
    for (auto& observer : told) observer();
}

bool ClipView::scrollToVisible(const ViewRect& rect) {
    ViewPoint to = origin();
    if (rect.y < to.y)
        to.y = rect.y;
    else if (rect.maxY() > to.y + frame().height)
        to.y = rect.maxY() - frame().height;
    // Compared after scrollTo, because clamping can turn a request into no movement.
    const ViewPoint before = origin();
    scrollTo(to);
    return !(origin() == before);
}

std::uint64_t ClipView::addBoundsObserver(std::function<void()> observer) {
    const std::uint64_t token = nextToken_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void ClipView::removeBoundsObserver(std::uint64_t token) {
    observers_.erase(token);
}

std::optional<ViewRect> ClipView::visibleRectOf(const View& child) const {
    const ViewRect b = bounds();
    const ViewRect f = child.frame();
    // With the bounds at y 150 and the child at y 100, the result starts at y 50 of the child.
    return ViewRect{b.x - f.x, b.y - f.y, b.width, b.height};
}

bool ClipView::scrollWheel(const MouseEvent& event) {
    // A step up (positive) shows what lies above.
    scrollTo({origin().x - event.deltaX * wheelStep, origin().y - event.deltaY * wheelStep});
    return true;
}

}  // namespace orvane::ui
