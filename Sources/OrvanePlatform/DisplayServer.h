#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "Model/Rect.h"
#include "Subscription.h"

namespace orvane::platform {

/// One entry of the screen list: the displays as the user-interface side sees them, in
/// y-up coordinates.
struct Screen {
    /// The display identifier stored in the screen's device description under
    /// "NSScreenNumber"; none when the description has no such number.
    std::optional<DisplayID> screenNumber;
    std::string localizedName;
    ScreenRect frame;
    /// The frame less the menu bar and the Dock.
    ScreenRect visibleFrame;
    /// Pixels per point.
    double backingScaleFactor = 1;

    bool operator==(const Screen&) const = default;
};

/// Flags of a display-reconfiguration callback.
namespace DisplayChange {
inline constexpr std::uint32_t beginConfiguration = 1 << 0;
inline constexpr std::uint32_t moved = 1 << 1;
inline constexpr std::uint32_t setMain = 1 << 2;
inline constexpr std::uint32_t setMode = 1 << 3;
inline constexpr std::uint32_t added = 1 << 4;
inline constexpr std::uint32_t removed = 1 << 5;
inline constexpr std::uint32_t enabled = 1 << 8;
inline constexpr std::uint32_t disabled = 1 << 9;
inline constexpr std::uint32_t desktopShapeChanged = 1 << 12;
}  // namespace DisplayChange

/// The display list, the screen list, display reconfiguration and the pointer's place.
/// Every call reads the system afresh and may be made from any thread.
class DisplayServer {
  public:
    using ReconfigurationCallback = std::function<void(DisplayID display, std::uint32_t flags)>;

    virtual ~DisplayServer() = default;

    /// Displays connected now, in the system's order (mirrored and asleep ones included).
    virtual std::vector<DisplayID> onlineDisplays() = 0;
    /// Displays that can be drawn on now.
    virtual std::vector<DisplayID> activeDisplays() = 0;
    /// A display's bounds in global coordinates (points, y down); zero for an unknown one.
    virtual Rect bounds(DisplayID display) = 0;
    /// The display holding the menu bar; 0 when there is none.
    virtual DisplayID mainDisplay() = 0;
    virtual bool isBuiltin(DisplayID display) = 0;
    virtual std::uint32_t vendorNumber(DisplayID display) = 0;
    virtual std::uint32_t modelNumber(DisplayID display) = 0;
    /// The display's UUID in its uppercase text form; none when it cannot be made.
    virtual std::optional<std::string> uuidString(DisplayID display) = 0;

    /// The screen list, main screen first.
    virtual std::vector<Screen> screens() = 0;

    /// Called for every display of a reconfiguration, once with `beginConfiguration` before
    /// it and once with the change's flags after it, on a thread of the backend's choosing.
    virtual Subscription onReconfiguration(ReconfigurationCallback callback) = 0;

    /// The pointer's place in screen-list coordinates (y up).
    virtual ScreenPoint mouseLocation() = 0;
};

}  // namespace orvane::platform
