#include "Declarative/Node.h"

namespace orvane::ui {

Node Node::label(std::string title, std::string symbol, double pointSize) {
    // The symbol sits on the first line whatever the title wraps to.
    return hstack({Node::symbol(std::move(symbol), pointSize), text(std::move(title))},
                  VerticalAlignment::top, 5);
}

}  // namespace orvane::ui
