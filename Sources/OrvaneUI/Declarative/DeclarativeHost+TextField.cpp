/*
 * Keeps one TextField editor per text field node, filed under the element's identity, so that
 * editing state survives when the tree is replaced. Layout calls syncTextFields, which creates,
 * updates and drops editors and lends each matching element a plain pointer to its own. Focus is a
 * single identity held in focused_ and moves through focusTextField. Keys, presses and drags look
 * for an element in the current tree first and then hand the event, or the selection worked out
 * from it, to that element's editor.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "Declarative/DeclarativeHost.h"
#include "TextField.h"
#include "ViewWindowContent.h"

namespace orvane::ui {

namespace {

/// The front-most enabled text field under `p`; scroll views clip what they hold.
Element* fieldAt(Element& element, ViewPoint p) {
    const bool inside = element.frame.contains(p.x, p.y);
    // A disabled element ends the search for its whole subtree, so a field inside a disabled
    // container cannot be hit either.
    if (element.node.attributes().disabled) return nullptr;
    if (std::holds_alternative<Node::Scroll>(element.node.kind()) && !inside) return nullptr;
    if (std::holds_alternative<Node::TextField>(element.node.kind()))
        return inside ? &element : nullptr;
    for (auto it = element.children.rbegin(); it != element.children.rend(); ++it)
        if (Element* found = fieldAt(**it, p)) return found;
    return nullptr;
}

/// The enabled text fields in drawing order (the order Tab visits them).
std::vector<Element*> fields(Element& root) {
    std::vector<Element*> out;
    std::function<void(Element&)> visit = [&](Element& element) {
        if (element.node.attributes().disabled) return;
        if (std::holds_alternative<Node::TextField>(element.node.kind())) out.push_back(&element);
        for (auto& child : element.children) visit(*child);
    };
    visit(root);
    return out;
}

/// A point of the host in the editor's bounds.
ViewPoint inEditor(const Element& field, ViewPoint p) {
    // The editor starts after the leading inset but spans the full height, so y loses just the
    // field's origin. With a field at x 20 and a leading inset of 6, host x 50 becomes editor x
    // 24.
    return {p.x - field.frame.x - Element::textFieldInsets.leading, p.y - field.frame.y};
}

}  // namespace

// Runs after the elements are placed, since the editors take their sizes from the element frames.
// It can also end the focus, when the focused field has gone or is now disabled.
void DeclarativeHost::syncTextFields() {
    std::set<std::string> seen;
    const Theme& theme = services_.theme;
    root_->forEach([&](Element& element) {
        const auto* field = std::get_if<Node::TextField>(&element.node.kind());
        if (!field) return;
        seen.insert(element.identity);
        // A new identity gets an empty entry here, so a null pointer means the field has no editor
        // yet.
        auto& editor = editors_[element.identity];
        if (!editor) editor = std::make_unique<TextField>(ViewRect{0, 0, 0, 0}, services_.text);
        const auto& insets = Element::textFieldInsets;
        // The clamp keeps a field narrower than its insets from getting a negative width: 10 wide
        // with insets of 6 and 6 gives 0, not -2.
        editor->setFrame({0, 0,
                          std::max(0.0, element.frame.width - insets.leading - insets.trailing),
                          element.frame.height});
        const Font font = element.environment.font.resolve();
        if (!(editor->font() == font)) editor->setFont(font);
        const Appearance scheme = element.environment.colorScheme;
        editor->setTextColor(element.environment.foreground.resolve(theme, scheme));
        editor->setPlaceholderColor(Paint::secondary(0.6).resolve(theme, scheme));
        editor->setSelectionColor(theme.accent().value_or(Color::systemBlue()).withAlpha(0.3));
        if (editor->placeholder() != field->prompt) editor->setPlaceholder(field->prompt);
        editor->setPasteboard(services_.pasteboard);
        // The model's text wins; while the user types it is the editor's own.
        if (editor->text() != field->text) editor->setText(field->text);
        // The node's handler is copied, as the node goes away with its tree. The raw pointer is
        // held by a callback of the editor it points to.
        editor->setOnTextChange([onChange = field->onChange, raw = editor.get()] {
            if (onChange) onChange(raw->text());
        });
        element.editor = editor.get();
    });
    // Destroys the editors of fields that are no longer in the tree; editors_ is their owner and
    // the elements just borrow them.
    for (auto it = editors_.begin(); it != editors_.end();)
        it = seen.count(it->first) ? std::next(it) : editors_.erase(it);
    // A field still fading out is drawn without its editor, which may be gone.
    for (auto& [identity, element] : leaving_)
        element->forEach([](Element& leaving) { leaving.editor = nullptr; });
    // The editor was destroyed above, so there is nothing to resign and the identity is simply
    // cleared.
    if (focused_ && !seen.count(*focused_)) focused_.reset();
    if (focused_) {
        // A field disabled since it took the focus gives it up.
        bool enabled = false;
        for (Element* field : fields(*root_)) enabled = enabled || field->identity == *focused_;
        if (!enabled) focusTextField(std::nullopt);
    }
}

// Passing nullopt ends editing. The old editor resigns before focused_ changes and the new one
// takes over afterwards, so two editors are not first responder at once.
void DeclarativeHost::focusTextField(std::optional<std::string> identity) {
    if (focused_ == identity) return;
    if (focused_)
        if (auto it = editors_.find(*focused_); it != editors_.end())
            it->second->resignFirstResponder();
    focused_ = std::move(identity);
    if (focused_) {
        if (auto it = editors_.find(*focused_); it != editors_.end())
            it->second->becomeFirstResponder();
        const std::shared_ptr<View> hosting = view();
        // Outside a window there is no content to ask. Inside one, the host's view must be first
        // responder, because it receives the keys and forwards them to the editor.
        if (ViewWindowContent* content = hosting->windowContent();
            content && content->firstResponder() != hosting.get())
            content->makeFirstResponder(hosting.get());
    }
    view()->setNeedsDisplay();
}

std::optional<std::string> DeclarativeHost::focusedField() {
    ensureLayout();
    if (!focused_) return std::nullopt;
    std::optional<std::string> identifier;
    root_->forEach([&](Element& element) {
        if (!identifier && element.identity == *focused_)
            identifier = element.node.attributes().identifier;
    });
    return identifier;
}

bool DeclarativeHost::focusField(const std::string& identifier) {
    Element* found = element(identifier);
    if (!found || !std::holds_alternative<Node::TextField>(found->node.kind())) return false;
    // Membership in this list is tested rather than the field's own flag, because a disabled
    // ancestor also rules a field out.
    const auto enabled = fields(*root_);
    if (std::find(enabled.begin(), enabled.end(), found) == enabled.end()) return false;
    focusTextField(found->identity);
    return true;
}

// The pointer is borrowed from editors_ and dies once a later layout no longer finds the field.
TextField* DeclarativeHost::textFieldEditor(const std::string& identifier) {
    Element* found = element(identifier);
    return found ? found->editor : nullptr;
}

// A false result lets key() go on to the text selection and then to the default and cancel
// buttons.
bool DeclarativeHost::textFieldKey(const KeyEvent& event) {
    if (!focused_) return false;
    ensureLayout();
    const auto enabled = fields(*root_);
    auto at = std::find_if(enabled.begin(), enabled.end(),
                           [&](Element* field) { return field->identity == *focused_; });
    if (at == enabled.end() || !(*at)->editor) {
        focusTextField(std::nullopt);
        return false;
    }
    Element& field = **at;
    const std::string command = TextField::commandFor(event);
    if (command == "insertNewline:") {
        // Copied: the submit may change the model, and the next build replaces the tree.
        auto submit = std::get<Node::TextField>(field.node.kind()).onSubmit;
        // Without a submit handler, Return is left for the default button.
        if (!submit) return false;
        submit();
        return true;
    }
    // Counts as handled, so the same key press does not also reach a cancel button.
    if (command == "cancelOperation:") {
        focusTextField(std::nullopt);
        return true;
    }
    if (command == "insertTab:" || command == "insertBacktab:") {
        const auto count = static_cast<std::ptrdiff_t>(enabled.size());
        // Going back adds count - 1 instead of subtracting 1, which keeps the index from turning
        // negative. With three fields, back from 0 is (0 + 2) % 3 = 2, and forward from 2 is 3 % 3
        // = 0.
        auto index = at - enabled.begin() + (command == "insertTab:" ? 1 : count - 1);
        focusTextField(enabled[static_cast<std::size_t>(index % count)]->identity);
        if (auto* editor = enabled[static_cast<std::size_t>(index % count)]->editor)
            editor->perform("selectAll:");
        return true;
    }
    const bool handled = field.editor->key(event);
    if (handled) view()->setNeedsDisplay();
    return handled;
}

bool DeclarativeHost::pressTextField(const MouseEvent& event) {
    if (event.button != 0) return false;
    ensureLayout();
    Element* field = fieldAt(*root_, event.location);
    if (!field || !field->editor) return false;
    focusTextField(field->identity);
    MouseEvent down = event;
    down.location = inEditor(*field, event.location);
    field->editor->mouse(down);
    if (event.clickCount >= 2) field->editor->perform("selectAll:");
    // Read after the editor has handled the press, so the anchor is where that press put the
    // selection's start.
    dragAnchor_ = field->editor->selection().location;
    view()->setNeedsDisplay();
    return true;
}

bool DeclarativeHost::dragTextField(ViewPoint point) {
    if (!focused_ || !dragAnchor_) return false;
    Element* field = nullptr;
    root_->forEach([&](Element& element) {
        if (!field && element.identity == *focused_) field = &element;
    });
    if (!field || !field->editor) return false;
    // The character boundary nearest the pointer, then the selection from the press to it.
    TextField& editor = *field->editor;
    // Adding the scroll offset turns a position in the visible part into one along the whole text,
    // which xOf is compared with.
    const double x = inEditor(*field, point).x - 1 + editor.scrollOffset();
    std::int64_t best = 0;
    double distance = std::abs(x);
    for (std::int64_t unit = 1; unit <= editor.length(); ++unit) {
        const double d = std::abs(editor.xOf(unit) - x);
        // On a tie the earlier boundary stays. With boundaries at 0, 8 and 16, x 11 gives
        // distances 11, 3 and 5 and picks unit 1; x 12 lies 4 from both 8 and 16 and also picks 1.
        if (d < distance) distance = d, best = unit;
    }
    // Ordering the ends lets a drag run to the left: anchor 5 and boundary 2 give location 2,
    // length 3.
    const std::int64_t from = std::min(*dragAnchor_, best), to = std::max(*dragAnchor_, best);
    editor.setSelection({from, to - from});
    view()->setNeedsDisplay();
    return true;
}

}  // namespace orvane::ui
