/*
 * Turns choices in the tab bars' group button and context menu into commands sent through the
 * port, and runs the App Pins window's controller. The wiring methods install closures that lock a
 * weak pointer on each call, so they may outlive this object. Menu reads take a fresh copy of the
 * model, and no reference into it is kept between calls. Closing a group goes from the question to
 * a second look at the pane and then one close command per window. Pin changes are sent first and
 * the App Pins window is refreshed on a later main-queue turn.
 */
#include "Daemon/TabActions/TabActions.h"

#include <algorithm>

#include "Daemon/CheckpointRecovery.h"
#include "Diagnostics/InputTrace.h"
#include "Menus/LocalizedList.h"
#include "Reducer/StateReducer+Queries.h"
#include "Settings/AppPins/AppPinsWindowController.h"
#include "Stage/CenterStage.h"
#include "TabBars/OverlayServices.h"
#include "TabBars/TabBarOverlayManager.h"

namespace orvane {

namespace {

// Read before the question is asked, and written as true when the user ticks the box and confirms
// the closing.
constexpr std::string_view skipCloseGroupKey = "OrvaneSkipCloseGroupConfirmation";
constexpr int alertLevel = 27;

/// The first active layout's leaf with that id: the tiled tree, then the floating pane.
const PaneNode* activeLeaf(const DisplayLayouts& layouts, const std::string& paneID) {
    // The leaf returned lies inside `layouts`, so a caller must hold that copy for as long as it
    // uses the pointer.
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

TabActions::TabActions(TabActionsPort port, platform::Platform& platform)
    : port_(std::move(port)), platform_(platform) {}

void TabActions::connectCloseGroup(TabBarOverlayManager& tabBars) {
    // This needs an object already owned by a `shared_ptr`; otherwise the weak pointer is empty
    // and the button does nothing.
    std::weak_ptr<TabActions> weak = weak_from_this();
    tabBars.onCloseGroup = [weak](const std::string& paneID) {
        if (auto self = weak.lock()) self->confirmCloseGroup(paneID);
    };
}

void TabActions::wireContextMenu(TabBarOverlayManager& tabBars) {
    TabContextMenu& menu = tabBars.contextMenu();
    std::weak_ptr<TabActions> weak = weak_from_this();
    // For choices that are a single command. The response is dropped, so a refusal is not shown
    // from here.
    auto run = [weak](OrvaneCommand command) {
        if (auto self = weak.lock()) (void)self->port_.send(std::move(command));
    };
    menu.workspaces = [weak] {
        auto self = weak.lock();
        return workspaceItems(self ? self->port_.lockedState()
                                   : CheckpointRecovery::defaultState());
    };
    menu.onMoveToWorkspace = [run](uint32_t window, const std::string& workspaceID) {
        run(commands::MoveWindow{window, workspaceID});
    };
    menu.onMoveToNewWorkspace = [weak](uint32_t window) {
        if (auto self = weak.lock()) self->port_.moveWindowToNewWorkspace(window);
    };
    menu.appOf = [weak](uint32_t window) -> std::optional<TabContextMenu::AppInfo> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        const OrvaneState state = self->port_.lockedState();
        auto record = state.windows.find(window);
        // Pins are keyed by bundle identifier, so a window without one is answered like an unknown
        // window.
        if (record == state.windows.end() || record->second.bundleID.empty()) return std::nullopt;
        TabContextMenu::AppInfo app{record->second.bundleID, record->second.appName, {}};
        // The first pin listed for the application gives the workspace; without a pin that field
        // stays empty.
        for (const auto& pin : state.appWorkspacePins())
            if (pin.bundleID == app.bundleID) {
                app.pinnedWorkspaceID = pin.workspaceID;
                break;
            }
        return app;
    };
    menu.onPinApp = [weak](const std::string& bundleID, const std::string& name,
                           const std::string& workspaceID) {
        if (auto self = weak.lock()) self->pinApp(bundleID, name, workspaceID);
    };
    menu.onUnpinApp = [weak](const std::string& bundleID) {
        if (auto self = weak.lock()) self->unpinApp(bundleID);
    };
    menu.onManagePins = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->port_.hideOverviewFirst();
        if (self->appPins_) self->appPins_->show();
    };
    menu.stageOf = [weak](uint32_t window) -> std::optional<TabContextMenu::StageInfo> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        const OrvaneState state = self->port_.lockedState();
        auto record = state.windows.find(window);
        if (record == state.windows.end()) return std::nullopt;
        TabContextMenu::StageInfo stage;
        stage.inFloatingContainer =
            StateReducer::floatingContainerWindowIDs(state, false).contains(window);
        // A window with no pane skips this test and leaves `containerCentred` at its initial
        // value.
        if (auto pane = StateReducer::paneID(window, state)) {
            const DisplayLayouts layouts = state.activeLayouts();
            stage.containerCentred =
                std::any_of(layouts.begin(), layouts.end(),
                            [&](const auto& entry) { return entry.second.centeredPaneID == pane; });
        }
        const std::string& bundleID = record->second.bundleID;
        const auto& floating = state.floatingApps();
        // Matched by bundle identifier, so the answer is the same for all windows of one
        // application, whereas the two flags above depend on this window.
        stage.appFloats =
            std::any_of(floating.begin(), floating.end(),
                        [&](const FloatingApp& app) { return app.bundleID == bundleID; });
        return stage;
    };
    menu.onCentre = [weak](uint32_t window, bool centre) {
        auto self = weak.lock();
        if (!self) return;
        // Centring takes the window itself, but putting back works on a display, which
        // `putBackCentred` has to find first.
        if (centre)
            self->port_.centre(window);
        else
            self->putBackCentred(window);
    };
    menu.onFloatWindow = [weak](uint32_t window, bool floating) {
        auto self = weak.lock();
        if (!self) return;
        // Read when the item is chosen, so the command carries the display the pointer is on at
        // that moment, or none.
        const std::optional<std::string> display = self->port_.displayUnderPointer();
        self->port_.animateTransition(commands::SetWindowFloating{window, floating, display},
                                      window);
    };
    menu.onFloatApp = [weak](const std::string& bundleID, const std::string& name, bool floating,
                             uint32_t window) {
        // The command names the whole application; `window` only says whose picture flies.
        if (auto self = weak.lock())
            self->port_.animateTransition(commands::SetAppFloating{bundleID, name, floating},
                                          window);
    };
    menu.onPutAwayFloating = [weak] {
        if (auto self = weak.lock()) self->port_.putAwayFloating();
    };
    menu.onClose = [run](uint32_t window) { run(commands::CloseTab{window}); };
}

void TabActions::startAppPins(OverlayServices& overlays) {
    // This object owns the controller made below. Strong captures in its closures would form a
    // cycle, and neither would be freed.
    std::weak_ptr<TabActions> weak = weak_from_this();
    platform::Platform& platform = platform_;
    // `overlays.text` is dereferenced here, so it must have been made before this call.
    appPins_ = AppPinsWindowController::make(
        {overlays.runtime, overlays.windowHost, platform.displays, platform.workspace,
         overlays.animator, overlays.theme, *overlays.text, overlays.menus,
         // The picker searches as the palette does, once the palette's step has made it.
         [weak]() -> std::optional<AppPicker::Surroundings> {
             auto self = weak.lock();
             if (!self) return std::nullopt;
             return self->port_.pickerSurroundings();
         }},
        [weak] {
            auto self = weak.lock();
            return self ? self->port_.lockedState() : CheckpointRecovery::defaultState();
        },
        [weak](const std::string& bundleID, const std::string& name,
               const std::string& workspaceID) {
            if (auto self = weak.lock()) self->pinApp(bundleID, name, workspaceID);
        },
        [weak](const std::string& bundleID) {
            if (auto self = weak.lock()) self->unpinApp(bundleID);
        });
}

void TabActions::showAppPins() {
    // Checked before the Overview is hidden, so that it is not closed with nothing to take its
    // place.
    if (!appPins_) return;
    port_.hideOverviewFirst();
    appPins_->show();
}

void TabActions::putBackCentred(uint32_t windowID) {
    // The published copy is enough to pick a display, and reading it does not wait for the model
    // lock.
    const OrvaneState state = port_.publishedState();
    const std::map<std::string, CentredPane> centred = CenterStage::centred(state);
    const std::optional<std::string> pane = StateReducer::paneID(windowID, state);
    const CentredPane* chosen = nullptr;
    // Floating entries are passed over. The first tiled entry is kept as a fallback, and the pane
    // holding the window replaces it and ends the search. With tiled panes p1 and p2 centred on
    // displays A and B, a window in p2 first selects A, then B; a window in neither leaves A. The
    // map is sorted by its key, so "first" means the lowest key.
    for (const auto& [uuid, entry] : centred) {
        if (entry.isFloating) continue;
        if (pane && entry.paneID == *pane) {
            chosen = &entry;
            break;
        }
        if (!chosen) chosen = &entry;
    }
    if (chosen) port_.uncenter(chosen->displayUUID);
}

void TabActions::confirmCloseGroup(const std::string& paneID) {
    const OrvaneState state = port_.lockedState();
    // `leaf` and `windows` point into this copy, which must therefore last until the alert has
    // been answered.
    const DisplayLayouts layouts = state.activeLayouts();
    const PaneNode* leaf = activeLeaf(layouts, paneID);
    if (!leaf) return;
    const std::vector<uint32_t>& windows = leaf->asLeaf().windowIDs;
    platform::Preferences& preferences = platform_.preferences;
    const auto skip = preferences.get(platform::Preferences::ownDomain, skipCloseGroupKey);
    // An empty pane or a single window needs no question. A stored preference that is not a
    // boolean counts as unset, so the user is still asked.
    if (windows.size() <= 1 || (skip && skip->boolean() && *skip->boolean()))
        return closeGroup(paneID);

    // Each application is named once, in tab order, while the title counts windows. Windows of A,
    // B and A give "Close all 3 windows" and the two names A and B. A window without a record is
    // counted but not named.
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
    const platform::AlertAnswer answer = platform_.ui.runModalAlertForAnswer(alert);
    if (answer.response == platform::alertFirstButtonReturn) {
        // The tick is saved only together with "Close All"; after "Cancel" it is dropped and the
        // question comes again next time.
        if (answer.suppressed)
            preferences.set(platform::Preferences::ownDomain, skipCloseGroupKey,
                            platform::PlistValue(true));
        // Only the pane's identifier is passed on. `closeGroup` reads the model again, so tabs
        // that joined or left while the alert was up are taken into account.
        return closeGroup(paneID);
    }
    // The shown tab comes from the copy made before the alert; a pane with no shown window sends
    // nothing.
    if (auto shown = leaf->shownWindowID()) (void)port_.send(commands::FocusWindow{*shown});
}

void TabActions::closeGroup(const std::string& paneID) {
    const DisplayLayouts layouts = port_.lockedState().activeLayouts();
    const PaneNode* leaf = activeLeaf(layouts, paneID);
    if (!leaf) return;
    // A list of its own, so the loop is unaffected by what each command does to the model.
    const std::vector<uint32_t> windows = leaf->asLeaf().windowIDs;
    InputTrace::shared().log([&] {
        return "close group " + paneID.substr(0, 8) + ": " + std::to_string(windows.size()) +
               " windows";
    });
    for (uint32_t window : windows) (void)port_.send(commands::CloseTab{window});
}

void TabActions::pinApp(const std::string& bundleID, const std::string& name,
                        const std::string& workspaceID) {
    (void)port_.send(commands::PinApp{bundleID, name, workspaceID, true});
    // Runs whatever the response was, so the window shows what the model holds even after a
    // refused change.
    refreshAppPinsLater();
}

void TabActions::unpinApp(const std::string& bundleID) {
    (void)port_.send(commands::UnpinApp{bundleID});
    refreshAppPinsLater();
}

void TabActions::refreshAppPinsLater() {
    std::weak_ptr<TabActions> weak = weak_from_this();
    // Pin changes can come from the App Pins window's own callbacks, and posting lets that call
    // return before the window is refreshed. Its controller is looked up on that later turn, so a
    // missing one is simply skipped.
    platform_.runtime.mainQueue().async([weak] {
        auto self = weak.lock();
        if (self && self->appPins_) self->appPins_->refresh();
    });
}

}  // namespace orvane
