#pragma once

#include <optional>
#include <tuple>

#include "Codec/JSONField.h"

namespace orvane {

/// The size a window asks for inside the floating container.
struct FloatingFit {
    std::optional<double> width;
    std::optional<double> height;

    bool operator==(const FloatingFit&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{jsonGeometryField("width", &FloatingFit::width),
                          jsonGeometryField("height", &FloatingFit::height)};
    }
};

}  // namespace orvane
