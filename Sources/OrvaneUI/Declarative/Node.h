#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Canvas.h"
#include "Declarative/Environment.h"
#include "Declarative/Paint.h"
#include "Declarative/TextStyle.h"
#include "Image.h"

namespace orvane::platform {
class Menu;
class Pasteboard;
}  // namespace orvane::platform

namespace orvane::ui {

class View;

enum class HorizontalAlignment { leading, centre, trailing };
enum class VerticalAlignment { top, centre, bottom };
struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::centre;
    VerticalAlignment vertical = VerticalAlignment::centre;
    static constexpr Alignment centre() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading}; }
    static constexpr Alignment topLeading() {
        return {HorizontalAlignment::leading, VerticalAlignment::top};
    }
};

enum class Edge { top, leading, bottom, trailing };

struct EdgeInsets {
    double top = 0, leading = 0, bottom = 0, trailing = 0;
    static EdgeInsets all(double v) { return {v, v, v, v}; }
    static EdgeInsets symmetric(double horizontal, double vertical) {
        return {vertical, horizontal, vertical, horizontal};
    }
};

enum class ButtonStyle { plain, borderless, standard, prominent };
enum class ControlSize { regular, large };

/// How a node comes and goes when it appears in or leaves the tree between two builds.
struct Transition {
    enum class Kind { opacity, move };
    Kind kind = Kind::opacity;
    /// For `move`: the edge of its own frame it slides in from and out to.
    Edge edge = Edge::bottom;
    /// For `move`: fades in and out as it moves.
    bool fades = false;
    /// Seconds, eased out; 0: `DeclarativeHost::transitionDuration`, eased in and out.
    double duration = 0;
    static Transition opacity() { return {}; }
    static Transition move(Edge edge) { return {Kind::move, edge}; }
};

/// A value handed to a node's setter by `DeclarativeHost::set` (and by the controls that
/// edit one).
using NodeValue = std::variant<bool, double, std::string>;

/// Draws a custom node: `bounds` is the node's rectangle in the canvas's units (points, y
/// down, origin at the node's top-left), `environment` what the node inherits (typed keys
/// such as a paused flag or a pinned time included). It must draw the same picture for the
/// same bounds and environment, and may not keep the canvas.
using DrawFunction =
    std::function<void(Canvas& canvas, const ViewRect& bounds, const Environment& environment)>;

/// One node of a declarative body: an immutable description, cheap to copy, built afresh
/// by every rebuild. A body returns the root; the host lays it out, draws it and handles its
/// input. Modifiers return a new node; `padding`, `frame`, `background` and `overlay` wrap
/// the node in another, the rest set attributes of the node itself.
class Node {
  public:
    struct Empty {};
    struct Stack {
        enum class Axis { horizontal, vertical, layered };
        Axis axis = Axis::vertical;
        Alignment alignment;
        double spacing = 8;
    };
    struct Text {
        std::string text;
        std::optional<TextFont> font;
        /// 0: as many lines as it needs.
        int lineLimit = 0;
        /// The height of this many lines is kept whatever the text needs.
        int reservedLines = 0;
        /// Shrinks down to this fraction of its size before its tail is cut.
        double minimumScale = 1;
        TextAlignment alignment = TextAlignment::leading;
    };
    struct Symbol {
        std::string name;
        double pointSize = 13;
        int weight = 400;
    };
    struct Picture {
        SharedImage image;
        double width = 0, height = 0;
    };
    struct Shape {
        enum class Kind { rectangle, roundedRectangle, capsule, circle };
        Kind kind = Kind::rectangle;
        double cornerRadius = 0;
        std::optional<Paint> fill;
        std::optional<LinearGradient> gradient;
        std::optional<Paint> stroke;
        double strokeWidth = 1;
    };
    struct Spacer {
        double minLength = 8;
    };
    struct Divider {};
    struct Button {
        std::function<void()> action;
        ButtonStyle style = ButtonStyle::standard;
        ControlSize size = ControlSize::regular;
        bool defaultKey = false, cancelKey = false;
    };
    struct Scroll {};
    struct Custom {
        DrawFunction draw;
        /// What the drawing shows besides its environment, when its maker can say it: a
        /// rebuild that gives the same look at the same place and environment does not draw
        /// the node again. None: every rebuild draws it.
        std::optional<std::string> look;
    };
    struct Padding {
        EdgeInsets insets;
    };
    struct Frame {
        std::optional<double> width, height;
        std::optional<double> minWidth, maxWidth, minHeight, maxHeight;
        Alignment alignment;
    };
    /// The second child is drawn behind (background) or in front of (overlay) the first, in
    /// its rectangle.
    struct Decorated {
        bool overlay = false;
    };
    /// A continuous control over `lower...upper`: the knob follows a drag along the track and
    /// jumps to a press on it; each move hands the new value to `onChange`.
    struct Slider {
        double value = 0;
        double lower = 0, upper = 1;
        std::function<void(double)> onChange;
    };
    /// A single-line editable text. The host edits it (focus, caret, selection, the editing
    /// keys, the pasteboard) and reports each edit through `onChange`; `text` is what the
    /// model holds, shown again after every build.
    struct TextField {
        std::string text;
        std::string prompt;
        std::function<void(const std::string&)> onChange;
        /// Return in the field; without it Return goes to the default button.
        std::function<void()> onSubmit;
    };
    /// A switch, on or off; `onChange` gets the value a click asks for.
    struct Toggle {
        bool isOn = false;
        std::function<void(bool)> onChange;
    };
    /// The first child in its place, and, while there is a second, that child presented over
    /// everything else: in a popover beside the first child or in a dialog in the middle of
    /// the host. A presentation takes every click and the default and cancel keys while it is
    /// shown; a click outside a popover closes it through `onDismiss`.
    struct Presentation {
        enum class Style { popover, dialog };
        Style style = Style::popover;
        /// A popover's arrow leaves from this edge of the first child; none: below it, or
        /// above it where there is no room.
        std::optional<Edge> arrowEdge;
        std::function<void()> onDismiss;
    };
    /// Its child's texts can be selected with the pointer and the selection copied with
    /// Control-C or Command-C (Control-A selects a whole text) to `pasteboard`.
    struct Selectable {
        platform::Pasteboard* pasteboard = nullptr;
    };
    using Kind = std::variant<Empty, Stack, Text, Symbol, Picture, Shape, Spacer, Divider, Button,
                              Scroll, Custom, Padding, Frame, Decorated, Slider, TextField,  //
                              Toggle, Presentation, Selectable>;

    /// What every node may carry.
    struct Attributes {
        std::string identifier;
        /// Replaces the node's place in the tree as its identity (view state, transitions).
        std::string id;
        std::function<void()> onTap;
        std::function<void(bool inside)> onHover;
        std::function<void(const NodeValue&)> setter;
        /// Pressed, the node pops this menu up below itself (see `popUpMenu`).
        std::function<std::shared_ptr<platform::Menu>()> popUpMenu;
        /// What the node does, shown as its tool tip while the pointer rests on it.
        std::string help;
        /// A view of the toolkit shown in the node's rectangle, above the host's drawing.
        std::shared_ptr<View> hosted;
        double opacity = 1;
        std::optional<Transition> transition;
        std::vector<std::function<void(Environment&)>> environment;
        bool disabled = false;
        /// What assistive tools would be told: the control's name and its value.
        std::string accessibilityLabel;
        std::string accessibilityValue;
    };

    Node() : Node(Empty{}) {}
    explicit Node(Kind kind, std::vector<Node> children = {});

    // Content
    static Node empty() { return Node(); }
    static Node hstack(std::vector<Node> children,
                       VerticalAlignment alignment = VerticalAlignment::centre, double spacing = 8);
    static Node vstack(std::vector<Node> children,
                       HorizontalAlignment alignment = HorizontalAlignment::centre,
                       double spacing = 8);
    static Node zstack(std::vector<Node> children, Alignment alignment = Alignment::centre());
    static Node text(std::string text, std::optional<TextFont> font = std::nullopt);
    static Node symbol(std::string name, double pointSize, int weight = 400);
    /// An image at its own size in points unless a frame says otherwise.
    static Node image(SharedImage image);
    static Node rectangle() { return shape(Shape::Kind::rectangle); }
    /// Continuous corners.
    static Node roundedRectangle(double radius) {
        return shape(Shape::Kind::roundedRectangle, radius);
    }
    static Node capsule() { return shape(Shape::Kind::capsule); }
    static Node circle() { return shape(Shape::Kind::circle); }
    static Node spacer(double minLength = 8) { return Node(Spacer{minLength}); }
    static Node divider() { return Node(Divider{}); }
    static Node button(Node label, std::function<void()> action,
                       ButtonStyle style = ButtonStyle::standard,
                       ControlSize size = ControlSize::regular);
    static Node button(std::string title, std::function<void()> action,
                       ButtonStyle style = ButtonStyle::standard,
                       ControlSize size = ControlSize::regular);
    /// Scrolls its content vertically; the content gets the scroll view's width and the
    /// height it needs.
    static Node scroll(Node content);
    /// Takes the size it is offered and draws with `draw` (see `Custom::look`).
    static Node custom(DrawFunction draw, std::optional<std::string> look = std::nullopt);
    /// A slider showing `value` held to `lower...upper` (no steps), its ideal width 160
    /// points; `onChange` gets each value the pointer or the host's `set` gives it, held to
    /// the range.
    static Node slider(double value, double lower, double upper,
                       std::function<void(double)> onChange);
    /// A single-line text field showing `text` (`prompt` while empty), one line high, taking
    /// the width it is offered. Its setter (`DeclarativeHost::set`) edits it as typing does.
    static Node textField(std::string prompt, std::string text,
                          std::function<void(const std::string&)> onChange,
                          std::function<void()> onSubmit = {});
    /// A switch with no label of its own; pressing it, or setting a Bool, asks `onChange`.
    static Node toggle(bool isOn, std::function<void(bool)> onChange);
    /// `symbol` before `title`, the title wrapping onto as many lines as it needs.
    static Node label(std::string title, std::string symbol, double pointSize = 13);
    /// One button of a confirmation dialog; a `cancel` one answers the cancel key (Escape),
    /// the first other one the default key (Return).
    struct DialogButton {
        std::string title;
        std::function<void()> action;
        bool cancel = false;
        std::string identifier;
    };

    // Shape styling (on shapes only)
    Node fill(Paint paint) const;
    Node fill(LinearGradient gradient) const;
    /// Strokes inside the shape's edge, so the shape keeps its size.
    Node strokeInside(Paint paint, double width = 1) const;

    // Text styling (on text only)
    Node lineLimit(int lines) const;
    Node reservesLines(int lines) const;
    Node minimumScale(double scale) const;
    Node multilineAlignment(TextAlignment alignment) const;

    // Buttons
    Node keyboardShortcutDefault() const;
    Node keyboardShortcutCancel() const;

    // Wrapping modifiers
    Node padding(EdgeInsets insets) const;
    Node padding(double all) const { return padding(EdgeInsets::all(all)); }
    Node padding(double horizontal, double vertical) const {
        return padding(EdgeInsets::symmetric(horizontal, vertical));
    }
    Node frame(std::optional<double> width, std::optional<double> height,
               Alignment alignment = Alignment::centre()) const;
    Node frame(Frame frame) const;
    /// Takes all the width it is offered (a maximum width of infinity).
    Node fillWidth(HorizontalAlignment alignment = HorizontalAlignment::centre) const;
    Node background(Node behind) const;
    Node overlay(Node front) const;
    /// While `content` is given, shows it in a popover attached to this node.
    Node popover(std::optional<Node> content, std::function<void()> onDismiss,
                 std::optional<Edge> arrowEdge = std::nullopt) const;
    /// While `presented`, a dialog titled `title` (and `message` under it, wrapping, when
    /// not empty) with `buttons` in a row; choosing one calls `onDismiss`, then the button's
    /// action. On a node with an identifier, the two texts are that identifier +
    /// ".dialogTitle" and ".dialogMessage".
    Node confirmationDialog(std::string title, bool presented, std::vector<DialogButton> buttons,
                            std::function<void()> onDismiss, std::string message = {}) const;
    /// Lets the user select this node's texts and copy the selection to `pasteboard`.
    Node textSelection(platform::Pasteboard* pasteboard) const;

    // Attributes
    Node identifier(std::string identifier) const;
    Node id(std::string id) const;
    /// The whole rectangle of the node takes taps and reports the pointer inside.
    Node onTap(std::function<void()> tap) const;
    Node onHover(std::function<void(bool inside)> hover) const;
    Node onSet(std::function<void(const NodeValue&)> setter) const;
    /// A press (a click or `DeclarativeHost::press`) pops up the menu `make` returns, left
    /// edges aligned below the node, through the host's menu host, instead of running any
    /// action; nothing happens on a host without one.
    Node popUpMenu(std::function<std::shared_ptr<platform::Menu>()> make) const;
    Node help(std::string text) const;
    /// Shows `view` (a subview of the host's view while the node is in the tree) over the
    /// node's rectangle; it takes its own input. The view must not be hosted elsewhere.
    Node hosting(std::shared_ptr<View> view) const;
    Node opacity(double opacity) const;
    Node transition(Transition transition) const;
    Node foreground(Paint paint) const;
    Node font(TextFont font) const;
    Node disabled(bool disabled = true) const;
    Node accessibilityLabel(std::string label) const;
    Node accessibilityValue(std::string value) const;
    template <class T>
    Node environment(const EnvironmentKey<T>& key, T value) const {
        return withEnvironment(
            [&key, value](Environment& environment) { environment.set(key, value); });
    }
    Node withEnvironment(std::function<void(Environment&)> change) const;

    const Kind& kind() const { return data_->kind; }
    const std::vector<Node>& children() const { return data_->children; }
    const Attributes& attributes() const { return data_->attributes; }

  private:
    struct Data {
        Kind kind;
        std::vector<Node> children;
        Attributes attributes;
    };
    static Node shape(Shape::Kind kind, double radius = 0) {
        Shape shape;
        shape.kind = kind;
        shape.cornerRadius = radius;
        return Node(std::move(shape));
    }
    Node changed(const std::function<void(Data&)>& change) const;
    Node wrapped(Kind kind, std::optional<Node> second = std::nullopt) const;

    std::shared_ptr<const Data> data_;
};

inline constexpr double infinity = std::numeric_limits<double>::infinity();

}  // namespace orvane::ui
