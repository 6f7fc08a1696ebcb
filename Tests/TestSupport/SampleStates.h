#pragma once

#include <string>

#include "Model/OrvaneState.h"

namespace orvane::testing {

inline DisplayInfo sampleDisplay(std::string uuid, double x = 0, bool isMain = true) {
    return DisplayInfo{std::move(uuid), "Display", Rect{x, 0, 800, 600}, Rect{x, 25, 800, 575},
                       isMain};
}

inline WindowRecord sampleWindow(uint32_t id, std::string displayUUID, std::string workspaceID,
                                 std::string bundleID = "com.example.editor") {
    return WindowRecord::make(id, 501, bundleID, "Editor", "Window " + std::to_string(id),
                              std::nullopt, Rect{10, 40, 400, 300}, std::move(displayUUID),
                              std::move(workspaceID), false, false, WindowKind::document,
                              std::nullopt);
}

/// One display U, one workspace W ("Main") showing one leaf P with window 42.
inline OrvaneState singleWindowState() {
    OrvaneState state;
    state.activeWorkspaceID = "W";
    state.displays = {sampleDisplay("U")};
    DisplayLayout layout;
    layout.rootPane = PaneNode::leaf("P", {42}, 0);
    layout.activePaneID = "P";
    state.workspaces = {Workspace{"W", "Main", {{"U", {{"U", layout}}}}}};
    state.windows[42] = sampleWindow(42, "U", "W");
    return state;
}

/// `workspaceCount` workspaces over two displays with `windowCount` windows spread over
/// them, each display's windows in a small tree of tabbed panes.
OrvaneState largeState(int workspaceCount, int windowCount);

}  // namespace orvane::testing
