#pragma once

#include <string>
#include <tuple>

#include "Codec/JSONField.h"

namespace orvane {

/// An application whose windows always float. Its identity is `bundleID`.
struct FloatingApp {
    std::string bundleID;
    std::string appName;

    const std::string& id() const { return bundleID; }
    bool operator==(const FloatingApp&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &FloatingApp::bundleID),
                          jsonField("appName", &FloatingApp::appName)};
    }
};

}  // namespace orvane
