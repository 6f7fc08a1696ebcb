#pragma once

#include <functional>
#include <memory>

#include "CaptureRequest.h"
#include "CaptureStream.h"
#include "Concurrency/Scheduler.h"
#include "ShareableContent.h"
#include "StreamSample.h"
#include "Surface.h"

namespace orvane::platform {

/// The image buffer a capture delivers: it owns the surface that holds the pixels.
struct CaptureSample {
    SharedSurface surface;
    /// When the picture was taken, in seconds of the service's clock.
    double presentationTime = 0;
};

using SharedCaptureSample = std::shared_ptr<const CaptureSample>;

/// Still pictures of displays and windows, delivered asynchronously.
class CaptureService {
  public:
    using Completion = std::function<void(SharedCaptureSample)>;

    virtual ~CaptureService() = default;

    /// Takes one picture. `completion` runs at most once, on a thread of the service's
    /// choosing (possibly inside this call), with the sample or null when the capture was
    /// refused or failed. A service may never answer; callers that must go on bound their
    /// wait themselves.
    virtual void screenshot(const CaptureRequest& request, Completion completion) = 0;

    /// What can be captured now (displays with their UUIDs, on-screen windows in front to
    /// back order); none when the service cannot tell. Any thread.
    virtual std::optional<ShareableContent> shareableContent() { return std::nullopt; }

    /// Whether a window's own picture shows the parts of it that other windows cover or
    /// that lie off the screen. A service that cannot tell answers no. Any thread.
    virtual bool windowPicturesShowHiddenParts() { return false; }

    /// Whether the first capture after a while costs much more than the next ones (a capture
    /// framework starting up), so that a caller about to need a quick picture takes a
    /// throw-away one ahead. Any thread.
    virtual bool firstCaptureIsSlow() { return true; }

    using Output = std::function<void(const StreamSample&)>;
    /// A stream of `filter`'s pictures whose frames reach `output` on `queue`, one at a
    /// time; `queue` must outlive the stream. A service without streams refuses.
    virtual Result<std::unique_ptr<CaptureStream>, std::string> makeStream(
        const CaptureFilter& filter, const StreamConfiguration& configuration, Scheduler& queue,
        Output output) {
        (void)filter;
        (void)configuration;
        (void)queue;
        (void)output;
        return Failure{std::string("capture streams are not available")};
    }
};

}  // namespace orvane::platform
