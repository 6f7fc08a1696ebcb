#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Menu.h"

namespace orvane {

/// The right-click menu of a tab: move its window to another or a new workspace, keep its
/// application on a workspace, centre or float it, close it. Built afresh for every click
/// from the callbacks below, which the daemon fills in; it keeps no state and knows nothing
/// of the model. Every callback does nothing (or answers nothing) until it is set. Main
/// thread only; hold it in a `shared_ptr` (the stage items hold it weakly).
class TabContextMenu : public std::enable_shared_from_this<TabContextMenu> {
  public:
    struct WorkspaceItem {
        std::string id;
        std::string name;
    };
    struct Workspaces {
        std::string activeID;
        std::vector<WorkspaceItem> all;
    };
    struct AppInfo {
        std::string bundleID;
        std::string name;
        std::optional<std::string> pinnedWorkspaceID;
    };
    struct StageInfo {
        bool inFloatingContainer = false;
        bool appFloats = false;
        bool containerCentred = false;
    };
    /// What the items carry as their represented objects.
    struct MoveTarget {
        uint32_t windowID = 0;
        std::optional<std::string> workspaceID;
    };
    struct PinTarget {
        AppInfo app;
        std::optional<std::string> workspaceID;
    };
    struct Action {
        std::function<void()> run;
    };

    std::function<Workspaces()> workspaces = [] { return Workspaces{}; };
    std::function<void(uint32_t, const std::string&)> onMoveToWorkspace = [](uint32_t,
                                                                             const std::string&) {};
    std::function<void(uint32_t)> onMoveToNewWorkspace = [](uint32_t) {};
    std::function<void(uint32_t)> onClose = [](uint32_t) {};
    std::function<std::optional<AppInfo>(uint32_t)> appOf = [](uint32_t) {
        return std::optional<AppInfo>();
    };
    std::function<void(const std::string&, const std::string&, const std::string&)> onPinApp =
        [](const std::string&, const std::string&, const std::string&) {};
    std::function<void(const std::string&)> onUnpinApp = [](const std::string&) {};
    std::function<void()> onManagePins = [] {};
    std::function<std::optional<StageInfo>(uint32_t)> stageOf = [](uint32_t) {
        return std::optional<StageInfo>();
    };
    std::function<void(uint32_t, bool)> onCentre = [](uint32_t, bool) {};
    std::function<void(uint32_t, bool)> onFloatWindow = [](uint32_t, bool) {};
    std::function<void(const std::string&, const std::string&, bool, uint32_t)> onFloatApp =
        [](const std::string&, const std::string&, bool, uint32_t) {};
    std::function<void()> onPutAwayFloating = [] {};

    /// A new menu for the window.
    std::shared_ptr<platform::Menu> menu(uint32_t windowID);

    // Item actions: each reads the sender's represented object and does nothing when it is
    // of another kind or lacks the workspace it needs.
    void moveTo(const platform::MenuItem& sender);
    void moveToNew(const platform::MenuItem& sender);
    void close(const platform::MenuItem& sender);
    void pinTo(const platform::MenuItem& sender);
    void unpin(const platform::MenuItem& sender);
    void managePins(const platform::MenuItem& sender);
    void runAction(const platform::MenuItem& sender);

  private:
    platform::MenuItem pinItem(const AppInfo& app, const Workspaces& workspaces);
    void addStageItems(platform::Menu& menu, uint32_t windowID, const StageInfo& stage);
    platform::MenuItem item(std::string title,
                            void (TabContextMenu::*action)(const platform::MenuItem&),
                            std::any object);
    platform::MenuItem actionItem(std::string title, std::string symbol, std::function<void()> run);
};

}  // namespace orvane
