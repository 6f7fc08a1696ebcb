#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Overview/OverviewCard.h"
#include "Overview/OverviewDrop.h"
#include "View.h"

namespace orvane {

/// A view a dragged window can land in: bound to the layout's card, whose pane the window
/// would join as a tab. The Overview's card view is one.
template <typename Surface>
concept OverviewDropSurface = std::derived_from<Surface, ui::View> && requires(const Surface& s) {
    { s.card } -> std::convertible_to<const OverviewCard&>;
};

/// Which card a drop lands in.
struct OverviewDropHit {
    /// The topmost of `cards` under `p` (in `container`'s space) that would take `windowID`
    /// as a tab: cards outside `container`, hidden ones and those already holding the
    /// window are passed over. Null outside the container's bounds or over no such card.
    template <OverviewDropSurface Surface>
    static std::shared_ptr<Surface> group(ui::ViewPoint p, const ui::View& container,
                                          const std::vector<std::shared_ptr<Surface>>& cards,
                                          uint32_t windowID) {
        if (!container.bounds().contains(p.x, p.y)) return nullptr;
        for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
            const Surface& card = **it;
            if (!shownInside(card, container)) continue;
            const ui::ViewPoint q = card.convert(p, &container);
            if (!card.bounds().contains(q.x, q.y)) continue;
            if (OverviewDrop::group(windowID, card.card)) return *it;
        }
        return nullptr;
    }

  private:
    static bool shownInside(const ui::View& view, const ui::View& container) {
        for (const ui::View* v = &view; v; v = v->superview()) {
            if (v->isHidden()) return false;
            if (v == &container) return true;
        }
        return false;
    }
};

}  // namespace orvane
