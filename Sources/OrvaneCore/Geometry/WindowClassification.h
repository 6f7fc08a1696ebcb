#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model/Rect.h"
#include "Model/WindowRecord.h"

namespace orvane {

/// Which windows of other applications float by default, and how the windows that an
/// application with native tabs reports for one tab group come down to one.
struct WindowClassification {
    static constexpr double minimumTiledWidth = 300;
    static constexpr double minimumTiledHeight = 200;

    /// Applications whose windows always float; compared exactly, case included.
    static const std::set<std::string>& defaultFloatingBundleIDs();
    /// Applications whose tab groups are collapsed; compared exactly.
    static const std::set<std::string>& nativeTabBundleIDs();

    static bool shouldAutoFloat(const std::string& bundleID, const Rect& frame,
                                const std::optional<std::string>& subrole,
                                const std::set<std::string>& extraFloatingBundleIDs);
    /// Keeps the first window of each native tab group (same process, same whole-point
    /// frame) of the listed applications; every other window stays, in order.
    static std::vector<WindowRecord> collapseNativeTabGroups(
        const std::vector<WindowRecord>& windows);
};

}  // namespace orvane
