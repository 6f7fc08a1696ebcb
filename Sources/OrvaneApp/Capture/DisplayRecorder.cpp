/*
 * Records one display for a fixed time by streaming its frames to a probe that writes them into a
 * folder. The folder and the display are settled before the stream is made, and each failure on
 * the way ends the call with its reason. The calling thread sleeps while frames arrive on a serial
 * queue, and the count is read back through that same queue.
 */
#include "Capture/DisplayRecorder.h"

#include <cmath>
#include <memory>

#include "Capture/ScreenRecorderProbe.h"

namespace orvane::DisplayRecorder {

Result<int, std::string> record(platform::CaptureService& service, platform::ScreenCapture& screen,
                                platform::Runtime& runtime, int displayIndex, double seconds,
                                const std::string& path, int width) {
    auto folder = RecordingFolder::open(path);
    if (!folder) return Failure{folder.error()};
    const auto displays = screen.shareableDisplays();
    if (!displays) return Failure{std::string("the capturable displays could not be read")};
    if (displayIndex < 0 || static_cast<std::size_t>(displayIndex) >= displays->size())
        return Failure{"no display " + std::to_string(displayIndex)};
    const auto& display = (*displays)[static_cast<std::size_t>(displayIndex)];
    if (width <= 0 || !(display.width > 0) || !(display.height > 0))
        return Failure{std::string("no picture size for display ") + std::to_string(displayIndex)};

    // Frames reach the probe on its own queue only; the queue outlives the stream.
    auto queue = runtime.serialQueue("orvane.record", QualityOfService::utility);
    // Shared with the frame handler, whose copy keeps the probe alive for as long as the stream
    // holds the handler.
    auto probe = std::make_shared<ScreenRecorderProbe>(std::move(*folder), width);

    platform::StreamConfiguration configuration;
    configuration.width = width;
    // Keeps the display's proportions, rounded down: width 1000 for a display of 1366 by 768 gives
    // 562. Very flat results are raised to 1.
    const double height = std::trunc(width * display.height / display.width);
    configuration.height = height >= 1 && height < 1e9 ? static_cast<int>(height) : 1;
    configuration.minimumFrameInterval = 1.0 / 30;
    configuration.queueDepth = 6;
    configuration.showsCursor = true;

    auto stream = service.makeStream(
        platform::CaptureFilter::ofDisplay(display.display), configuration, *queue,
        [probe](const platform::StreamSample& sample) { probe->output(sample); });
    if (!stream) return Failure{stream.error()};
    if (auto started = (*stream)->start(); !started) return Failure{started.error()};
    if (seconds > 0) runtime.sleepFor(seconds);
    if (auto stopped = (*stream)->stop(); !stopped) return Failure{stopped.error()};

    int written = 0;
    // The probe has no lock, so its count is read on the queue that changes it, behind the frames
    // already waiting there.
    if (!queue->sync([&] { written = probe->written(); }))
        return Failure{std::string("the recording's queue did not answer")};
    return written;
}

}  // namespace orvane::DisplayRecorder
