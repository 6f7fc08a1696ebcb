/*
 * Holds the fixed table of shortcuts, tying each action's own title to spoken phrases, a short
 * title and a symbol name. Titles come from the action types, so renaming an action there carries
 * over here.
 */
#include "Assistants/OrvaneShortcuts.h"

#include "Assistants/ListWorkspacesIntent.h"
#include "Assistants/LoadWorkspaceIntent.h"
#include "Assistants/SaveWorkspaceIntent.h"
#include "Assistants/SwitchWorkspaceIntent.h"

namespace orvane {

const std::vector<AppShortcut>& OrvaneShortcuts::appShortcuts() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference. The application-name placeholder stays unreplaced in the phrases.
    static const std::vector<AppShortcut> shortcuts{
        {ListWorkspacesIntent::title,
         {"List my workspaces in ${applicationName}", "Show ${applicationName} workspaces"},
         "List Workspaces",
         "rectangle.3.group"},
        {SwitchWorkspaceIntent::title,
         {"Switch workspace in ${applicationName}"},
         "Switch Workspace",
         "arrow.left.arrow.right"},
        {SaveWorkspaceIntent::title,
         {"Save my workspace in ${applicationName}"},
         "Save Workspace",
         "square.and.arrow.down"},
        {LoadWorkspaceIntent::title,
         {"Load my workspace in ${applicationName}"},
         "Load Workspace",
         "square.and.arrow.up"},
    };
    return shortcuts;
}

}  // namespace orvane
