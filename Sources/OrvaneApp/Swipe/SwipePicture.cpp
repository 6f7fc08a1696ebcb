/*
 * Holds a swipe picture either as a live frame or as packed bytes, and hides the difference from
 * whoever needs the surface. `surface` unpacks on the calling thread, while `prepare` does so on a
 * global queue and delivers through a task.
 */
#include "Swipe/SwipePicture.h"

#include "GlobalQueue.h"

namespace orvane {

std::shared_ptr<SwipePicture> SwipePicture::captured(SharedSurfaceFrame frame) {
    return std::make_shared<SwipePicture>(std::move(frame));
}

std::shared_ptr<SwipePicture> SwipePicture::composed(const SharedSurfaceFrame& frame) {
    if (frame && frame->surface()) {
        if (auto packed = PackedPreview::pack(frame->surface()))
            return std::make_shared<SwipePicture>(std::move(*packed));
    }
    // Also taken for a null frame, which gives a picture with neither form, whose `surface` is
    // null.
    return std::make_shared<SwipePicture>(frame);
}

platform::SharedSurface SwipePicture::surface() const {
    if (frame_) return frame_->surface();
    return packed_ ? packed_->restore() : nullptr;
}

SharedFrameTask SwipePicture::prepare(platform::Runtime& runtime) const {
    auto task = std::make_shared<FrameTask>(runtime.mainQueue());
    runtime.globalQueue(QualityOfService::userInitiated)
        .async([task, picture = shared_from_this()] {
            // A cancelled task is still resolved, with null, so continuations waiting on it run
            // instead of hanging.
            if (task->isCancelled()) return task->resolve(nullptr);
            if (picture->frame_) return task->resolve(picture->frame_);
            platform::SharedSurface surface =
                picture->packed_ ? picture->packed_->restore() : nullptr;
            task->resolve(surface ? std::make_shared<SurfaceFrame>(nullptr, std::move(surface))
                                  : nullptr);
        });
    return task;
}

}  // namespace orvane
