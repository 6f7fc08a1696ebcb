#include "Settings/AppPins/AppIcons.h"

#include "Images.h"
#include "Palette/PaletteIconCache.h"

namespace orvane {

ui::SharedImage AppIcons::icon(const std::string& bundleID) {
    if (auto found = cache_.find(bundleID); found != cache_.end()) return found->second;
    ui::SharedImage image;
    if (auto path = workspace_.applicationPath(bundleID))
        image = PaletteIconCache::workspaceIcon(workspace_, *path);
    if (!image) image = ui::Images::standInIcon(bundleID, standInPoints);
    return cache_.emplace(bundleID, image).first->second;
}

ui::SharedImage AppIcons::iconAt(const std::string& path) {
    if (auto found = byPath_.find(path); found != byPath_.end()) return found->second;
    return byPath_.emplace(path, PaletteIconCache::workspaceIcon(workspace_, path)).first->second;
}

}  // namespace orvane
