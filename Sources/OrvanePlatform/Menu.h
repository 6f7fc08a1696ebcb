#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "InputEvent.h"

namespace orvane::platform {

class Menu;

/// One entry of a menu this program shows: a titled item, a separator or a section header.
/// The action runs on the main thread after the menu has closed, with the item as its
/// sender; the represented object is what that action reads back, so one action serves many
/// items (the status menu's workspace items carry the workspace identifier as a string).
struct MenuItem {
    enum class State { off, on };

    std::string title;
    bool isSeparator = false;
    /// A row that names the items below it; never chosen.
    bool isSectionHeader = false;
    /// Read only in a menu that does not enable its items itself.
    bool enabled = true;
    State state = State::off;
    /// A symbol name of the built-in set, drawn before the title.
    std::optional<std::string> symbolName;
    /// The key that chooses the item while its menu is open ("q"); empty for none.
    std::string keyEquivalent;
    /// `ModifierFlag` bits held with the key equivalent; Command unless set otherwise.
    std::uint64_t keyEquivalentModifierMask = ModifierFlag::command;
    std::string toolTip;
    std::shared_ptr<Menu> submenu;
    std::any representedObject;
    std::function<void(const MenuItem&)> action;

    static MenuItem separator() {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
    static MenuItem sectionHeader(std::string title) {
        MenuItem item;
        item.title = std::move(title);
        item.isSectionHeader = true;
        return item;
    }
    /// The represented object when it is a string; null otherwise.
    const std::string* representedString() const {
        return std::any_cast<std::string>(&representedObject);
    }
};

/// A menu model, shown by the status tray or popped up by the toolkit's menu host. By
/// default it enables its items itself: an item with neither action nor submenu is disabled
/// and `enabled` is not read. `needsUpdate` runs before every opening, so a menu can be
/// rebuilt from the model each time it is shown. Main thread only.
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
    void removeAllItems() { items_.clear(); }

    /// True (the default): items are enabled by having an action or a submenu.
    bool autoenablesItems = true;
    /// Called with the menu before each opening.
    std::function<void(Menu&)> needsUpdate;
    /// Runs `needsUpdate`, as an opening does.
    void update() {
        if (needsUpdate) needsUpdate(*this);
    }

    /// Set by what shows the menu (the status tray), to hear of items that change while it
    /// is shown; the model side calls `changed` once it has filled a submenu later.
    std::function<void()> onChange;
    void changed() const {
        if (onChange) onChange();
    }

    bool isEnabled(const MenuItem& item) const;
    /// The first item with that title (separators and headers never match), or null.
    const MenuItem* item(std::string_view title) const;
    /// The item at the end of a path of titles through submenus, or null.
    const MenuItem* item(const std::vector<std::string>& path) const;
    /// Runs the item's action with the item as its sender; false when it is disabled or has
    /// none.
    bool perform(const MenuItem& item) const;
    /// Performs the item at the end of the path as its own menu enables it; false when there
    /// is none or it is disabled. The action gets a copy, so it may rebuild this menu.
    bool choose(const std::vector<std::string>& path) const;

    /// One line per item, submenus indented by two spaces: "Title", "---" for a separator,
    /// "## Title" for a section header, "[x] " for a checked item, " (disabled)" after a
    /// disabled one, " >" after one with a submenu.
    std::string outline() const;

  private:
    std::string title_;
    std::vector<MenuItem> items_;
};

/// A menu path as a line names it: titles joined by " > " ("Workspaces > New Workspace").
std::vector<std::string> menuPath(std::string_view line);

}  // namespace orvane::platform
