#pragma once

#include <optional>
#include <string>

#include "Declarative/Node.h"

namespace orvane {

class AppIcons;

/// Puts an application's icon, 22 × 22 and 12 points in from the leading edge, in front of a
/// row: the icon of the app installed at `path`, or the "app.dashed" placeholder in the
/// tertiary colour when there is no path (the app is not installed here). Without `icons` the
/// icon's place stays empty. The icons outlive the node.
struct AppIconLeading {
    static constexpr double side = 22;
    static constexpr const char* placeholder = "app.dashed";

    std::optional<std::string> path;
    AppIcons* icons = nullptr;

    /// The icon alone, as it stands in front of the content.
    ui::Node icon() const;
    ui::Node apply(ui::Node content) const;
};

}  // namespace orvane
