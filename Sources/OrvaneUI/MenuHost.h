#pragma once

#include <memory>

#include "Menu.h"

namespace orvane::ui {

/// Shows menus over our windows. The sim records them; a backend draws and tracks them.
class MenuHost {
  public:
    virtual ~MenuHost() = default;
    /// Pops `menu` up as a context menu at `x`, `y` (screen space, y up).
    virtual void popUpContextMenu(std::shared_ptr<platform::Menu> menu, double x, double y) = 0;
};

}  // namespace orvane::ui
