/*
 * Answers questions about windows, apps and displays from an OrvaneState that it reads and never
 * changes. Each query scans the state passed in and keeps nothing between calls, so an answer
 * holds only for that state. Queries for a single result return the first match in the state's own
 * order, or none.
 */
#include "Floating/FloatingQueries.h"

#include <algorithm>
#include <tuple>

#include "Floating/StagePlanner.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Support/UnicodeText.h"

namespace orvane {

bool FloatingQueries::isHiddenFloatingWindow(uint32_t windowID, const OrvaneState& state) {
    for (const auto& [display, layout] : state.activeLayouts()) {
        // Only a layout that has a floating pane and is not showing it can hide a window this way.
        if (!layout.floatingPane || layout.showsFloatingPane()) continue;
        const std::vector<uint32_t> windows = PaneLayoutEngine::allWindowIDs(*layout.floatingPane);
        if (std::find(windows.begin(), windows.end(), windowID) != windows.end()) return true;
    }
    return false;
}

std::optional<std::string> FloatingQueries::displayAt(double x, double y,
                                                      const OrvaneState& state) {
    for (const DisplayInfo& display : state.displays) {
        const Rect& frame = display.frame;
        // The right and bottom edges are exclusive, so displays side by side share no point: with
        // frames 0 to 1920 and 1920 to 3840, x = 1920 belongs to the second.
        if (x >= frame.x && x < frame.maxX() && y >= frame.y && y < frame.maxY())
            return display.uuid;
    }
    return std::nullopt;
}

std::optional<FloatingApp> FloatingQueries::appOfWindows(const OrvaneState& state,
                                                         std::string_view name) {
    const std::string wanted = UnicodeText::lowercased(name);
    // An empty name would otherwise match a window whose app name is empty.
    if (wanted.empty()) return std::nullopt;
    for (const auto& [id, window] : state.windows) {
        if (window.isDocument() && UnicodeText::lowercased(window.appName) == wanted)
            return FloatingApp{window.bundleID, window.appName};
    }
    return std::nullopt;
}

std::vector<uint32_t> FloatingQueries::centringCandidates(const OrvaneState& state,
                                                          const std::string& bundleID) {
    std::vector<std::pair<bool, uint32_t>> ranked;
    for (const auto& [id, record] : state.windows) {
        if (record.bundleID != bundleID || record.kind != WindowKind::document) continue;
        if (record.isMinimized() || record.isInUserFullScreen()) continue;
        // The flag is negated because false sorts before true: shown windows come first, each
        // group by ascending number. With 7 not shown and 9 and 12 shown, the result is 9, 12, 7.
        ranked.emplace_back(!state.isShownOnItsDisplay(record), id);
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<uint32_t> ids;
    ids.reserve(ranked.size());
    for (const auto& entry : ranked) ids.push_back(entry.second);
    return ids;
}

std::optional<uint32_t> FloatingQueries::actingWindowID(const OrvaneState& state,
                                                        const std::string& bundleID) {
    // Window numbers come in ascending order: the first one shown is the lowest.
    for (const auto& [id, record] : state.windows)
        if (record.bundleID == bundleID && StagePlanner::container(id, state)) return id;
    return std::nullopt;
}

}  // namespace orvane
