/*
 * Scrolls a single document view sideways by moving its frame to minus the offset inside a
 * clipping layer. Wheel events go through scrollTo, which clamps the offset, moves the document,
 * reports the offset and then refreshes the edge fades. The fades depend on the offset and both
 * widths, so a width changed elsewhere needs updateEdgeFadeMask called again.
 */
#include "TabBars/HorizontalTabScrollView.h"

#include <algorithm>
#include <cmath>

namespace orvane {

HorizontalTabScrollView::HorizontalTabScrollView(ui::ViewRect frame,
                                                 std::function<void(double)> onScrollOffsetChange)
    : View(frame), onScrollOffsetChange_(std::move(onScrollOffsetChange)) {
    updateLayer([](ui::Layer& layer) { layer.masksToBounds = true; });
}

void HorizontalTabScrollView::setDocumentView(std::shared_ptr<ui::View> document) {
    if (document_) document_->removeFromSuperview();
    document_ = std::move(document);
    if (document_) addSubview(document_);
    // The old offset carries over to the new document. Clamping it and updating the fades are left
    // to scrollTo.
    placeDocument();
}

double HorizontalTabScrollView::overflow() const {
    const double own = frame().width;
    const double documentWidth = document_ ? document_->frame().width : own;
    // Zero without a document and negative when the row is narrower than the strip, so callers
    // clamp it where they need a limit.
    return documentWidth - own;
}

void HorizontalTabScrollView::placeDocument() {
    if (!document_) return;
    const ui::ViewRect f = document_->frame();
    document_->setFrame({-offset_, 0, f.width, f.height});
}

void HorizontalTabScrollView::scrollTo(double x) {
    const double limit = std::max(overflow(), 0.0);
    // A NaN or infinite x goes to the start. With a 500 pt row in a 300 pt strip, 250 becomes 200.
    offset_ = std::clamp(std::isfinite(x) ? x : 0.0, 0.0, limit);
    placeDocument();
    if (onScrollOffsetChange_) onScrollOffsetChange_(std::max(offset_, 0.0));
    updateEdgeFadeMask();
}

bool HorizontalTabScrollView::scrollWheel(const ScrollEvent& event) {
    const double limit = std::max(overflow(), 0.0);
    if (limit <= 0.5) return false;
    // A purely vertical turn is left untaken, but momentum and ending events pass through.
    if (std::abs(event.deltaX) <= 0.01 && std::abs(event.deltaY) > 0.01 &&
        !event.hasMomentumPhase && !event.phaseEnded)
        return false;
    // A positive horizontal delta moves the content right, towards the row's start.
    scrollTo(offset_ - event.deltaX);
    return true;
}

void HorizontalTabScrollView::updateEdgeFadeMask() {
    const double own = frame().width;
    const double over = overflow();
    if (over <= 1 || own <= 60) {
        updateLayer([](ui::Layer& layer) { layer.mask.reset(); });
        return;
    }
    const double x = std::max(offset_, 0.0);
    // True only for a tiny overflow, where both ends are within 2 pt: an overflow of 3 scrolled by
    // 1.5.
    if (x <= 2 && x >= over - 2) {
        updateLayer([](ui::Layer& layer) { layer.mask.reset(); });
        return;
    }
    // The fade is a fraction of the width: 26 pt up to a cap of 12%. A 400 pt strip gets 0.065,
    // and a 100 pt strip gets 0.12, or 12 pt.
    const double f = std::min(26 / own, 0.12);
    ui::GradientMask mask;
    mask.horizontal = true;
    if (x > 2) {
        mask.stops.push_back({0, 0});
        mask.stops.push_back({f, 1});
    } else {
        mask.stops.push_back({0, 1});
    }
    if (x < over - 2) {
        mask.stops.push_back({1 - f, 1});
        mask.stops.push_back({1, 0});
    } else {
        mask.stops.push_back({1, 1});
    }
    // Skips the layer update while scrolling leaves the same ends faded.
    if (layer().mask == mask) return;
    updateLayer([&](ui::Layer& layer) { layer.mask = std::move(mask); });
}

}  // namespace orvane
