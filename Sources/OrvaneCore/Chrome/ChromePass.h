#pragma once

#include <optional>

#include "Chrome/OverlayFrame.h"

namespace orvane {

/// Brings everything drawn over the panes up to date from one overlay frame; the effect
/// execution posts each tab-bar render here, on the main queue. The overlay front end
/// implements it.
class ChromePass {
  public:
    virtual ~ChromePass() = default;
    /// Presents `frame` and keeps it; without one, presents the kept frame again (nothing
    /// before the first).
    virtual void present(std::optional<OverlayFrame> frame) = 0;
    /// The active Space changed: presents the kept frame now and once more a little later,
    /// when the system has finished switching.
    virtual void representAfterSpaceChange() = 0;
};

}  // namespace orvane
