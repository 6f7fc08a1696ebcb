// The tools that read the desktop and work on workspaces, windows and tabs.

#include "AITools/AIToolCatalog+Groups.h"
#include "Support/UnicodeText.h"

namespace orvane::aitoolcatalog {

using namespace commands;

// Neither tool reads an argument, so their builds have no read that can fail. describe_desktop
// makes an AIToolAction itself, which build() passes on as it is; get_state makes a command, which
// build() wraps into an action.
std::vector<AITool> inspectionTools() {
    return {
        AITool{"describe_desktop",
               "The desktop at a glance: workspaces, displays, containers and their tabs (window "
               "ids, pane ids, titles), split dividers, app pins. Start here to find ids for "
               "other tools.",
               {},
               build([](const Reads&) { return AIToolAction::describeDesktop(); })},
        plainTool<GetState>("get_state",
                            "The full raw model (every field Tindra tracks). Prefer "
                            "describe_desktop unless you need raw geometry."),
    };
}

// Workspace names and ids go into the commands as the text that was read, and nothing here checks
// that they exist. Since Reads::string() also takes numbers, a client may send 2 for a workspace
// called "2". A required text that is absent or null ends the build before a command is made.
std::vector<AITool> workspaceTools() {
    return {
        AITool{"switch_workspace",
               "Switch the active workspace on every display that is not pinned.",
               {{"target", Kind::string, "Workspace id or name", required}},
               build([](const Reads& r) { return SwitchWorkspace{r.string("target")}; })},
        AITool{"swipe_workspace",
               "Switch to the next or previous workspace with the same slide animation as a "
               "four-finger swipe.",
               {{"direction", Kind::string, "next or previous", required,
                 std::vector<std::string>{"next", "previous"}}},
               build([](const Reads& r) {
                   // Lowercasing lets "Next" and "NEXT" count as "next". The comparison decides a
                   // plain yes or no, so any other text gives false rather than an error.
                   bool forward = UnicodeText::lowercased(r.string("direction")) == "next";
                   return SwipeWorkspace{forward, false};
               })},
        AITool{"create_workspace",
               "Create a new named workspace.",
               {{"name", Kind::string, "Workspace name", required}},
               build([](const Reads& r) { return CreateWorkspace{r.string("name")}; })},
        AITool{"rename_workspace",
               "Rename a workspace.",
               {{"target", Kind::string, "Workspace id or name", required},
                {"new_name", Kind::string, "New name", required}},
               build([](const Reads& r) {
                   // Both reads sit in one braced list, which C++ evaluates from left to right.
                   // When both are missing, the client is told about `target`; with parentheses
                   // the order would not be fixed.
                   return RenameWorkspace{r.string("target"), r.string("new_name")};
               })},
        AITool{"delete_workspace",
               "Delete a workspace; its windows move to the first workspace.",
               {{"target", Kind::string, "Workspace id or name", required}},
               build([](const Reads& r) { return DeleteWorkspace{r.string("target")}; })},
        AITool{"save_workspace",
               "Save every workspace, display layout and window as a named snapshot.",
               {{"name", Kind::string, "Snapshot name", required},
                {"launch_missing_apps", Kind::boolean,
                 "Launch apps that are not running when the snapshot is loaded (default true)",
                 optional}},
               build([](const Reads& r) {
                   // The fallback has to agree with the default named in the parameter's
                   // description, since that text is all the client sees. An absent or null flag
                   // gives true, and 0 or false gives false.
                   return SaveWorkspace{r.string("name"), r.boolean("launch_missing_apps", true)};
               })},
        AITool{"load_workspace",
               "Restore a saved snapshot onto the live windows.",
               {{"name", Kind::string, "Snapshot name", required}},
               build([](const Reads& r) { return LoadWorkspace{r.string("name")}; })},
        plainTool<ListSavedWorkspaces>("list_saved_workspaces", "List saved snapshots."),
    };
}

// Every tool here names its window through Reads::windowID(), so 123, 123.0 and "123" all reach
// the same command, while -1 or a word ends the build with "window_id must be a window id". The
// schema says integer, yet the text form is accepted as well.
std::vector<AITool> windowTools() {
    return {
        AITool{"focus_window",
               "Bring a window to the front, switching to its workspace and selecting its tab "
               "if needed.",
               {{"window_id", Kind::integer, "Window id", required}},
               build([](const Reads& r) { return FocusWindow{r.windowID("window_id")}; })},
        AITool{"move_window",
               "Move a window to another workspace.",
               {{"window_id", Kind::integer, "Window id", required},
                {"workspace", Kind::string, "Workspace id or name", required}},
               build([](const Reads& r) {
                   // The window id is read first, so its failure is the one reported when the
                   // workspace is missing too.
                   return MoveWindow{r.windowID("window_id"), r.string("workspace")};
               })},
        AITool{"pin_window",
               "Show a window on every workspace (or stop doing so).",
               {{"window_id", Kind::integer, "Window id", required},
                {"pinned", Kind::boolean, "Pin state", required}},
               build([](const Reads& r) {
                   // boolean() has no failure, so a missing `pinned` pins the window; unpinning
                   // takes an explicit false or 0.
                   return PinWindow{r.windowID("window_id"), r.boolean("pinned", true)};
               })},
        AITool{"restore_minimized",
               "Bring a minimized tab back into its container.",
               {{"window_id", Kind::integer, "Window id", required}},
               build([](const Reads& r) { return RestoreMinimized{r.windowID("window_id")}; })},
        AITool{"close_tab",
               "Close a window (its app may ask to save first).",
               {{"window_id", Kind::integer, "Window id", required}},
               build([](const Reads& r) { return CloseTab{r.windowID("window_id")}; })},
    };
}

// These tools name containers by pane id, which is text, and windows by number. Indexes and deltas
// pass through as signed 64-bit values: nothing here compares them with the number of tabs, so
// that is left to whoever carries out the command.
std::vector<AITool> tabTools() {
    return {
        AITool{"tile_window",
               "Split the target window's container and put another window beside it.",
               {{"window_id", Kind::integer, "Window to place", required},
                {"target_window_id", Kind::integer, "Window to split next to", required},
                {"axis", Kind::string, "horizontal (side by side) or vertical (stacked)", optional,
                 std::vector<std::string>{"horizontal", "vertical"}}},
               build([](const Reads& r) {
                   // The axis is read first and never fails.
                   auto axisText = r.optionalString("axis");
                   // Tiling side by side is the default: an absent axis, null or any text but
                   // "vertical" in some letter case gives horizontal. "Vertical" gives vertical.
                   SplitAxis axis = axisText && UnicodeText::lowercased(*axisText) == "vertical"
                                        ? SplitAxis::vertical
                                        : SplitAxis::horizontal;
                   // The window to place comes first and the one to split next to second. Both are
                   // plain uint32_t values, so swapping them would still compile and would move
                   // the wrong window.
                   return TileWindow{r.windowID("window_id"), r.windowID("target_window_id"), axis};
               })},
        AITool{"split_pane_with_window",
               "Split a container and put a window in a new container on one edge of it.",
               {{"window_id", Kind::integer, "Window to place", required},
                {"target_pane_id", Kind::string, "Container (pane id) to split", required},
                {"edge", Kind::string, "Edge for the new container", required,
                 std::vector<std::string>(splitEdgeRawValues.begin(), splitEdgeRawValues.end())}},
               build([](const Reads& r) {
                   // Separate statements fix the order of the reads: window, pane, then edge. The
                   // first one that fails decides the message, and the later ones are not run.
                   uint32_t windowID = r.windowID("window_id");
                   std::string paneID = r.string("target_pane_id");
                   // Raw values are matched after lowercasing, so the letter case of the client's
                   // text does not matter. The allowed list shown to the client is built from
                   // splitEdgeRawValues, which keeps the schema in step with the enum's raw
                   // values.
                   auto edge =
                       enumFromRawValue<SplitEdge>(UnicodeText::lowercased(r.string("edge")));
                   // A thrown AIToolError is caught in build() and returned as its failure, the
                   // same route a failed read takes. An error of another type would pass through
                   // that catch.
                   if (!edge) throw AIToolError{"edge has an unknown value"};
                   // `edge` is dereferenced only after the check above; `paneID` is moved because
                   // this is its last use.
                   return SplitPaneWithWindow{windowID, std::move(paneID), *edge};
               })},
        AITool{"tab_window",
               "Add a window as a tab in another window's container.",
               {{"window_id", Kind::integer, "Window to add", required},
                {"target_window_id", Kind::integer, "Window whose container it joins", required}},
               build([](const Reads& r) {
                   // Joining window first, then the window whose container it joins; both have the
                   // same type, so only the order tells them apart.
                   return TabWindow{r.windowID("window_id"), r.windowID("target_window_id")};
               })},
        AITool{
            "move_tab_to_pane",
            "Move a tab into another container.",
            {{"window_id", Kind::integer, "Tab's window id", required},
             {"target_pane_id", Kind::string, "Destination container (pane id)", required},
             {"insert_index", Kind::integer, "Position among its tabs (default: end)", optional}},
            build([](const Reads& r) {
                // No index means the end, as the description says. The optional is handed on as
                // none rather than replaced by a number, because the tab count is not known here.
                // An index sent as text, such as "2", also reads as none.
                return MoveTabToPane{r.windowID("window_id"), r.string("target_pane_id"),
                                     r.optionalInteger("insert_index")};
            })},
        AITool{"move_tab_to_display",
               "Move a tab to another display's active container.",
               {{"window_id", Kind::integer, "Tab's window id", required},
                {"display_uuid", Kind::string, "Destination display uuid", required}},
               build([](const Reads& r) {
                   return MoveTabToDisplay{r.windowID("window_id"), r.string("display_uuid")};
               })},
        AITool{"select_tab",
               "Show a container's tab by position.",
               {{"pane_id", Kind::string, "Container (pane id)", required},
                {"index", Kind::integer, "0-based tab position", required}},
               build([](const Reads& r) {
                   // The position starts at 0, so index 1 asks for the second tab. A fraction is
                   // cut, so 1.9 also gives 1, and text is refused with "index must be an
                   // integer".
                   return SelectTab{r.string("pane_id"), r.integer("index")};
               })},
        AITool{"cycle_tab",
               "Show the next (delta 1) or previous (delta -1) tab of a container.",
               {{"pane_id", Kind::string, "Container (pane id)", required},
                {"delta", Kind::integer, "Steps, negative to go back", required}},
               build([](const Reads& r) {
                   // The delta keeps its sign and size: -1 goes back one tab, and 3 is passed on
                   // as 3.
                   return CycleTab{r.string("pane_id"), r.integer("delta")};
               })},
        AITool{"reorder_tab",
               "Move a tab to another position in its container.",
               {{"pane_id", Kind::string, "Container (pane id)", required},
                {"from_index", Kind::integer, "Current position", required},
                {"to_index", Kind::integer, "New position", required}},
               build([](const Reads& r) {
                   // From comes before to, in the order of the schema. Both are required, so a
                   // missing one fails instead of falling back to an end of the tab row.
                   return ReorderTab{r.string("pane_id"), r.integer("from_index"),
                                     r.integer("to_index")};
               })},
    };
}

}  // namespace orvane::aitoolcatalog
