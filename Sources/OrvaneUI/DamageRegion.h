#pragma once

#include <vector>

#include "Canvas.h"

namespace orvane::ui {

/// The part of a window that changed since it was last drawn: a few rectangles in the root
/// view's drawing space (points, top-left origin, y down). Overlapping rectangles merge, and
/// past `maxRects` the region becomes its bounding box, so it stays small however many
/// changes come in between two redraws.
class DamageRegion {
  public:
    static constexpr std::size_t maxRects = 8;

    void add(const ViewRect& rect);
    void add(const DamageRegion& other);
    bool empty() const { return rects_.empty(); }
    const std::vector<ViewRect>& rects() const { return rects_; }
    bool intersects(const ViewRect& rect) const;
    void clear() { rects_.clear(); }

  private:
    std::vector<ViewRect> rects_;
};

/// The smallest rectangle holding both; an empty one (no area) adds nothing.
ViewRect unionRect(const ViewRect& a, const ViewRect& b);

}  // namespace orvane::ui
