#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "CaptureService.h"
#include "Runtime.h"
#include "ScreenCapture.h"

namespace orvane::platform {

/// The capture service over a simulated desktop. Display pictures are the scene the
/// `ScreenCapture` renders (windows as coloured rectangles); window pictures are the
/// samples a test scripted for the window, else an opaque rectangle in the window's
/// capture colour. How each capture completes is set by `mode`, on the runtime's virtual
/// time.
class SimCaptureService final : public CaptureService {
  public:
    enum class Completion { immediate, deferred, failing, never };

    SimCaptureService(ScreenCapture& screen, Runtime& runtime) : screen_(screen), runtime_(runtime) {}

    void screenshot(const CaptureRequest& request, CaptureService::Completion completion) override;

    /// Later captures complete this way; `deferred` answers `delaySeconds` later on the
    /// runtime's main queue.
    void setCompletion(Completion mode, double delaySeconds = 0);
    /// The picture every later capture of `window` delivers (scaled to the request's size
    /// when it differs).
    void scriptWindow(WindowNumber window, SharedSurface picture);

    /// Every request asked for, in order.
    std::vector<CaptureRequest> requests() const;
    /// Completions held by `never`, not yet run (and never to be).
    std::size_t unansweredCount() const;

  private:
    SharedCaptureSample render(const CaptureRequest& request);

    ScreenCapture& screen_;
    Runtime& runtime_;
    mutable std::mutex mutex_;
    Completion mode_ = Completion::immediate;
    double delay_ = 0;
    std::map<WindowNumber, SharedSurface> scripted_;
    std::vector<CaptureRequest> requests_;
    std::vector<CaptureService::Completion> unanswered_;
};

}  // namespace orvane::platform
