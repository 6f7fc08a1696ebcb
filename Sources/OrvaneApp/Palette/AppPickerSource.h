#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Palette/PaletteCatalog.h"
#include "Palette/PaletteIndex.h"
#include "Palette/PaletteUsage.h"
#include "Workspace.h"

namespace orvane {

/// The app picker's items, prepared once per set of excluded apps: the installed apps less
/// those and this program itself, ranked with the boosts read when the source was made.
/// One per picker; the workspace outlives it. Main thread.
class AppPickerSource {
  public:
    using InstalledApps = std::function<std::vector<PaletteCatalog::App>()>;

    AppPickerSource(InstalledApps installedApps, platform::Workspace& workspace,
                    const PaletteUsage& usage);

    /// The cached index while `excluding` is the set asked for last (the action is not
    /// part of the key); otherwise a new one, cached.
    const PaletteIndex& index(const std::set<std::string>& excluding, const std::string& action);
    const PaletteBoosts& boosts() const { return boosts_; }

  private:
    InstalledApps installedApps_;
    platform::Workspace& workspace_;
    PaletteBoosts boosts_;
    std::optional<std::pair<std::set<std::string>, PaletteIndex>> cached_;
};

}  // namespace orvane
