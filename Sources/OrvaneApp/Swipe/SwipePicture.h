#pragma once

#include <memory>
#include <optional>

#include "Capture/SurfaceFrame.h"
#include "Runtime.h"
#include "Swipe/PackedPreview.h"
#include "Swipe/SwipeTask.h"

namespace orvane {

using FrameTask = SwipeTask<SharedSurfaceFrame>;
using SharedFrameTask = std::shared_ptr<FrameTask>;

/// One workspace's picture on one display: a captured one stays live, a composed one is
/// kept packed to keep memory small (live only when packing failed). The object's identity
/// keys the destinations being unpacked; its fields never change, so any thread may read it.
class SwipePicture : public std::enable_shared_from_this<SwipePicture> {
  public:
    static std::shared_ptr<SwipePicture> captured(SharedSurfaceFrame frame);
    static std::shared_ptr<SwipePicture> composed(const SharedSurfaceFrame& frame);

    /// The live picture; null while it is held packed.
    const SharedSurfaceFrame& frame() const { return frame_; }
    bool isPacked() const { return packed_.has_value(); }
    const std::optional<PackedPreview>& packed() const { return packed_; }
    /// The live surface, else the packed one restored now (null when that fails).
    platform::SharedSurface surface() const;

    /// Starts a user-initiated task on a global queue yielding the picture (a packed one
    /// restored into a new frame), or null when restoring fails or the task was cancelled
    /// before it started. The task keeps the picture alive while it runs.
    SharedFrameTask prepare(platform::Runtime& runtime) const;

    /// A picture kept as it was taken. (A separate constructor rather than an empty
    /// optional moved in: g++ 12 under the sanitizers takes that one for uninitialised.)
    explicit SwipePicture(SharedSurfaceFrame frame) : frame_(std::move(frame)) {}
    explicit SwipePicture(PackedPreview packed) : packed_(std::move(packed)) {}

  private:
    SharedSurfaceFrame frame_;
    std::optional<PackedPreview> packed_;
};

using SharedSwipePicture = std::shared_ptr<SwipePicture>;

}  // namespace orvane
