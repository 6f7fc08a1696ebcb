#include "Declarative/ElementDamage.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "DamageRegion.h"

namespace orvane::ui {

namespace {

/// Antialiased edges and text reach a little past an element's rectangle.
constexpr double margin = 2;
/// How far a popover's chrome reaches past its panel: its shadow's blur (12) and a half.
constexpr double popoverReach = 18 + margin;

/// A presentation showing its content (a popover or a dialog), or null.
const Node::Presentation* shownPresentation(const Element& element) {
    const auto* shown = std::get_if<Node::Presentation>(&element.node.kind());
    return shown && element.children.size() == 2 ? shown : nullptr;
}

/// Draws nothing itself, only what it holds: what it inherits matters to its children only.
bool holdsOnly(const Node::Kind& kind) {
    return std::holds_alternative<Node::Empty>(kind) || std::holds_alternative<Node::Stack>(kind) ||
           std::holds_alternative<Node::Spacer>(kind) ||
           std::holds_alternative<Node::Scroll>(kind) ||
           std::holds_alternative<Node::Padding>(kind) ||
           std::holds_alternative<Node::Frame>(kind) ||
           std::holds_alternative<Node::Decorated>(kind) ||
           std::holds_alternative<Node::Selectable>(kind);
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
               x->gradient == y.gradient && x->stroke == y.stroke &&
               x->strokeWidth == y.strokeWidth;
    }
    if (const auto* x = std::get_if<Node::Button>(&a)) {
        const auto& y = std::get<Node::Button>(b);
        return x->style == y.style && x->size == y.size && x->defaultKey == y.defaultKey &&
               x->cancelKey == y.cancelKey;
    }
    if (const auto* x = std::get_if<Node::Toggle>(&a))
        return x->isOn == std::get<Node::Toggle>(b).isOn;
    if (const auto* x = std::get_if<Node::Slider>(&a)) {
        const auto& y = std::get<Node::Slider>(b);
        return x->value == y.value && x->lower == y.lower && x->upper == y.upper;
    }
    if (const auto* x = std::get_if<Node::Presentation>(&a)) {
        // The chrome follows the anchor's and the panel's rectangles, compared with them.
        const auto& y = std::get<Node::Presentation>(b);
        return x->style == y.style && x->arrowEdge == y.arrowEdge;
    }
    if (const auto* x = std::get_if<Node::Custom>(&a)) {
        // A custom node is compared by the look its maker gives, if any.
        const auto& y = std::get<Node::Custom>(b);
        return x->look && y.look && *x->look == *y.look;
    }
    // A text field draws its editor's caret and selection: it cannot be compared.
    return holdsOnly(a) || std::holds_alternative<Node::Divider>(a);
}

/// What a leaf draws with of what it inherits; typed values reach custom drawing only.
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
           (holdsOnly(b.node.kind()) ||
            (std::holds_alternative<Node::Presentation>(b.node.kind()) && !shownPresentation(b)) ||
            sameInherited(a.environment, b.environment)) &&
           // Custom drawing may read any typed value it inherits.
           (!std::holds_alternative<Node::Custom>(b.node.kind()) ||
            a.environment.sameTypedValues(b.environment));
}

/// The rectangle an element and what it holds may draw in, clipped; a dialog dims all of
/// `bounds`, and presented content is drawn over every clip.
std::optional<ViewRect> extent(const Element& element, const std::optional<ViewRect>& clip,
                               const ViewRect& bounds) {
    ViewRect r{element.frame.x - margin, element.frame.y - margin, element.frame.width + 2 * margin,
               element.frame.height + 2 * margin};
    if (const auto* shown = shownPresentation(element)) {
        if (shown->style == Node::Presentation::Style::dialog) return bounds;
        const ViewRect& panel = element.children[1]->frame;
        r = unionRect(r, {panel.x - popoverReach, panel.y - popoverReach,
                          panel.width + 2 * popoverReach, panel.height + 2 * popoverReach});
        if (auto inner = extent(*element.children[0], clip, bounds)) r = unionRect(r, *inner);
        if (auto inner = extent(*element.children[1], std::nullopt, bounds))
            r = unionRect(r, *inner);
        return r;
    }
    if (!std::holds_alternative<Node::Scroll>(element.node.kind())) {
        // A child may reach past its parent (an overlay, a negative padding).
        for (const auto& child : element.children)
            if (auto inner = extent(*child, std::nullopt, bounds)) r = unionRect(r, *inner);
    }
    if (clip) {
        const double x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
        const double x1 = std::min(r.maxX(), clip->maxX()), y1 = std::min(r.maxY(), clip->maxY());
        if (x1 <= x0 || y1 <= y0) return std::nullopt;
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    return r;
}

/// The clip inside a scroll view under `clip` (none: unclipped); none when nothing shows.
std::optional<ViewRect> scrollClip(const Element& scroll, const std::optional<ViewRect>& clip) {
    const ViewRect f{scroll.frame.x - margin, scroll.frame.y - margin,
                     scroll.frame.width + 2 * margin, scroll.frame.height + 2 * margin};
    if (!clip) return f;
    const double x0 = std::max(f.x, clip->x), y0 = std::max(f.y, clip->y);
    const double x1 = std::min(f.maxX(), clip->maxX()), y1 = std::min(f.maxY(), clip->maxY());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return ViewRect{x0, y0, x1 - x0, y1 - y0};
}

/// A stack, padding or frame that differs from its earlier self only in its rectangle or in
/// what it holds: it draws nothing itself, so only its children's changes show (a row added
/// to a page moves what follows it, not what comes before).
bool sameLayoutOnly(const Element& a, const Element& b) {
    const auto& kind = b.node.kind();
    const bool layout = std::holds_alternative<Node::Stack>(kind) ||
                        std::holds_alternative<Node::Padding>(kind) ||
                        std::holds_alternative<Node::Frame>(kind);
    const auto& x = a.node.attributes();
    const auto& y = b.node.attributes();
    return layout && a.node.kind().index() == kind.index() && a.identity == b.identity &&
           a.transitionProgress == b.transitionProgress && !a.removing && !b.removing &&
           x.opacity == y.opacity && x.disabled == y.disabled &&
           x.transition.has_value() == y.transition.has_value();
}

void compare(const Element& a, const Element& b, std::optional<ViewRect> clip,
             const ViewRect& bounds, std::vector<ViewRect>& out);

/// Children matched by identity: those in both compared, the others redrawn where they were
/// or where they are.
void compareChildren(const Element& a, const Element& b, const std::optional<ViewRect>& clip,
                     const ViewRect& bounds, std::vector<ViewRect>& out) {
    std::unordered_map<std::string_view, const Element*> before;
    before.reserve(a.children.size());
    for (const auto& child : a.children) before.emplace(child->identity, child.get());
    for (const auto& child : b.children) {
        const auto match = before.find(child->identity);
        if (match == before.end()) {
            if (auto r = extent(*child, clip, bounds)) out.push_back(*r);
            continue;
        }
        compare(*match->second, *child, clip, bounds, out);
        before.erase(match);
    }
    for (const auto& [identity, gone] : before)
        if (auto r = extent(*gone, clip, bounds)) out.push_back(*r);
}

void compare(const Element& a, const Element& b, std::optional<ViewRect> clip,
             const ViewRect& bounds, std::vector<ViewRect>& out) {
    // A moved panel or anchor moves the popover's chrome with it.
    const bool chromeMoved = shownPresentation(a) && shownPresentation(b) &&
                             (a.children[0]->frame != b.children[0]->frame ||
                              a.children[1]->frame != b.children[1]->frame);
    if (!chromeMoved && !sameLook(a, b) && sameLayoutOnly(a, b)) {
        compareChildren(a, b, clip, bounds, out);
        return;
    }
    if (chromeMoved || !sameLook(a, b)) {
        const auto before = extent(a, clip, bounds), after = extent(b, clip, bounds);
        if (before) out.push_back(*before);
        if (after && after != before) out.push_back(*after);
        return;
    }
    if (std::holds_alternative<Node::Scroll>(b.node.kind())) {
        clip = scrollClip(b, clip);
        if (!clip) return;
    }
    for (std::size_t i = 0; i < a.children.size(); ++i)
        // Presented content is drawn over everything, outside any scroll view's clip.
        compare(*a.children[i], *b.children[i],
                shownPresentation(b) && i == 1 ? std::nullopt : clip, bounds, out);
}

/// True when `identity` is `element` or below it, drawn under `clip`; `out` then holds what
/// of it shows.
bool locate(const Element& element, const std::string& identity, std::optional<ViewRect> clip,
            const ViewRect& bounds, std::optional<ViewRect>& out) {
    if (element.identity == identity) {
        out = extent(element, clip, bounds);
        return true;
    }
    // A scroll view shown nowhere leaves an empty clip: only what it presents may show.
    if (std::holds_alternative<Node::Scroll>(element.node.kind()))
        clip = scrollClip(element, clip).value_or(ViewRect{});
    const bool presents = shownPresentation(element) != nullptr;
    for (std::size_t i = 0; i < element.children.size(); ++i)
        if (locate(*element.children[i], identity, presents && i == 1 ? std::nullopt : clip, bounds,
                   out))
            return true;
    return false;
}

}  // namespace

std::optional<ViewRect> shownExtent(const Element& root, const std::string& identity,
                                    const ViewRect& bounds) {
    std::optional<ViewRect> out;
    locate(root, identity, std::nullopt, bounds, out);
    return out;
}

std::vector<ViewRect> changedRects(const Element& before, const Element& after,
                                   const ViewRect& bounds) {
    std::vector<ViewRect> out;
    compare(before, after, std::nullopt, bounds, out);
    return out;
}

}  // namespace orvane::ui
