#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "Concurrency/Scheduler.h"

namespace orvane::platform {

/// The handlers runtimes keep per signal. A delivery posts one main-queue task per handler,
/// and each task looks its handler up when it runs, so a handler removed in between is not
/// called.
class SignalHandlers {
  public:
    std::uint64_t add(int signo, std::function<void()> handler);
    /// True when that was the signal's last handler.
    bool remove(int signo, std::uint64_t id);
    void deliver(int signo, Scheduler& mainQueue);

  private:
    std::mutex mutex_;
    std::map<int, std::map<std::uint64_t, std::function<void()>>> handlers_;
    std::uint64_t nextID_ = 1;
};

}  // namespace orvane::platform
