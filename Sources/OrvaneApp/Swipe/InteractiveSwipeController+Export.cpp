/*
 * Lists the stored workspace pictures and then the wallpapers as named entries, each with a
 * function that gets the surface only when called.
 */
#include "Swipe/InteractiveSwipeController.h"
#include "Swipe/PreviewExportName.h"

namespace orvane {

std::vector<PreviewExport> InteractiveSwipeController::previewExports() const {
    std::vector<PreviewExport> entries;
    // The cache's map is ordered by workspace identifier, byte by byte.
    for (const auto& [workspaceID, pictures] : cache.entries()) {
        for (const auto& [displayUUID, picture] : pictures.frames) {
            if (!picture) continue;
            // The function holds its own reference to the picture, so the entry keeps working
            // after the cache has dropped or replaced it.
            entries.push_back(
                {PreviewExportName::workspacePicture(workspaceID, displayUUID,
                                                     pictures.composed.count(displayUUID) > 0),
                 [picture = picture] { return picture->surface(); }});
        }
    }
    for (const auto& [displayUUID, picture] : wallpapers) {
        if (!picture) continue;
        entries.push_back({PreviewExportName::wallpaper(displayUUID),
                           [picture = picture] { return picture->surface(); }});
    }
    return entries;
}

}  // namespace orvane
