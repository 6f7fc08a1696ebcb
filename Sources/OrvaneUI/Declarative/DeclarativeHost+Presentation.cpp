/*
 * Handles popovers and dialogs as layers over the element tree. A presentation node has two
 * children, the anchor it is attached to and the content it shows. Placement measures the content
 * and sets its frame, and drawing and clicks then rely on that frame, so placePresentations must
 * run before them. Where several are open, the last in the list is on top: it is drawn last and is
 * the one that gets clicks and keys.
 */
#include "Declarative/DeclarativeHost.h"

namespace orvane::ui {

namespace {

// Null unless both children exist, so callers may index children 0 and 1 without checking again.
const Node::Presentation* presentation(const Element& element) {
    const auto* found = std::get_if<Node::Presentation>(&element.node.kind());
    return found && element.children.size() == 2 ? found : nullptr;
}

/// The panel a presentation's content is drawn on: the content's rectangle.
ViewRect panelOf(const Element& element) {
    return element.children[1]->frame;
}

/// The front-most button or tap handler under `p`, none inside a disabled node.
Element* tappable(Element& element, ViewPoint p) {
    // Returning here cuts off the whole subtree, not just the node itself.
    if (element.node.attributes().disabled) return nullptr;
    // Children come before their parent, so a button inside a tappable area wins over that area.
    for (auto it = element.children.rbegin(); it != element.children.rend(); ++it)
        if (Element* found = tappable(**it, p)) return found;
    const bool takes = std::holds_alternative<Node::Button>(element.node.kind()) ||
                       static_cast<bool>(element.node.attributes().onTap) ||
                       static_cast<bool>(element.node.attributes().popUpMenu);
    return takes && element.frame.contains(p.x, p.y) ? &element : nullptr;
}

}  // namespace

std::vector<Element*> DeclarativeHost::presentations() {
    std::vector<Element*> out;
    if (root_)
        root_->forEach([&](Element& element) {
            if (presentation(element)) out.push_back(&element);
        });
    return out;
}

void DeclarativeHost::placePresentations() {
    // Starting afresh drops the places of popovers that are no longer in the tree.
    popoverPlaces_.clear();
    const ViewRect bounds{0, 0, view()->frame().width, view()->frame().height};
    for (Element* element : presentations()) {
        const Node::Presentation& shown = *presentation(*element);
        Element& content = *element->children[1];
        const TextSize ideal = content.measure({std::nullopt, std::nullopt}, layoutContext_);
        if (shown.style == Node::Presentation::Style::dialog) {
            const ViewRect panel = controls::placeDialog(ideal, bounds);
            // Measured a second time because the panel may be narrower than the ideal width, and
            // wrapped content then needs more height.
            const TextSize fitted = content.measure({panel.width, std::nullopt}, layoutContext_);
            content.place({panel.x, panel.y, panel.width, fitted.height}, layoutContext_);
            continue;
        }
        const auto place =
            controls::placePopover(element->children[0]->frame, ideal, bounds, shown.arrowEdge);
        content.place(place.panel, layoutContext_);
        // Kept for drawing, which needs the arrow's side and tip besides the panel's frame.
        popoverPlaces_[element->identity] = place;
    }
}

void DeclarativeHost::drawPresentations(Canvas& canvas) {
    const ViewRect bounds{0, 0, view()->frame().width, view()->frame().height};
    for (Element* element : presentations()) {
        Element& content = *element->children[1];
        if (presentation(*element)->style == Node::Presentation::Style::dialog) {
            controls::drawDialogChrome(canvas, panelOf(*element), bounds, content.environment,
                                       layoutContext_);
        } else if (auto place = popoverPlaces_.find(element->identity);
                   place != popoverPlaces_.end()) {
            controls::drawPopoverChrome(canvas, place->second, content.environment, layoutContext_);
        }
        content.draw(canvas, layoutContext_);
        // Marks are drawn with their own layer, so a presentation further up covers them.
        drawSelection(canvas, content);
    }
}

// No value means nothing is presented and the click is still free for the tree below; true means
// it was used up here.
std::optional<bool> DeclarativeHost::clickPresentation(ViewPoint point) {
    const auto shown = presentations();
    if (shown.empty()) return std::nullopt;
    Element& front = *shown.back();
    Element& content = *front.children[1];
    if (panelOf(front).contains(point.x, point.y)) {
        if (Element* target = tappable(content, point)) {
            // A menu takes precedence over the same node's button action or tap handler.
            if (target->node.attributes().popUpMenu) {
                popUpMenu(*target);
            } else if (const auto* button = std::get_if<Node::Button>(&target->node.kind())) {
                if (button->action) button->action();
            } else {
                // Safe to call unchecked: tappable accepts only menus, buttons and nodes with
                // onTap, and the first two are ruled out by now.
                target->node.attributes().onTap();
            }
        }
        // A click on the panel that hits no control is used up too, so it cannot reach what lies
        // beneath.
        return true;
    }
    // Outside: a popover closes and the click goes no further; a dialog keeps it.
    const Node::Presentation& presented = *presentation(front);
    // Nothing is removed from the tree here; the popover goes once onDismiss leads its owner to
    // stop presenting it.
    if (presented.style == Node::Presentation::Style::popover && presented.onDismiss)
        presented.onDismiss();
    return true;
}

// Limits keys to the content of the top presentation while one is open. Needs a built tree, as
// root_ is dereferenced otherwise.
Element& DeclarativeHost::keyScope() {
    const auto shown = presentations();
    return shown.empty() ? *root_ : *shown.back()->children[1];
}

}  // namespace orvane::ui
