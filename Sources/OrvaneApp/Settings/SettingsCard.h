#pragma once

#include <optional>
#include <string>

#include "Declarative/Node.h"

namespace orvane {

/// A rounded, faintly filled card grouping a page's rows, with an optional caption under it.
/// Holds no state: parents rebuild it with their own.
struct SettingsCard {
    std::optional<std::string> caption;
    ui::Node content;

    ui::Node node() const;
    operator ui::Node() const { return node(); }
};

}  // namespace orvane
