#pragma once

#include <vector>

#include "Coordinates.h"
#include "Declarative/Element.h"

namespace orvane::ui {

/// What a rebuild changed on screen: the rectangles (host points, y down, with a margin for
/// antialiased edges) where `before` and `after`, both laid out, may draw differently. An
/// element is unchanged when its identity, rectangle, what it inherits and what it
/// draws are; custom drawing and gradients cannot be compared and count as changed, and a
/// change of structure counts for the whole subtree. A scroll view clips what it holds.
std::vector<ViewRect> changedRects(const Element& before, const Element& after);

}  // namespace orvane::ui
