/*
 * Collects changed rectangles and keeps them few by merging on entry. A new rectangle swallows its
 * neighbours before it is stored, and too many survivors collapse into one box, so the region may
 * cover more than was added but not less.
 */
#include "DamageRegion.h"

#include <algorithm>

namespace orvane::ui {

namespace {

bool hasArea(const ViewRect& r) {
    return r.width > 0 && r.height > 0;
}

// Shared edges count here, so 0 to 10 and 10 to 20 merge, whereas intersects needs common area.
bool overlaps(const ViewRect& a, const ViewRect& b) {
    return a.x <= b.maxX() && b.x <= a.maxX() && a.y <= b.maxY() && b.y <= a.maxY();
}

}  // namespace

ViewRect unionRect(const ViewRect& a, const ViewRect& b) {
    if (!hasArea(a)) return b;
    if (!hasArea(b)) return a;
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

void DamageRegion::add(const ViewRect& rect) {
    if (!hasArea(rect)) return;
    ViewRect grown = rect;
    // Whatever the new rectangle touches becomes part of it, until nothing else touches.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it)
            if (overlaps(*it, grown)) {
                grown = unionRect(grown, *it);
                // Erasing ends this pass, as the iterator is no longer valid, and the grown
                // rectangle may now reach ones already passed over.
                rects_.erase(it);
                merged = true;
                break;
            }
    }
    rects_.push_back(grown);
    // The ninth separate rectangle triggers the collapse.
    if (rects_.size() > maxRects) {
        ViewRect all = rects_.front();
        for (const auto& r : rects_) all = unionRect(all, r);
        rects_.assign(1, all);
    }
}

void DamageRegion::add(const DamageRegion& other) {
    for (const auto& r : other.rects_) add(r);
}

bool DamageRegion::intersects(const ViewRect& rect) const {
    if (!hasArea(rect)) return false;
    return std::any_of(rects_.begin(), rects_.end(), [&](const ViewRect& r) {
        return r.x < rect.maxX() && rect.x < r.maxX() && r.y < rect.maxY() && rect.y < r.maxY();
    });
}

}  // namespace orvane::ui
