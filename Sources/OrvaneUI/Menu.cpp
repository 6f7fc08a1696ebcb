/*
 * Looks up a menu item by title and renders a menu tree as text, a recursive helper appending
 * every level to one shared string.
 */
#include "Menu.h"

namespace orvane::ui {

const MenuItem* Menu::item(const std::string& title) const {
    // Separators are passed over, so a search for an empty title does not return one.
    for (const auto& item : items_)
        if (!item.isSeparator && item.title == title) return &item;
    return nullptr;
}

namespace {

void outlineInto(const Menu& menu, const std::string& indent, std::string& out) {
    for (const auto& item : menu.items()) {
        out += indent;
        if (item.isSeparator) {
            out += "---\n";
            continue;
        }
        if (item.state == MenuItem::State::on) out += "[x] ";
        out += item.title;
        if (!item.enabled) out += " (disabled)";
        if (item.submenu) out += " >";
        out += "\n";
        // The nested lines come directly after their parent's line.
        if (item.submenu) outlineInto(*item.submenu, indent + "  ", out);
    }
}

}  // namespace

std::string Menu::outline() const {
    std::string out;
    outlineInto(*this, "", out);
    return out;
}

}  // namespace orvane::ui
