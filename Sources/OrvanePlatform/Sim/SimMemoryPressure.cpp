/*
 * Keeps observers in a shared map and delivers a fired level from a task on the main queue, to
 * those registered when the task runs.
 */
#include "Sim/SimMemoryPressure.h"

namespace orvane::platform {

Subscription SimMemoryPressure::observe(std::function<void(MemoryPressureLevel)> changed) {
    const int id = next_++;
    observers_->emplace(id, std::move(changed));
    // Held weakly so that a subscription may outlive the source.
    std::weak_ptr<std::map<int, std::function<void(MemoryPressureLevel)>>> weak = observers_;
    return Subscription([weak, id] {
        if (auto observers = weak.lock()) observers->erase(id);
    });
}

void SimMemoryPressure::fire(MemoryPressureLevel level) {
    std::weak_ptr<std::map<int, std::function<void(MemoryPressureLevel)>>> weak = observers_;
    main_.async([weak, level] {
        auto observers = weak.lock();
        if (!observers) return;
        const auto current = *observers;  // an observer may end its own registration
        // The lookup skips an observer that an earlier callback removed in this round.
        for (const auto& [id, changed] : current)
            if (observers->count(id)) changed(level);
    });
}

}  // namespace orvane::platform
