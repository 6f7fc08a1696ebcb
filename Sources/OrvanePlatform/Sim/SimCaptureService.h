#pragma once

#include <map>
#include <mutex>
#include <optional>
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
class SimDesktop;

class SimCaptureService final : public CaptureService {
  public:
    enum class Completion { immediate, deferred, failing, never };

    /// Over any screen: no shareable content, and display filters that name windows fail.
    SimCaptureService(ScreenCapture& screen, Runtime& runtime)
        : screen_(screen), runtime_(runtime) {}
    /// Over a simulated desktop: its shareable content, and display filters that leave
    /// windows out or keep only some on a clear or black ground.
    SimCaptureService(SimDesktop& desktop, Runtime& runtime);

    void screenshot(const CaptureRequest& request, CaptureService::Completion completion) override;
    std::optional<ShareableContent> shareableContent() override;
    /// Window pictures are drawn from the scene, whole whatever covers them.
    bool windowPicturesShowHiddenParts() override { return true; }

    /// Later captures complete this way; `deferred` answers `delaySeconds` later on the
    /// runtime's main queue.
    void setCompletion(Completion mode, double delaySeconds = 0);
    /// The picture every later capture of `window` delivers (scaled to the request's size
    /// when it differs).
    void scriptWindow(WindowNumber window, SharedSurface picture);

    Result<std::unique_ptr<CaptureStream>, std::string> makeStream(
        const CaptureFilter& filter, const StreamConfiguration& configuration, Scheduler& queue,
        Output output) override;
    /// Frames the next started stream delivers, each at its presentation time (seconds after
    /// the start) on the runtime's clock; frames after the stream's stop are dropped. Their
    /// presentation times become the clock's at delivery.
    void scriptStream(std::vector<StreamSample> samples);
    /// The configuration of the last stream made.
    std::optional<StreamConfiguration> lastStreamConfiguration() const;

    /// Every request asked for, in order.
    std::vector<CaptureRequest> requests() const;
    /// Completions held by `never`, not yet run (and never to be).
    std::size_t unansweredCount() const;

  private:
    SharedCaptureSample render(const CaptureRequest& request);

    ScreenCapture& screen_;
    SimDesktop* desktop_ = nullptr;
    Runtime& runtime_;
    mutable std::mutex mutex_;
    Completion mode_ = Completion::immediate;
    double delay_ = 0;
    std::map<WindowNumber, SharedSurface> scripted_;
    std::vector<CaptureRequest> requests_;
    std::vector<CaptureService::Completion> unanswered_;
    std::vector<StreamSample> streamSamples_;
    std::optional<StreamConfiguration> streamConfiguration_;
};

}  // namespace orvane::platform
