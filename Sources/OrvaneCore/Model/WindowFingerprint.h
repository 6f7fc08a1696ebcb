#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "Codec/JSONField.h"

namespace orvane {

/// What identifies a window across launches of its application.
struct WindowFingerprint {
    std::string bundleID;
    std::optional<std::string> documentPath;
    std::string title;
    int64_t ordinal = 0;  ///< rank among the app's windows in ascending window-number order

    bool operator==(const WindowFingerprint&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &WindowFingerprint::bundleID),
                          jsonField("documentPath", &WindowFingerprint::documentPath),
                          jsonField("title", &WindowFingerprint::title),
                          jsonField("ordinal", &WindowFingerprint::ordinal)};
    }
};

}  // namespace orvane
