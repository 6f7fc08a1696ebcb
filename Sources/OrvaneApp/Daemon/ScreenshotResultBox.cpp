/*
 * Settles under one mutex whether a result is delivered or given up: whichever call takes the lock
 * first decides.
 */
#include "Daemon/ScreenshotResultBox.h"

namespace orvane {

bool ScreenshotResultBox::deliver(const std::function<std::vector<std::string>()>& write) {
    std::lock_guard guard(lock_);
    if (abandoned_ || delivered_) return false;
    // Runs with the lock held, so `write` must not call back into this box.
    paths_ = write();
    delivered_ = true;
    return true;
}

std::optional<std::vector<std::string>> ScreenshotResultBox::abandon() {
    std::lock_guard guard(lock_);
    if (delivered_) return paths_;
    abandoned_ = true;
    return std::nullopt;
}

std::vector<std::string> ScreenshotResultBox::paths() const {
    std::lock_guard guard(lock_);
    return paths_;
}

}  // namespace orvane
