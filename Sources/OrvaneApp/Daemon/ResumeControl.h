#pragma once

#include <functional>

#include "AccessibleElement.h"
#include "Concurrency/Scheduler.h"

namespace orvane {

/// The paused menu's entry in the accessibility extras menu bar: pressing it from an
/// assistive technology opens the resume panel. Main thread.
class ResumeControl final : public platform::AccessibleElement {
  public:
    /// `mainQueue` must outlive the control.
    explicit ResumeControl(Scheduler& mainQueue) : mainQueue_(mainQueue) {}

    /// Runs on the main queue after a press.
    std::function<void()> show;

    bool accessibilityPerformPress() override {
        if (show) mainQueue_.async(show);
        return true;
    }

  private:
    Scheduler& mainQueue_;
};

}  // namespace orvane
