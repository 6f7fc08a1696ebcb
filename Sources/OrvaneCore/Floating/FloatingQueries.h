#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/FloatingApp.h"
#include "Model/OrvaneState.h"

namespace orvane {

/// Questions about floating containers and the windows an application-wide action picks.
/// Pure; any thread.
struct FloatingQueries {
    /// The window is in the floating pane of a shown layout that does not show it: the
    /// container is put away, or a pane of its display is centred.
    static bool isHiddenFloatingWindow(uint32_t windowID, const OrvaneState& state);

    /// The first display whose frame holds the point, the left and top edges inside and the
    /// right and bottom edges outside; none when no display does.
    static std::optional<std::string> displayAt(double x, double y, const OrvaneState& state);

    /// The application's windows an opening may centre, best first: documents neither
    /// minimised nor in the user's full screen; shown ones (pinned to all workspaces, or on
    /// the workspace their display shows) before the others, lower numbers first.
    static std::vector<uint32_t> centringCandidates(const OrvaneState& state,
                                                    const std::string& bundleID);

    /// The application the model holds document windows of under this name (any case): the
    /// identifier and the name its lowest-numbered such window carries.
    static std::optional<FloatingApp> appOfWindows(const OrvaneState& state, std::string_view name);

    /// The application's lowest-numbered window shown in a container of a tiled display of
    /// the shown layouts.
    static std::optional<uint32_t> actingWindowID(const OrvaneState& state,
                                                  const std::string& bundleID);
};

}  // namespace orvane
