#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "Capture/SurfaceFrame.h"
#include "CaptureRequest.h"
#include "CaptureService.h"
#include "Concurrency/CancellationToken.h"
#include "Diagnostics/InputTrace.h"
#include "Geometry.h"
#include "Overview/BackdropSlots.h"
#include "Overview/ShareableWindows.h"
#include "Runtime.h"
#include "ShareableContent.h"

namespace orvane {

/// Still pictures of windows for the Overview's tiles, at tile size. A capture pass makes one
/// job per target window the shareable content lists, runs at most six at a time on the
/// user-initiated global queue and hands each picture it gets to the caller. Windows found
/// see-through (their own picture mostly clear) are cut out of a picture of their display
/// instead, at most two such display pictures at a time across the program.
///
/// Where the capture service's window pictures do not show covered parts (X11 without a
/// compositing manager, where our full-screen panels would be in every picture), no job
/// runs, so the tiles keep what they show.
class OverviewThumbnailer {
  public:
    /// Seconds before the first and the second retake pass of see-through windows, which
    /// the picture requests run.
    static constexpr std::array<double, 2> seeThroughRetakes{0.3, 0.9};
    static constexpr int maximumJobs = 6;

    /// Window number → tile size in pixels.
    using TileSizes = std::map<platform::WindowNumber, platform::Size>;
    /// Called once a delivery has been taken in; the job ends only then.
    using Delivered = std::function<void()>;
    /// Receives a picture; any thread, possibly several jobs at once.
    using Deliver =
        std::function<void(platform::WindowNumber, SharedSurfaceFrame, Delivered delivered)>;

    /// Everything outlives the thumbnailer and every pass it started. `self` is this
    /// program's process, whose windows display pictures leave out.
    struct Services {
        platform::CaptureService& capture;
        platform::Runtime& runtime;
        ShareableWindows& shareable;
        BackdropSlots& slots;
        platform::Pid self;
        InputTrace& trace;
    };

    explicit OverviewThumbnailer(Services services) : services_(services) {}

    /// The still configuration of `window` for a tile of `target` pixels: the window scaled
    /// to cover the tile in whole pixels, at the display's full resolution, without the
    /// pointer.
    static platform::CaptureConfiguration configuration(
        const platform::ShareableContent::Window& window, platform::Size target);

    /// One capture pass over `targets`. Windows in `keeping` are shown by the caller with
    /// a picture of theirs already, so a clear own picture of theirs is not delivered;
    /// `seeThroughOnly` pictures only windows known to be see-through (a retake, on a fresh
    /// list); `seeThroughWait` delivers nothing now for held see-through windows. A
    /// cancelled `token` starts nothing more; work under way finishes and may still
    /// deliver. `finished` runs once, when the last job has ended.
    void capture(TileSizes targets, std::set<platform::WindowNumber> keeping, bool seeThroughOnly,
                 bool seeThroughWait, CancellationToken token, Deliver deliver,
                 std::function<void()> finished = {}) const;

  private:
    struct Pass;

    Services services_;
};

}  // namespace orvane
