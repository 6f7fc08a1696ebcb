#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Declarative/Environment.h"
#include "Declarative/Node.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::ui {

class TextField;

/// The size a parent offers a child; none on an axis asks for the child's ideal length.
struct Proposal {
    std::optional<double> width, height;
    bool operator==(const Proposal&) const = default;
};

/// What laying out and drawing a tree needs beside the tree: the text system with a cache
/// of measurements that outlives one build (most texts are the same after a change), and
/// the theme the paints resolve against.
class LayoutContext {
  public:
    LayoutContext(TextSystem& text, const Theme& theme) : text_(text), theme_(theme) {}
    TextSystem& text() { return text_; }
    const Theme& theme() const { return theme_; }
    TextSize measureWrapped(const std::string& text, const Font& font, double width, int lineLimit);
    std::size_t cachedMeasurements() const { return measurements_.size(); }

  private:
    using Key = std::tuple<std::string, std::string, double, int, double, int>;
    TextSystem& text_;
    const Theme& theme_;
    std::map<Key, TextSize> measurements_;
};

/// One node of a body as laid out: its inherited environment, its identity (the place in the
/// tree, or the node's own id), its rectangle in the host's space (points, y down) and its
/// measurements for the proposals asked during one layout. Made afresh by every rebuild.
struct Element {
    Node node;
    Environment environment;
    std::string identity;
    /// The axis of the stack it sits in; spacers and dividers follow it.
    std::optional<Node::Stack::Axis> stackAxis;
    std::vector<std::unique_ptr<Element>> children;
    ViewRect frame;
    /// The font a text is drawn in once its rectangle is known (shrunk, maybe).
    std::optional<Font> drawnFont;
    /// For a scroll view: how far the content is scrolled up, in points.
    double scrollOffset = 0;
    /// 0...1 while a transition runs, 1 when settled.
    double transitionProgress = 1;
    bool removing = false;
    /// For a text field: the host's editor, which draws its text, caret and selection.
    TextField* editor = nullptr;
    /// A text field's width when offered none, and the room around its line.
    static constexpr double textFieldIdealWidth = 120;
    static constexpr EdgeInsets textFieldInsets{3, 6, 3, 6};

    /// Builds the element tree of `node` under `environment`.
    static std::unique_ptr<Element> make(const Node& node, const Environment& environment,
                                         std::string identity,
                                         std::optional<Node::Stack::Axis> stackAxis = std::nullopt);

    TextSize measure(const Proposal& proposal, LayoutContext& context);
    /// Places this element in `rect` and its children inside it.
    void place(const ViewRect& rect, LayoutContext& context);
    void draw(Canvas& canvas, LayoutContext& context) const;

    /// Visits the subtree front to back (the last drawn first) while `visit` returns false;
    /// the element `visit` stopped at, or null.
    template <class Visit>
    Element* findFrontToBack(Visit&& visit) {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (Element* found = (*it)->findFrontToBack(visit)) return found;
        return visit(*this) ? this : nullptr;
    }
    /// Visits the subtree in drawing order.
    template <class Visit>
    void forEach(Visit&& visit) {
        visit(*this);
        for (auto& child : children) child->forEach(visit);
    }

  private:
    std::vector<TextSize> stackSizes(const Node::Stack& stack, const Proposal& proposal,
                                     LayoutContext& context);
    TextSize measureText(const Node::Text& text, const Proposal& proposal, LayoutContext& context,
                         Font* chosen);
    /// The text's font before any shrinking.
    Font full(const Node::Text& text) const;
    TextSize measureUncached(const Proposal& proposal, LayoutContext& context);
    TextSize measureTextField(const Proposal& proposal, LayoutContext& context) const;
    void drawTextField(Canvas& canvas, LayoutContext& context) const;

    std::vector<std::pair<Proposal, TextSize>> measured_;
};

}  // namespace orvane::ui
