#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

/// Hands a capture task's result to the request that waits for it. Once the request has
/// stopped waiting and answered, the box is abandoned and the task writes nothing, so a
/// client told that nothing was captured never finds files appearing later.
class ScreenshotResultBox {
  public:
    /// Runs `write`, which writes the files and returns their paths, unless the box was
    /// abandoned; the waiting request then finds those paths. True when it ran.
    bool deliver(const std::function<std::vector<std::string>()>& write);
    /// Called by a request whose wait ran out: the paths when the task delivered meanwhile;
    /// otherwise none, and the task's writes are cancelled. Waits for a delivery under way.
    std::optional<std::vector<std::string>> abandon();
    std::vector<std::string> paths() const;

  private:
    mutable std::mutex lock_;
    std::vector<std::string> paths_;
    bool delivered_ = false;
    bool abandoned_ = false;
};

}  // namespace orvane
