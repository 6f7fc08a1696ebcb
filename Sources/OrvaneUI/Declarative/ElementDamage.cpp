#include "Declarative/ElementDamage.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "DamageRegion.h"

namespace orvane::ui {

namespace {

/// Antialiased edges and text reach a little past an element's rectangle.
constexpr double margin = 2;

/// Draws nothing itself, only what it holds: what it inherits matters to its children only.
bool holdsOnly(const Node::Kind& kind) {
    return std::holds_alternative<Node::Empty>(kind) || std::holds_alternative<Node::Stack>(kind) ||
           std::holds_alternative<Node::Spacer>(kind) ||
           std::holds_alternative<Node::Scroll>(kind) ||
           std::holds_alternative<Node::Padding>(kind) ||
           std::holds_alternative<Node::Frame>(kind) ||
           std::holds_alternative<Node::Decorated>(kind);
}

bool sameKind(const Node::Kind& a, const Node::Kind& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<Node::Text>(&a)) {
        const auto& y = std::get<Node::Text>(b);
        return x->text == y.text && x->font == y.font && x->lineLimit == y.lineLimit &&
               x->reservedLines == y.reservedLines && x->minimumScale == y.minimumScale &&
               x->alignment == y.alignment;
    }
    if (const auto* x = std::get_if<Node::Symbol>(&a)) {
        const auto& y = std::get<Node::Symbol>(b);
        return x->name == y.name && x->pointSize == y.pointSize && x->weight == y.weight;
    }
    if (const auto* x = std::get_if<Node::Picture>(&a)) {
        const auto& y = std::get<Node::Picture>(b);
        return x->image == y.image && x->width == y.width && x->height == y.height;
    }
    if (const auto* x = std::get_if<Node::Shape>(&a)) {
        const auto& y = std::get<Node::Shape>(b);
        return x->kind == y.kind && x->cornerRadius == y.cornerRadius && x->fill == y.fill &&
               !x->gradient && !y.gradient && x->stroke == y.stroke &&
               x->strokeWidth == y.strokeWidth;
    }
    if (const auto* x = std::get_if<Node::Button>(&a)) {
        const auto& y = std::get<Node::Button>(b);
        return x->style == y.style && x->size == y.size && x->defaultKey == y.defaultKey &&
               x->cancelKey == y.cancelKey;
    }
    // A control keeps its state in its kind (a slider's value, a field's text) and a custom
    // node draws what its function likes: only what draws nothing of its own looks the same.
    return holdsOnly(a) || std::holds_alternative<Node::Divider>(a);
}

/// What a leaf other than a custom one draws with of what it inherits; typed values reach
/// custom drawing only.
bool sameInherited(const Environment& a, const Environment& b) {
    return a.reduceMotion == b.reduceMotion && a.colorScheme == b.colorScheme &&
           a.foreground == b.foreground && a.font == b.font;
}

bool sameLook(const Element& a, const Element& b) {
    const auto& x = a.node.attributes();
    const auto& y = b.node.attributes();
    return a.identity == b.identity && a.frame == b.frame && a.drawnFont == b.drawnFont &&
           a.scrollOffset == b.scrollOffset && a.transitionProgress == b.transitionProgress &&
           !a.removing && !b.removing && x.opacity == y.opacity && x.disabled == y.disabled &&
           x.transition.has_value() == y.transition.has_value() &&
           a.children.size() == b.children.size() && sameKind(a.node.kind(), b.node.kind()) &&
           (holdsOnly(b.node.kind()) || sameInherited(a.environment, b.environment));
}

/// The rectangle an element and what it holds may draw in, clipped.
std::optional<ViewRect> extent(const Element& element, const std::optional<ViewRect>& clip) {
    ViewRect r{element.frame.x - margin, element.frame.y - margin, element.frame.width + 2 * margin,
               element.frame.height + 2 * margin};
    if (!std::holds_alternative<Node::Scroll>(element.node.kind())) {
        // A child may reach past its parent (an overlay, a negative padding).
        for (const auto& child : element.children)
            if (auto inner = extent(*child, std::nullopt)) r = unionRect(r, *inner);
    }
    if (clip) {
        const double x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
        const double x1 = std::min(r.maxX(), clip->maxX()), y1 = std::min(r.maxY(), clip->maxY());
        if (x1 <= x0 || y1 <= y0) return std::nullopt;
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    return r;
}

void compare(const Element& a, const Element& b, std::optional<ViewRect> clip,
             std::vector<ViewRect>& out) {
    if (!sameLook(a, b)) {
        const auto before = extent(a, clip), after = extent(b, clip);
        if (before) out.push_back(*before);
        if (after && after != before) out.push_back(*after);
        return;
    }
    if (std::holds_alternative<Node::Scroll>(b.node.kind())) {
        const ViewRect f{b.frame.x - margin, b.frame.y - margin, b.frame.width + 2 * margin,
                         b.frame.height + 2 * margin};
        clip = clip ? std::optional(*clip) : std::optional(f);
        if (clip != f) {
            const double x0 = std::max(f.x, clip->x), y0 = std::max(f.y, clip->y);
            const double x1 = std::min(f.maxX(), clip->maxX()),
                         y1 = std::min(f.maxY(), clip->maxY());
            if (x1 <= x0 || y1 <= y0) return;
            clip = ViewRect{x0, y0, x1 - x0, y1 - y0};
        }
    }
    for (std::size_t i = 0; i < a.children.size(); ++i)
        compare(*a.children[i], *b.children[i], clip, out);
}

}  // namespace

std::vector<ViewRect> changedRects(const Element& before, const Element& after) {
    std::vector<ViewRect> out;
    compare(before, after, std::nullopt, out);
    return out;
}

}  // namespace orvane::ui
