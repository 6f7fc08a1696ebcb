#pragma once

#include <string>
#include <tuple>

#include "Codec/JSONField.h"

namespace orvane {

/// The announcement that an app's next document window is to open centred.
struct FloatExpectation {
    std::string bundleID;

    const std::string& id() const { return bundleID; }
    bool operator==(const FloatExpectation&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &FloatExpectation::bundleID)};
    }
};

}  // namespace orvane
