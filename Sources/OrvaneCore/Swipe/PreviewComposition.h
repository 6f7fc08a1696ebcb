#pragma once

#include <vector>

#include "Swipe/SwipePictureCache.h"
#include "Swipe/WorkspacePreviewSpec.h"

namespace orvane {

/// When the swipe composes pictures of hidden workspaces, and of which. Pure.
struct PreviewComposition {
    PreviewComposition() = delete;

    /// An unforced run waits this long after the last start.
    static constexpr double pause = 20;

    /// Whether a run may start now: never while one runs or while covers are up, and
    /// unforced only more than `pause` seconds after `lastStarted`.
    static bool mayStart(bool force, bool composing, bool coverIsUp, double now,
                         double lastStarted) {
        if (composing || coverIsUp) return false;
        return force || now - lastStarted > pause;
    }

    /// The specs whose workspace has no captured picture for their display, in order: a
    /// composed picture may be made again, a captured one is never replaced.
    template <typename Picture>
    static std::vector<WorkspacePreviewSpec> needingPictures(
        const std::vector<WorkspacePreviewSpec>& specs, const SwipePictureCache<Picture>& cache) {
        std::vector<WorkspacePreviewSpec> selected;
        for (const auto& spec : specs) {
            auto entry = cache.entries().find(spec.workspaceID);
            if (entry != cache.entries().end() && entry->second.frames.count(spec.displayUUID) &&
                !entry->second.composed.count(spec.displayUUID))
                continue;
            selected.push_back(spec);
        }
        return selected;
    }
};

}  // namespace orvane
