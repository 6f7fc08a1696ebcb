#pragma once

#include <array>
#include <string_view>

namespace orvane {

/// How urgent a queue's work is. Linux has no scheduler classes to match, so this is a label
/// that diagnostics show; it does not change how the queue runs.
enum class QualityOfService { userInteractive, userInitiated, utility, background, unspecified };

inline std::string_view label(QualityOfService qos) {
    static constexpr std::array<std::string_view, 5> names{"userInteractive", "userInitiated",
                                                           "utility", "background", "unspecified"};
    return names[static_cast<std::size_t>(qos)];
}

}  // namespace orvane
