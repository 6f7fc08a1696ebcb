#pragma once

#include <mutex>
#include <set>

#include "Geometry.h"

namespace orvane {

/// The processes known to show tabbed browser windows: a window of such a process without
/// a tab strip of its own is one of the browser's extra windows. Filled by classification,
/// emptied of an application when it terminates; never persisted. One per process, owned
/// by the program's services. Any thread; the lock covers one membership test or change.
class TabbedBrowsers {
  public:
    bool contains(platform::Pid pid) const;
    void insert(platform::Pid pid);
    void remove(platform::Pid pid);

  private:
    mutable std::mutex lock_;
    std::set<platform::Pid> pids_;
};

}  // namespace orvane
