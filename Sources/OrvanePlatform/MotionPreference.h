#pragma once

#include <functional>

#include "Subscription.h"

namespace orvane::platform {

/// The desktop's "reduce motion" choice: when it is on, showcases show stills and
/// animations jump to their end.
class MotionPreference {
  public:
    virtual ~MotionPreference() = default;

    /// The choice as last read; any thread.
    virtual bool reduceMotion() const = 0;
    /// `changed` gets each new choice on the main queue until the subscription ends.
    virtual Subscription observe(std::function<void(bool reduceMotion)> changed) = 0;
};

}  // namespace orvane::platform
