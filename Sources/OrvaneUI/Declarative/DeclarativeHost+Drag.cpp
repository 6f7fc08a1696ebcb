/*
 * Turns a pointer drag into value changes of one slider. beginDrag picks the slider and remembers
 * its identity, drag looks that identity up again for each move, and endDrag forgets it. The value
 * itself lives with the owner of onChange, which is told at the press as well as on moves.
 */
#include "Declarative/DeclarativeHost.h"
#include "Declarative/SliderControl.h"

namespace orvane::ui {

namespace {

/// The front-most enabled slider under `p`; scroll views clip what they hold.
Element* sliderAt(Element& element, ViewPoint p) {
    const bool inside = element.frame.contains(p.x, p.y);
    if (std::holds_alternative<Node::Scroll>(element.node.kind()) && !inside) return nullptr;
    if (element.node.attributes().disabled) return nullptr;
    // Later children are asked first, and a child may be hit outside its parent's frame unless a
    // scroll view cut the search off above.
    for (auto it = element.children.rbegin(); it != element.children.rend(); ++it)
        if (Element* found = sliderAt(**it, p)) return found;
    return inside && std::holds_alternative<Node::Slider>(element.node.kind()) ? &element : nullptr;
}

void moveTo(const Element& element, ViewPoint p) {
    const auto& slider = std::get<Node::Slider>(element.node.kind());
    if (slider.onChange) slider.onChange(SliderControl::valueAt(slider, element.frame, p.x));
}

}  // namespace

bool DeclarativeHost::beginDrag(ViewPoint point) {
    ensureLayout();
    Element* slider = sliderAt(*root_, point);
    if (!slider) return false;
    // Stored before onChange runs, and as an identity because element pointers do not survive a
    // rebuild.
    dragging_ = slider->identity;
    moveTo(*slider, point);
    return true;
}

void DeclarativeHost::drag(ViewPoint point) {
    if (!dragging_) return;
    // The tree may have been built again since the last move; the slider keeps its identity.
    ensureLayout();
    Element* slider = nullptr;
    root_->forEach([&](Element& element) {
        if (!slider && element.identity == *dragging_ &&
            std::holds_alternative<Node::Slider>(element.node.kind()))
            slider = &element;
    });
    // A slider that vanished or became disabled ends the drag for good, so later moves do nothing.
    if (!slider || slider->node.attributes().disabled) {
        dragging_.reset();
        return;
    }
    moveTo(*slider, point);
}

void DeclarativeHost::endDrag() {
    dragging_.reset();
}

}  // namespace orvane::ui
