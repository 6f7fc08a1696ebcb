/*
 * Keeps the workspace pictures held between swipes in step with the desktop. Before a switch made
 * without a swipe, it captures the displays and stores the frames under the workspace being left.
 * After model changes it waits for a quiet spell, then compares the windows recorded in
 * `composedFrom` with the current specs, drops the pictures that differ and asks for a new
 * composition.
 */
#include <set>

#include "Swipe/InteractiveSwipeController.h"

namespace orvane {

void InteractiveSwipeController::keepLeavingPictures(const std::string& workspaceID,
                                                     std::function<void()> done) {
    // Under covers the screen shows them, not the workspace.
    if (coverIsUp || !stages.empty() || carried || !captureAllowed() || paused()) return done();
    // Taken before the asynchronous capture, so the cache is given the ticket from when the
    // workspace was left, not from when the frames arrive.
    const std::string ticket = cache.ticket(workspaceID);
    std::set<std::string> pinned =
        callbacks.pinnedDisplays ? callbacks.pinnedDisplays() : std::set<std::string>{};
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    preparedRequests([weak, workspaceID, ticket, pinned = std::move(pinned),
                      done = std::move(done)](const RequestTable& prepared) mutable {
        auto self = weak.lock();
        // `done` runs even when the controller is gone, so a caller waiting on it can go on.
        if (!self) return done();
        capture(self->services_, prepared, pinned)
            ->then([weak, workspaceID, ticket, done = std::move(done)](const FrameTable& frames) {
                if (auto self = weak.lock())
                    for (const auto& [displayUUID, frame] : frames)
                        self->cache.storeCapture(SwipePicture::captured(frame), workspaceID,
                                                 displayUUID, ticket);
                done();
            });
    });
}

void InteractiveSwipeController::modelChanged() {
    // Each change restarts the wait: with changes at 0, 1.0 and 1.4 seconds, one pass runs, at
    // 2.9.
    if (auto pending = changeSettle.lock()) pending->cancel();
    std::weak_ptr<InteractiveSwipeController> weak = weak_from_this();
    changeSettle = services_.context.runtime.mainQueue().asyncAfter(
        delayFromSeconds(composeAfterChange), [weak] {
            auto self = weak.lock();
            if (!self || !self->previewSpecs || self->composedFrom.empty()) return;
            if (self->coverIsUp || !self->stages.empty()) return;
            if (self->dropStaleComposed(self->previewSpecs()))
                self->composePreviews(true, std::nullopt);
        });
}

bool InteractiveSwipeController::dropStaleComposed(const std::vector<WorkspacePreviewSpec>& specs) {
    std::map<std::pair<std::string, std::string>, const WorkspacePreviewSpec*> planned;
    for (const auto& spec : specs) planned[{spec.workspaceID, spec.displayUUID}] = &spec;
    bool dropped = false;
    for (auto it = composedFrom.begin(); it != composedFrom.end();) {
        auto plan = planned.find(it->first);
        if (plan != planned.end() && plan->second->windows == it->second) {
            ++it;
            continue;
        }
        const auto entry = cache.entries().find(it->first.first);
        // Only a picture the cache still held counts as dropped; a record whose picture is already
        // gone is erased without asking for a new composition.
        dropped = dropped || (entry != cache.entries().end() &&
                              entry->second.composed.count(it->first.second) > 0);
        cache.dropComposed(it->first.first, it->first.second);
        it = composedFrom.erase(it);
    }
    return dropped;
}

}  // namespace orvane
