#pragma once

#include <functional>
#include <vector>

#include "Concurrency/Scheduler.h"
#include "EventMonitors.h"

namespace orvane {

/// Short-lived chrome (the divider guide, a tab bar's hover state) registers a dismisser
/// here; every release of the left mouse button anywhere, over another application or
/// over our own panels, runs all of them on the main queue after the event was handled.
/// The model-locked command path runs them too. One instance per process, owned by the
/// program's entry; dismissers and monitors live as long as it. Main thread only.
class TransientOverlays {
  public:
    /// `mainQueue` must outlive this object.
    explicit TransientOverlays(Scheduler& mainQueue) : main_(mainQueue) {}

    /// Appends a dismisser. It must be harmless when there is nothing to dismiss, and hold
    /// its owner weakly.
    void add(std::function<void()> dismisser) { dismissers_.push_back(std::move(dismisser)); }
    /// Runs every dismisser now, in registration order.
    void dismissAll();
    /// Installs one global and one local left-mouse-up monitor; later calls do nothing.
    void start(platform::EventMonitors& monitors);

    std::size_t dismisserCount() const { return dismissers_.size(); }
    std::size_t monitorCount() const { return monitors_.size(); }

  private:
    Scheduler& main_;
    std::vector<std::function<void()>> dismissers_;
    std::vector<platform::Subscription> monitors_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane
