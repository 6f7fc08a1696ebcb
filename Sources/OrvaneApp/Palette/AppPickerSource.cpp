/*
 * Builds the search index when it is first asked for and keeps the latest one, keyed by the
 * excluded set.
 */
#include "Palette/AppPickerSource.h"

#include "Palette/PaletteCard.h"

namespace orvane {

AppPickerSource::AppPickerSource(InstalledApps installedApps, platform::Workspace& workspace,
                                 const PaletteUsage& usage)
    : installedApps_(std::move(installedApps)), workspace_(workspace), boosts_(usage.boosts()) {}

const PaletteIndex& AppPickerSource::index(const std::set<std::string>& excluding,
                                           const std::string& action) {
    // Apps installed or started since then do not appear until the set changes.
    if (cached_ && cached_->first == excluding) return cached_->second;
    const std::set<std::string> running = PaletteCard::runningNames(workspace_);
    std::set<std::string> excluded = excluding;
    // The program never offers itself.
    if (auto own = workspace_.runningApplication(workspace_.ownPid()); own && own->bundlePath)
        excluded.insert(*own->bundlePath);
    // Keyed by the caller's set, as the one enlarged above would not match the next request.
    // Replacing the entry ends references returned earlier.
    cached_.emplace(excluding, PaletteIndex(PaletteCatalog::appPickerItems(
                                   installedApps_(), running, excluded, action)));
    return cached_->second;
}

}  // namespace orvane
