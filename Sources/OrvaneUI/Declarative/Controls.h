#pragma once

#include "Canvas.h"
#include "Declarative/Element.h"

namespace orvane::ui::controls {

// The drawing of the controls that are more than a composition of other nodes, each in a
// file of its own (Element+Toggle.cpp, Element+Popover.cpp, Element+Dialog.cpp).

/// A switch's size in points.
TextSize toggleSize();
void drawToggle(Canvas& canvas, const Element& element, LayoutContext& context);

/// The room between a popover and its anchor, which its arrow spans.
inline constexpr double popoverArrow = 9;
/// How close a presentation may come to the host's edges.
inline constexpr double presentationMargin = 8;
/// Where a popover's panel goes for an anchor, a panel size and the host's bounds, and
/// which of the panel's edges carries the arrow, pointing at `tip`.
struct PopoverPlace {
    ViewRect panel;
    Edge arrowSide = Edge::top;
    ViewPoint tip;
};
PopoverPlace placePopover(const ViewRect& anchor, TextSize panel, const ViewRect& bounds,
                          std::optional<Edge> arrowEdge);
void drawPopoverChrome(Canvas& canvas, const PopoverPlace& place, const Environment& environment,
                       LayoutContext& context);
/// A dialog's panel, centred in the bounds, and the dimmed host behind it.
ViewRect placeDialog(TextSize panel, const ViewRect& bounds);
void drawDialogChrome(Canvas& canvas, const ViewRect& panel, const ViewRect& bounds,
                      const Environment& environment, LayoutContext& context);

}  // namespace orvane::ui::controls
