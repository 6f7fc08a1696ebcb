/*
 * Turns a tree of nodes into elements and lays them out in two passes. Building settles each
 * element's environment and identity; measuring then answers what size an element takes for an
 * offer, asking children on the way; placing hands down final rectangles and measures again for
 * them. Both passes share the code that divides a stack and fits a text, so they follow the same
 * rules. Each element remembers its answers, and the context keeps text measurements beyond one
 * tree. Frames, drawn fonts and clamped scroll offsets are valid only after placing.
 */
#include "Declarative/Element.h"

#include <algorithm>
#include <cmath>

#include "Declarative/Controls.h"
#include "Declarative/SliderControl.h"
#include "Symbols.h"

namespace orvane::ui {

namespace {

using Axis = Node::Stack::Axis;

/// Lengths at or above this are "as much as you like": proposed to find out whether a child
/// grows with its offer.
constexpr double unbounded = 1e7;

// Half the probe leaves slack for a child that answers a little less than it was offered. A frame
// capped at 300 answers 300 and so counts as keeping its own length.
bool growsWith(double length) {
    return length >= unbounded / 2;
}

double along(const TextSize& size, Axis axis) {
    return axis == Axis::horizontal ? size.width : size.height;
}
double across(const TextSize& size, Axis axis) {
    return axis == Axis::horizontal ? size.height : size.width;
}
std::optional<double> along(const Proposal& proposal, Axis axis) {
    return axis == Axis::horizontal ? proposal.width : proposal.height;
}
std::optional<double> across(const Proposal& proposal, Axis axis) {
    return axis == Axis::horizontal ? proposal.height : proposal.width;
}
// The reverse of along and across: puts the two lengths back into width and height.
Proposal offering(Axis axis, std::optional<double> alongLength,
                  std::optional<double> acrossLength) {
    return axis == Axis::horizontal ? Proposal{alongLength, acrossLength}
                                    : Proposal{acrossLength, alongLength};
}

// A child longer than its room gets a negative offset: centred, 120 in 100 starts at -10 and
// sticks out equally on both sides.
double offset(HorizontalAlignment alignment, double room, double length) {
    switch (alignment) {
        case HorizontalAlignment::leading:
            return 0;
        case HorizontalAlignment::centre:
            return (room - length) / 2;
        case HorizontalAlignment::trailing:
            break;
    }
    return room - length;
}
double offset(VerticalAlignment alignment, double room, double length) {
    switch (alignment) {
        case VerticalAlignment::top:
            return 0;
        case VerticalAlignment::centre:
            return (room - length) / 2;
        case VerticalAlignment::bottom:
            break;
    }
    return room - length;
}

ViewRect aligned(const ViewRect& room, TextSize size, Alignment alignment) {
    return {room.x + offset(alignment.horizontal, room.width, size.width),
            room.y + offset(alignment.vertical, room.height, size.height), size.width, size.height};
}

// The room on each side of the label, and the least height of the whole button.
struct ButtonMetrics {
    double horizontal = 0;
    double minHeight = 0;
};
// Plain and borderless buttons are just as large as their label. In the other styles, a large
// button with a label 50 wide is 50 + 2 * 14 = 78 wide and at least 28 high.
ButtonMetrics metrics(const Node::Button& button) {
    if (button.style == ButtonStyle::plain || button.style == ButtonStyle::borderless) return {};
    return button.size == ControlSize::large ? ButtonMetrics{14, 28} : ButtonMetrics{10, 22};
}

}  // namespace

// Whatever affects the result must be part of the key, or two different requests would share one
// size. Sizes are returned by value, so emptying the map leaves no caller with a dangling
// reference.
TextSize LayoutContext::measureWrapped(const std::string& text, const Font& font, double width,
                                       int lineLimit) {
    Key key{text, font.family, font.pointSize, font.weight, width, lineLimit};
    auto it = measurements_.find(key);
    if (it != measurements_.end()) return it->second;
    // Bounded: a long run with ever new texts (a clock, a counter) must not grow it for ever.
    if (measurements_.size() > 4096) measurements_.clear();
    const TextSize size = text_.measureWrapped(text, font, {width, lineLimit});
    measurements_.emplace(std::move(key), size);
    return size;
}

std::unique_ptr<Element> Element::make(const Node& node, const Environment& environment,
                                       std::string identity, std::optional<Axis> stackAxis) {
    auto element = std::make_unique<Element>();
    element->node = node;
    element->environment = environment;
    // The changes run in order on the element's own copy, before the children are built, so the
    // children inherit them and siblings do not.
    for (const auto& change : node.attributes().environment) change(element->environment);
    // An id of its own starts a new path: the first child of "row" is "#row/0" wherever the row
    // moves. Without ids the index decides, so an inserted sibling shifts the identities after it.
    element->identity =
        node.attributes().id.empty() ? std::move(identity) : "#" + node.attributes().id;
    element->stackAxis = stackAxis;
    // Only direct children of a stack learn its axis; a spacer wrapped in padding gets none and
    // measures as vertical.
    std::optional<Axis> childAxis;
    if (const auto* stack = std::get_if<Node::Stack>(&node.kind())) childAxis = stack->axis;
    const auto& children = node.children();
    // The white foreground goes to the label, not to the button element itself. The label's own
    // environment changes run later and may still override it.
    Environment inner = element->environment;
    if (const auto* button = std::get_if<Node::Button>(&node.kind());
        button && button->style == ButtonStyle::prominent)
        inner.foreground = Paint::fixed(Color::white());
    element->children.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i)
        element->children.push_back(
            make(children[i], inner, element->identity + "/" + std::to_string(i), childAxis));
    return element;
}

// A stack may measure each child three times, and placing asks again, so without this memory the
// work would multiply with every level of nesting. Answers are not checked against later changes:
// node and environment must stay as they are after the first call.
TextSize Element::measure(const Proposal& proposal, LayoutContext& context) {
    for (const auto& [asked, size] : measured_)
        if (asked == proposal) return size;
    const TextSize size = measureUncached(proposal, context);
    measured_.emplace_back(proposal, size);
    return size;
}

Font Element::full(const Node::Text& text) const {
    return text.font.value_or(environment.font).resolve();
}

// `chosen`, if not null, receives the font after any shrinking; place needs it for drawing, plain
// measuring does not.
TextSize Element::measureText(const Node::Text& text, const Proposal& proposal,
                              LayoutContext& context, Font* chosen) {
    Font font = full(text);
    const double width = proposal.width ? std::max(0.0, *proposal.width) : unbounded;
    const double lineHeight = context.measureWrapped("X", font, unbounded, 1).height;
    // Stacks offer 0 to learn a child's minimum. A text then gives up all its width but keeps its
    // line height, and nothing is wrapped at zero width.
    if (width <= 0) {
        if (chosen) *chosen = font;
        return {0, std::max(1, text.reservedLines) * lineHeight};
    }
    if (text.minimumScale < 1 && width < unbounded) {
        // The largest size, in steps of 5 %, whose text fits the lines it may take uncut.
        const double size = font.pointSize;
        // With a minimum scale of 0.8, a 20-point font is tried at 20, 19, 18, 17 and 16. The
        // tolerance keeps the last step from being lost to rounding, as 0.05 has no exact binary
        // form. If no size fits, the last one tried stays.
        for (double scale = 1; scale >= text.minimumScale - 1e-9; scale -= 0.05) {
            font.pointSize = size * std::max(scale, text.minimumScale);
            const TextSize whole = context.measureWrapped(text.text, font, unbounded, 0);
            const TextSize wrapped = context.measureWrapped(text.text, font, width, 0);
            // Height over line height is only nearly whole: 47.6 over 16 is 2.975, which rounds to
            // 3 lines.
            const double lines =
                std::round(wrapped.height / context.measureWrapped("X", font, unbounded, 1).height);
            // No limit becomes a huge number, so a text without a line limit passes at full size
            // and does not shrink.
            const int limit = text.lineLimit > 0 ? text.lineLimit : 1 << 20;
            // A single line must fit by its unwrapped width; a text allowed more lines may also
            // pass by its wrapped line count.
            if (whole.width <= width || (text.lineLimit != 1 && lines <= limit)) break;
        }
    }
    if (chosen) *chosen = font;
    TextSize size = context.measureWrapped(text.text, font, width, text.lineLimit);
    // Should the text measure wider than its offer, the cap keeps it from pushing its neighbours
    // in a row.
    size.width = std::min(size.width, width);
    const double lines = std::max(1, text.reservedLines);
    const double shownLineHeight =
        font == full(text) ? lineHeight : context.measureWrapped("X", font, unbounded, 1).height;
    // Reserved lines are a floor, counted in the font actually chosen: two lines of 16 make a
    // one-line text 32 high.
    size.height = std::max(size.height, lines * shownLineHeight);
    // An empty text takes no height unless lines are reserved for it; the step above would have
    // given it one line.
    if (text.text.empty() && text.reservedLines == 0) size.height = 0;
    return size;
}

// Serves measuring and placing alike and returns one size per child, in child order. Only the
// length along the axis is divided; each child is offered the whole cross length.
std::vector<TextSize> Element::stackSizes(const Node::Stack& stack, const Proposal& proposal,
                                          LayoutContext& context) {
    std::vector<TextSize> sizes(children.size());
    const Axis axis = stack.axis;
    const auto offered = along(proposal, axis);
    const auto cross = across(proposal, axis);
    // With no length to divide, each child takes its ideal length.
    if (!offered) {
        for (std::size_t i = 0; i < children.size(); ++i)
            sizes[i] = children[i]->measure(offering(axis, std::nullopt, cross), context);
        return sizes;
    }
    // The empty case is kept apart because size() - 1 is unsigned and would wrap round to a huge
    // number.
    const double spacing = children.empty() ? 0 : stack.spacing * double(children.size() - 1);
    double free = *offered - spacing;
    std::vector<bool> flexible(children.size());
    std::vector<double> minimum(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The two probes tell whether a child grows and how far it can shrink. A text ignores the
        // height it is offered, so in a column its minimum is its whole height.
        flexible[i] =
            growsWith(along(children[i]->measure(offering(axis, unbounded, cross), context), axis));
        minimum[i] = along(children[i]->measure(offering(axis, 0.0, cross), context), axis);
    }
    // The children that keep their own length first, in order, each offered what is free but
    // the minimum of those still to come; then the flexible ones share what is left.
    double reserved = 0;
    for (double m : minimum) reserved += m;
    // Example: 300 offered, spacing 10, for a text, an 80-point picture and a spacer without a
    // minimum. Free is 280 and the text is offered 280 - 80 = 200. If it takes 150, the picture is
    // offered 130 and takes 80, which leaves 50 for the spacer. The minimums of flexible children
    // stay in `reserved` throughout this pass.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (flexible[i]) continue;
        reserved -= minimum[i];
        const double offer = std::max(0.0, free - reserved);
        sizes[i] = children[i]->measure(offering(axis, offer, cross), context);
        free -= along(sizes[i], axis);
    }
    int flexibleLeft = int(std::count(flexible.begin(), flexible.end(), true));
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!flexible[i]) continue;
        // Dividing what is left by the number still waiting passes on what an earlier child took
        // above or below its share: with 100 left and minimums of 70 and 0, the offers are 70 and
        // 30. The count includes this child, so the divisor is at least 1.
        const double offer = std::max(minimum[i], std::max(0.0, free) / flexibleLeft--);
        sizes[i] = children[i]->measure(offering(axis, offer, cross), context);
        free -= along(sizes[i], axis);
    }
    return sizes;
}

// Padding, Frame, Decorated, Presentation and Selectable read children[0] unchecked, so such nodes
// must have a child; stacks, buttons and scroll views also work without one.
TextSize Element::measureUncached(const Proposal& proposal, LayoutContext& context) {
    const Node::Kind& kind = node.kind();
    if (std::holds_alternative<Node::Empty>(kind)) return {};
    if (const auto* stack = std::get_if<Node::Stack>(&kind)) {
        // Layers do not share room: each child gets the whole offer, and the largest width and
        // height win, perhaps from different children.
        if (stack->axis == Axis::layered) {
            TextSize size;
            for (auto& child : children) {
                const TextSize s = child->measure(proposal, context);
                size = {std::max(size.width, s.width), std::max(size.height, s.height)};
            }
            return size;
        }
        const auto sizes = stackSizes(*stack, proposal, context);
        double length = sizes.empty() ? 0 : stack->spacing * double(sizes.size() - 1);
        double thickness = 0;
        for (const auto& size : sizes) {
            length += along(size, stack->axis);
            thickness = std::max(thickness, across(size, stack->axis));
        }
        return stack->axis == Axis::horizontal ? TextSize{length, thickness}
                                               : TextSize{thickness, length};
    }
    if (const auto* text = std::get_if<Node::Text>(&kind))
        return measureText(*text, proposal, context, nullptr);
    if (const auto* symbol = std::get_if<Node::Symbol>(&kind)) {
        // A symbol that is not found takes no room.
        if (auto found = Symbols::find(symbol->name)) {
            const ViewRect box = found->box(symbol->pointSize);
            return {box.width, box.height};
        }
        return {};
    }
    if (const auto* picture = std::get_if<Node::Picture>(&kind))
        return {picture->width, picture->height};
    // These fill whatever is offered, so a stack's probe finds them flexible.
    if (std::holds_alternative<Node::Shape>(kind) || std::holds_alternative<Node::Custom>(kind))
        return {proposal.width.value_or(10), proposal.height.value_or(10)};
    if (const auto* spacer = std::get_if<Node::Spacer>(&kind)) {
        const Axis axis = stackAxis.value_or(Axis::vertical);
        if (axis == Axis::layered) return {proposal.width.value_or(0), proposal.height.value_or(0)};
        // Takes the whole offer but not less than its minimum; a stack's zero probe therefore
        // returns `minLength`.
        const double length = std::max(spacer->minLength, along(proposal, axis).value_or(0));
        return axis == Axis::horizontal ? TextSize{length, 0} : TextSize{0, length};
    }
    if (std::holds_alternative<Node::Divider>(kind)) {
        // Across the stack it takes what is offered, or 0, so it does not thicken a stack that was
        // offered nothing. Placing offers the stack's real thickness, and the line then spans it.
        if (stackAxis == Axis::horizontal) return {1, proposal.height.value_or(0)};
        return {proposal.width.value_or(0), 1};
    }
    if (const auto* button = std::get_if<Node::Button>(&kind)) {
        const ButtonMetrics m = metrics(*button);
        Proposal inner = proposal;
        // Only the width is reduced for the label. Offered 20, a large button offers its label 0
        // and still comes out at least 28 wide, more than it was given.
        if (inner.width) inner.width = std::max(0.0, *inner.width - 2 * m.horizontal);
        const TextSize label = children.empty() ? TextSize{} : children[0]->measure(inner, context);
        return {label.width + 2 * m.horizontal, std::max(label.height, m.minHeight)};
    }
    // The content is asked for its ideal height, while the view itself takes the height offered;
    // in a column it therefore grows and can shrink to 0.
    if (std::holds_alternative<Node::Scroll>(kind)) {
        const TextSize content =
            children.empty() ? TextSize{}
                             : children[0]->measure({proposal.width, std::nullopt}, context);
        return {proposal.width.value_or(content.width), proposal.height.value_or(content.height)};
    }
    if (const auto* padding = std::get_if<Node::Padding>(&kind)) {
        const EdgeInsets& e = padding->insets;
        Proposal inner = proposal;
        // The child's offer stops at 0, but the insets are added back in full: offered 5 with 4 on
        // each side, the result is at least 8.
        if (inner.width) inner.width = std::max(0.0, *inner.width - e.leading - e.trailing);
        if (inner.height) inner.height = std::max(0.0, *inner.height - e.top - e.bottom);
        const TextSize size = children[0]->measure(inner, context);
        return {size.width + e.leading + e.trailing, size.height + e.top + e.bottom};
    }
    if (const auto* frame = std::get_if<Node::Frame>(&kind)) {
        // A fixed length wins. With an offer and a maximum the frame fills the offer up to that
        // maximum: 200 gives 200 and 500 gives 300 for a maximum of 300. Otherwise the child's
        // length counts, capped if there is a maximum. The minimum is applied last, so it beats a
        // smaller maximum.
        auto resolve = [](std::optional<double> fixed, std::optional<double> low,
                          std::optional<double> high, std::optional<double> offered,
                          auto childLength) -> double {
            if (fixed) return *fixed;
            double length;
            if (offered && high) {
                length = std::min(*offered, *high);
            } else {
                length = childLength();
                if (high) length = std::min(length, *high);
            }
            if (low) length = std::max(length, *low);
            return length;
        };
        // What the child is offered follows the same limits, but a missing offer stays missing
        // unless the length is fixed, so the child can still give its ideal length.
        auto innerOffer = [](std::optional<double> fixed, std::optional<double> low,
                             std::optional<double> high, std::optional<double> offered) {
            if (fixed) return std::optional<double>(*fixed);
            if (!offered) return offered;
            double length = *offered;
            if (high) length = std::min(length, *high);
            if (low) length = std::max(length, *low);
            return std::optional<double>(length);
        };
        const Proposal inner{
            innerOffer(frame->width, frame->minWidth, frame->maxWidth, proposal.width),
            innerOffer(frame->height, frame->minHeight, frame->maxHeight, proposal.height)};
        // The child is measured only if an axis depends on it, and once for both; a frame fixed on
        // both axes skips its subtree here.
        std::optional<TextSize> child;
        auto childSize = [&]() -> const TextSize& {
            if (!child) child = children[0]->measure(inner, context);
            return *child;
        };
        return {resolve(frame->width, frame->minWidth, frame->maxWidth, proposal.width,
                        [&] { return childSize().width; }),
                resolve(frame->height, frame->minHeight, frame->maxHeight, proposal.height,
                        [&] { return childSize().height; })};
    }
    // The first child alone decides the size; the others are only placed over the same rectangle
    // later.
    if (std::holds_alternative<Node::Decorated>(kind))
        return children[0]->measure(proposal, context);
    if (std::holds_alternative<Node::Slider>(kind)) return SliderControl::size(proposal.width);
    if (std::holds_alternative<Node::TextField>(kind)) return measureTextField(proposal, context);
    if (std::holds_alternative<Node::Toggle>(kind)) return controls::toggleSize();
    // A presentation's content is placed by the host, over everything.
    if (std::holds_alternative<Node::Presentation>(kind) ||
        std::holds_alternative<Node::Selectable>(kind))
        return children[0]->measure(proposal, context);
    return {};
}

void Element::place(const ViewRect& rect, LayoutContext& context) {
    // Rectangles are in the host's space, not relative to the parent, so moving an element means
    // placing its whole subtree again. For leaves other than texts this line is all the work.
    frame = rect;
    const Proposal offered{rect.width, rect.height};
    const Node::Kind& kind = node.kind();
    if (const auto* stack = std::get_if<Node::Stack>(&kind)) {
        if (stack->axis == Axis::layered) {
            for (auto& child : children)
                child->place(aligned(rect, child->measure(offered, context), stack->alignment),
                             context);
            return;
        }
        // Divided anew, because the final rectangle may differ from the offer the stack was
        // measured with.
        const auto sizes = stackSizes(*stack, offered, context);
        // Children start at the leading or top edge, and room left over stays at the end; the
        // stack's alignment acts across the axis only.
        double position = stack->axis == Axis::horizontal ? rect.x : rect.y;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const TextSize size = sizes[i];
            ViewRect placed;
            if (stack->axis == Axis::horizontal) {
                placed = {position,
                          rect.y + offset(stack->alignment.vertical, rect.height, size.height),
                          size.width, size.height};
                position += size.width + stack->spacing;
            } else {
                placed = {rect.x + offset(stack->alignment.horizontal, rect.width, size.width),
                          position, size.width, size.height};
                position += size.height + stack->spacing;
            }
            children[i]->place(placed, context);
        }
        return;
    }
    if (const auto* text = std::get_if<Node::Text>(&kind)) {
        Font font;
        // Shrinking depends on the width, so the font is settled here, with the final one.
        measureText(*text, {rect.width, rect.height}, context, &font);
        drawnFont = font;
        return;
    }
    if (const auto* button = std::get_if<Node::Button>(&kind)) {
        if (children.empty()) return;
        const ButtonMetrics m = metrics(*button);
        const ViewRect inner{rect.x + m.horizontal, rect.y,
                             std::max(0.0, rect.width - 2 * m.horizontal), rect.height};
        // The label keeps its measured size, centred between the side insets over the button's
        // full height.
        children[0]->place(
            aligned(inner, children[0]->measure({inner.width, inner.height}, context),
                    Alignment::centre()),
            context);
        return;
    }
    if (std::holds_alternative<Node::Scroll>(kind)) {
        if (children.empty()) return;
        const TextSize content = children[0]->measure({rect.width, std::nullopt}, context);
        // Content 500 high in a view of 200 scrolls from 0 to 300; shorter content is pinned to 0.
        // An offset carried over from an earlier tree must be set before this call, and a later
        // change needs another placing, as the children's frames include it.
        scrollOffset = std::clamp(scrollOffset, 0.0, std::max(0.0, content.height - rect.height));
        children[0]->place({rect.x, rect.y - scrollOffset, rect.width, content.height}, context);
        return;
    }
    if (const auto* padding = std::get_if<Node::Padding>(&kind)) {
        const EdgeInsets& e = padding->insets;
        children[0]->place(
            {rect.x + e.leading, rect.y + e.top, std::max(0.0, rect.width - e.leading - e.trailing),
             std::max(0.0, rect.height - e.top - e.bottom)},
            context);
        return;
    }
    // Repeats the limits used in measuring, with the final lengths as offers. The child is then
    // aligned in the whole rectangle, not in the limited one, so a child capped at 300 in a frame
    // 400 wide can sit at either end or in the middle.
    if (const auto* frameKind = std::get_if<Node::Frame>(&kind)) {
        auto inner = [](std::optional<double> fixed, std::optional<double> low,
                        std::optional<double> high, double length) {
            if (fixed) return *fixed;
            if (high) length = std::min(length, *high);
            if (low) length = std::max(length, *low);
            return length;
        };
        const Proposal proposal{
            inner(frameKind->width, frameKind->minWidth, frameKind->maxWidth, rect.width),
            inner(frameKind->height, frameKind->minHeight, frameKind->maxHeight, rect.height)};
        children[0]->place(
            aligned(rect, children[0]->measure(proposal, context), frameKind->alignment), context);
        return;
    }
    if (std::holds_alternative<Node::Decorated>(kind)) {
        // Each child gets the same rectangle, whatever size it would choose itself.
        for (auto& child : children) child->place(rect, context);
        return;
    }
    if (std::holds_alternative<Node::Presentation>(kind) ||
        std::holds_alternative<Node::Selectable>(kind)) {
        // Only the first child is placed; a presentation's second child, present while it is
        // shown, does not get its frame here.
        children[0]->place(rect, context);
        return;
    }
}

}  // namespace orvane::ui
