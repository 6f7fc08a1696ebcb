/*
 * Keeps process ids in a set behind one mutex; inserting a known pid or removing an unknown one
 * changes nothing.
 */
#include "Windows/TabbedBrowsers.h"

namespace orvane {

bool TabbedBrowsers::contains(platform::Pid pid) const {
    std::lock_guard guard(lock_);
    return pids_.count(pid) != 0;
}

void TabbedBrowsers::insert(platform::Pid pid) {
    std::lock_guard guard(lock_);
    pids_.insert(pid);
}

void TabbedBrowsers::remove(platform::Pid pid) {
    std::lock_guard guard(lock_);
    pids_.erase(pid);
}

}  // namespace orvane
