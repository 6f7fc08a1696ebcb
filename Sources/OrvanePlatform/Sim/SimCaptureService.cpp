/*
 * Answers screenshot and stream requests from a simulated screen, with scripted pictures and
 * frames where a test supplies them. A screenshot is logged first, then completed at once, later,
 * with null or not at all, as the current mode says. Pictures are made when the capture completes,
 * so a deferred one reads the scripts and scene of that moment. A stream takes its frames when it
 * is made and schedules them on the caller's queue when started. One mutex guards the scripts,
 * settings and logs, and it is released before a completion runs.
 */
#include "Sim/SimCaptureService.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Sim/SimDesktop.h"

namespace orvane::platform {

namespace {

/// `source` stretched to `width` × `height` by nearest pixel.
SharedSurface scaled(const Surface& source, int width, int height) {
    auto out = Surface::make(width, height);
    if (!out) return nullptr;
    source.lockReadOnly();
    for (int y = 0; y < height; ++y) {
        // The product is widened to long long before the division so large sizes do not overflow.
        // Going from 4 rows to 2, output row 1 reads source row 1 * 4 / 2 = 2.
        const int sy = static_cast<int>(static_cast<long long>(y) * source.height() / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * source.width() / width);
            std::memcpy(out->baseAddress() + static_cast<std::size_t>(y) * out->bytesPerRow() +
                            static_cast<std::size_t>(x) * 4,
                        source.pixel(sx, sy), 4);
        }
    }
    source.unlockReadOnly();
    out->setColorSpace(source.colorSpace());
    return out;
}

/// Delivers its scripted frames at their times after `start` until `stop`.
class SimCaptureStream final : public CaptureStream {
  public:
    SimCaptureStream(Runtime& runtime, Scheduler& queue, CaptureService::Output output,
                     std::vector<StreamSample> samples)
        : runtime_(runtime),
          queue_(queue),
          output_(std::make_shared<CaptureService::Output>(std::move(output))),
          samples_(std::move(samples)),
          stopped_(std::make_shared<bool>(false)) {}

    // Queued deliveries hold the shared flag and output, not the stream, so they may run after it
    // is gone and then deliver nothing.
    ~SimCaptureStream() override { *stopped_ = true; }

    Result<void, std::string> start() override {
        const double begin = runtime_.clock().uptimeSeconds();
        // Each start makes its own limit, open until stop sets it. Deliveries queued by an earlier
        // start keep the limit they captured.
        stopAt_ = std::make_shared<double>(std::numeric_limits<double>::infinity());
        for (auto sample : samples_) {
            // A negative time counts as zero. Started at 10, a frame scripted for 0.5 is stamped
            // 10.5 and queued 0.5 seconds ahead.
            const double at = begin + std::max(0.0, sample.presentationTime);
            sample.presentationTime = at;
            queue_.asyncAfter(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::duration<double>(std::max(0.0, at - begin))),
                              [output = output_, stopped = stopped_, stopAt = stopAt_, sample] {
                                  // The stamped time is compared, not the time of running, so a
                                  // frame due at or before the stop still arrives if its task runs
                                  // late.
                                  if (!*stopped && sample.presentationTime <= *stopAt)
                                      (*output)(sample);
                              });
        }
        return {};
    }

    Result<void, std::string> stop() override {
        // Before start there is no limit to set, and stopping still succeeds.
        if (stopAt_) *stopAt_ = runtime_.clock().uptimeSeconds();
        return {};
    }

  private:
    Runtime& runtime_;
    Scheduler& queue_;
    std::shared_ptr<CaptureService::Output> output_;
    std::vector<StreamSample> samples_;
    std::shared_ptr<bool> stopped_;
    std::shared_ptr<double> stopAt_;
};

}  // namespace

// The desktop also serves as the plain screen; the extra pointer is what enables shareable content
// and window filters.
SimCaptureService::SimCaptureService(SimDesktop& desktop, Runtime& runtime)
    : screen_(desktop), desktop_(&desktop), runtime_(runtime) {}

std::optional<ShareableContent> SimCaptureService::shareableContent() {
    if (!desktop_) return std::nullopt;
    return desktop_->shareableContent();
}

Result<std::unique_ptr<CaptureStream>, std::string> SimCaptureService::makeStream(
    const CaptureFilter& filter, const StreamConfiguration& configuration, Scheduler& queue,
    Output output) {
    if (!filter.display && !filter.window) return Failure{std::string("nothing to stream")};
    std::vector<StreamSample> samples;
    {
        // The configuration is recorded and the frames copied under one lock. The script stays in
        // place, so later streams get the same frames until another is set.
        std::lock_guard lock(mutex_);
        streamConfiguration_ = configuration;
        samples = streamSamples_;
    }
    return std::unique_ptr<CaptureStream>(
        std::make_unique<SimCaptureStream>(runtime_, queue, std::move(output), std::move(samples)));
}

void SimCaptureService::scriptStream(std::vector<StreamSample> samples) {
    std::lock_guard lock(mutex_);
    streamSamples_ = std::move(samples);
}

std::optional<StreamConfiguration> SimCaptureService::lastStreamConfiguration() const {
    std::lock_guard lock(mutex_);
    return streamConfiguration_;
}

// The mode and delay are copied under the lock, and the lock is dropped before anything completes.
// render takes the same mutex, and a completion may call back into this service, so holding it
// here would deadlock.
void SimCaptureService::screenshot(const CaptureRequest& request,
                                   CaptureService::Completion completion) {
    Completion mode;
    double delay;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        mode = mode_;
        delay = delay_;
    }
    switch (mode) {
        case Completion::immediate:
            completion(render(request));
            return;
        case Completion::failing:
            completion(nullptr);
            return;
        case Completion::never: {
            std::lock_guard lock(mutex_);
            // Kept only so that unansweredCount can report it.
            unanswered_.push_back(std::move(completion));
            return;
        }
        case Completion::deferred:
            // The picture shows the scene as it is when the capture completes.
            runtime_.mainQueue().asyncAfter(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                std::chrono::duration<double>(delay)),
                                            [this, request, completion = std::move(completion)] {
                                                // The closure uses this service when the delay ends,
                                                // so the service must outlive its deferred captures.
                                                completion(render(request));
                                            });
            return;
    }
}

// Returns null for a size that is not positive, a filter with neither window nor display, or a
// picture that cannot be made. A window takes precedence when the filter names both. Must be
// called without the mutex, which it takes to look up a scripted picture.
SharedCaptureSample SimCaptureService::render(const CaptureRequest& request) {
    const auto& config = request.configuration;
    if (config.width <= 0 || config.height <= 0) return nullptr;
    SharedSurface surface;
    if (request.filter.window) {
        SharedSurface picture;
        {
            std::lock_guard lock(mutex_);
            if (auto it = scripted_.find(*request.filter.window); it != scripted_.end())
                picture = it->second;
        }
        if (picture) {
            // At the requested size the scripted surface itself is delivered, not a copy, so it is
            // shared between captures.
            surface = picture->width() == config.width && picture->height() == config.height
                          ? picture
                          : scaled(*picture, config.width, config.height);
        } else {
            surface = Surface::make(config.width, config.height);
            if (!surface) return nullptr;
            const std::uint32_t rgb = SimDesktop::captureColour(*request.filter.window);
            // The lowest byte of the colour comes first and the fourth byte is opaque: 0x336699 is
            // stored as 99 66 33 FF.
            const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(rgb & 0xFF),
                                           static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                           static_cast<std::uint8_t>((rgb >> 16) & 0xFF), 0xFF};
            for (int y = 0; y < config.height; ++y)
                for (int x = 0; x < config.width; ++x)
                    std::memcpy(surface->baseAddress() +
                                    static_cast<std::size_t>(y) * surface->bytesPerRow() +
                                    static_cast<std::size_t>(x) * 4,
                                pixel, 4);
        }
    } else if (request.filter.display) {
        const auto& filter = request.filter;
        // A plain screen cannot leave windows out, so without a desktop such a filter leaves the
        // buffer empty and the capture fails rather than showing the wrong windows.
        const bool namesWindows =
            !filter.excludedWindows.empty() || !filter.includedWindows.empty();
        std::optional<PixelBuffer> buffer;
        if (desktop_)
            buffer = desktop_->captureDisplay(*filter.display, config.width, config.height,
                                              filter.excludedWindows, filter.includedWindows,
                                              config.clearBackground);
        else if (!namesWindows)
            buffer = screen_.captureDisplay(*filter.display, config.width, config.height);
        // Display pictures are not rescaled: any other size than the one asked for counts as a
        // failure.
        if (!buffer || buffer->width != config.width || buffer->height != config.height)
            return nullptr;
        surface = Surface::copying(*buffer);
    } else {
        return nullptr;
    }
    if (!surface) return nullptr;
    // A colour space already set on a scripted picture is kept.
    if (!surface->colorSpace()) surface->setColorSpace("sRGB");
    return std::make_shared<CaptureSample>(
        CaptureSample{std::move(surface), runtime_.clock().uptimeSeconds()});
}

void SimCaptureService::setCompletion(Completion mode, double delaySeconds) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    delay_ = delaySeconds;
}

void SimCaptureService::scriptWindow(WindowNumber window, SharedSurface picture) {
    std::lock_guard lock(mutex_);
    scripted_[window] = std::move(picture);
}

std::vector<CaptureRequest> SimCaptureService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t SimCaptureService::unansweredCount() const {
    std::lock_guard lock(mutex_);
    return unanswered_.size();
}

}  // namespace orvane::platform
