#include "ScreenCapture.h"

namespace orvane::platform {

namespace {

class NoScreenCapture final : public ScreenCapture {
  public:
    bool preflightAccess() override { return true; }
    // An empty list rather than nullopt: the service did answer, it just has no displays.
    std::optional<std::vector<ShareableDisplay>> shareableDisplays() override {
        return std::vector<ShareableDisplay>{};
    }
    std::optional<PixelBuffer> captureDisplay(DisplayID, int, int) override { return std::nullopt; }
};

}  // namespace

ScreenCapture& ScreenCapture::none() {
    static NoScreenCapture instance;
    return instance;
}

}  // namespace orvane::platform
