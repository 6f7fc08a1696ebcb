#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::ui {

class Menu;

/// One entry of a menu: a titled item, or a separator. The item carries its action and a
/// represented object that the action reads back, so one action serves many items.
struct MenuItem {
    enum class State { off, on };

    std::string title;
    bool isSeparator = false;
    bool enabled = true;
    State state = State::off;
    /// A symbol name of the built-in set.
    std::optional<std::string> imageName;
    std::string keyEquivalent;
    std::shared_ptr<Menu> submenu;
    std::any representedObject;
    std::function<void(const MenuItem&)> action;

    static MenuItem separator() {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
    /// Runs the action with this item as the sender; nothing when disabled or without one.
    void perform() const {
        if (enabled && action) action(*this);
    }
};

/// A menu model, drawn and tracked by the backend's `MenuHost`. Items are not enabled by
/// validation: what `enabled` says holds. Main thread only.
class Menu {
  public:
    explicit Menu(std::string title = {}) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    std::vector<MenuItem>& items() { return items_; }
    const std::vector<MenuItem>& items() const { return items_; }
    MenuItem& add(MenuItem item) {
        items_.push_back(std::move(item));
        return items_.back();
    }
    /// The first item with that title, or null.
    const MenuItem* item(const std::string& title) const;
    /// One line per item, submenus indented by two spaces: "Title", "---" for a separator,
    /// "[x] " for a checked item, " (disabled)" after a disabled one, " >" before a submenu.
    std::string outline() const;

  private:
    std::string title_;
    std::vector<MenuItem> items_;
};

/// Shows menus over our windows. The sim records them; a backend draws and tracks them.
class MenuHost {
  public:
    virtual ~MenuHost() = default;
    /// Pops `menu` up as a context menu at `x`, `y` (screen space, y up).
    virtual void popUpContextMenu(std::shared_ptr<Menu> menu, double x, double y) = 0;
};

}  // namespace orvane::ui
