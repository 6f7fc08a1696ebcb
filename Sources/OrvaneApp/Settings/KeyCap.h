#pragma once

#include <string>

#include "Declarative/Node.h"

namespace orvane {

/// A key's label as a small rounded cap ("Ctrl+Alt", "T").
struct KeyCap {
    std::string text;

    ui::Node node() const;
    operator ui::Node() const { return node(); }
};

}  // namespace orvane
