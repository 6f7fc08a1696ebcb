/*
 * Finds menu items by title, decides whether they may run, and runs them. `menuPath` splits a text
 * line into titles, `choose` follows those through the submenus, and `perform` asks `isEnabled`
 * before it calls the action. `outline` prints the same tree with the same enabled state.
 */
#include "Menu.h"

namespace orvane::platform {

bool Menu::isEnabled(const MenuItem& item) const {
    if (item.isSeparator || item.isSectionHeader) return false;
    if (autoenablesItems) return item.action != nullptr || item.submenu != nullptr;
    return item.enabled;
}

const MenuItem* Menu::item(std::string_view title) const {
    // The result points into `items_`, so it is good only until items are added or removed.
    for (const auto& entry : items_)
        if (!entry.isSeparator && !entry.isSectionHeader && entry.title == title) return &entry;
    return nullptr;
}

const MenuItem* Menu::item(const std::vector<std::string>& path) const {
    const Menu* menu = this;
    const MenuItem* found = nullptr;
    for (const auto& title : path) {
        if (!menu) return nullptr;
        found = menu->item(title);
        if (!found) return nullptr;
        // Null for an item without a submenu; that fails the lookup only if another title follows.
        menu = found->submenu.get();
    }
    return found;
}

bool Menu::perform(const MenuItem& item) const {
    // Both tests are needed: an item with just a submenu counts as enabled but has no action to
    // call.
    if (!isEnabled(item) || !item.action) return false;
    item.action(item);
    return true;
}

bool Menu::choose(const std::vector<std::string>& path) const {
    const Menu* owner = this;
    // Written as `i + 1 < size` because `size() - 1` would wrap around for an empty path.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const MenuItem* parent = owner->item(path[i]);
        if (!parent || !parent->submenu) return false;
        owner = parent->submenu.get();
    }
    if (path.empty()) return false;
    const MenuItem* found = owner->item(path.back());
    if (!found) return false;
    // An action that rebuilds the menu destroys the stored item, and with it the function being
    // run; the copy keeps both alive. `owner` may go too, so `perform` must not touch the menu
    // after the action returns.
    const MenuItem chosen = *found;
    return owner->perform(chosen);
}

namespace {

void outlineInto(const Menu& menu, const std::string& indent, std::string& out) {
    for (const auto& item : menu.items()) {
        out += indent;
        if (item.isSeparator) {
            out += "---\n";
            continue;
        }
        if (item.isSectionHeader) {
            out += "## " + item.title + "\n";
            continue;
        }
        if (item.state == MenuItem::State::on) out += "[x] ";
        out += item.title;
        if (!menu.isEnabled(item)) out += " (disabled)";
        if (item.submenu) out += " >";
        out += "\n";
        // Submenus must form a tree: one that contains itself would recurse without end.
        if (item.submenu) outlineInto(*item.submenu, indent + "  ", out);
    }
}

}  // namespace

std::string Menu::outline() const {
    std::string out;
    outlineInto(*this, "", out);
    return out;
}

std::vector<std::string> menuPath(std::string_view line) {
    std::vector<std::string> path;
    constexpr std::string_view separator = " > ";
    for (;;) {
        const auto at = line.find(separator);
        // Without a separator `at` is npos and the whole rest is taken. "A > B" gives "A" with
        // `at` = 1, drops 4 characters and leaves "B"; an empty line gives one empty title.
        path.emplace_back(line.substr(0, at));
        if (at == std::string_view::npos) return path;
        line.remove_prefix(at + separator.size());
    }
}

}  // namespace orvane::platform
