#pragma once

#include <vector>

#include "Model/DisplayInfo.h"

namespace orvane {

/// The connected displays as the model records them.
class DisplayProvider {
  public:
    virtual ~DisplayProvider() = default;

    /// The displays connected now; empty when none could be read (the live sync then skips
    /// its pass). Any thread.
    virtual std::vector<DisplayInfo> currentDisplays() = 0;
};

}  // namespace orvane
