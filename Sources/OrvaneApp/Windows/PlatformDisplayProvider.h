#pragma once

#include <utility>
#include <vector>

#include "DisplayServer.h"
#include "Preferences.h"
#include "Reducer/DockReservation.h"
#include "Windows/DisplayProvider.h"

namespace orvane {

/// The displays as the model records them: the display list (identifiers, bounds, UUIDs,
/// the main display) joined with the screen list (names, menu-bar and Dock insets), every
/// usable area then giving up the largest Dock inset of any display. Keeps no state: every
/// call reads the system afresh. Any thread.
class PlatformDisplayProvider final : public DisplayProvider {
  public:
    PlatformDisplayProvider(platform::DisplayServer& displays, platform::Preferences& preferences)
        : displays_(displays), preferences_(preferences) {}

    /// In the display list's order of online displays; empty when none is online.
    std::vector<DisplayInfo> currentDisplays() override;

    /// The Dock's edge and whether it hides itself, from the Dock's own preferences;
    /// unreadable values count as the bottom edge without autohide.
    std::pair<DockReservation::Edge, bool> dockSettings();

  private:
    platform::DisplayServer& displays_;
    platform::Preferences& preferences_;
};

}  // namespace orvane
