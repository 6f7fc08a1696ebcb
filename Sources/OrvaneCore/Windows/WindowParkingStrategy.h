#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Model/Rect.h"

namespace orvane {

/// How windows of hidden workspaces are kept out of sight. Any thread; the implementation
/// guards its own records and reports nothing.
class WindowParkingStrategy {
  public:
    virtual ~WindowParkingStrategy() = default;

    /// A short fixed name, shown in the start-up handshake line ("corner-park").
    virtual std::string name() const = 0;
    /// The windows no longer count as parked; placing them again is the caller's business.
    virtual void unpark(const std::vector<uint32_t>& windowIDs) = 0;
    /// Moves the windows out of sight and counts them as parked, remembering their frames
    /// from before; `knownFrames` holds frames the caller already knows.
    virtual void park(const std::vector<uint32_t>& windowIDs,
                      const std::map<uint32_t, Rect>& knownFrames) = 0;
    /// Drops the parking records of windows outside `keep`.
    virtual void forgetAllExcept(const std::set<uint32_t>& keep) = 0;
};

}  // namespace orvane
