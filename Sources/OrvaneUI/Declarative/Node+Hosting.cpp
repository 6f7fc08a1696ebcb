/*
 * Keeps shared ownership of a toolkit view in a node's attributes.
 */
#include "Declarative/Node.h"

namespace orvane::ui {

Node Node::hosting(std::shared_ptr<View> view) const {
    return changed([&](Data& data) { data.attributes.hosted = std::move(view); });
}

}  // namespace orvane::ui
