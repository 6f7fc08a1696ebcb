#pragma once

#include <optional>
#include <string>

#include "Declarative/Node.h"

namespace orvane {

/// A labelled row with its control on the right: the title, an optional detail that wraps
/// onto as many lines as it needs, and a hairline under it when `divider` is set. The whole
/// rectangle is the row's hit area, so a handler a parent attaches answers anywhere in it.
struct SettingsRow {
    std::string title;
    std::optional<std::string> detail;
    bool divider = false;
    ui::Node control;

    ui::Node node() const;
    operator ui::Node() const { return node(); }
};

}  // namespace orvane
