#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Menu.h"

namespace orvane::platform {

/// A menu as the desktop's menu-export protocol reads it: every entry numbered, the root 0,
/// with its properties already in the protocol's terms. Taken on the main thread when a host
/// asks for the layout; the bus thread writes it out and the main thread answers clicks from
/// it, so a click names an item of the layout the host was given.
class DBusMenuLayout {
  public:
    /// The values the properties take: strings, flags, the toggle state and the shortcut.
    using Value =
        std::variant<std::string, bool, std::int32_t, std::vector<std::vector<std::string>>>;
    using Properties = std::vector<std::pair<std::string, Value>>;

    struct Node {
        std::int32_t id = 0;
        Properties properties;
        std::vector<std::int32_t> children;
        /// The entry itself (for a click) and whether its menu enables it; none at the root.
        std::optional<MenuItem> item;
        bool enabled = false;
        /// The menu this entry opens (the root's own), whose `needsUpdate` an opening runs.
        std::shared_ptr<Menu> submenu;
    };

    /// An empty root when `root` is null.
    static DBusMenuLayout build(const std::shared_ptr<Menu>& root);

    /// The node numbered `id`, or null.
    const Node* node(std::int32_t id) const;
    const std::vector<Node>& nodes() const { return nodes_; }

    /// The label as the protocol shows it: it reads one "_" as a mnemonic marker, so each is
    /// doubled ("my_work" would show as "mywork").
    static std::string escapedLabel(std::string_view title);

  private:
    void add(const Menu& menu, std::int32_t parent);

    std::vector<Node> nodes_;
};

}  // namespace orvane::platform
