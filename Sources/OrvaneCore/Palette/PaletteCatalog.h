#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Model/OrvaneState.h"
#include "Palette/PaletteItem.h"

namespace orvane {

/// Makes the palette's items from the desktop model, the installed applications and a little
/// context: the full palette (workspaces, windows, apps without windows, commands) and the app
/// lists (new tab, open here, open centred, the picker). Pure; the panels call it each time
/// they open and index the result.
struct PaletteCatalog {
    PaletteCatalog() = delete;

    /// An installed application: its display name and the path of its bundle (on Linux, of
    /// its desktop entry).
    struct App {
        std::string name;
        std::string path;
        bool operator==(const App&) const = default;
    };

    /// Workspaces, then windows, then apps, then commands; ranking keeps this order among
    /// equal results.
    static std::vector<PaletteItem> items(const OrvaneState& state,
                                          const std::vector<App>& installedApps,
                                          std::optional<uint32_t> focusedWindowID);

    // The app lists. `running` holds lowercased app names; their rows read "Running".
    static std::vector<PaletteItem> newTabItems(const std::vector<App>& installedApps,
                                                const std::set<std::string>& running,
                                                uint32_t targetWindowID);
    static std::vector<PaletteItem> openHereItems(const std::vector<App>& installedApps,
                                                  const std::set<std::string>& running);
    static std::vector<PaletteItem> openCentredItems(const std::vector<App>& installedApps,
                                                     const std::set<std::string>& running);
    /// Leaves out every app whose path is in `excluding`.
    static std::vector<PaletteItem> appPickerItems(const std::vector<App>& installedApps,
                                                   const std::set<std::string>& running,
                                                   const std::set<std::string>& excluding,
                                                   const std::string& hint);

    /// The boosts of the app schemes ("tab:", "here:", "centred:", "app:") carried to one of
    /// them, the largest per app name, so an app's popularity follows it between lists.
    static PaletteBoosts appBoosts(const PaletteBoosts& boosts, std::string_view prefix);

  private:
    static std::vector<PaletteItem> workspaces(const OrvaneState& state);
    static std::vector<PaletteItem> windows(const OrvaneState& state);
    static std::vector<PaletteItem> apps(const OrvaneState& state,
                                         const std::vector<App>& installedApps);
    static std::vector<PaletteItem> commands(const OrvaneState& state,
                                             std::optional<uint32_t> focusedWindowID);
    static std::string windowCount(const std::string& workspaceID, const OrvaneState& state);
};

}  // namespace orvane
