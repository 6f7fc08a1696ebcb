/*
 * Attaches a popover to a node, chooses where its panel goes beside the anchor, and paints the
 * panel with its arrow. Placement yields the panel's rectangle, the side of the panel the arrow
 * sits on and the arrow's tip, and the painting relies on these three agreeing. The outline is
 * traced twice, once for the border and once slightly smaller for the panel's fill. The content
 * itself is not drawn here.
 */
#include <algorithm>
#include <cmath>

#include "Declarative/Controls.h"
#include "Declarative/Node.h"

namespace orvane::ui {

// The presentation wraps the node with or without content, so a closed popover is a wrapper whose
// content is empty.
Node Node::popover(std::optional<Node> content, std::function<void()> onDismiss,
                   std::optional<Edge> arrowEdge) const {
    Presentation presentation{Presentation::Style::popover, arrowEdge, std::move(onDismiss)};
    return wrapped(std::move(presentation), std::move(content));
}

namespace controls {

namespace {

constexpr double cornerRadius = 10;
/// Half the width of the arrow's base.
constexpr double arrowHalf = 9;

// std::clamp is undefined when the bounds cross, which happens when a panel is larger than the
// room for it. The low bound wins then, so the panel keeps its top or leading margin and runs over
// at the far end.
double clampInto(double value, double low, double high) {
    return high < low ? low : std::clamp(value, low, high);
}

/// The panel's rounded rectangle with the arrow's triangle in its edge, as one path, so
/// that a translucent fill does not darken where they meet; the tip drawn `inset` points
/// nearer the panel.
void outline(Canvas& canvas, const ViewRect& r, const PopoverPlace& place, double inset) {
    cairo_t* cr = canvas.cairo();
    // Small panels get a smaller radius so that opposite corners do not overlap: a panel 12 points
    // high uses 6.
    const double radius = std::min({cornerRadius, r.width / 2, r.height / 2});
    const Edge side = place.arrowSide;
    const bool across = side == Edge::top || side == Edge::bottom;
    // Where the arrow's base is centred along its edge, clear of the corners.
    const double at =
        across ? clampInto(place.tip.x, r.x + radius + arrowHalf, r.maxX() - radius - arrowHalf)
               : clampInto(place.tip.y, r.y + radius + arrowHalf, r.maxY() - radius - arrowHalf);
    // Called for every edge but adds lines only on the arrow's side. The direction is the way the
    // path travels along that edge, clockwise from the top left, so the base corners come in path
    // order; a reversed direction would make the outline cross itself.
    auto arrow = [&](Edge edge, double baseX, double baseY, double dirX, double dirY) {
        if (edge != side) return;
        // Along the edge in drawing order: from the base's first corner to the tip and on.
        const double tipX = across ? at : place.tip.x + (side == Edge::leading ? inset : -inset);
        const double tipY = across ? place.tip.y + (side == Edge::top ? inset : -inset) : at;
        cairo_line_to(cr, baseX - dirX * arrowHalf, baseY - dirY * arrowHalf);
        cairo_line_to(cr, tipX, tipY);
        cairo_line_to(cr, baseX + dirX * arrowHalf, baseY + dirY * arrowHalf);
    };
    cairo_new_path(cr);
    cairo_move_to(cr, r.x + radius, r.y);
    arrow(Edge::top, at, r.y, 1, 0);
    // cairo_arc first draws a line from the current point to the arc's start, which supplies the
    // straight edges and the stretch after an arrow.
    cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -M_PI / 2, 0);
    arrow(Edge::trailing, r.maxX(), at, 0, 1);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    arrow(Edge::bottom, at, r.maxY(), -1, 0);
    cairo_arc(cr, r.x + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    arrow(Edge::leading, r.x, at, 0, -1);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

PopoverPlace placePopover(const ViewRect& anchor, TextSize size, const ViewRect& bounds,
                          std::optional<Edge> arrowEdge) {
    const double m = presentationMargin;
    const double midX = anchor.x + anchor.width / 2, midY = anchor.y + anchor.height / 2;
    PopoverPlace place;
    place.panel.width = size.width;
    place.panel.height = size.height;
    // The gap between anchor and panel is the arrow's length, so the tip touches the anchor's
    // edge. Only the position along that edge is clamped to the bounds; the distance from the
    // anchor never changes.
    auto beside = [&](bool trailing) {
        place.panel.x =
            trailing ? anchor.maxX() + popoverArrow : anchor.x - popoverArrow - size.width;
        place.panel.y =
            clampInto(midY - size.height / 2, bounds.y + m, bounds.maxY() - m - size.height);
        place.arrowSide = trailing ? Edge::leading : Edge::trailing;
        place.tip = {trailing ? anchor.maxX() : anchor.x, midY};
    };
    auto vertical = [&](bool below) {
        place.panel.y =
            below ? anchor.maxY() + popoverArrow : anchor.y - popoverArrow - size.height;
        place.panel.x =
            clampInto(midX - size.width / 2, bounds.x + m, bounds.maxX() - m - size.width);
        place.arrowSide = below ? Edge::top : Edge::bottom;
        place.tip = {midX, below ? anchor.maxY() : anchor.y};
    };
    // The asked-for side first; the opposite one where it has no room and that one has.
    if (arrowEdge == Edge::leading || arrowEdge == Edge::trailing) {
        const bool trailing = arrowEdge == Edge::trailing;
        const bool fitsAsked = trailing
                                   ? anchor.maxX() + popoverArrow + size.width <= bounds.maxX() - m
                                   : anchor.x - popoverArrow - size.width >= bounds.x + m;
        const bool fitsOther = trailing
                                   ? anchor.x - popoverArrow - size.width >= bounds.x + m
                                   : anchor.maxX() + popoverArrow + size.width <= bounds.maxX() - m;
        // The panel switches sides only if the asked one is too small and the other is not. If
        // neither fits it stays on the asked side and runs past the margin.
        beside(fitsAsked || !fitsOther ? trailing : !trailing);
    } else {
        const bool above = arrowEdge == Edge::bottom;
        const bool fitsBelow = anchor.maxY() + popoverArrow + size.height <= bounds.maxY() - m;
        const bool fitsAbove = anchor.y - popoverArrow - size.height >= bounds.y + m;
        // The argument means "below", hence the negation when above was asked for. Leaving arrow
        // and margin aside, a panel 300 high at an anchor from y 500 to 520 in bounds of 600 would
        // end at 820 below but start at 200 above, so it goes above.
        vertical(above ? !(fitsAbove || !fitsBelow) : (fitsBelow || !fitsAbove));
    }
    return place;
}

void drawPopoverChrome(Canvas& canvas, const PopoverPlace& place, const Environment& environment,
                       LayoutContext& context) {
    const Theme& theme = context.theme();
    const Appearance scheme = environment.colorScheme;
    // The shadow follows the panel's rounded rectangle alone, without the arrow, and has to be
    // drawn before the panel that covers its middle.
    canvas.drawShadow("popover:" + std::to_string(cornerRadius), place.panel, 12,
                      Color::black().withAlpha(scheme == Appearance::dark ? 0.5 : 0.22),
                      [](Canvas& c, const ViewRect& r) {
                          c.continuousRoundedRectPath(r, cornerRadius);
                          c.fillPath(Color::black());
                      });
    // The border is the outline filled, the panel the outline a point inside it over that.
    outline(canvas, place.panel, place, 0);
    canvas.fillPath(Paint::primary(0.16).resolve(theme, scheme));
    // A 200 by 100 panel is filled at 198 by 98 with the tip pulled in by 1 too, which leaves the
    // border visible all round, arrow included. In the reverse order the border's tint would lie
    // over the whole panel.
    outline(canvas,
            {place.panel.x + 1, place.panel.y + 1, place.panel.width - 2, place.panel.height - 2},
            place, 1);
    canvas.fillPath(Paint::named("windowBackgroundColor").resolve(theme, scheme));
}

}  // namespace controls

}  // namespace orvane::ui
