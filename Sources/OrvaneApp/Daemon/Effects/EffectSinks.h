#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Platform.h"
#include "Protocol/OrvaneCommand.h"

namespace orvane {

class BuriedWindowGuard;
class ChromePass;
class LayoutHistory;
class ModelStore;
class SavedWorkspaceStore;
class WindowMoveQueue;
class WindowParkingStrategy;
class WindowSystem;
struct OverlayFrame;

/// Where a reducer step's effects go: the desktop services, the stores they write and the
/// parts of the program that show or follow them. The callbacks hold their owner weakly
/// and do nothing once it is gone; an empty one stands for a part that does not exist.
struct EffectSinks {
    platform::Platform& platform;
    ModelStore& model;
    Scheduler& axQueue;
    std::shared_ptr<WindowMoveQueue> mover;
    std::shared_ptr<WindowSystem> windowSystem;
    /// May be null: windows of hidden workspaces then stay where they are.
    std::shared_ptr<WindowParkingStrategy> parking;
    SavedWorkspaceStore& savedWorkspaces;
    LayoutHistory& layoutHistory;
    /// Nothing is drawn, launched or followed on screen.
    bool headless = true;
    /// Work posted for later runs only while this lives (the owner of the stores above).
    std::weak_ptr<const void> owner;

    /// Opens the span in which focus reports are echoes of our own work.
    std::function<void(std::optional<uint32_t> expectedFocus, std::optional<int32_t> frontmost,
                       double duration)>
        beginFocusTransition;
    std::function<std::shared_ptr<BuriedWindowGuard>()> buriedWindows;
    std::function<void(double seconds)> scheduleLiveSync;
    /// A request down the whole road, its answer dropped.
    std::function<void(OrvaneCommand)> send;
    /// The chrome pass, which the interface may put in place later; null: none.
    std::function<std::shared_ptr<ChromePass>()> chrome;

    // Main thread; the executor posts them there.
    std::function<void(const std::string& displayUUID)> presentFloating;
    std::function<void(uint32_t windowID)> centre;
    /// The swipe's pictures of workspaces that went away are dropped.
    std::function<void(std::set<std::string> workspaceIDs)> keepWorkspaces;
};

}  // namespace orvane
