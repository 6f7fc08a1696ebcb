#include "Declarative/DeclarativeHost.h"
#include "ViewWindowContent.h"

namespace orvane::ui {

bool DeclarativeHost::popUpMenu(const Element& element) {
    const Node::Attributes& attributes = element.node.attributes();
    if (!attributes.popUpMenu || attributes.disabled || !services_.menus) return false;
    const std::shared_ptr<View> shown = view();
    ViewWindowContent* content = shown->windowContent();
    const std::shared_ptr<platform::Window> window = content ? content->window() : nullptr;
    if (!window) return false;
    std::shared_ptr<platform::Menu> menu = attributes.popUpMenu();
    if (!menu) return false;
    // The element's bottom-left corner, up the views to the window's content space (y up),
    // then onto the screen.
    ViewPoint corner{element.frame.x, element.frame.maxY()};
    for (const View* v = shown.get(); v; v = v->superview()) corner = v->toSuperview(corner);
    const platform::ScreenRect frame = window->frame();
    services_.menus->popUpContextMenu(std::move(menu), frame.x + corner.x, frame.y + corner.y);
    return true;
}

}  // namespace orvane::ui
