/*
 * Offers creating, renaming and deleting workspaces from the menu, and moving a window to a fresh
 * workspace. Menu actions hold the controller weakly and end in runMenuCommand, which carries the
 * change to the model. Because lockedState returns a copy, a method that needs the result of a
 * command reads the state again after it.
 */
#include "Daemon/OrvaneDaemonController.h"
#include "Daemon/OverviewSurface.h"
#include "Menus/StatusMenuText.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

using platform::MenuItem;

/// Above the status-bar level, so that the prompt is not hidden behind managed windows.
constexpr int promptLevel = 27;

// The empty case is split off because back() on an empty vector is undefined.
std::optional<std::string> lastWorkspaceID(const OrvaneState& state) {
    if (state.workspaces.empty()) return std::nullopt;
    return state.workspaces.back().id;
}

}  // namespace

void OrvaneDaemonController::addWorkspaceManagementItems(platform::Menu& menu,
                                                         std::size_t workspaceCount) {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Turns a member function into a menu action: the method pointer is stored next to the weak
    // reference and applied once the lock succeeds. A menu still open after the controller has
    // gone then does nothing.
    auto now = [weak](void (OrvaneDaemonController::*body)()) {
        return [weak, body](const MenuItem&) {
            if (auto controller = weak.lock()) ((*controller).*body)();
        };
    };
    auto submenu = std::make_shared<platform::Menu>();
    MenuItem create;
    create.title = "New Workspace";
    create.action = now(&OrvaneDaemonController::createAndSwitchToNewWorkspace);
    submenu->add(std::move(create));
    MenuItem rename;
    rename.title = "Rename Current Workspace\u2026";
    rename.action = now(&OrvaneDaemonController::menuRenameWorkspace);
    submenu->add(std::move(rename));
    // Without an action the item shows disabled: the last workspace cannot be deleted.
    MenuItem remove;
    remove.title = "Delete Current Workspace";
    if (workspaceCount >= 2) remove.action = now(&OrvaneDaemonController::menuDeleteWorkspace);
    submenu->add(std::move(remove));

    MenuItem workspaces;
    workspaces.title = "Workspaces";
    workspaces.submenu = std::move(submenu);
    menu.add(std::move(workspaces));
}

// With three workspaces the name is made from the count 3; the second lockedState call then sees
// the list after the creation, and its last entry becomes the target of the switch.
void OrvaneDaemonController::createAndSwitchToNewWorkspace() {
    runMenuCommand(commands::CreateWorkspace{
        StatusMenuText::newWorkspaceName(lockedState().workspaces.size())});
    // The last workspace of the list, whatever the creation answered.
    if (auto last = lastWorkspaceID(lockedState()))
        runMenuCommand(commands::SwitchWorkspace{*last});
}

void OrvaneDaemonController::moveWindowToNewWorkspace(uint32_t windowID) {
    runMenuCommand(commands::CreateWorkspace{
        StatusMenuText::newWorkspaceName(lockedState().workspaces.size())});
    if (auto last = lastWorkspaceID(lockedState()))
        runMenuCommand(commands::MoveWindow{windowID, *last});
    // Read a third time so that the overview shows the window where the move left it.
    if (overview_) overview_->reload(lockedState(), false);
}

// The id is taken before the prompt opens and used after it closes, so the rename goes to the
// workspace named in the message even if another becomes active meanwhile. The inner block frees
// the copied state before the modal wait.
void OrvaneDaemonController::menuRenameWorkspace() {
    std::string active;
    std::string name;
    {
        const OrvaneState state = lockedState();
        active = state.activeWorkspaceID;
        for (const auto& workspace : state.workspaces) {
            if (workspace.id == active) {
                name = workspace.name;
                break;
            }
        }
    }
    auto answer = promptForText("Rename Workspace", "New name for workspace " + active + ":", name);
    if (answer) runMenuCommand(commands::RenameWorkspace{active, std::move(*answer)});
}

void OrvaneDaemonController::menuDeleteWorkspace() {
    runMenuCommand(commands::DeleteWorkspace{lockedState().activeWorkspaceID});
}

// Blocks until the alert is answered. Cancel and a text of nothing but whitespace both give
// nullopt, so callers treat them alike: "  Mail " comes back as "Mail", while "   " changes
// nothing.
std::optional<std::string> OrvaneDaemonController::promptForText(const std::string& title,
                                                                 const std::string& message,
                                                                 const std::string& initial) {
    platform::Alert alert;
    alert.messageText = title;
    alert.informativeText = message;
    alert.buttons = {"OK", "Cancel"};
    alert.textField = initial;
    alert.windowLevel = promptLevel;
    alert.activateFirst = true;
    const platform::AlertAnswer answer = services_.platform.ui.runModalAlertForAnswer(alert);
    if (answer.response != platform::alertFirstButtonReturn) return std::nullopt;
    std::string text = UnicodeText::trimmingWhitespace(answer.text);
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace orvane
