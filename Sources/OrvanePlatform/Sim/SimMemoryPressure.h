#pragma once

#include <map>
#include <memory>

#include "Concurrency/Scheduler.h"
#include "MemoryPressure.h"

namespace orvane::platform {

/// A memory-pressure source that tests set off: `fire` hands the level to every observer on
/// the main queue. Main thread only.
class SimMemoryPressure final : public MemoryPressureSource {
  public:
    explicit SimMemoryPressure(Scheduler& main) : main_(main) {}
    Subscription observe(std::function<void(MemoryPressureLevel)> changed) override;
    void fire(MemoryPressureLevel level);

  private:
    Scheduler& main_;
    std::shared_ptr<std::map<int, std::function<void(MemoryPressureLevel)>>> observers_ =
        std::make_shared<std::map<int, std::function<void(MemoryPressureLevel)>>>();
    int next_ = 0;
};

}  // namespace orvane::platform
