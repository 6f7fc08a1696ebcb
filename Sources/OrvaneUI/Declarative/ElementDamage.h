#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Coordinates.h"
#include "Declarative/Element.h"

namespace orvane::ui {

/// What a rebuild changed on screen: the rectangles (host points, y down, with a margin for
/// antialiased edges) where `before` and `after`, both laid out, may draw differently. An
/// element is unchanged when its identity, rectangle, what it inherits and what it
/// draws are; custom drawing without a look (and a custom node is compared with all it
/// inherits), text fields and gradients cannot be compared and count as changed, and a change of
/// structure counts for the whole subtree. A scroll view clips what it holds, but not the content
/// it presents; a popover's change takes its shadow with it and a dialog's all of `bounds` (the
/// host's), which it dims.
std::vector<ViewRect> changedRects(const Element& before, const Element& after,
                                   const ViewRect& bounds);

/// Where the element with `identity` below `root` may draw, with the same margin, clipped to
/// the scroll views around it as `changedRects` clips; none when there is no such element or
/// none of it shows.
std::optional<ViewRect> shownExtent(const Element& root, const std::string& identity,
                                    const ViewRect& bounds);

}  // namespace orvane::ui
