/*
 * Builds and modifies the immutable nodes of a declarative tree. Factories pack a kind and its
 * children into shared constant data. Modifiers then take one of two paths: `changed` edits a copy
 * of that data, while `wrapped` makes the node the first child of a new one. Neither alters the
 * receiver, so a node can be reused after a modifier is called on it.
 */
#include "Declarative/Node.h"

namespace orvane::ui {

Node::Node(Kind kind, std::vector<Node> children)
    : data_(std::make_shared<const Data>(Data{std::move(kind), std::move(children), {}})) {}

// Copies the data, lets `change` edit the copy, then publishes it as const. The copied children
// still share their own data with the original, so subtrees are not duplicated.
Node Node::changed(const std::function<void(Data&)>& change) const {
    auto data = std::make_shared<Data>(*data_);
    change(*data);
    Node node;
    node.data_ = std::move(data);
    return node;
}

// The receiver is always the first child and `second`, if given, comes after it. The wrapper
// starts with default attributes, so modifier order matters: `identifier("a").padding(8)` names
// the inner node, while `padding(8).identifier("a")` names the padding.
Node Node::wrapped(Kind kind, std::optional<Node> second) const {
    std::vector<Node> children{*this};
    if (second) children.push_back(std::move(*second));
    return Node(std::move(kind), std::move(children));
}

// The alignment given applies across the row; the horizontal part is fixed to centre.
Node Node::hstack(std::vector<Node> children, VerticalAlignment alignment, double spacing) {
    return Node(Stack{Stack::Axis::horizontal, {HorizontalAlignment::centre, alignment}, spacing},
                std::move(children));
}

Node Node::vstack(std::vector<Node> children, HorizontalAlignment alignment, double spacing) {
    return Node(Stack{Stack::Axis::vertical, {alignment, VerticalAlignment::centre}, spacing},
                std::move(children));
}

Node Node::zstack(std::vector<Node> children, Alignment alignment) {
    return Node(Stack{Stack::Axis::layered, alignment, 0}, std::move(children));
}

Node Node::text(std::string text, std::optional<TextFont> font) {
    Text node;
    node.text = std::move(text);
    node.font = font;
    return Node(std::move(node));
}

Node Node::symbol(std::string name, double pointSize, int weight) {
    return Node(Symbol{std::move(name), pointSize, weight});
}

Node Node::image(SharedImage image) {
    // The size is read before `image` is moved into the picture; a null image gives 0 by 0.
    const double width = image ? image->width() : 0, height = image ? image->height() : 0;
    return Node(Picture{std::move(image), width, height});
}

Node Node::button(Node label, std::function<void()> action, ButtonStyle style, ControlSize size) {
    return Node(Button{std::move(action), style, size}, {std::move(label)});
}

Node Node::button(std::string title, std::function<void()> action, ButtonStyle style,
                  ControlSize size) {
    // The title becomes a text node, passed as the label to the overload above.
    return button(Node::text(std::move(title)), std::move(action), style, size);
}

Node Node::scroll(Node content) {
    return Node(Scroll{}, {std::move(content)});
}

Node Node::custom(DrawFunction draw, std::optional<std::string> look) {
    return Node(Custom{std::move(draw), std::move(look)});
}

// On a node that is not a shape this returns an unchanged copy. After `padding` the kind is
// `Padding`, so shape modifiers have to come before wrapping ones. The text and button modifiers
// below test the kind the same way.
Node Node::fill(Paint paint) const {
    return changed([&](Data& data) {
        if (auto* shape = std::get_if<Shape>(&data.kind)) shape->fill = std::move(paint);
    });
}

// Sets the gradient without clearing a paint set by the other overload, so a shape can hold both.
Node Node::fill(LinearGradient gradient) const {
    return changed([&](Data& data) {
        if (auto* shape = std::get_if<Shape>(&data.kind)) shape->gradient = std::move(gradient);
    });
}

Node Node::strokeInside(Paint paint, double width) const {
    return changed([&](Data& data) {
        if (auto* shape = std::get_if<Shape>(&data.kind)) {
            shape->stroke = std::move(paint);
            shape->strokeWidth = width;
        }
    });
}

Node Node::lineLimit(int lines) const {
    return changed([&](Data& data) {
        if (auto* text = std::get_if<Text>(&data.kind)) text->lineLimit = lines;
    });
}

Node Node::reservesLines(int lines) const {
    return changed([&](Data& data) {
        if (auto* text = std::get_if<Text>(&data.kind)) text->reservedLines = lines;
    });
}

Node Node::minimumScale(double scale) const {
    return changed([&](Data& data) {
        if (auto* text = std::get_if<Text>(&data.kind)) text->minimumScale = scale;
    });
}

Node Node::multilineAlignment(TextAlignment alignment) const {
    return changed([&](Data& data) {
        if (auto* text = std::get_if<Text>(&data.kind)) text->alignment = alignment;
    });
}

// Sets a flag on the button itself and does not search children, so call it before wrapping the
// button.
Node Node::keyboardShortcutDefault() const {
    return changed([](Data& data) {
        if (auto* button = std::get_if<Button>(&data.kind)) button->defaultKey = true;
    });
}

Node Node::keyboardShortcutCancel() const {
    return changed([](Data& data) {
        if (auto* button = std::get_if<Button>(&data.kind)) button->cancelKey = true;
    });
}

Node Node::padding(EdgeInsets insets) const {
    return wrapped(Padding{insets});
}

Node Node::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.alignment = alignment;
    return wrapped(frame);
}

Node Node::frame(Frame frame) const {
    return wrapped(frame);
}

Node Node::fillWidth(HorizontalAlignment alignment) const {
    Frame frame;
    // Only the maximum is set; width and minimum stay empty, as do the height limits.
    frame.maxWidth = infinity;
    frame.alignment = {alignment, VerticalAlignment::centre};
    return wrapped(frame);
}

// The receiver stays the first child, whose rectangle the second one takes; `overlay` differs only
// in the flag.
Node Node::background(Node behind) const {
    return wrapped(Decorated{false}, std::move(behind));
}

Node Node::overlay(Node front) const {
    return wrapped(Decorated{true}, std::move(front));
}

Node Node::identifier(std::string identifier) const {
    return changed([&](Data& data) { data.attributes.identifier = std::move(identifier); });
}

Node Node::id(std::string id) const {
    return changed([&](Data& data) { data.attributes.id = std::move(id); });
}

Node Node::onTap(std::function<void()> tap) const {
    return changed([&](Data& data) { data.attributes.onTap = std::move(tap); });
}

Node Node::onHover(std::function<void(bool)> hover) const {
    return changed([&](Data& data) { data.attributes.onHover = std::move(hover); });
}

// Replaces the setter already there, including the one that `slider` or `textField` installs.
Node Node::onSet(std::function<void(const NodeValue&)> setter) const {
    return changed([&](Data& data) { data.attributes.setter = std::move(setter); });
}

// Multiplies instead of replacing, so calls combine: 0.5 and then 0.5 leaves 0.25.
Node Node::opacity(double opacity) const {
    return changed([&](Data& data) { data.attributes.opacity *= opacity; });
}

Node Node::transition(Transition transition) const {
    return changed([&](Data& data) { data.attributes.transition = transition; });
}

Node Node::foreground(Paint paint) const {
    // Captures the paint by value, because the closure is stored in the node and outlives this
    // call.
    return withEnvironment([paint](Environment& environment) { environment.foreground = paint; });
}

Node Node::font(TextFont font) const {
    return withEnvironment([font](Environment& environment) { environment.font = font; });
}

Node Node::disabled(bool disabled) const {
    return changed([&](Data& data) { data.attributes.disabled = disabled; });
}

// Appends to the list, so a `font` and a `foreground` set on one node are both kept, in call
// order.
Node Node::withEnvironment(std::function<void(Environment&)> change) const {
    return changed([&](Data& data) { data.attributes.environment.push_back(std::move(change)); });
}

Node Node::accessibilityLabel(std::string label) const {
    return changed([&](Data& data) { data.attributes.accessibilityLabel = std::move(label); });
}

Node Node::accessibilityValue(std::string value) const {
    return changed([&](Data& data) { data.attributes.accessibilityValue = std::move(value); });
}

}  // namespace orvane::ui
