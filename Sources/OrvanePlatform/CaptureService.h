#pragma once

#include <functional>
#include <memory>

#include "CaptureRequest.h"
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
};

}  // namespace orvane::platform
