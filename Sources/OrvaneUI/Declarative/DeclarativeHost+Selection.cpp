/*
 * Lets the user select text with the mouse, copy it and see it marked. mouseDown finds a text
 * inside a selectable node and stores its identity, a copy of its string, and an anchor and focus
 * as byte offsets; mouseDragged moves the focus, selectionKey handles select-all and copy, and
 * drawSelection paints the marks. Elements are looked up again by identity each time, since the
 * tree may be rebuilt in between. The offsets hold only for the stored string, so a text that has
 * changed no longer matches.
 */
#include <algorithm>
#include <cmath>

#include "Declarative/DeclarativeHost.h"
#include "InputEvent.h"
#include "Pasteboard.h"

namespace orvane::ui {

Node Node::textSelection(platform::Pasteboard* pasteboard) const {
    // The pasteboard is held by plain pointer, here and later in the selection, so it has to
    // outlive both.
    return wrapped(Selectable{pasteboard});
}

namespace {

/// A text element's lines as drawn: each line's byte range in the text and the line pitch.
struct TextLines {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    double lineHeight = 0;
    Font font;
};

Font fontOf(const Element& element, const Node::Text& text) {
    // The font the element was drawn with comes first, then the text's own, then the
    // environment's; measuring with another would shift the offsets away from the glyphs.
    return element.drawnFont.value_or(text.font.value_or(element.environment.font).resolve());
}

TextLines linesOf(const Element& element, LayoutContext& context) {
    const auto& text = std::get<Node::Text>(element.node.kind());
    TextLines out;
    out.font = fontOf(element, text);
    const auto lines = context.text().wrappedLines(
        text.text, out.font, {element.frame.width, text.lineLimit, text.alignment});
    // Each shown line is found in the text after the previous one; the blanks and line
    // breaks it was broken at lie between.
    std::size_t at = 0;
    // For "one two" shown as "one" and "two" the ranges are 0 to 3 and 4 to 7, and the blank at 3
    // belongs to neither.
    for (const auto& line : lines) {
        std::size_t start = text.text.find(line, at);
        // A shown line that does not occur literally in the text is assumed to start where the
        // last one ended, and its end is held within the text.
        if (start == std::string::npos) start = at;
        const std::size_t end = std::min(text.text.size(), start + line.size());
        out.ranges.emplace_back(start, end);
        at = end;
    }
    // No lines leave the pitch at 0, which offsetAt checks before dividing. Otherwise a height of
    // 60 over three lines gives 20.
    if (!lines.empty())
        out.lineHeight =
            context.text()
                .measureWrapped(text.text, out.font, {element.frame.width, text.lineLimit})
                .height /
            double(lines.size());
    return out;
}

bool isContinuation(char c) {
    // UTF-8 bytes after the first of a character have the form 10xxxxxx. In "é", bytes C3 A9, only
    // A9 matches.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// The x of byte `offset` of the line `range` of `text`, from the element's leading edge.
double xOf(const std::string& text, std::pair<std::size_t, std::size_t> range, std::size_t offset,
           const Font& font, LayoutContext& context) {
    // Lets callers pass offsets beyond the line, which then count as its start or end.
    offset = std::clamp(offset, range.first, range.second);
    if (offset == range.first) return 0;
    return context.text()
        .measure(std::string_view(text).substr(range.first, offset - range.first), font)
        .width;
}

/// The character boundary of the text nearest to `p`.
std::size_t offsetAt(const Element& element, ViewPoint p, LayoutContext& context) {
    const auto& text = std::get<Node::Text>(element.node.kind()).text;
    const TextLines lines = linesOf(element, context);
    if (lines.ranges.empty() || lines.lineHeight <= 0) return 0;
    // At a pitch of 20, a point 45 below the top is in row 2, the third line. Points above the
    // text give offset 0 and points below it the text's end.
    const double row = std::floor((p.y - element.frame.y) / lines.lineHeight);
    if (row < 0) return 0;
    if (row >= double(lines.ranges.size())) return text.size();
    const auto range = lines.ranges[std::size_t(row)];
    const double x = p.x - element.frame.x;
    std::size_t best = range.first;
    double previous = 0;
    for (std::size_t at = range.first; at < range.second;) {
        // Steps over whole characters, so a returned offset does not split a UTF-8 sequence.
        std::size_t next = at + 1;
        while (next < range.second && isContinuation(text[next])) ++next;
        // If the first character is 10 wide, x 4 stays before it and x 6 goes on to the boundary
        // after it. Beyond the last character the loop runs out and the line's end is returned.
        const double width = xOf(text, range, next, lines.font, context);
        // Past the middle of a character the boundary after it is nearer.
        if (x < (previous + width) / 2) return best;
        best = next;
        previous = width;
        at = next;
    }
    return best;
}

/// The front-most text under `p` inside a selectable node, and that node's pasteboard.
std::pair<Element*, platform::Pasteboard*> selectableText(Element& element, ViewPoint p,
                                                          platform::Pasteboard* inherited,
                                                          bool inside) {
    if (const auto* selectable = std::get_if<Node::Selectable>(&element.node.kind())) {
        // The innermost selectable node decides the pasteboard, even if it sets none.
        inherited = selectable->pasteboard;
        inside = true;
    }
    const bool presenting = std::holds_alternative<Node::Presentation>(element.node.kind());
    // Presented content lies over the tree and is searched on its own.
    const std::size_t count =
        presenting ? std::min<std::size_t>(1, element.children.size()) : element.children.size();
    for (std::size_t i = count; i-- > 0;) {
        auto found = selectableText(*element.children[i], p, inherited, inside);
        if (found.first) return found;
    }
    if (inside && std::holds_alternative<Node::Text>(element.node.kind()) &&
        element.frame.contains(p.x, p.y))
        return {&element, inherited};
    return {nullptr, nullptr};
}

}  // namespace

Element* DeclarativeHost::selectedElement() {
    if (!selection_ || !root_) return nullptr;
    Element* found = nullptr;
    root_->forEach([&](Element& element) {
        if (found || element.identity != selection_->identity) return;
        const auto* text = std::get_if<Node::Text>(&element.node.kind());
        // The string must match too, because the stored offsets could lie outside a changed text
        // or inside one of its characters.
        if (text && text->text == selection_->text) found = &element;
    });
    return found;
}

std::optional<std::string> DeclarativeHost::selectedText() const {
    // Equal ends are what a plain click leaves: a position, but nothing selected.
    if (!selection_ || selection_->anchor == selection_->focus) return std::nullopt;
    // Dragging backwards puts the focus before the anchor. Anchor 7 and focus 3 give the four
    // bytes from 3.
    const auto [from, to] = std::minmax(selection_->anchor, selection_->focus);
    return selection_->text.substr(from, to - from);
}

bool DeclarativeHost::mouseDown(ViewPoint point) {
    ensureLayout();
    const auto shown = presentations();
    // While something is presented, only the content of the top presentation can be selected in.
    Element& scope = shown.empty() ? *root_ : *shown.back()->children[1];
    const auto [element, pasteboard] = selectableText(scope, point, nullptr, false);
    // Read before the reset, since only a selection with visible marks needs a redraw when it
    // goes. The new one starts empty and shows nothing yet.
    const bool had = selection_ && selection_->anchor != selection_->focus;
    selection_.reset();
    if (element) {
        const std::size_t at = offsetAt(*element, point, layoutContext_);
        selection_ = TextSelection{
            element->identity, std::get<Node::Text>(element->node.kind()).text, at, at, pasteboard};
    }
    if (had) view()->setNeedsDisplay();
    return element != nullptr;
}

void DeclarativeHost::mouseDragged(ViewPoint point) {
    ensureLayout();
    Element* element = selectedElement();
    // Also reached when the press hit no text, in which case there is nothing to reset.
    if (!element) {
        selection_.reset();
        return;
    }
    const std::size_t focus = offsetAt(*element, point, layoutContext_);
    // Moves within the same character change nothing and cost no redraw.
    if (focus == selection_->focus) return;
    selection_->focus = focus;
    view()->setNeedsDisplay();
}

bool DeclarativeHost::selectionKey(const KeyEvent& event) {
    using platform::ModifierFlag::command;
    using platform::ModifierFlag::control;
    // An empty selection is enough, so a click on a text followed by select-all takes in that
    // whole text.
    if (!(event.modifiers & (control | command)) || !selection_) return false;
    ensureLayout();
    if (!selectedElement()) {
        selection_.reset();
        return false;
    }
    if (event.keyCode == KeyCode::a) {
        selection_->anchor = 0;
        selection_->focus = selection_->text.size();
        view()->setNeedsDisplay();
        return true;
    }
    if (event.keyCode == KeyCode::c) {
        // The key counts as handled even when nothing is selected or no pasteboard was given; the
        // pasteboard is then left untouched.
        if (auto text = selectedText(); text && selection_->pasteboard)
            (void)selection_->pasteboard->setString(*text);
        return true;
    }
    return false;
}

void DeclarativeHost::drawSelection(Canvas& canvas, Element& layer) {
    if (!selection_ || selection_->anchor == selection_->focus) return;
    // Found in this layer only, with the scroll views it lies in to clip the marks.
    std::vector<ViewRect> clips;
    Element* target = nullptr;
    // Searches depth first for the identity. A scroll view's frame is popped only when its subtree
    // held no match, so on success clips holds exactly the scroll views around the target.
    std::function<bool(Element&)> find = [&](Element& element) {
        if (element.identity == selection_->identity) {
            target = &element;
            return true;
        }
        const bool scrolls = std::holds_alternative<Node::Scroll>(element.node.kind());
        if (scrolls) clips.push_back(element.frame);
        const bool presenting = std::holds_alternative<Node::Presentation>(element.node.kind());
        // Presented content is skipped, as drawPresentations calls this again with that content as
        // the layer.
        const std::size_t count = presenting ? std::min<std::size_t>(1, element.children.size())
                                             : element.children.size();
        for (std::size_t i = 0; i < count; ++i)
            if (find(*element.children[i])) return true;
        if (scrolls) clips.pop_back();
        return false;
    };
    if (!find(layer)) return;
    const auto* text = std::get_if<Node::Text>(&target->node.kind());
    if (!text || text->text != selection_->text) return;
    const auto [from, to] = std::minmax(selection_->anchor, selection_->focus);
    const TextLines lines = linesOf(*target, layoutContext_);
    canvas.save();
    for (const ViewRect& clip : clips) {
        cairo_rectangle(canvas.cairo(), clip.x, clip.y, clip.width, clip.height);
        // Each cairo_clip intersects with the clip before it, so nested scroll views all limit the
        // marks until the restore below.
        cairo_clip(canvas.cairo());
    }
    // Translucent because drawPresentations paints the marks after the content, and the text has
    // to show through.
    const Color mark = services_.theme.accent().value_or(Color::systemBlue()).withAlpha(0.3);
    for (std::size_t row = 0; row < lines.ranges.size(); ++row) {
        const auto range = lines.ranges[row];
        // An empty line is marked when the selection runs through it.
        const bool outside = range.first == range.second
                                 ? !(from <= range.first && to > range.first)
                                 : to <= range.first || from >= range.second;
        if (outside) continue;
        const double x0 =
            xOf(text->text, range, std::max(from, range.first), lines.font, layoutContext_);
        double x1 = xOf(text->text, range, std::min(to, range.second), lines.font, layoutContext_);
        // The break after a line counts as selected when the selection goes on past it.
        if (to > range.second && row + 1 < lines.ranges.size()) x1 += 4;
        canvas.fillRect({target->frame.x + x0, target->frame.y + double(row) * lines.lineHeight,
                         std::max(0.0, x1 - x0), lines.lineHeight},
                        mark);
    }
    canvas.restore();
}

}  // namespace orvane::ui
