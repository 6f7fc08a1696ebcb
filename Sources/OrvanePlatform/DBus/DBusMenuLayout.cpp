/*
 * Flattens a menu tree into one vector in which a node's index is also its number, so a lookup is
 * plain indexing. `build` puts the root at 0 and `add` walks the entries depth first, appending
 * each one before it descends into its submenu. Only properties that apply to an entry are
 * written: an enabled one, for instance, carries no "enabled" at all.
 */
#include "DBus/DBusMenuLayout.h"

#include "InputEvent.h"
#include "KeyEquivalentName.h"

namespace orvane::platform {

namespace {

/// The shortcut property: one chord, its modifiers first, then the key by its name.
std::vector<std::vector<std::string>> shortcut(const MenuItem& item) {
    std::vector<std::string> chord;
    const std::uint64_t mask = item.keyEquivalentModifierMask;
    if (mask & ModifierFlag::control) chord.emplace_back("Control");
    if (mask & ModifierFlag::option) chord.emplace_back("Alt");
    if (mask & ModifierFlag::shift) chord.emplace_back("Shift");
    if (mask & ModifierFlag::command) chord.emplace_back("Super");
    chord.push_back(keyEquivalentName(item.keyEquivalent));
    return {std::move(chord)};
}

}  // namespace

std::string DBusMenuLayout::escapedLabel(std::string_view title) {
    std::string label;
    label.reserve(title.size());
    for (char c : title) {
        label += c;
        if (c == '_') label += '_';
    }
    return label;
}

DBusMenuLayout DBusMenuLayout::build(const std::shared_ptr<Menu>& root) {
    DBusMenuLayout layout;
    Node top;
    top.properties.emplace_back("children-display", std::string("submenu"));
    top.submenu = root;
    layout.nodes_.push_back(std::move(top));
    if (root) layout.add(*root, 0);
    return layout;
}

void DBusMenuLayout::add(const Menu& menu, std::int32_t parent) {
    for (const MenuItem& entry : menu.items()) {
        Node node;
        // The number is the index `push_back` gives the node below, so nothing may be appended to
        // `nodes_` in between.
        node.id = static_cast<std::int32_t>(nodes_.size());
        node.enabled = menu.isEnabled(entry);
        Properties& p = node.properties;
        if (entry.isSeparator) {
            p.emplace_back("type", std::string("separator"));
        } else {
            p.emplace_back("label", escapedLabel(entry.title));
            if (!node.enabled) p.emplace_back("enabled", false);
            if (!entry.isSectionHeader) {
                if (entry.state == MenuItem::State::on) {
                    p.emplace_back("toggle-type", std::string("checkmark"));
                    p.emplace_back("toggle-state", std::int32_t{1});
                }
                if (!entry.keyEquivalent.empty()) p.emplace_back("shortcut", shortcut(entry));
                if (entry.submenu) p.emplace_back("children-display", std::string("submenu"));
            }
        }
        node.item = entry;
        node.submenu = entry.submenu;
        // Kept apart because `node` is moved away before the recursion needs its number. The
        // parent is reached by index, since a reference into `nodes_` would dangle once the vector
        // grows. For entries A (opening B) and C the numbers are A 1, B 2, C 3, and the root's
        // children 1 and 3.
        const std::int32_t id = node.id;
        nodes_[static_cast<std::size_t>(parent)].children.push_back(id);
        nodes_.push_back(std::move(node));
        if (entry.submenu) add(*entry.submenu, id);
    }
}

const DBusMenuLayout::Node* DBusMenuLayout::node(std::int32_t id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= nodes_.size()) return nullptr;
    return &nodes_[static_cast<std::size_t>(id)];
}

}  // namespace orvane::platform
