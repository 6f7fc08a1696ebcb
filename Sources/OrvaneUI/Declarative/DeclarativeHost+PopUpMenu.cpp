#include "Declarative/DeclarativeHost.h"

#include <algorithm>
#include <cmath>

#include "PopupMenuHost.h"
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
    // The element's corners, up the views to the window's content space (y up), then onto
    // the screen: the menu opens below it, or above where there is more room.
    auto onScreen = [&](ViewPoint corner) {
        for (const View* v = shown.get(); v; v = v->superview()) corner = v->toSuperview(corner);
        return corner;
    };
    const ViewPoint bottom = onScreen({element.frame.x, element.frame.maxY()});
    const ViewPoint top = onScreen({element.frame.x, element.frame.y});
    const platform::ScreenRect frame = window->frame();
    const platform::ScreenRect anchor{frame.x + bottom.x, frame.y + std::min(bottom.y, top.y),
                                      element.frame.width, std::abs(top.y - bottom.y)};
    // Drawn menus fit the screen around the control; other hosts take a corner.
    if (auto* drawn = dynamic_cast<PopupMenuHost*>(services_.menus))
        drawn->popUpMenu(std::move(menu), anchor);
    else
        services_.menus->popUpContextMenu(std::move(menu), anchor.x, anchor.y);
    return true;
}

}  // namespace orvane::ui
