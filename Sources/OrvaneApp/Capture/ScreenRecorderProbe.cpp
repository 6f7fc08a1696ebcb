#include "Capture/ScreenRecorderProbe.h"

#include <cmath>
#include <cstdio>

#include "JPEG.h"

namespace orvane {

std::string ScreenRecorderProbe::fileName(long long milliseconds) {
    char name[32];
    std::snprintf(name, sizeof name, "%05lld.jpg", milliseconds);
    return name;
}

void ScreenRecorderProbe::output(const platform::StreamSample& sample) {
    if (!sample.surface) return;
    if (sample.status && *sample.status != platform::StreamSample::complete) return;
    if (!std::isfinite(sample.presentationTime)) return;
    if (!started_) started_ = sample.presentationTime;
    const double elapsed = (sample.presentationTime - *started_) * 1000;
    // A frame stamped before the first one would name a negative file; it is not a frame of
    // this recording's run.
    if (!(elapsed >= 0) || elapsed > 1e12) return;
    const auto ms = static_cast<long long>(elapsed);

    const auto& surface = *sample.surface;
    if (!surface.lockReadOnly()) return;
    auto bytes = ui::JPEG::encode(surface.baseAddress(), surface.width(), surface.height(),
                                  surface.bytesPerRow(), quality);
    surface.unlockReadOnly();
    if (!bytes) return;
    if (directory_.write(fileName(ms), *bytes)) names_.insert(ms);
}

}  // namespace orvane
