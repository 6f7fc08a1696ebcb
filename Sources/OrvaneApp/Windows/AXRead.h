#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Accessibility.h"
#include "Model/Rect.h"

namespace orvane {

/// Typed attribute reads of other applications' elements. A failed read, a missing value
/// and a value of another type all give none, so a misbehaving application can only make
/// a fact unreadable; points and sizes must also be finite, so a NaN or an infinity never
/// reaches a frame.
namespace AXRead {

std::optional<bool> flag(platform::Accessibility& ax, const platform::AXElement& element,
                         std::string_view attribute);
/// True only when the attribute reads as the Boolean true.
bool isTrue(platform::Accessibility& ax, const platform::AXElement& element,
            std::string_view attribute);
std::optional<std::string> text(platform::Accessibility& ax, const platform::AXElement& element,
                                std::string_view attribute);
std::optional<platform::AXElement> element(platform::Accessibility& ax,
                                           const platform::AXElement& element,
                                           std::string_view attribute);
std::optional<std::vector<platform::AXElement>> elements(platform::Accessibility& ax,
                                                         const platform::AXElement& element,
                                                         std::string_view attribute);
/// "AXChildren", the empty list when unreadable.
std::vector<platform::AXElement> children(platform::Accessibility& ax,
                                          const platform::AXElement& element);
/// "AXPosition" then "AXSize" as one rectangle.
std::optional<Rect> frame(platform::Accessibility& ax, const platform::AXElement& element);
/// The element's window number; none when the lookup fails.
std::optional<platform::WindowNumber> windowNumber(platform::Accessibility& ax,
                                                   const platform::AXElement& element);

}  // namespace AXRead

}  // namespace orvane
