#pragma once

#include <functional>

#include "Subscription.h"

namespace orvane::platform {

enum class MemoryPressureLevel { normal, warning, critical };

/// Tells when the system runs short of memory, so that caches let go of what they can
/// make again. Events arrive on the main queue; a source that cannot tell sends none.
class MemoryPressureSource {
  public:
    virtual ~MemoryPressureSource() = default;
    virtual Subscription observe(std::function<void(MemoryPressureLevel)> changed) = 0;
};

}  // namespace orvane::platform
