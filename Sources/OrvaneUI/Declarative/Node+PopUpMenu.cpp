/*
 * Stores a menu factory on a copied node; nothing calls it here.
 */
#include "Declarative/Node.h"

namespace orvane::ui {

Node Node::popUpMenu(std::function<std::shared_ptr<platform::Menu>()> make) const {
    return changed([&](Data& data) { data.attributes.popUpMenu = std::move(make); });
}

}  // namespace orvane::ui
