#pragma once

#include <cstdint>
#include <optional>

#include "Geometry.h"
#include "PlistValue.h"
#include "SkyLight.h"

namespace orvane::platform {

/// The window server's own view: the window list, and the private entry points for spaces
/// and change notifications.
class WindowServer {
  public:
    virtual ~WindowServer() = default;

    /// The window list for the option bits of `WindowList` (front to back), each row a
    /// dictionary with the `WindowList` keys; none when the server gives no answer. Any
    /// thread.
    virtual std::optional<PlistArray> copyWindowInfo(std::uint32_t options,
                                                     WindowNumber relativeTo) = 0;

    /// The private framework's entry points; none when the framework cannot be loaded.
    virtual std::optional<SkyLight> loadSkyLight() = 0;
};

}  // namespace orvane::platform
