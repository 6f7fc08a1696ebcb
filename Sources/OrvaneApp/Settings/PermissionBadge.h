#pragma once

#include <functional>

#include "Declarative/Node.h"

namespace orvane {

/// A permission's state: a green "Granted" label, or a "Grant…" button running `action`.
struct PermissionBadge {
    bool granted = false;
    std::function<void()> action;

    ui::Node node() const;
    operator ui::Node() const { return node(); }
};

}  // namespace orvane
