/*
 * Keeps signal handlers by signal number and id under a mutex, and delivers a signal by posting
 * tasks that look their handler up again.
 */
#include "SignalHandlers.h"

#include <vector>

namespace orvane::platform {

std::uint64_t SignalHandlers::add(int signo, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    const auto id = nextID_++;
    handlers_[signo][id] = std::move(handler);
    return id;
}

bool SignalHandlers::remove(int signo, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto& handlers = handlers_[signo];
    handlers.erase(id);
    // Also true when the id was unknown and the signal has no handlers.
    return handlers.empty();
}

void SignalHandlers::deliver(int signo, Scheduler& mainQueue) {
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(mutex_);
        // Ids only grow and the map is sorted, so tasks are posted in registration order.
        for (const auto& [id, handler] : handlers_[signo]) ids.push_back(id);
    }
    for (auto id : ids) {
        mainQueue.async([this, signo, id] {
            std::function<void()> handler;
            {
                std::lock_guard lock(mutex_);
                auto& handlers = handlers_[signo];
                auto it = handlers.find(id);
                if (it == handlers.end()) return;
                // Copied out so the handler runs unlocked and may itself add or remove handlers.
                handler = it->second;
            }
            handler();
        });
    }
}

}  // namespace orvane::platform
