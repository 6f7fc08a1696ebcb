/*
 * Streams one window's frames to a callback on the main queue. `start` hops to a global queue,
 * fetches the shareable windows and runs `setUp`, which builds a stream and has `adopt` publish
 * it; `output` then passes on its frames. Each `start` and `stop` raises `generation_`, and setup
 * work carrying an older number is refused. `lock_` guards the fields shared between queues, while
 * each stream's own `control` lock orders its start and stop.
 */
#include "Overview/OverviewLivePreview.h"

#include <algorithm>
#include <utility>

#include "Capture/BackdropCapture.h"
#include "Overview/OverviewThumbnailer.h"

namespace orvane {

// `control` is held for the whole of a start or stop call, so the two never overlap. `stopped`
// latches: the stream is stopped at most once, and a start that comes after the stop is skipped.
struct OverviewLivePreview::Running {
    std::mutex control;
    std::unique_ptr<platform::CaptureStream> stream;
    /// Where the stream delivers; kept until the stream is gone.
    std::shared_ptr<Scheduler> queue;
    bool stopped = false;

    void stopStream() {
        std::lock_guard guard(control);
        if (stopped) return;
        stopped = true;
        (void)stream->stop();
    }
};

std::shared_ptr<OverviewLivePreview> OverviewLivePreview::make(Services services) {
    return std::make_shared<OverviewLivePreview>(services);
}

OverviewLivePreview::OverviewLivePreview(Services services)
    : services_(services),
      queue_(services.runtime.serialQueue(queueLabel, QualityOfService::userInteractive)) {}

OverviewLivePreview::~OverviewLivePreview() {
    // The background stop holds only the `Running`, not this preview, so it can finish after the
    // preview is destroyed.
    stop();
}

std::int64_t OverviewLivePreview::generation() const {
    std::lock_guard guard(lock_);
    return generation_;
}

void OverviewLivePreview::start(platform::WindowNumber window, platform::Size pixelSize,
                                OnFrame onFrame) {
    // `stop` raises the generation and the block below raises it again: from 4, the new start gets
    // 6, and setup still carrying 4 can't be adopted.
    stop();
    std::int64_t generation;
    {
        std::lock_guard guard(lock_);
        generation = ++generation_;
    }
    auto& global = services_.runtime.globalQueue(QualityOfService::userInitiated);
    global.async([weak = weak_from_this(), generation, window, pixelSize,
                  onFrame = std::move(onFrame)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        self->services_.shareable.current(
            std::nullopt, [weak, generation, window, pixelSize,
                           onFrame = std::move(onFrame)](ShareableWindows::Content content) {
                // Locked anew, because the content may arrive after the preview is gone.
                if (auto self = weak.lock())
                    self->setUp(generation, window, pixelSize, content, onFrame);
            });
    });
}

void OverviewLivePreview::setUp(std::int64_t generation, platform::WindowNumber window,
                                platform::Size pixelSize, const ShareableWindows::Content& content,
                                OnFrame onFrame) {
    // Each early return in `setUp` is silent: the callback simply gets no frames from this start.
    if (!content || !services_.capture.windowPicturesShowHiddenParts()) return;
    const auto found = std::find_if(content->windows.begin(), content->windows.end(),
                                    [window](const auto& w) { return w.id == window; });
    if (found == content->windows.end()) return;

    // Size and cursor setting come from the thumbnailer's configuration, so the live picture
    // matches the still one.
    const auto still = OverviewThumbnailer::configuration(*found, pixelSize);
    platform::StreamConfiguration configuration;
    configuration.width = still.width;
    configuration.height = still.height;
    configuration.showsCursor = still.showsCursor;
    configuration.minimumFrameInterval = minimumFrameInterval;
    configuration.queueDepth = queueDepth;

    auto filter = platform::CaptureFilter::ofWindow(window);
    std::optional<WindowCut> cut;
    if (auto display = BackdropCapture::displayCapture(
            *found, *content,
            platform::Size{static_cast<double>(still.width), static_cast<double>(still.height)},
            services_.self)) {
        // The window is streamed out of its display instead, so the filter and size come from that
        // request and `cut` records where the window lies.
        filter = display->request.filter;
        configuration.width = display->request.configuration.width;
        configuration.height = display->request.configuration.height;
        cut = display->cut;
    } else {
        std::lock_guard guard(BackdropCapture::lock());
        // A see-through window that no one display holds whole gets no live preview.
        if (BackdropCapture::seeThrough().count(window) > 0) return;
    }
    {
        // Stored before the stream is made, so its first frame already finds the cut.
        std::lock_guard guard(lock_);
        cut_ = cut;
    }

    auto made = services_.capture.makeStream(
        filter, configuration, *queue_,
        [weak = weak_from_this()](const platform::StreamSample& sample) {
            if (auto self = weak.lock()) self->output(sample);
        });
    if (!made.ok()) return;
    auto running = std::make_shared<Running>();
    running->stream = std::move(made.value());
    running->queue = queue_;
    // If overtaken, the stream is dropped here without having been started.
    if (!adopt(running, generation, std::move(onFrame))) return;

    {
        // A stop may arrive between `adopt` and this point. It either sets `stopped` first, and
        // the start is skipped, or waits for `control` and stops the stream once started.
        std::lock_guard guard(running->control);
        if (running->stopped) return;
        (void)running->stream->start();
    }
    // A stop or a newer start came in meanwhile: this stream must not run on. A failed start
    // of the current generation stays adopted until the next stop.
    if (this->generation() != generation) running->stopStream();
}

bool OverviewLivePreview::adopt(const std::shared_ptr<Running>& running, std::int64_t generation,
                                OnFrame onFrame) {
    // The check and the publication share one lock, so a concurrent `stop` either raises the
    // generation first or finds the stream in `stream_`.
    std::lock_guard guard(lock_);
    if (generation_ != generation) return false;
    stream_ = running;
    onFrame_ = std::move(onFrame);
    return true;
}

void OverviewLivePreview::stop() {
    std::shared_ptr<Running> running;
    {
        std::lock_guard guard(lock_);
        ++generation_;
        // Taking the stream out under the lock means only one caller gets to stop it; the stopping
        // itself happens outside `lock_`.
        running = std::exchange(stream_, nullptr);
        onFrame_ = nullptr;
    }
    if (running) stopInBackground(services_.runtime, std::move(running));
}

void OverviewLivePreview::stopInBackground(platform::Runtime& runtime,
                                           std::shared_ptr<Running> running) {
    runtime.globalQueue(QualityOfService::userInitiated).async([running = std::move(running)] {
        running->stopStream();
    });
}

void OverviewLivePreview::output(const platform::StreamSample& sample) {
    if (!sample.surface) return;
    OnFrame onFrame;
    {
        std::lock_guard guard(lock_);
        onFrame = onFrame_;
    }
    if (!onFrame) return;
    // A sample without a status is accepted; one with a status must be complete.
    if (sample.status && *sample.status != platform::StreamSample::complete) return;
    std::optional<WindowCut> noted;
    bool pending;
    {
        std::lock_guard guard(lock_);
        noted = cut_;
        // If frames A, B and C arrive before the main queue runs, A queues the hop, B and C only
        // replace `latest_`, and the hop delivers C.
        pending = std::exchange(queued_, true);
        latest_ = sample.surface;
    }
    if (pending) return;
    services_.runtime.mainQueue().async(
        [weak = weak_from_this(), onFrame = std::move(onFrame), noted = std::move(noted)] {
            auto self = weak.lock();
            if (!self) return;
            platform::SharedSurface surface;
            std::optional<WindowCut> cut;
            {
                std::lock_guard guard(self->lock_);
                // The frame is taken and `queued_` cleared under one lock, so a frame arriving
                // later queues its own hop and none is left stranded.
                surface = std::exchange(self->latest_, nullptr);
                self->queued_ = false;
                cut = self->cut_;
            }
            // Called without `lock_` held, so the callback may itself call `start` or `stop`,
            // which take it. The current cut is preferred over the one noted when the hop was
            // queued.
            if (surface) onFrame(std::move(surface), cut ? cut : noted);
        });
}

}  // namespace orvane
