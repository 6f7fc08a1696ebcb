#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AXElement.h"
#include "Geometry.h"

namespace orvane::platform {

/// The value of an Accessibility attribute: none, a flag, a number, a text, a point
/// ("AXPosition"), a size ("AXSize"), one element or a list of elements.
using AXValue = std::variant<std::monostate, bool, double, std::string, Point, Size, AXElement,
                             std::vector<AXElement>>;

// Typed reads: none when the value holds another case, so that a value of the wrong type
// counts as unreadable.
inline std::optional<bool> axBool(const AXValue& v) {
    if (auto p = std::get_if<bool>(&v)) return *p;
    return std::nullopt;
}
inline std::optional<double> axNumber(const AXValue& v) {
    if (auto p = std::get_if<double>(&v)) return *p;
    return std::nullopt;
}
inline const std::string* axString(const AXValue& v) {
    return std::get_if<std::string>(&v);
}
inline std::optional<Point> axPoint(const AXValue& v) {
    if (auto p = std::get_if<Point>(&v)) return *p;
    return std::nullopt;
}
inline std::optional<Size> axSize(const AXValue& v) {
    if (auto p = std::get_if<Size>(&v)) return *p;
    return std::nullopt;
}
inline std::optional<AXElement> axElement(const AXValue& v) {
    if (auto p = std::get_if<AXElement>(&v)) return *p;
    return std::nullopt;
}
inline const std::vector<AXElement>* axElements(const AXValue& v) {
    return std::get_if<std::vector<AXElement>>(&v);
}

}  // namespace orvane::platform
