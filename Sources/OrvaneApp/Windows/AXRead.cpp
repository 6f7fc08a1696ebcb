/*
 * Turns the status code and variant value of an attribute read into one optional. The typed
 * readers share `copied`, which fills a local value, and then pick out the one type they want;
 * `isTrue` and `children` replace a missing result by a default.
 */
#include "Windows/AXRead.h"

#include <cmath>

namespace orvane::AXRead {

using namespace platform;

namespace {

bool copied(Accessibility& ax, const AXElement& element, std::string_view attribute,
            AXValue& value) {
    return ax.copyAttribute(element, attribute, value) == AXError::success;
}

}  // namespace

std::optional<bool> flag(Accessibility& ax, const AXElement& element, std::string_view attribute) {
    AXValue value;
    if (!copied(ax, element, attribute, value)) return std::nullopt;
    return axBool(value);
}

bool isTrue(Accessibility& ax, const AXElement& element, std::string_view attribute) {
    // An unreadable attribute and a plain false look the same here; `flag` keeps them apart.
    return flag(ax, element, attribute).value_or(false);
}

std::optional<std::string> text(Accessibility& ax, const AXElement& element,
                                std::string_view attribute) {
    AXValue value;
    if (!copied(ax, element, attribute, value)) return std::nullopt;
    // The string is copied out, so the result does not depend on the local `value`.
    if (const auto* s = axString(value)) return *s;
    return std::nullopt;
}

std::optional<AXElement> element(Accessibility& ax, const AXElement& of,
                                 std::string_view attribute) {
    AXValue value;
    if (!copied(ax, of, attribute, value)) return std::nullopt;
    return axElement(value);
}

std::optional<std::vector<AXElement>> elements(Accessibility& ax, const AXElement& of,
                                               std::string_view attribute) {
    AXValue value;
    if (!copied(ax, of, attribute, value)) return std::nullopt;
    // The list can be moved out because `value` is a local that is not read again.
    if (auto* list = std::get_if<std::vector<AXElement>>(&value)) return std::move(*list);
    return std::nullopt;
}

std::vector<AXElement> children(Accessibility& ax, const AXElement& of) {
    return elements(ax, of, "AXChildren").value_or(std::vector<AXElement>{});
}

std::optional<Rect> frame(Accessibility& ax, const AXElement& of) {
    AXValue position;
    // Position and size are two separate requests, so a window changing in between can yield a mix
    // of old and new.
    if (!copied(ax, of, "AXPosition", position)) return std::nullopt;
    AXValue size;
    if (!copied(ax, of, "AXSize", size)) return std::nullopt;
    auto origin = axPoint(position);
    auto extent = axSize(size);
    if (!origin || !extent) return std::nullopt;
    // One bad number rejects the whole rectangle. Zero and negative sizes pass, so a caller that
    // minds them must check.
    if (!std::isfinite(origin->x) || !std::isfinite(origin->y) || !std::isfinite(extent->width) ||
        !std::isfinite(extent->height))
        return std::nullopt;
    return Rect{origin->x, origin->y, extent->width, extent->height};
}

std::optional<WindowNumber> windowNumber(Accessibility& ax, const AXElement& of) {
    WindowNumber number = 0;
    // Only the status decides; a successful lookup that reports 0 returns 0.
    if (ax.windowNumber(of, number) != AXError::success) return std::nullopt;
    return number;
}

}  // namespace orvane::AXRead
