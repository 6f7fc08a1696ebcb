#pragma once

#include <string_view>

namespace orvane {

/// How Shortcuts presents an action's one text parameter. Every parameter is a required text
/// with no default, no options and no prompt of its own.
struct IntentParameter {
    std::string_view title;
    std::string_view description;
};

}  // namespace orvane
