#pragma once

#include "CaptureService.h"
#include "ScreenCapture.h"
#include "Support/Clock.h"

namespace orvane::platform {

/// Stills of whole displays through a backend's one-shot `ScreenCapture`, completing inside
/// the call on the caller's thread. Window pictures and leaving out applications need the
/// backend's own service; here a window filter fails and exclusions are not applied.
class ScreenCaptureService final : public CaptureService {
  public:
    ScreenCaptureService(ScreenCapture& screen, const Clock& clock)
        : screen_(screen), clock_(clock) {}

    void screenshot(const CaptureRequest& request, Completion completion) override;

  private:
    ScreenCapture& screen_;
    const Clock& clock_;
};

}  // namespace orvane::platform
