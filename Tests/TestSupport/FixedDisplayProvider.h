/*
 * Hands out copies of a display list that can be replaced as a whole between calls; one mutex
 * guards both sides, so a reader gets either the old list or the new one.
 */
#pragma once

#include <mutex>
#include <vector>

#include "Windows/DisplayProvider.h"

namespace orvane::testing {

/// Displays a test sets; any thread.
class FixedDisplayProvider final : public DisplayProvider {
  public:
    explicit FixedDisplayProvider(std::vector<DisplayInfo> displays = {})
        : displays_(std::move(displays)) {}
    std::vector<DisplayInfo> currentDisplays() override {
        std::lock_guard guard(mutex_);
        return displays_;
    }
    void set(std::vector<DisplayInfo> displays) {
        std::lock_guard guard(mutex_);
        displays_ = std::move(displays);
    }

  private:
    std::mutex mutex_;
    std::vector<DisplayInfo> displays_;
};

}  // namespace orvane::testing
