#pragma once

#include "DisplayServer.h"
#include "Windows/DisplayProvider.h"

namespace orvane {

/// PLACEHOLDER until the real display provider joins the tree: the platform's screens as
/// display records, frames turned to y downward against the first screen, no Dock
/// reservation.
class PlaceholderDisplayProvider final : public DisplayProvider {
  public:
    explicit PlaceholderDisplayProvider(platform::DisplayServer& displays) : displays_(displays) {}
    std::vector<DisplayInfo> currentDisplays() override;

  private:
    platform::DisplayServer& displays_;
};

}  // namespace orvane
