/*
 * Defines the commands as plain structs and joins them into the OrvaneCommand variant, the type an
 * IPCRequest carries. The members of a struct hold the data of one action, and its statics
 * describe it to generic code: caseName is the JSON key, jsonFields ties the key of each member to
 * a pointer to it, and passedThrough, where present, satisfies PassedThroughCommand. A new command
 * takes three edits that belong together: the struct, its entry in the variant and the count in
 * the static_assert. A struct left out of the variant compiles but cannot be put into a request.
 */
#pragma once

// The closed vocabulary of everything that can be asked of the window manager. Front ends
// build the case they need; socket clients send it as JSON inside a request:
// {"moveWindow":{"windowID":42,"workspaceTarget":"Dev"}}, {"ping":{}}, {"arrange":{"_0":{...}}}.
// Every case is a plain value with its case name and a table of its labelled fields, so the
// one variant coder of Codec/JSONVariant.h writes, reads and the defaulted equalities compare
// all of them. A case marked `passedThrough` is answered by the daemon controller itself:
// the reducer has no rule for it and hands the state back unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "AI/ArrangeItem.h"
#include "AI/ArrangeSpec.h"
#include "AI/Arrangement.h"
#include "Codec/JSONField.h"
#include "Codec/JSONVariant.h"
#include "Model/DisplayInfo.h"
#include "Model/DisplayMode.h"
#include "Model/Rect.h"
#include "Model/SplitAxis.h"
#include "Model/SplitEdge.h"
#include "Model/WindowRecord.h"

namespace orvane {

namespace commands {

// Being the first alternative of the variant, this is what a default-constructed OrvaneCommand
// holds, and so a default-constructed IPCRequest too. Putting another case in front changes that
// default, and the variant stays default-constructible only if the new first case is.
struct Ping {
    static constexpr std::string_view caseName = "ping";
    // The concept tests this by presence as well as by value. In a case without the member the
    // name does not resolve, which leaves PassedThroughCommand unsatisfied instead of breaking the
    // build; a value of false would have the same effect.
    static constexpr bool passedThrough = true;
    // An empty table gives an empty payload object, so the case name alone carries the request.
    static constexpr auto jsonFields() { return std::tuple{}; }
    // There are no data members to compare and statics take no part, so two values of this type
    // are equal. Between cases the variant compares the index first: Ping and GetState differ
    // although both are empty.
    bool operator==(const Ping&) const = default;
};
// Has the same shape as Ping, so on the wire only the case name tells the two apart. That is why a
// caseName must not occur twice in the vocabulary.
struct GetState {
    static constexpr std::string_view caseName = "getState";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const GetState&) const = default;
};
struct SwitchWorkspace {
    std::string target;
    static constexpr std::string_view caseName = "switchWorkspace";
    // The string is the key on the wire and the pointer is the member behind it. The two are
    // written by hand and independent: renaming the C++ member keeps the JSON as it is, while
    // editing the string changes what clients have to send. Here
    // {"switchWorkspace":{"target":"Dev"}} stands for SwitchWorkspace{"Dev"}.
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("target", &SwitchWorkspace::target)};
    }
    bool operator==(const SwitchWorkspace&) const = default;
};
struct CreateWorkspace {
    std::string name;
    static constexpr std::string_view caseName = "createWorkspace";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("name", &CreateWorkspace::name)};
    }
    bool operator==(const CreateWorkspace&) const = default;
};
// Both members are strings, so swapped arguments compile. The order is the existing workspace
// first and the new name second: RenameWorkspace{"Dev", "Code"} asks for Dev to be called Code.
struct RenameWorkspace {
    std::string target;
    std::string newName;
    static constexpr std::string_view caseName = "renameWorkspace";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("target", &RenameWorkspace::target),
                          jsonField("newName", &RenameWorkspace::newName)};
    }
    bool operator==(const RenameWorkspace&) const = default;
};
struct DeleteWorkspace {
    std::string target;
    static constexpr std::string_view caseName = "deleteWorkspace";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("target", &DeleteWorkspace::target)};
    }
    bool operator==(const DeleteWorkspace&) const = default;
};
// No constructor is declared, which keeps the struct an aggregate: MoveWindow{42, "Dev"} fills the
// members in the order they are declared. Reordering members therefore affects code that builds
// the case with braces, whereas the JSON finds its members by key.
struct MoveWindow {
    // Has the width of the window numbers that WindowMatcher uses as map keys. The initial 0 only
    // keeps the member from being indeterminate; a sender has to set the number it means.
    uint32_t windowID = 0;
    std::string workspaceTarget;
    static constexpr std::string_view caseName = "moveWindow";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &MoveWindow::windowID),
                          jsonField("workspaceTarget", &MoveWindow::workspaceTarget)};
    }
    bool operator==(const MoveWindow&) const = default;
};
// States the wanted result instead of flipping the present one, so a single case serves both
// directions and sending it twice asks for the same thing twice. The toggle commands further down
// differ in this.
struct PinWindow {
    uint32_t windowID = 0;
    bool pinned = false;
    static constexpr std::string_view caseName = "pinWindow";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &PinWindow::windowID),
                          jsonField("pinned", &PinWindow::pinned)};
    }
    bool operator==(const PinWindow&) const = default;
};
// Displays are addressed by UUID text and windows by number, which is why this case is separate
// from PinWindow although the flag is the same.
struct PinDisplay {
    std::string displayUUID;
    bool pinned = false;
    static constexpr std::string_view caseName = "pinDisplay";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displayUUID", &PinDisplay::displayUUID),
                          jsonField("pinned", &PinDisplay::pinned)};
    }
    bool operator==(const PinDisplay&) const = default;
};
struct SetDisplayMode {
    std::string displayUUID;
    // Without an initialiser a default-initialised enum member would be indeterminate; this way a
    // value built without a mode is tiled.
    DisplayMode mode = DisplayMode::tiled;
    static constexpr std::string_view caseName = "setDisplayMode";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displayUUID", &SetDisplayMode::displayUUID),
                          jsonField("mode", &SetDisplayMode::mode)};
    }
    bool operator==(const SetDisplayMode&) const = default;
};
// The window to place comes first and the one it is placed against second. Both are uint32_t, so
// TileWindow{42, 17} and TileWindow{17, 42} compile alike and ask for opposite things.
struct TileWindow {
    uint32_t windowID = 0;
    uint32_t targetWindowID = 0;
    // An axis names a direction but no side. Where the side matters, SplitPaneWithWindow carries
    // an edge instead.
    SplitAxis axis = SplitAxis::horizontal;
    static constexpr std::string_view caseName = "tileWindow";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &TileWindow::windowID),
                          jsonField("targetWindowID", &TileWindow::targetWindowID),
                          jsonField("axis", &TileWindow::axis)};
    }
    bool operator==(const TileWindow&) const = default;
};
// Takes the same two numbers in the same order as TileWindow, without an axis. The target is a
// window here, while MoveTabToPane names the pane itself.
struct TabWindow {
    uint32_t windowID = 0;
    uint32_t targetWindowID = 0;
    static constexpr std::string_view caseName = "tabWindow";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &TabWindow::windowID),
                          jsonField("targetWindowID", &TabWindow::targetWindowID)};
    }
    bool operator==(const TabWindow&) const = default;
};
struct SelectTab {
    std::string paneID;
    // An absolute position within the pane, unlike the relative step of CycleTab. The type is
    // signed and sets no range of its own.
    int64_t index = 0;
    static constexpr std::string_view caseName = "selectTab";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("paneID", &SelectTab::paneID),
                          jsonField("index", &SelectTab::index)};
    }
    bool operator==(const SelectTab&) const = default;
};
struct CycleTab {
    std::string paneID;
    // Signed so that steps in both directions fit, for example 1 and -1. The initial 0 is a step
    // of nothing.
    int64_t delta = 0;
    static constexpr std::string_view caseName = "cycleTab";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("paneID", &CycleTab::paneID),
                          jsonField("delta", &CycleTab::delta)};
    }
    bool operator==(const CycleTab&) const = default;
};
// Both positions belong to the same pane, so one paneID is enough; a move into another pane is
// MoveTabToPane. With {"paneID":"p1","fromIndex":2,"toIndex":0} the tab at index 2 is to go to
// index 0, and swapping the two numbers asks for the reverse move.
struct ReorderTab {
    std::string paneID;
    int64_t fromIndex = 0;
    int64_t toIndex = 0;
    static constexpr std::string_view caseName = "reorderTab";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("paneID", &ReorderTab::paneID),
                          jsonField("fromIndex", &ReorderTab::fromIndex),
                          jsonField("toIndex", &ReorderTab::toIndex)};
    }
    bool operator==(const ReorderTab&) const = default;
};
struct MoveTabToPane {
    uint32_t windowID = 0;
    std::string targetPaneID;
    // Optional because 0 is itself a position and could not also mean that none was given. An
    // empty optional is left out when the command is written, so MoveTabToPane{42, "p1"} becomes
    // {"moveTabToPane":{"windowID":42,"targetPaneID":"p1"}}, with no null in it.
    std::optional<int64_t> insertIndex;
    static constexpr std::string_view caseName = "moveTabToPane";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &MoveTabToPane::windowID),
                          jsonField("targetPaneID", &MoveTabToPane::targetPaneID),
                          jsonField("insertIndex", &MoveTabToPane::insertIndex)};
    }
    bool operator==(const MoveTabToPane&) const = default;
};
// The payload names a display but no pane on it, so the choice of pane is left to whoever carries
// out the command.
struct MoveTabToDisplay {
    uint32_t windowID = 0;
    std::string displayUUID;
    static constexpr std::string_view caseName = "moveTabToDisplay";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &MoveTabToDisplay::windowID),
                          jsonField("displayUUID", &MoveTabToDisplay::displayUUID)};
    }
    bool operator==(const MoveTabToDisplay&) const = default;
};
// Combines a window number with a pane identifier: the window is the thing moved, and the pane is
// the thing divided. The edge says on which side of that pane the window goes.
struct SplitPaneWithWindow {
    uint32_t windowID = 0;
    std::string targetPaneID;
    SplitEdge edge = SplitEdge::left;
    static constexpr std::string_view caseName = "splitPaneWithWindow";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &SplitPaneWithWindow::windowID),
                          jsonField("targetPaneID", &SplitPaneWithWindow::targetPaneID),
                          jsonField("edge", &SplitPaneWithWindow::edge)};
    }
    bool operator==(const SplitPaneWithWindow&) const = default;
};
struct CloseTab {
    uint32_t windowID = 0;
    static constexpr std::string_view caseName = "closeTab";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &CloseTab::windowID)};
    }
    bool operator==(const CloseTab&) const = default;
};
// Addresses a split by its own identifier and not by one of the panes beside it, despite the name
// of the command. A pane identifier has the same C++ type, so the compiler does not catch the
// mix-up.
struct ResizePane {
    std::string splitID;
    double ratio = 0;
    static constexpr std::string_view caseName = "resizePane";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("splitID", &ResizePane::splitID),
                          jsonField("ratio", &ResizePane::ratio)};
    }
    // Compares the ratio as an exact double, without tolerance: 0.5 and 0.5000001 make two
    // different commands, and a NaN ratio is not even equal to itself.
    bool operator==(const ResizePane&) const = default;
};
struct ToggleZoomPane {
    std::string displayUUID;
    // Absent means that the sender names no pane. An empty string is not the same thing: an
    // optional holding "" compares unequal to an empty optional and is written as a member, where
    // the empty optional is dropped.
    std::optional<std::string> paneID;
    static constexpr std::string_view caseName = "toggleZoomPane";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displayUUID", &ToggleZoomPane::displayUUID),
                          jsonField("paneID", &ToggleZoomPane::paneID)};
    }
    bool operator==(const ToggleZoomPane&) const = default;
};
struct ToggleCenterPane {
    std::string displayUUID;
    std::optional<std::string> paneID;
    // A single number, in contrast to the width and height of ResizeCenteredPane. It is
    // independent of paneID, so either may be given without the other, and an absent size is
    // distinct from a size of 0.
    std::optional<double> size;
    static constexpr std::string_view caseName = "toggleCenterPane";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displayUUID", &ToggleCenterPane::displayUUID),
                          jsonField("paneID", &ToggleCenterPane::paneID),
                          jsonField("size", &ToggleCenterPane::size)};
    }
    bool operator==(const ToggleCenterPane&) const = default;
};
struct ResizeCenteredPane {
    std::string displayUUID;
    double width = 0;
    double height = 0;
    static constexpr std::string_view caseName = "resizeCenteredPane";
    // Width and height go through jsonGeometryField, while other doubles, such as the ratio of
    // ResizePane and the size of ToggleCenterPane, use jsonField. The helper is chosen member by
    // member, so a line copied from another table needs a look at which of the two it uses.
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displayUUID", &ResizeCenteredPane::displayUUID),
                          jsonGeometryField("width", &ResizeCenteredPane::width),
                          jsonGeometryField("height", &ResizeCenteredPane::height)};
    }
    bool operator==(const ResizeCenteredPane&) const = default;
};
// Carries the new frame as one Rect, nested under its own key in the payload. The earlier frame is
// not part of the command.
struct HandleNativeWindowResize {
    uint32_t windowID = 0;
    Rect newFrame;
    static constexpr std::string_view caseName = "handleNativeWindowResize";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &HandleNativeWindowResize::windowID),
                          jsonField("newFrame", &HandleNativeWindowResize::newFrame)};
    }
    bool operator==(const HandleNativeWindowResize&) const = default;
};
// No display is named, so which one counts as active is settled by the receiver when it handles
// the command, not by the sender. An empty payload does not imply passedThrough: this case and
// TidyAllDisplays have neither fields nor the mark.
struct RetileActiveDisplay {
    static constexpr std::string_view caseName = "retileActiveDisplay";
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const RetileActiveDisplay&) const = default;
};
struct TidyAllDisplays {
    static constexpr std::string_view caseName = "tidyAllDisplays";
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const TidyAllDisplays&) const = default;
};
struct SaveWorkspace {
    std::string name;
    // Off unless asked for, so SaveWorkspace{"Dev"} saves without requesting launches.
    bool launchMissingApps = false;
    static constexpr std::string_view caseName = "saveWorkspace";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("name", &SaveWorkspace::name),
                          jsonField("launchMissingApps", &SaveWorkspace::launchMissingApps)};
    }
    bool operator==(const SaveWorkspace&) const = default;
};
struct LoadWorkspace {
    std::string name;
    static constexpr std::string_view caseName = "loadWorkspace";
    // Saving and loading take different routes: this case has the mark and SaveWorkspace does not,
    // so code that selects by PassedThroughCommand treats the two differently.
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("name", &LoadWorkspace::name)};
    }
    bool operator==(const LoadWorkspace&) const = default;
};
struct ListSavedWorkspaces {
    static constexpr std::string_view caseName = "listSavedWorkspaces";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const ListSavedWorkspaces&) const = default;
};
struct ListLayoutHistory {
    static constexpr std::string_view caseName = "listLayoutHistory";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const ListLayoutHistory&) const = default;
};
struct RestoreLayoutHistory {
    std::string entry;
    static constexpr std::string_view caseName = "restoreLayoutHistory";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("entry", &RestoreLayoutHistory::entry)};
    }
    bool operator==(const RestoreLayoutHistory&) const = default;
};
struct SnapshotLayoutHistory {
    std::string reason;
    static constexpr std::string_view caseName = "snapshotLayoutHistory";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("reason", &SnapshotLayoutHistory::reason)};
    }
    bool operator==(const SnapshotLayoutHistory&) const = default;
};
// Holds both lists by value, so copying the command, or the variant around it, copies every
// display and window record. Handing it on by reference or by move avoids that.
struct SyncLiveSnapshot {
    std::vector<DisplayInfo> displays;
    std::vector<WindowRecord> windows;
    static constexpr std::string_view caseName = "syncLiveSnapshot";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displays", &SyncLiveSnapshot::displays),
                          jsonField("windows", &SyncLiveSnapshot::windows)};
    }
    // Vectors compare element by element in order. The same windows listed in another order make
    // an unequal command, as does one changed record.
    bool operator==(const SyncLiveSnapshot&) const = default;
};
struct BeginTopologyChange {
    static constexpr std::string_view caseName = "beginTopologyChange";
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const BeginTopologyChange&) const = default;
};
// Closes what BeginTopologyChange opens. The opening command has no payload, so the list of
// displays travels only with this one.
struct CompleteTopologyChange {
    std::vector<DisplayInfo> displays;
    static constexpr std::string_view caseName = "completeTopologyChange";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displays", &CompleteTopologyChange::displays)};
    }
    bool operator==(const CompleteTopologyChange&) const = default;
};
// Pairs the frame that was asked for with the one the window took, so a difference between them
// can be read from one command. Both are Rects, and their order is requested first, actual second.
struct ObserveWindowSize {
    uint32_t windowID = 0;
    Rect requested;
    Rect actual;
    static constexpr std::string_view caseName = "observeWindowSize";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &ObserveWindowSize::windowID),
                          jsonField("requested", &ObserveWindowSize::requested),
                          jsonField("actual", &ObserveWindowSize::actual)};
    }
    bool operator==(const ObserveWindowSize&) const = default;
};
struct RestoreMinimized {
    uint32_t windowID = 0;
    static constexpr std::string_view caseName = "restoreMinimized";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &RestoreMinimized::windowID)};
    }
    bool operator==(const RestoreMinimized&) const = default;
};
// Has the same payload as FocusWindow, so only the case name separates the report that focus has
// moved from the request to move it: {"focusChanged":{"windowID":42}} against
// {"focusWindow":{"windowID":42}}.
struct FocusChanged {
    uint32_t windowID = 0;
    static constexpr std::string_view caseName = "focusChanged";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &FocusChanged::windowID)};
    }
    bool operator==(const FocusChanged&) const = default;
};
struct Audit {
    static constexpr std::string_view caseName = "audit";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const Audit&) const = default;
};
// The two flags are independent, so four combinations exist. Both are bools, and
// SwipeWorkspace{true, false} means forward and not tracked.
struct SwipeWorkspace {
    bool forward = false;
    bool tracked = false;
    static constexpr std::string_view caseName = "swipeWorkspace";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("forward", &SwipeWorkspace::forward),
                          jsonField("tracked", &SwipeWorkspace::tracked)};
    }
    bool operator==(const SwipeWorkspace&) const = default;
};
struct ToggleOverview {
    static constexpr std::string_view caseName = "toggleOverview";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const ToggleOverview&) const = default;
};
struct FocusWindow {
    uint32_t windowID = 0;
    static constexpr std::string_view caseName = "focusWindow";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &FocusWindow::windowID)};
    }
    bool operator==(const FocusWindow&) const = default;
};
struct CaptureScreenshot {
    std::string path;
    static constexpr std::string_view caseName = "captureScreenshot";
    static constexpr bool passedThrough = true;
    // Members that hold a file system path use jsonPathField here and in DumpSwipePreviews,
    // RecordScreen and VoiceBench. The C++ type stays a plain string, so nothing but the table
    // marks the member as a path.
    static constexpr auto jsonFields() {
        return std::tuple{jsonPathField("path", &CaptureScreenshot::path)};
    }
    bool operator==(const CaptureScreenshot&) const = default;
};
struct PreviewTabDrop {
    std::string sourcePaneID;
    // Each coordinate is optional by itself, because 0 is a valid position and cannot stand for a
    // missing one. The type also allows one without the other, so a reader has to test both.
    std::optional<double> x;
    std::optional<double> y;
    static constexpr std::string_view caseName = "previewTabDrop";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("sourcePaneID", &PreviewTabDrop::sourcePaneID),
                          jsonGeometryField("x", &PreviewTabDrop::x),
                          jsonGeometryField("y", &PreviewTabDrop::y)};
    }
    bool operator==(const PreviewTabDrop&) const = default;
};
// The order is identifier, display name, workspace, and all three are strings that can be swapped
// unnoticed. SetAppFloating starts with the same two members but has a bool in third place.
struct PinApp {
    std::string bundleID;
    std::string appName;
    std::string workspaceTarget;
    // False leaves the request at the pin itself; windows that are already open are included only
    // when the sender sets this.
    bool moveOpenWindows = false;
    static constexpr std::string_view caseName = "pinApp";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &PinApp::bundleID),
                          jsonField("appName", &PinApp::appName),
                          jsonField("workspaceTarget", &PinApp::workspaceTarget),
                          jsonField("moveOpenWindows", &PinApp::moveOpenWindows)};
    }
    bool operator==(const PinApp&) const = default;
};
// The bundle identifier alone selects the pin. The name and workspace that PinApp carries are not
// needed to take it away.
struct UnpinApp {
    std::string bundleID;
    static constexpr std::string_view caseName = "unpinApp";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &UnpinApp::bundleID)};
    }
    bool operator==(const UnpinApp&) const = default;
};
struct SetAppFloating {
    std::string bundleID;
    std::string appName;
    bool floating = false;
    static constexpr std::string_view caseName = "setAppFloating";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &SetAppFloating::bundleID),
                          jsonField("appName", &SetAppFloating::appName),
                          jsonField("floating", &SetAppFloating::floating)};
    }
    bool operator==(const SetAppFloating&) const = default;
};
// Applies to one window by number, where SetAppFloating covers an app by bundle identifier. The
// display is optional, and when absent the payload has only the window and the flag.
struct SetWindowFloating {
    uint32_t windowID = 0;
    bool floating = false;
    std::optional<std::string> displayUUID;
    static constexpr std::string_view caseName = "setWindowFloating";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("windowID", &SetWindowFloating::windowID),
                          jsonField("floating", &SetWindowFloating::floating),
                          jsonField("displayUUID", &SetWindowFloating::displayUUID)};
    }
    bool operator==(const SetWindowFloating&) const = default;
};
// Names neither window nor display, so the flag concerns the floating windows as a whole and
// cannot single one out.
struct SetFloatingPutAway {
    bool putAway = false;
    static constexpr std::string_view caseName = "setFloatingPutAway";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("putAway", &SetFloatingPutAway::putAway)};
    }
    bool operator==(const SetFloatingPutAway&) const = default;
};
struct MoveFloatingContainer {
    std::string displayUUID;
    static constexpr std::string_view caseName = "moveFloatingContainer";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("displayUUID", &MoveFloatingContainer::displayUUID)};
    }
    bool operator==(const MoveFloatingContainer&) const = default;
};
struct ExpectCentring {
    std::string bundleID;
    static constexpr std::string_view caseName = "expectCentring";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &ExpectCentring::bundleID)};
    }
    bool operator==(const ExpectCentring&) const = default;
};
// Withdraws an ExpectCentring through the same bundle identifier. No other key links the two, so
// both have to be sent with the same text.
struct CancelExpectedCentring {
    std::string bundleID;
    static constexpr std::string_view caseName = "cancelExpectedCentring";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &CancelExpectedCentring::bundleID)};
    }
    bool operator==(const CancelExpectedCentring&) const = default;
};
struct OpenCentred {
    std::string name;
    static constexpr std::string_view caseName = "openCentred";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{jsonField("name", &OpenCentred::name)}; }
    bool operator==(const OpenCentred&) const = default;
};
// Takes an app by name and is answered by the controller, whereas SetAppFloating takes a bundle
// identifier and lacks the mark. The two are not interchangeable although both end in a floating
// flag.
struct FloatApp {
    std::string name;
    bool floating = false;
    static constexpr std::string_view caseName = "floatApp";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("name", &FloatApp::name),
                          jsonField("floating", &FloatApp::floating)};
    }
    bool operator==(const FloatApp&) const = default;
};
struct ShowAppPins {
    static constexpr std::string_view caseName = "showAppPins";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const ShowAppPins&) const = default;
};
struct ShowSettings {
    static constexpr std::string_view caseName = "showSettings";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const ShowSettings&) const = default;
};
struct Arrange {
    ArrangeSpec spec;
    static constexpr std::string_view caseName = "arrange";
    static constexpr bool passedThrough = true;
    // The key "_0" labels a payload that has no name of its own. It adds one level to the JSON,
    // {"arrange":{"_0":{...}}}, and has to stay as it is for clients that send that shape;
    // OpenItem and ApplyArrangement use it too.
    static constexpr auto jsonFields() { return std::tuple{jsonField("_0", &Arrange::spec)}; }
    bool operator==(const Arrange&) const = default;
};
struct OpenItem {
    ArrangeItem item;
    static constexpr std::string_view caseName = "openItem";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{jsonField("_0", &OpenItem::item)}; }
    bool operator==(const OpenItem&) const = default;
};
// Carries a finished Arrangement where Arrange carries an ArrangeSpec. It is the one of the three
// "_0" cases without passedThrough.
struct ApplyArrangement {
    Arrangement arrangement;
    static constexpr std::string_view caseName = "applyArrangement";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("_0", &ApplyArrangement::arrangement)};
    }
    bool operator==(const ApplyArrangement&) const = default;
};
struct VoiceText {
    std::string text;
    // Has to be set explicitly: VoiceText{"..."} with the text alone is a real run.
    bool dryRun = false;
    static constexpr std::string_view caseName = "voiceText";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("text", &VoiceText::text),
                          jsonField("dryRun", &VoiceText::dryRun)};
    }
    bool operator==(const VoiceText&) const = default;
};
struct VoiceUndo {
    static constexpr std::string_view caseName = "voiceUndo";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const VoiceUndo&) const = default;
};
struct SetVoiceWord {
    std::string text;
    // A plain vector and not an optional, so an empty list and no list are the same value here.
    // Order and duplicates count in the equality: {"a","b"} differs from {"b","a"}.
    std::vector<std::string> heardAs;
    static constexpr std::string_view caseName = "setVoiceWord";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("text", &SetVoiceWord::text),
                          jsonField("heardAs", &SetVoiceWord::heardAs)};
    }
    bool operator==(const SetVoiceWord&) const = default;
};
// The text is the only key, so it has to be the text given to SetVoiceWord and not one of its
// heardAs forms.
struct RemoveVoiceWord {
    std::string text;
    static constexpr std::string_view caseName = "removeVoiceWord";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("text", &RemoveVoiceWord::text)};
    }
    bool operator==(const RemoveVoiceWord&) const = default;
};
struct ShowVoiceWords {
    static constexpr std::string_view caseName = "showVoiceWords";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const ShowVoiceWords&) const = default;
};
struct LaunchApp {
    std::string name;
    static constexpr std::string_view caseName = "launchApp";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{jsonField("name", &LaunchApp::name)}; }
    bool operator==(const LaunchApp&) const = default;
};
struct ShowPalette {
    // Absent and empty are different values: ShowPalette{} is written as {"showPalette":{}}, while
    // a query of "" is written as a member.
    std::optional<std::string> query;
    static constexpr std::string_view caseName = "showPalette";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("query", &ShowPalette::query)};
    }
    bool operator==(const ShowPalette&) const = default;
};
struct ShowAddTab {
    uint32_t targetWindowID = 0;
    static constexpr std::string_view caseName = "showAddTab";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("targetWindowID", &ShowAddTab::targetWindowID)};
    }
    bool operator==(const ShowAddTab&) const = default;
};
struct ExpectTab {
    std::string bundleID;
    uint32_t targetWindowID = 0;
    static constexpr std::string_view caseName = "expectTab";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &ExpectTab::bundleID),
                          jsonField("targetWindowID", &ExpectTab::targetWindowID)};
    }
    bool operator==(const ExpectTab&) const = default;
};
// Carries the bundle identifier but not the targetWindowID of ExpectTab. Two expectations for one
// app with different targets can therefore not be told apart by this command.
struct CancelExpectedTab {
    std::string bundleID;
    static constexpr std::string_view caseName = "cancelExpectedTab";
    static constexpr auto jsonFields() {
        return std::tuple{jsonField("bundleID", &CancelExpectedTab::bundleID)};
    }
    bool operator==(const CancelExpectedTab&) const = default;
};
struct SimulateFourFingerTap {
    static constexpr std::string_view caseName = "simulateFourFingerTap";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const SimulateFourFingerTap&) const = default;
};
struct DumpSwipePreviews {
    std::string directory;
    static constexpr std::string_view caseName = "dumpSwipePreviews";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonPathField("directory", &DumpSwipePreviews::directory)};
    }
    bool operator==(const DumpSwipePreviews&) const = default;
};
struct RecordScreen {
    std::string directory;
    // A number, unlike the UUID text by which the layout commands address a display, so the two
    // kinds of identifier cannot be exchanged.
    int64_t display = 0;
    double seconds = 0;
    static constexpr std::string_view caseName = "recordScreen";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonPathField("directory", &RecordScreen::directory),
                          jsonField("display", &RecordScreen::display),
                          jsonField("seconds", &RecordScreen::seconds)};
    }
    bool operator==(const RecordScreen&) const = default;
};
struct VoiceRecord {
    static constexpr std::string_view caseName = "voiceRecord";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() { return std::tuple{}; }
    bool operator==(const VoiceRecord&) const = default;
};
// Both members are optional, so {"voiceBench":{}} is a complete command. An absent names and an
// empty one stay distinct: the first is left out of the JSON, the second is written as an empty
// array.
struct VoiceBench {
    std::optional<std::string> directory;
    std::optional<std::vector<std::string>> names;
    static constexpr std::string_view caseName = "voiceBench";
    static constexpr bool passedThrough = true;
    static constexpr auto jsonFields() {
        return std::tuple{jsonPathField("directory", &VoiceBench::directory),
                          jsonField("names", &VoiceBench::names)};
    }
    bool operator==(const VoiceBench&) const = default;
};

}  // namespace commands

/// The case is answered by the daemon controller; the reducer has no rule for it.
template <class Command>
concept PassedThroughCommand = Command::passedThrough;

using OrvaneCommand = std::variant<
    commands::Ping, commands::GetState, commands::SwitchWorkspace, commands::CreateWorkspace,
    commands::RenameWorkspace, commands::DeleteWorkspace, commands::MoveWindow, commands::PinWindow,
    commands::PinDisplay, commands::SetDisplayMode, commands::TileWindow, commands::TabWindow,
    commands::SelectTab, commands::CycleTab, commands::ReorderTab, commands::MoveTabToPane,
    commands::MoveTabToDisplay, commands::SplitPaneWithWindow, commands::CloseTab,
    commands::ResizePane, commands::ToggleZoomPane, commands::ToggleCenterPane,
    commands::ResizeCenteredPane, commands::HandleNativeWindowResize, commands::RetileActiveDisplay,
    commands::TidyAllDisplays, commands::SaveWorkspace, commands::LoadWorkspace,
    commands::ListSavedWorkspaces, commands::ListLayoutHistory, commands::RestoreLayoutHistory,
    commands::SnapshotLayoutHistory, commands::SyncLiveSnapshot, commands::BeginTopologyChange,
    commands::CompleteTopologyChange, commands::ObserveWindowSize, commands::RestoreMinimized,
    commands::FocusChanged, commands::Audit, commands::SwipeWorkspace, commands::ToggleOverview,
    commands::FocusWindow, commands::CaptureScreenshot, commands::PreviewTabDrop, commands::PinApp,
    commands::UnpinApp, commands::SetAppFloating, commands::SetWindowFloating,
    commands::SetFloatingPutAway, commands::MoveFloatingContainer, commands::ExpectCentring,
    commands::CancelExpectedCentring, commands::OpenCentred, commands::FloatApp,
    commands::ShowAppPins, commands::ShowSettings, commands::Arrange, commands::OpenItem,
    commands::ApplyArrangement, commands::VoiceText, commands::VoiceUndo, commands::SetVoiceWord,
    commands::RemoveVoiceWord, commands::ShowVoiceWords, commands::LaunchApp, commands::ShowPalette,
    commands::ShowAddTab, commands::ExpectTab, commands::CancelExpectedTab,
    commands::SimulateFourFingerTap, commands::DumpSwipePreviews, commands::RecordScreen,
    commands::VoiceRecord, commands::VoiceBench>;

// Stops the build when an alternative is added or removed without this number being changed as
// well. It counts entries only: replacing one case by another keeps the total at 74 and passes,
// and a struct defined above but not listed in the variant is not noticed.
static_assert(std::variant_size_v<OrvaneCommand> == 74, "the command vocabulary has 74 cases");

}  // namespace orvane
