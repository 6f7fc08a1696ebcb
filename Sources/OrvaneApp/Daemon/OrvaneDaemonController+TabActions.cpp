#include <algorithm>

#include "Daemon/CheckpointRecovery.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/PaletteDaemonLink.h"
#include "Diagnostics/InputTrace.h"
#include "Menus/LocalizedList.h"
#include "Reducer/StateReducer+Queries.h"
#include "Settings/AppPins/AppPinsWindowController.h"
#include "Stage/CenterStage.h"
#include "Support/UUIDSource.h"
#include "TabBars/OverlayServices.h"
#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

namespace {

constexpr std::string_view skipCloseGroupKey = "OrvaneSkipCloseGroupConfirmation";
constexpr int alertLevel = 27;

/// The first active layout's leaf with that id: the tiled tree, then the floating pane.
const PaneNode* activeLeaf(const DisplayLayouts& layouts, const std::string& paneID) {
    for (const auto& [uuid, layout] : layouts)
        if (const PaneNode* leaf = layout.leaf(paneID)) return leaf;
    return nullptr;
}

TabContextMenu::Workspaces workspaceItems(const OrvaneState& state) {
    TabContextMenu::Workspaces items{state.activeWorkspaceID, {}};
    items.all.reserve(state.workspaces.size());
    for (const auto& workspace : state.workspaces)
        items.all.push_back({workspace.id, workspace.name});
    return items;
}

}  // namespace

void OrvaneDaemonController::connectCloseGroup() {
    if (!tabBars_ || configuration_.headless) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    tabBars_->onCloseGroup = [weak](const std::string& paneID) {
        if (auto controller = weak.lock()) controller->confirmCloseGroup(paneID);
    };
}

void OrvaneDaemonController::wireTabContextMenu() {
    if (!tabBars_ || configuration_.headless) return;
    TabContextMenu& menu = tabBars_->contextMenu();
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    auto run = [weak](OrvaneCommand command) {
        if (auto controller = weak.lock())
            (void)controller->handle(IPCRequest{makeUUID(), std::move(command)});
    };
    menu.workspaces = [weak] {
        auto controller = weak.lock();
        return workspaceItems(controller ? controller->lockedState()
                                         : CheckpointRecovery::defaultState());
    };
    menu.onMoveToWorkspace = [run](uint32_t window, const std::string& workspaceID) {
        run(commands::MoveWindow{window, workspaceID});
    };
    menu.onMoveToNewWorkspace = [weak](uint32_t window) {
        if (auto controller = weak.lock()) controller->moveWindowToNewWorkspace(window);
    };
    menu.appOf = [weak](uint32_t window) -> std::optional<TabContextMenu::AppInfo> {
        auto controller = weak.lock();
        if (!controller) return std::nullopt;
        const OrvaneState state = controller->lockedState();
        auto record = state.windows.find(window);
        if (record == state.windows.end() || record->second.bundleID.empty()) return std::nullopt;
        TabContextMenu::AppInfo app{record->second.bundleID, record->second.appName, {}};
        for (const auto& pin : state.appWorkspacePins())
            if (pin.bundleID == app.bundleID) {
                app.pinnedWorkspaceID = pin.workspaceID;
                break;
            }
        return app;
    };
    menu.onPinApp = [weak](const std::string& bundleID, const std::string& name,
                           const std::string& workspaceID) {
        if (auto controller = weak.lock()) controller->pinApp(bundleID, name, workspaceID);
    };
    menu.onUnpinApp = [weak](const std::string& bundleID) {
        if (auto controller = weak.lock()) controller->unpinApp(bundleID);
    };
    menu.onManagePins = [weak] {
        auto controller = weak.lock();
        if (!controller) return;
        controller->hideOverviewFirst();
        if (controller->appPins_) controller->appPins_->show();
    };
    menu.stageOf = [weak](uint32_t window) -> std::optional<TabContextMenu::StageInfo> {
        auto controller = weak.lock();
        if (!controller) return std::nullopt;
        const OrvaneState state = controller->lockedState();
        auto record = state.windows.find(window);
        if (record == state.windows.end()) return std::nullopt;
        TabContextMenu::StageInfo stage;
        stage.inFloatingContainer =
            StateReducer::floatingContainerWindowIDs(state, false).contains(window);
        if (auto pane = StateReducer::paneID(window, state)) {
            const DisplayLayouts layouts = state.activeLayouts();
            stage.containerCentred =
                std::any_of(layouts.begin(), layouts.end(),
                            [&](const auto& entry) { return entry.second.centeredPaneID == pane; });
        }
        const std::string& bundleID = record->second.bundleID;
        const auto& floating = state.floatingApps();
        stage.appFloats =
            std::any_of(floating.begin(), floating.end(),
                        [&](const FloatingApp& app) { return app.bundleID == bundleID; });
        return stage;
    };
    menu.onCentre = [weak](uint32_t window, bool centre) {
        auto controller = weak.lock();
        if (!controller) return;
        if (centre)
            controller->centre(window);
        else
            controller->putBackCentred(window);
    };
    menu.onFloatWindow = [weak](uint32_t window, bool floating) {
        auto controller = weak.lock();
        if (!controller) return;
        const std::optional<std::string> display =
            controller->displayUnderPointer(controller->publishedState());
        controller->animateTransition(commands::SetWindowFloating{window, floating, display},
                                      window, nullptr);
    };
    menu.onFloatApp = [weak](const std::string& bundleID, const std::string& name, bool floating,
                             uint32_t window) {
        if (auto controller = weak.lock())
            controller->animateTransition(commands::SetAppFloating{bundleID, name, floating},
                                          window, nullptr);
    };
    menu.onPutAwayFloating = [weak] {
        if (auto controller = weak.lock()) controller->putAwayFloating();
    };
    menu.onClose = [run](uint32_t window) { run(commands::CloseTab{window}); };
}

// The App Pins window's controller; its window is made on the first showing.
void OrvaneDaemonController::startAppPins() {
    if (!overlays_ || configuration_.headless) return;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    OverlayServices& overlays = *overlays_;
    platform::Platform& platform = services_.platform;
    // The picker searches as the palette does, once the palette's step has made its link.
    auto surroundings = [weak]() -> std::optional<AppPicker::Surroundings> {
        auto controller = weak.lock();
        if (!controller || !controller->paletteLink_) return std::nullopt;
        const PaletteEnvironment& environment = controller->paletteLink_->environment();
        return AppPicker::Surroundings{
            environment.runtime,
            environment.workspace,
            environment.animator,
            environment.omnibox,
            environment.usage,
            [link = std::weak_ptr<PaletteDaemonLink>(controller->paletteLink_)] {
                auto live = link.lock();
                return live ? live->installedApps() : std::vector<PaletteCatalog::App>{};
            }};
    };
    appPins_ = AppPinsWindowController::make(
        {overlays.runtime, overlays.windowHost, platform.displays, platform.workspace,
         overlays.animator, overlays.theme, *overlays.text, overlays.menus,
         std::move(surroundings)},
        [weak] {
            auto controller = weak.lock();
            return controller ? controller->lockedState() : CheckpointRecovery::defaultState();
        },
        [weak](const std::string& bundleID, const std::string& name,
               const std::string& workspaceID) {
            if (auto controller = weak.lock()) controller->pinApp(bundleID, name, workspaceID);
        },
        [weak](const std::string& bundleID) {
            if (auto controller = weak.lock()) controller->unpinApp(bundleID);
        });
    menuServices_.showAppPins = [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->appPins_) return;
        controller->hideOverviewFirst();
        controller->appPins_->show();
    };
}

void OrvaneDaemonController::putBackCentred(uint32_t windowID) {
    const OrvaneState state = publishedState();
    const std::map<std::string, CentredPane> centred = CenterStage::centred(state);
    const std::optional<std::string> pane = StateReducer::paneID(windowID, state);
    const CentredPane* chosen = nullptr;
    for (const auto& [uuid, entry] : centred) {
        if (entry.isFloating) continue;
        if (pane && entry.paneID == *pane) {
            chosen = &entry;
            break;
        }
        if (!chosen) chosen = &entry;
    }
    if (chosen) uncenter(chosen->displayUUID, nullptr);
}

void OrvaneDaemonController::confirmCloseGroup(const std::string& paneID) {
    const OrvaneState state = lockedState();
    const DisplayLayouts layouts = state.activeLayouts();
    const PaneNode* leaf = activeLeaf(layouts, paneID);
    if (!leaf) return;
    const std::vector<uint32_t>& windows = leaf->asLeaf().windowIDs;
    platform::Preferences& preferences = services_.platform.preferences;
    const auto skip = preferences.get(platform::Preferences::ownDomain, skipCloseGroupKey);
    if (windows.size() <= 1 || (skip && skip->boolean() && *skip->boolean()))
        return closeGroup(paneID);

    std::vector<std::string> names;
    for (uint32_t window : windows) {
        auto record = state.windows.find(window);
        if (record == state.windows.end()) continue;
        if (std::find(names.begin(), names.end(), record->second.appName) == names.end())
            names.push_back(record->second.appName);
    }
    platform::Alert alert;
    alert.messageText = "Close all " + std::to_string(windows.size()) + " windows in this group?";
    alert.informativeText = LocalizedList::join(names) +
                            (names.size() == 1 ? " closes its windows." : " close their windows.") +
                            " Apps with unsaved changes will ask you first.";
    alert.buttons = {"Close All", "Cancel"};
    alert.suppressionTitle = "Don't ask again";
    alert.windowLevel = alertLevel;
    alert.activateFirst = true;
    const platform::AlertAnswer answer = services_.platform.ui.runModalAlertForAnswer(alert);
    if (answer.response == platform::alertFirstButtonReturn) {
        if (answer.suppressed)
            preferences.set(platform::Preferences::ownDomain, skipCloseGroupKey,
                            platform::PlistValue(true));
        return closeGroup(paneID);
    }
    if (auto shown = leaf->shownWindowID())
        (void)handle(IPCRequest{makeUUID(), commands::FocusWindow{*shown}});
}

void OrvaneDaemonController::closeGroup(const std::string& paneID) {
    const DisplayLayouts layouts = lockedState().activeLayouts();
    const PaneNode* leaf = activeLeaf(layouts, paneID);
    if (!leaf) return;
    const std::vector<uint32_t> windows = leaf->asLeaf().windowIDs;
    InputTrace::shared().log([&] {
        return "close group " + paneID.substr(0, 8) + ": " + std::to_string(windows.size()) +
               " windows";
    });
    for (uint32_t window : windows)
        (void)handle(IPCRequest{makeUUID(), commands::CloseTab{window}});
}

void OrvaneDaemonController::pinApp(const std::string& bundleID, const std::string& name,
                                    const std::string& workspaceID) {
    (void)handle(IPCRequest{makeUUID(), commands::PinApp{bundleID, name, workspaceID, true}});
    onMain([](OrvaneDaemonController& controller) {
        if (controller.appPins_) controller.appPins_->refresh();
    });
}

void OrvaneDaemonController::unpinApp(const std::string& bundleID) {
    (void)handle(IPCRequest{makeUUID(), commands::UnpinApp{bundleID}});
    onMain([](OrvaneDaemonController& controller) {
        if (controller.appPins_) controller.appPins_->refresh();
    });
}

}  // namespace orvane
