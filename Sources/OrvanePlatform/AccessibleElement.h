#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"

namespace orvane::platform {

/// An element this program itself offers to assistive technologies (a menu bar, one of its
/// items). Main thread.
class AccessibleElement {
  public:
    virtual ~AccessibleElement() = default;

    std::string role;
    std::string title;
    std::string label;
    std::optional<ScreenRect> frame;
    std::weak_ptr<AccessibleElement> parent;
    std::vector<std::shared_ptr<AccessibleElement>> children;

    /// An assistive technology pressed the element; whether it did something.
    virtual bool accessibilityPerformPress() { return false; }
};

/// Roles of the elements above.
namespace AccessibleRole {
inline constexpr const char* menuBar = "AXMenuBar";
inline constexpr const char* menuBarItem = "AXMenuBarItem";
}  // namespace AccessibleRole

}  // namespace orvane::platform
