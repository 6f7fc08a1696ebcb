/*
 * Turns a one-shot display capture into a still for a capture request, calling the completion
 * exactly once on each path, with null on failure.
 */
#include "ScreenCaptureService.h"

namespace orvane::platform {

void ScreenCaptureService::screenshot(const CaptureRequest& request, Completion completion) {
    const auto& config = request.configuration;
    if (!request.filter.display || request.filter.window || config.width <= 0 ||
        config.height <= 0) {
        completion(nullptr);
        return;
    }
    auto buffer = screen_.captureDisplay(*request.filter.display, config.width, config.height);
    auto surface = buffer ? Surface::copying(*buffer) : nullptr;
    if (!surface) {
        completion(nullptr);
        return;
    }
    surface->setColorSpace("sRGB");
    // The sample's time is read after the capture, so it marks when the picture was finished.
    completion(
        std::make_shared<CaptureSample>(CaptureSample{std::move(surface), clock_.uptimeSeconds()}));
}

}  // namespace orvane::platform
