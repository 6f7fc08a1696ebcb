/*
 * Stores help text in a copy of the node's attributes.
 */
#include "Declarative/Node.h"

namespace orvane::ui {

Node Node::help(std::string text) const {
    return changed([&](Data& data) { data.attributes.help = std::move(text); });
}

}  // namespace orvane::ui
