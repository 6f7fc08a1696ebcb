#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Capture/WindowCut.h"
#include "CaptureService.h"
#include "Geometry.h"
#include "Overview/ShareableWindows.h"
#include "Runtime.h"
#include "Surface.h"

namespace orvane {

/// One window moving in its Overview tile: a capture stream of the window at tile size and
/// up to 30 frames a second, each new frame handed to a callback on the main queue. A start
/// may be overtaken by a stop or a newer start; only the newest generation ever keeps a
/// running stream. Frames arrive on the preview's own serial queue, and at most one hop of
/// the newest frame to the main queue is pending, so the main thread never gets a backlog.
///
/// Made with `make` (callbacks hold it weakly). `start` and `stop` on the main thread;
/// streams are set up, started and stopped on the user-initiated global queue, never
/// blocking the main thread on a frame being taken.
class OverviewLivePreview : public std::enable_shared_from_this<OverviewLivePreview> {
  public:
    static constexpr const char* queueLabel = "com.kelvora.orvane.overview-live";
    static constexpr double minimumFrameInterval = 1.0 / 30;
    static constexpr int queueDepth = 3;

    /// Receives a frame and, for a see-through window streamed from its display, where the
    /// window lies in it. Main thread.
    using OnFrame = std::function<void(platform::SharedSurface, std::optional<WindowCut>)>;

    /// Everything outlives the preview and the work it started. `self` is this program's
    /// process, whose windows a display stream leaves out.
    struct Services {
        platform::CaptureService& capture;
        platform::Runtime& runtime;
        ShareableWindows& shareable;
        platform::Pid self;
    };

    static std::shared_ptr<OverviewLivePreview> make(Services services);

    /// Ends any earlier generation and sets up a stream of `window` for a tile of
    /// `pixelSize` pixels in the background. Returns at once.
    void start(platform::WindowNumber window, platform::Size pixelSize, OnFrame onFrame);
    /// Ends the current generation; its stream, if any, stops in the background. Any time,
    /// repeatedly. A hop already pending still delivers its frame once to the old callback.
    void stop();

    explicit OverviewLivePreview(Services services);
    /// Stops the stream, in the background, if one still runs.
    ~OverviewLivePreview();
    OverviewLivePreview(const OverviewLivePreview&) = delete;
    OverviewLivePreview& operator=(const OverviewLivePreview&) = delete;

  private:
    /// A stream with the lock that keeps its start and stop apart.
    struct Running;

    void setUp(std::int64_t generation, platform::WindowNumber window, platform::Size pixelSize,
               const ShareableWindows::Content& content, OnFrame onFrame);
    bool adopt(const std::shared_ptr<Running>& running, std::int64_t generation, OnFrame onFrame);
    void output(const platform::StreamSample& sample);
    std::int64_t generation() const;
    static void stopInBackground(platform::Runtime& runtime, std::shared_ptr<Running> running);

    Services services_;
    std::shared_ptr<Running> stream_;
    std::shared_ptr<Scheduler> queue_;
    std::int64_t generation_ = 0;
    mutable std::mutex lock_;
    OnFrame onFrame_;
    std::optional<WindowCut> cut_;
    platform::SharedSurface latest_;
    bool queued_ = false;
};

}  // namespace orvane
