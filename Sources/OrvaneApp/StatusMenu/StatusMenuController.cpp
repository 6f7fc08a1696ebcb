/*
 * Keeps a status item whose menu is rebuilt from a copy of the model each time it is about to
 * open, and turns chosen items into commands for the daemon or calls to other windows. Display
 * reads the published copy, which needs no model lock, while the workspace actions read the locked
 * state at the moment of the click. Commands and pause or quit act directly; most items that open
 * a window are put off to the next main-queue turn. Optional services are looked up when an item
 * runs, so they may be connected after construction.
 */
#include "StatusMenu/StatusMenuController.h"

#include "AppServices.h"
#include "Input/KeyboardBindings.h"
#include "Menus/StatusMenuText.h"
#include "Shortcuts/ShortcutPreferences.h"
#include "StatusMenu/LayoutsMenu.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

using platform::MenuItem;

/// Above the status-bar level, so that the prompt is not hidden behind managed windows.
constexpr int promptLevel = 27;

MenuItem titled(std::string title) {
    MenuItem item;
    item.title = std::move(title);
    return item;
}

// An empty list is answered with none, as `back()` on an empty vector is undefined. Callers read
// the last entry as the workspace just created.
std::optional<std::string> lastWorkspaceID(const OrvaneState& state) {
    if (state.workspaces.empty()) return std::nullopt;
    return state.workspaces.back().id;
}

}  // namespace

// `services` and `platform` are held by reference, not copied, so a service connected after
// construction is seen at the next use.
StatusMenuController::StatusMenuController(StatusMenuPort port, platform::Platform& platform,
                                           std::shared_ptr<AppServices> appServices,
                                           MenuServices& services)
    : port_(std::move(port)),
      platform_(platform),
      appServices_(std::move(appServices)),
      services_(services) {}

// With active id "2" and a workspace "2" named "Mail" the title is "2 · Mail". If no workspace in
// the state has that id, the loop falls through and the title is "2 · 2".
std::string StatusMenuController::menuBarTitle(const OrvaneState& state) {
    for (const auto& workspace : state.workspaces) {
        if (workspace.id == state.activeWorkspaceID)
            return state.activeWorkspaceID + " \u00B7 " + workspace.name;
    }
    return state.activeWorkspaceID + " \u00B7 " + state.activeWorkspaceID;
}

void StatusMenuController::show(std::shared_ptr<LayoutsMenu> layouts) {
    layouts_ = std::move(layouts);
    menu_ = std::make_shared<platform::Menu>();
    // This object owns `menu_`, and the menu owns the callback. A strong pointer in the callback
    // would form a cycle and neither would be freed.
    std::weak_ptr<StatusMenuController> weak = weak_from_this();
    // The tray asks for the menu at every opening; it is built from the model then.
    menu_->needsUpdate = [weak](platform::Menu& menu) {
        if (auto self = weak.lock()) self->fill(menu);
    };
    platform::StatusItem item;
    item.title = menuBarTitle(port_.publishedState());
    item.accessibilityLabel = "Tindra";
    item.toolTip = "Tindra";
    item.variableLength = true;
    item.menu = menu_;
    platform_.ui.showStatusItem(std::move(item));
    updateTitle();
}

// Without a menu, that is before `show` or when headless, there is no title to set and the call
// does nothing.
void StatusMenuController::updateTitle() {
    // The published copy: a long model command holding the lock must not hold up the title.
    if (menu_) platform_.ui.setStatusTitle(menuBarTitle(port_.publishedState()));
}

// The answer is dropped on purpose: a refused command shows no alert from here. Callers that
// depend on the outcome read the state again.
void StatusMenuController::run(OrvaneCommand command) {
    (void)port_.send(std::move(command));
}

// Choosing the item just queues `body`. The object is looked up weakly at the click and again when
// the task runs, since it may be gone by then. `body` is copied into each task because the same
// item action may be called more than once. The runtime is captured by reference, which holds as
// long as the platform outlives the menu.
std::function<void(const MenuItem&)> StatusMenuController::later(
    std::function<void(StatusMenuController&)> body) {
    std::weak_ptr<StatusMenuController> weak = weak_from_this();
    return [weak, &runtime = platform_.runtime, body = std::move(body)](const MenuItem&) {
        if (!weak.lock()) return;
        runtime.mainQueue().async([weak, body] {
            if (auto self = weak.lock()) body(*self);
        });
    };
}

// Safe to call repeatedly on the same menu: without the clearing first, each opening would append
// a second set of items. All workspace items, the check mark and the count come from one state
// copy, so they agree with each other.
void StatusMenuController::fill(platform::Menu& menu) {
    menu.removeAllItems();
    // The published copy, never the model lock: opening the menu while a long command or a
    // history commit holds the lock would freeze every main-thread task until it ends.
    const OrvaneState state = port_.publishedState();
    const bool trusted = port_.accessibilityTrusted();
    const ShortcutPreferences& shortcuts = appServices_->shortcutPreferences();
    std::weak_ptr<StatusMenuController> weak = weak_from_this();

    for (const auto& workspace : state.workspaces) {
        MenuItem item = titled(workspace.id + " \u00B7 " + workspace.name);
        shortcuts.configure(item, KeyboardBindings::Action::workspaces, workspace.id);
        if (workspace.id == state.activeWorkspaceID) item.state = MenuItem::State::on;
        // The identifier rides on the item and is read from `sender` at the click, so the same
        // action body serves all workspaces and needs no index into a list that may have changed.
        item.representedObject = workspace.id;
        item.action = [weak](const MenuItem& sender) {
            auto self = weak.lock();
            if (!self) return;
            if (const std::string* identifier = sender.representedString())
                self->run(commands::SwitchWorkspace{*identifier});
        };
        menu.add(std::move(item));
    }
    addWorkspaceManagementItems(menu, state.workspaces.size());
    // Each opening adds a new "Layouts" submenu and so starts a new background read; answers meant
    // for the previous submenu are dropped by their mark.
    if (layouts_) layouts_->addLayoutsItem(menu);
    menu.add(MenuItem::separator());

    MenuItem tidy = titled("Tidy & Arrange All Windows");
    shortcuts.configure(tidy, KeyboardBindings::Action::tidy, std::nullopt);
    tidy.toolTip =
        "Arrange the workspace shown on each connected display, including frozen displays.";
    tidy.action = [weak](const MenuItem&) {
        if (auto self = weak.lock()) self->run(commands::TidyAllDisplays{});
    };
    menu.add(std::move(tidy));

    MenuItem overview = titled("Show Overview");
    shortcuts.configure(overview, KeyboardBindings::Action::overview, std::nullopt);
    // Deferred with `later`, so the Overview is not toggled while the menu is still tracking. The
    // same holds for the palette, pins and settings items below.
    overview.action = later([](StatusMenuController& self) { self.toggleOverview(); });
    menu.add(std::move(overview));

    const auto trigger =
        platform_.preferences.get(platform::Preferences::ownDomain, "voiceTrigger");
    // `raw` points into the value held by `trigger`, which must therefore stay in scope until the
    // title is built. A missing preference and one that is not a string both end as none.
    const std::string* raw = trigger ? trigger->string() : nullptr;
    MenuItem palette =
        titled("Command Palette\u2026" +
               StatusMenuText::talkKeySuffix(raw ? std::optional(*raw) : std::nullopt));
    palette.action = later([](StatusMenuController& self) {
        if (self.services_.showPalette) self.services_.showPalette();
    });
    menu.add(std::move(palette));

    MenuItem pins = titled("App Pins\u2026");
    pins.action = later([](StatusMenuController& self) {
        self.hideOverviewFirst();
        if (self.services_.showAppPins) self.services_.showAppPins();
    });
    menu.add(std::move(pins));

    // Asked at each opening, so the item appears only while an undo point is held. The first test
    // is needed because calling an empty `std::function` throws. The action tests `undoVoice`
    // separately, as the two are connected independently.
    if (services_.holdsVoiceUndo && services_.holdsVoiceUndo()) {
        MenuItem undo = titled("Undo Last Voice Command");
        undo.action = [weak](const MenuItem&) {
            auto self = weak.lock();
            if (self && self->services_.undoVoice) self->services_.undoVoice();
        };
        menu.add(std::move(undo));
    }
    menu.add(MenuItem::separator());

    if (!trusted) {
        MenuItem restore = titled("Restore Accessibility Access\u2026");
        restore.symbolName = "exclamationmark.triangle.fill";
        restore.action = later([](StatusMenuController& self) {
            self.hideOverviewFirst();
            // Opens settings at a named section, unlike the ordinary settings item below, which
            // passes none and leaves the section as it was.
            if (self.services_.showSettings) self.services_.showSettings("general");
        });
        menu.add(std::move(restore));
    }
    MenuItem settings = titled("Settings\u2026");
    settings.keyEquivalent = ",";
    settings.action = later([](StatusMenuController& self) {
        self.hideOverviewFirst();
        if (self.services_.showSettings) self.services_.showSettings(std::nullopt);
    });
    menu.add(std::move(settings));
    // No "Check for Updates…": this build has no software-update framework.
    menu.add(MenuItem::separator());

    MenuItem pause = titled("Pause Tindra");
    pause.symbolName = "pause.circle";
    pause.toolTip = StatusMenuText::pauseToolTip;
    pause.action = [weak](const MenuItem&) {
        if (auto self = weak.lock()) self->port_.pause();
    };
    menu.add(std::move(pause));

    MenuItem quit = titled("Quit Tindra");
    quit.keyEquivalent = "q";
    quit.action = [weak](const MenuItem&) {
        if (auto self = weak.lock()) self->port_.quit();
    };
    menu.add(std::move(quit));
}

// `workspaceCount` comes from the copy the menu was built from. It decides whether deletion is
// offered, while the actions themselves work on the state at the click.
void StatusMenuController::addWorkspaceManagementItems(platform::Menu& menu,
                                                       std::size_t workspaceCount) {
    std::weak_ptr<StatusMenuController> weak = weak_from_this();
    // Wraps a member function as an item action that runs at the click, in contrast to `later`.
    // The object is held weakly because the menu can outlast it.
    auto now = [weak](void (StatusMenuController::*body)()) {
        return [weak, body](const MenuItem&) {
            if (auto self = weak.lock()) ((*self).*body)();
        };
    };
    auto submenu = std::make_shared<platform::Menu>();
    MenuItem create;
    create.title = "New Workspace";
    create.action = now(&StatusMenuController::createAndSwitchToNewWorkspace);
    submenu->add(std::move(create));
    MenuItem rename;
    rename.title = "Rename Current Workspace\u2026";
    rename.action = now(&StatusMenuController::renameCurrentWorkspace);
    submenu->add(std::move(rename));
    // Without an action the item shows disabled: the last workspace cannot be deleted.
    MenuItem remove;
    remove.title = "Delete Current Workspace";
    // With a count of 2 the item is live; with 1 or 0 it gets no action.
    if (workspaceCount >= 2) remove.action = now(&StatusMenuController::deleteCurrentWorkspace);
    submenu->add(std::move(remove));

    MenuItem workspaces;
    workspaces.title = "Workspaces";
    workspaces.submenu = std::move(submenu);
    menu.add(std::move(workspaces));
}

// The state is read twice on purpose: the first read gives the count for the name, and the second,
// after the create command, is needed to see the added workspace. If the creation was refused, the
// last existing workspace becomes the active one.
void StatusMenuController::createAndSwitchToNewWorkspace() {
    run(commands::CreateWorkspace{
        StatusMenuText::newWorkspaceName(port_.lockedState().workspaces.size())});
    // The last workspace of the list, whatever the creation answered.
    if (auto last = lastWorkspaceID(port_.lockedState())) run(commands::SwitchWorkspace{*last});
}

// Follows the same create-then-read order as `createAndSwitchToNewWorkspace`, but sends the window
// there and leaves the active workspace alone. After a refused creation the window goes to the
// last existing workspace.
void StatusMenuController::moveWindowToNewWorkspace(uint32_t windowID) {
    run(commands::CreateWorkspace{
        StatusMenuText::newWorkspaceName(port_.lockedState().workspaces.size())});
    if (auto last = lastWorkspaceID(port_.lockedState()))
        run(commands::MoveWindow{windowID, *last});
    // Reloaded in either case, even when the list was empty and no move was sent.
    port_.reloadOverview();
}

void StatusMenuController::renameCurrentWorkspace() {
    std::string active;
    std::string name;
    {
        // The block drops the state copy before the modal prompt opens. Only the identifier and
        // name are carried over, so a switch made while the prompt is up does not redirect the
        // rename to another workspace.
        const OrvaneState state = port_.lockedState();
        active = state.activeWorkspaceID;
        for (const auto& workspace : state.workspaces) {
            if (workspace.id == active) {
                name = workspace.name;
                break;
            }
        }
    }
    // If the active id matched no workspace, `name` is empty and so is the field. Cancelling or
    // entering only blanks sends no command.
    auto answer = promptForText("Rename Workspace", "New name for workspace " + active + ":", name);
    if (answer) run(commands::RenameWorkspace{active, std::move(*answer)});
}

// Takes the active workspace from the locked state at the click, which may differ from the one the
// menu showed as current. No confirmation is asked.
void StatusMenuController::deleteCurrentWorkspace() {
    run(commands::DeleteWorkspace{port_.lockedState().activeWorkspaceID});
}

// Blocks its caller until the alert is answered. "OK" is listed first and so answers
// `alertFirstButtonReturn`; any other response counts as cancelled.
std::optional<std::string> StatusMenuController::promptForText(const std::string& title,
                                                               const std::string& message,
                                                               const std::string& initial) {
    platform::Alert alert;
    alert.messageText = title;
    alert.informativeText = message;
    alert.buttons = {"OK", "Cancel"};
    alert.textField = initial;
    alert.windowLevel = promptLevel;
    alert.activateFirst = true;
    const platform::AlertAnswer answer = platform_.ui.runModalAlertForAnswer(alert);
    if (answer.response != platform::alertFirstButtonReturn) return std::nullopt;
    // Trimming comes before the empty test, so "  Mail " gives "Mail" and a field of three spaces
    // gives none, just like "Cancel".
    std::string text = UnicodeText::trimmingWhitespace(answer.text);
    if (text.empty()) return std::nullopt;
    return text;
}

void StatusMenuController::toggleOverview() {
    if (services_.toggleOverview) services_.toggleOverview();
}

// All three parts are tested because each may be unconnected. Asking for visibility first means an
// Overview that is not up gets no hide call.
void StatusMenuController::hideOverviewFirst() {
    if (services_.overviewIsVisible && services_.overviewIsVisible() && services_.hideOverview)
        services_.hideOverview();
}

void StatusMenuController::showVoiceWords() {
    hideOverviewFirst();
    if (services_.showVoiceWords) services_.showVoiceWords();
}

}  // namespace orvane
