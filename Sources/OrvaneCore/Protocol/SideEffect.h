#pragma once

// One thing a reducer step needs done on the real desktop or on disk; the daemon carries
// the list out in order. Side effects live in memory only and have no JSON form.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Geometry/TabBarSpec.h"
#include "Model/OrvaneState.h"
#include "Model/Rect.h"
#include "Persistence/SavedWorkspaceSnapshot.h"

namespace orvane {

namespace effects {

/// Hide these windows at their parking places.
struct ParkWindows {
    std::vector<uint32_t> windowIDs;
    static constexpr std::string_view caseName = "parkWindows";
    bool operator==(const ParkWindows&) const = default;
};
/// Bring these parked windows back; one without a frame of its own in the same list returns
/// to the frame of its record.
struct UnparkWindows {
    std::vector<uint32_t> windowIDs;
    static constexpr std::string_view caseName = "unparkWindows";
    bool operator==(const UnparkWindows&) const = default;
};
struct SetWindowFrame {
    uint32_t windowID = 0;
    Rect frame;
    static constexpr std::string_view caseName = "setWindowFrame";
    bool operator==(const SetWindowFrame&) const = default;
};
struct FocusWindow {
    uint32_t windowID = 0;
    static constexpr std::string_view caseName = "focusWindow";
    bool operator==(const FocusWindow&) const = default;
};
struct CloseWindow {
    uint32_t windowID = 0;
    static constexpr std::string_view caseName = "closeWindow";
    bool operator==(const CloseWindow&) const = default;
};
/// Redraw the tab bars and the other pane overlays.
struct RenderTabBars {
    std::vector<TabBarSpec> tabBars;
    static constexpr std::string_view caseName = "renderTabBars";
    bool operator==(const RenderTabBars&) const = default;
};
/// Launch each installed application of these bundle identifiers; unknown ones are skipped.
struct LaunchApps {
    std::vector<std::string> bundleIDs;
    static constexpr std::string_view caseName = "launchApps";
    bool operator==(const LaunchApps&) const = default;
};
/// Write this saved layout to the saved-layout store now.
struct SaveNamedWorkspace {
    SavedWorkspaceSnapshot snapshot;
    static constexpr std::string_view caseName = "saveNamedWorkspace";
    bool operator==(const SaveNamedWorkspace&) const = default;
};
/// Archive this whole state in the layout history under the reason.
struct ArchiveLayouts {
    OrvaneState state;
    std::string reason;
    static constexpr std::string_view caseName = "archiveLayouts";
    bool operator==(const ArchiveLayouts&) const = default;
};
/// A newly seen window went to the workspace its app is pinned to; let the user follow it.
struct RoutedToPinnedWorkspace {
    uint32_t windowID = 0;
    std::string workspaceID;
    static constexpr std::string_view caseName = "routedToPinnedWorkspace";
    bool operator==(const RoutedToPinnedWorkspace&) const = default;
};
/// Bring these windows to the front if other windows cover them.
struct SurfaceIfBuried {
    std::vector<uint32_t> windowIDs;
    static constexpr std::string_view caseName = "surfaceIfBuried";
    bool operator==(const SurfaceIfBuried&) const = default;
};
/// Show the floating container of this display.
struct PresentFloating {
    std::string displayUUID;
    static constexpr std::string_view caseName = "presentFloating";
    bool operator==(const PresentFloating&) const = default;
};
/// Centre the container that holds this window.
struct CentreContainer {
    uint32_t windowID = 0;
    static constexpr std::string_view caseName = "centreContainer";
    bool operator==(const CentreContainer&) const = default;
};
/// Schedule a write of the checkpoint with the new state.
struct PersistCheckpoint {
    static constexpr std::string_view caseName = "persistCheckpoint";
    bool operator==(const PersistCheckpoint&) const = default;
};

}  // namespace effects

using SideEffect =
    std::variant<effects::ParkWindows, effects::UnparkWindows, effects::SetWindowFrame,
                 effects::FocusWindow, effects::CloseWindow, effects::RenderTabBars,
                 effects::LaunchApps, effects::SaveNamedWorkspace, effects::ArchiveLayouts,
                 effects::RoutedToPinnedWorkspace, effects::SurfaceIfBuried,
                 effects::PresentFloating, effects::CentreContainer, effects::PersistCheckpoint>;

static_assert(std::variant_size_v<SideEffect> == 14, "there are 14 kinds of side effect");

}  // namespace orvane
