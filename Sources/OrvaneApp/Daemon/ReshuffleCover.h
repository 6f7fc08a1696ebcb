#pragma once

#include <string>

namespace orvane {

/// The full-screen cover shown while windows are reshuffled. The controller shows it on the
/// main thread and takes it down once the moves queued so far have landed. A headless
/// daemon has none.
class ReshuffleCover {
  public:
    virtual ~ReshuffleCover() = default;
    /// `reason` is the preparing reason's raw text.
    virtual void show(const std::string& reason) = 0;
    virtual void hide() = 0;
};

}  // namespace orvane
