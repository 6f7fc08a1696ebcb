/*
 * Builds the context menu of one tab and turns the chosen item into a call to one of the on…
 * callbacks. Each actionable item carries its data in representedObject, and its action passes the
 * item itself back to a handler, which unpacks the data and ignores an item whose data has the
 * wrong type. Workspaces, app and stage are read while the menu is built, so an open menu shows
 * and acts on the state of that moment.
 */
#include "TabBars/TabContextMenu.h"

namespace orvane {

namespace {

// Workspace "2" named "Mail" gives "2 · Mail".
std::string workspaceTitle(const TabContextMenu::WorkspaceItem& workspace) {
    return workspace.id + " \u00B7 " + workspace.name;
}

/// The tab menu's items say themselves whether they can be chosen (the window's own
/// workspace is checked and disabled, yet has an action).
std::shared_ptr<platform::Menu> explicitlyEnabled(std::string title = {}) {
    auto menu = std::make_shared<platform::Menu>(std::move(title));
    menu->autoenablesItems = false;
    return menu;
}

}  // namespace

// Pairs a handler with the data it needs. The type put into object must be the very type the
// handler casts to, or choosing the item does nothing; the compiler does not check this.
platform::MenuItem TabContextMenu::item(std::string title,
                                        void (TabContextMenu::*action)(const platform::MenuItem&),
                                        std::any object) {
    platform::MenuItem entry;
    entry.title = std::move(title);
    entry.representedObject = std::move(object);
    // A weak pointer, so a menu that outlives this object turns inert instead of calling into
    // freed memory.
    std::weak_ptr<TabContextMenu> weak = weak_from_this();
    entry.action = [weak, action](const platform::MenuItem& sender) {
        if (auto self = weak.lock()) ((*self).*action)(sender);
    };
    return entry;
}

// For items whose work does not fit a shared handler: the closure travels as an Action in
// representedObject and runAction calls it.
platform::MenuItem TabContextMenu::actionItem(std::string title, std::string symbol,
                                              std::function<void()> run) {
    platform::MenuItem entry =
        item(std::move(title), &TabContextMenu::runAction, Action{std::move(run)});
    entry.symbolName = std::move(symbol);
    return entry;
}

std::shared_ptr<platform::Menu> TabContextMenu::menu(uint32_t windowID) {
    auto menu = explicitlyEnabled();
    // Read once, so the move and pin submenus list the same workspaces.
    const Workspaces spaces = workspaces();

    auto move = explicitlyEnabled("Move to Workspace");
    for (const auto& workspace : spaces.all) {
        platform::MenuItem entry = item(workspaceTitle(workspace), &TabContextMenu::moveTo,
                                        MoveTarget{windowID, workspace.id});
        // With workspaces 1, 2 and 3 and active ID 2, only 2 is checked and cannot be chosen; the
        // rest stay enabled.
        if (workspace.id == spaces.activeID) {
            entry.state = platform::MenuItem::State::on;
            entry.enabled = false;
        }
        move->add(std::move(entry));
    }
    move->add(platform::MenuItem::separator());
    // No workspace ID is set, as moveToNew reads only the window ID.
    move->add(
        item("New Workspace", &TabContextMenu::moveToNew, MoveTarget{windowID, std::nullopt}));
    // This entry only opens the submenu, so it gets no action of its own.
    platform::MenuItem moveItem;
    moveItem.title = "Move to Workspace";
    moveItem.submenu = move;
    menu->add(std::move(moveItem));

    // Without a known app there is nothing to pin, and the submenu is left out.
    if (auto app = appOf(windowID)) menu->add(pinItem(*app, spaces));
    menu->add(platform::MenuItem::separator());
    if (auto stage = stageOf(windowID)) addStageItems(*menu, windowID, *stage);
    menu->add(platform::MenuItem::separator());
    menu->add(item("Close Tab", &TabContextMenu::close, MoveTarget{windowID, std::nullopt}));
    return menu;
}

// The pinned workspace is checked but, unlike the active one in the move submenu, stays enabled.
// For an app without a pin no entry is checked, "Unpin" is missing and the outline pin symbol is
// used.
platform::MenuItem TabContextMenu::pinItem(const AppInfo& app, const Workspaces& spaces) {
    auto pins = explicitlyEnabled();
    for (const auto& workspace : spaces.all) {
        platform::MenuItem entry =
            item(workspaceTitle(workspace), &TabContextMenu::pinTo, PinTarget{app, workspace.id});
        if (app.pinnedWorkspaceID == workspace.id) entry.state = platform::MenuItem::State::on;
        pins->add(std::move(entry));
    }
    pins->add(platform::MenuItem::separator());
    if (app.pinnedWorkspaceID)
        pins->add(item("Unpin " + app.name, &TabContextMenu::unpin, PinTarget{app, std::nullopt}));
    // The empty object is fine because managePins does not look at its sender.
    pins->add(item("Manage App Pins\u2026", &TabContextMenu::managePins, std::any()));
    platform::MenuItem entry;
    entry.title = "Keep " + app.name + " on Workspace";
    entry.symbolName = app.pinnedWorkspaceID ? "pin.fill" : "pin";
    entry.submenu = pins;
    return entry;
}

// A window in a floating container gets items for putting floats away or returning to the tiles;
// any other window gets items for centring and floating. Items naming the app need appOf to find
// one.
void TabContextMenu::addStageItems(platform::Menu& menu, uint32_t windowID,
                                   const StageInfo& stage) {
    std::weak_ptr<TabContextMenu> weak = weak_from_this();
    const std::optional<AppInfo> app = appOf(windowID);
    if (stage.inFloatingContainer) {
        menu.add(actionItem("Put Away Floating Apps", "eye.slash", [weak] {
            if (auto self = weak.lock()) self->onPutAwayFloating();
        }));
        // When the app floats as a whole, the offer is to stop that for the app. Otherwise, or
        // when the app is unknown, only this window goes back, followed by "Always Float" if the
        // app is known.
        if (stage.appFloats && app) {
            // The app is copied into the closure, since the local variable is gone by the time the
            // item is chosen.
            menu.add(actionItem("Stop Floating " + app->name, "rectangle.split.2x1",
                                [weak, app = *app, windowID] {
                                    if (auto self = weak.lock())
                                        self->onFloatApp(app.bundleID, app.name, false, windowID);
                                }));
        } else {
            menu.add(actionItem("Back to Tiles", "rectangle.split.2x1", [weak, windowID] {
                if (auto self = weak.lock()) self->onFloatWindow(windowID, false);
            }));
            if (app) {
                menu.add(actionItem("Always Float " + app->name, "macwindow.on.rectangle",
                                    [weak, app = *app, windowID] {
                                        if (auto self = weak.lock())
                                            self->onFloatApp(app.bundleID, app.name, true,
                                                             windowID);
                                    }));
            }
        }
        return;
    }
    // The closure keeps the value from build time, so label and effect agree: for a centred
    // container the item reads "Put Back" and calls onCentre with false.
    const bool centred = stage.containerCentred;
    menu.add(actionItem(centred ? "Put Back" : "Centre Container", "rectangle.center.inset.filled",
                        [weak, windowID, centred] {
                            if (auto self = weak.lock()) self->onCentre(windowID, !centred);
                        }));
    menu.add(actionItem("Float This Window", "macwindow", [weak, windowID] {
        if (auto self = weak.lock()) self->onFloatWindow(windowID, true);
    }));
    if (app) {
        menu.add(actionItem("Always Float " + app->name, "macwindow.on.rectangle",
                            [weak, app = *app, windowID] {
                                if (auto self = weak.lock())
                                    self->onFloatApp(app.bundleID, app.name, true, windowID);
                            }));
    }
}

// The pointer form of any_cast yields null on a type mismatch instead of throwing. A target
// without a workspace ID, as "New Workspace" and "Close Tab" carry, is ignored too.
void TabContextMenu::moveTo(const platform::MenuItem& sender) {
    auto* target = std::any_cast<MoveTarget>(&sender.representedObject);
    if (!target || !target->workspaceID) return;
    onMoveToWorkspace(target->windowID, *target->workspaceID);
}

void TabContextMenu::moveToNew(const platform::MenuItem& sender) {
    if (auto* target = std::any_cast<MoveTarget>(&sender.representedObject))
        onMoveToNewWorkspace(target->windowID);
}

void TabContextMenu::close(const platform::MenuItem& sender) {
    if (auto* target = std::any_cast<MoveTarget>(&sender.representedObject))
        onClose(target->windowID);
}

// Needs a workspace ID, unlike unpin, which passes on just the bundle ID.
void TabContextMenu::pinTo(const platform::MenuItem& sender) {
    auto* target = std::any_cast<PinTarget>(&sender.representedObject);
    if (!target || !target->workspaceID) return;
    onPinApp(target->app.bundleID, target->app.name, *target->workspaceID);
}

void TabContextMenu::unpin(const platform::MenuItem& sender) {
    if (auto* target = std::any_cast<PinTarget>(&sender.representedObject))
        onUnpinApp(target->app.bundleID);
}

void TabContextMenu::managePins(const platform::MenuItem&) {
    onManagePins();
}

void TabContextMenu::runAction(const platform::MenuItem& sender) {
    // Calling an empty std::function throws, hence the second check.
    if (auto* action = std::any_cast<Action>(&sender.representedObject))
        if (action->run) action->run();
}

}  // namespace orvane
