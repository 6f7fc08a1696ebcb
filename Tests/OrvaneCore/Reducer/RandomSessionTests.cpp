/*
 * Plays seeded random sessions against the reducer and checks its invariants after each accepted
 * command. The driver reads the present state to draw the next command, the reducer answers it,
 * and an accepted result becomes the state the next draw reads. A refused command leaves the state
 * as it was and the session goes on. The first violation ends that seed's session and prints the
 * commands so far.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::builderDisplay;
using testing::commandText;
using testing::DeterministicIDs;
using testing::hsplit;
using testing::invariantViolations;
using testing::leaf;
using testing::StateBuilder;

/// Tab moves, splits and joins take windows of any workspace and of the floating containers,
/// and aim at container panes too. Off, they keep to windows of the active workspace outside
/// the containers and to tiled panes of the window's own display.
constexpr bool moveTabsAcrossWorkspacesAndContainers = true;

/// Draws commands that fit the state at hand: mostly known windows, panes, splits,
/// workspaces and displays, now and then a live sync that closes, opens or minimises
/// windows, and display changes between one and two displays.
class SessionDriver {
  public:
    // The seed fixes the engine's output, but the standard leaves the distributions' algorithms to
    // the library, so a seed may give another session on another platform.
    explicit SessionDriver(uint32_t seed) : random_(seed) {}

    // Draws 0 to 23: 0 to 22 have a case each and 23 falls to the default, so a live sync comes up
    // about once in 24 steps. Nothing here checks that a command makes sense, since refusals are
    // part of a session.
    OrvaneCommand next(const OrvaneState& state) {
        switch (pick(24)) {
            case 0:
                return commands::SwitchWorkspace{workspaceTarget(state)};
            case 1:
                // Members in braces are evaluated left to right, which keeps the order of the
                // draws fixed; plain function arguments could be drawn in another order.
                return commands::MoveWindow{windowID(state), workspaceTarget(state)};
            case 2:
                // Gives -1 to 2, so an index below the first tab is tried, and on a pane with two
                // tabs also one past the last.
                return commands::SelectTab{paneID(state), pick(4) - 1};
            case 3:
                return commands::CycleTab{paneID(state), pick(3) - 1};
            case 4:
                return commands::ReorderTab{paneID(state), pick(3), pick(3)};
            case 5: {
                // The window comes first because the choice of pane may depend on it. Without a
                // pane the step becomes a retile, so it still yields a command.
                const uint32_t moved = movedWindowID(state);
                auto target = targetPaneID(state, moved);
                if (!target) return commands::RetileActiveDisplay{};
                return commands::MoveTabToPane{moved, *target, maybeIndex()};
            }
            case 6: {
                const uint32_t moved = movedWindowID(state);
                auto target = targetPaneID(state, moved);
                if (!target) return commands::RetileActiveDisplay{};
                return commands::SplitPaneWithWindow{moved, *target, edge()};
            }
            case 7:
                return commands::TileWindow{movedWindowID(state), movedWindowID(state),
                                            pick(2) ? SplitAxis::horizontal : SplitAxis::vertical};
            case 8:
                return commands::TabWindow{movedWindowID(state), movedWindowID(state)};
            case 9:
                // Maps [0, 1) to 0.05 up to 0.95, which keeps the value off both ends.
                return commands::ResizePane{splitID(state), 0.05 + 0.9 * unit()};
            case 10:
                return commands::ToggleZoomPane{displayUUID(state), maybePane(state)};
            case 11:
                return commands::ToggleCenterPane{
                    displayUUID(state), maybePane(state),
                    pick(2) ? std::optional<double>(0.3 + 0.6 * unit()) : std::nullopt};
            case 12:
                return commands::SetDisplayMode{
                    displayUUID(state), pick(4) == 0 ? DisplayMode::floating : DisplayMode::tiled};
            case 13:
                return commands::PinWindow{windowID(state), pick(3) == 0};
            case 14:
                return commands::SetWindowFloating{windowID(state), pick(2) == 0, std::nullopt};
            case 15:
                return commands::FocusChanged{windowID(state)};
            case 16:
                return commands::FocusWindow{windowID(state)};
            case 17:
                return commands::CloseTab{windowID(state)};
            case 18:
                // The two commands are different types, so each branch is wrapped to give the
                // conditional one common type. Workspaces created here are all named Extra, so
                // several may share a name.
                return pick(2) ? OrvaneCommand(commands::CreateWorkspace{"Extra"})
                               : OrvaneCommand(commands::DeleteWorkspace{workspaceTarget(state)});
            case 19:
                return commands::PinDisplay{displayUUID(state), pick(2) == 0};
            case 20:
                return commands::TidyAllDisplays{};
            case 21:
                return commands::RetileActiveDisplay{};
            case 22:
                return topologyChange(state);
            default:
                return liveSync(state);
        }
    }

  private:
    // Uniform over 0 to count - 1. The count must be at least 1, as the distribution needs a lower
    // bound no greater than its upper one.
    int64_t pick(int64_t count) {
        return std::uniform_int_distribution<int64_t>(0, count - 1)(random_);
    }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(random_); }

    template <class T>
    T choose(const std::vector<T>& from, T otherwise) {
        return from.empty()
                   ? otherwise
                   : from[static_cast<std::size_t>(pick(static_cast<int64_t>(from.size())))];
    }

    // Minimised windows and those of other workspaces are candidates too. With no windows at all
    // it returns 1, which then names no window.
    uint32_t windowID(const OrvaneState& state) {
        std::vector<uint32_t> ids;
        for (const auto& [id, record] : state.windows) ids.push_back(id);
        return choose<uint32_t>(ids, 1);
    }
    /// A window for a tab move, split or join: any, or while those stay clear of the known
    /// faults, one of the active workspace outside every floating container.
    uint32_t movedWindowID(const OrvaneState& state) {
        if (moveTabsAcrossWorkspacesAndContainers) return windowID(state);
        const std::set<uint32_t> contained = StateReducer::floatingContainerWindowIDs(state, false);
        std::vector<uint32_t> ids;
        for (const auto& [id, record] : state.windows) {
            if (record.workspaceID == state.activeWorkspaceID && contained.count(id) == 0)
                ids.push_back(id);
        }
        return ids.empty() ? windowID(state) : choose<uint32_t>(ids, 1);
    }
    /// A pane to move the window to: any, or while the moves stay clear of the known faults,
    /// a tiled pane on the display whose tree holds the window.
    std::optional<std::string> targetPaneID(const OrvaneState& state, uint32_t windowID) {
        // This mode returns a pane id in any case, at worst the fallback A, so next() swaps a move
        // for a retile only in the other mode.
        if (moveTabsAcrossWorkspacesAndContainers)
            return choose<std::string>(nodeIDs(state, true), "A");
        std::vector<std::string> ids;
        for (const auto& [display, layout] : state.activeLayouts()) {
            if (!layout.rootPane || layout.rootPane->findLeafContaining(windowID) == nullptr)
                continue;
            for (const PaneLeaf* leaf : leaves(*layout.rootPane)) ids.push_back(leaf->id);
        }
        // No shown root tree holds the window. Past this line the list has entries, so the
        // fallback below does not come into play.
        if (ids.empty()) return std::nullopt;
        return choose<std::string>(ids, "A");
    }
    // Walks the tree with a stack of its own instead of recursion. The second child is pushed last
    // and so visited first. The pointers lead into the tree and are good only while it lives
    // unchanged.
    static std::vector<const PaneLeaf*> leaves(const PaneNode& tree) {
        std::vector<const PaneLeaf*> result;
        std::vector<const PaneNode*> pending{&tree};
        while (!pending.empty()) {
            const PaneNode* node = pending.back();
            pending.pop_back();
            if (const PaneLeaf* leaf = node->leafIfAny()) {
                result.push_back(leaf);
            } else {
                pending.push_back(&node->asSplit().firstNode());
                pending.push_back(&node->asSplit().secondNode());
            }
        }
        return result;
    }
    // Each workspace enters once, under its id or its name by a coin toss, so commands address
    // workspaces both ways.
    std::string workspaceTarget(const OrvaneState& state) {
        std::vector<std::string> targets;
        for (const Workspace& workspace : state.workspaces)
            targets.push_back(pick(2) ? workspace.id : workspace.name);
        return choose<std::string>(targets, "W1");
    }
    std::string displayUUID(const OrvaneState& state) {
        std::vector<std::string> uuids;
        for (const DisplayInfo& display : state.displays) uuids.push_back(display.uuid);
        return choose<std::string>(uuids, "D1");
    }
    /// Leaves and splits of the shown layouts' trees.
    std::vector<std::string> nodeIDs(const OrvaneState& state, bool leaves,
                                     bool containers = true) {
        std::vector<std::string> ids;
        for (const auto& [display, layout] : state.activeLayouts()) {
            for (const PaneNode* tree : layout.panes()) {
                // The root tree is recognised by its address among those panes() returns, so
                // without containers just that one is kept.
                if (!containers && (!layout.rootPane || tree != &*layout.rootPane)) continue;
                std::vector<const PaneNode*> pending{tree};
                while (!pending.empty()) {
                    const PaneNode* node = pending.back();
                    pending.pop_back();
                    // One walk serves both uses: for a split over two leaves, true collects the
                    // two leaf ids and false the one split id.
                    if (node->isLeaf() == leaves) ids.push_back(node->id());
                    if (const PaneSplit* split = node->splitIfAny()) {
                        pending.push_back(&split->firstNode());
                        pending.push_back(&split->secondNode());
                    }
                }
            }
        }
        return ids;
    }
    std::string paneID(const OrvaneState& state) {
        return choose<std::string>(nodeIDs(state, true), "A");
    }
    std::string splitID(const OrvaneState& state) {
        // The starting state calls its split S1, so the fallback asks for a split that state does
        // not have.
        return choose<std::string>(nodeIDs(state, false), "S");
    }
    std::optional<std::string> maybePane(const OrvaneState& state) {
        if (pick(3) == 0) return std::nullopt;
        return paneID(state);
    }
    std::optional<int64_t> maybeIndex() {
        if (pick(2) == 0) return std::nullopt;
        return pick(3);
    }
    SplitEdge edge() {
        static const SplitEdge edges[] = {SplitEdge::left, SplitEdge::right, SplitEdge::top,
                                          SplitEdge::bottom};
        return edges[pick(4)];
    }

    // Never returns an empty set, which liveSync relies on.
    std::vector<DisplayInfo> displaySet() {
        switch (pick(3)) {
            case 0:
                return {builderDisplay("D1", 0)};
            case 1:
                return {builderDisplay("D1", 0), builderDisplay("D2", 1)};
            default:
                return {builderDisplay("D2", 0)};
        }
    }

    OrvaneCommand topologyChange(const OrvaneState& state) {
        // Once the checkpoint is frozen, this completes the change without a toss; while it is
        // not, half of the draws complete a change without beginning one.
        if (!state.checkpointFrozen && pick(2) == 0) return commands::BeginTopologyChange{};
        return commands::CompleteTopologyChange{displaySet()};
    }

    /// The records as observed, some closed, some minimised or restored, now and then a new
    /// document window, and now and then another display set.
    OrvaneCommand liveSync(const OrvaneState& state) {
        std::vector<DisplayInfo> displays = pick(6) == 0 ? displaySet() : state.displays;
        // Must come before a new window is placed, since choosing from an empty list would call
        // pick(0).
        if (displays.empty()) displays = displaySet();
        std::vector<WindowRecord> windows;
        for (const auto& [id, record] : state.windows) {
            // Leaving a record out is how the snapshot reports a closed window; about one in
            // twelve goes this way.
            if (pick(12) == 0) continue;
            WindowRecord observed = record;
            if (pick(10) == 0) observed.setMinimized(!observed.isMinimized());
            windows.push_back(std::move(observed));
        }
        if (pick(3) == 0) {
            const DisplayInfo& display =
                displays[static_cast<std::size_t>(pick(static_cast<int64_t>(displays.size())))];
            WindowRecord opened = WindowRecord();
            // Starts at 100, clear of windows 1 to 7 of the starting state, and is not handed out
            // twice in a session.
            opened.id = nextWindowID_++;
            // Three pids, 100 to 102, let several windows share an app. The bundle id and app name
            // follow from the pid, so 101 gives com.example.app101 each time.
            opened.pid = 100 + static_cast<int32_t>(pick(3));
            opened.bundleID = "com.example.app" + std::to_string(opened.pid);
            opened.appName = "App " + std::to_string(opened.pid);
            opened.title = "Window " + std::to_string(opened.id);
            opened.kind = WindowKind::document;
            opened.displayUUID = display.uuid;
            opened.frame = Rect{display.visibleFrame.x + 50, display.visibleFrame.y + 50, 400, 300};
            windows.push_back(std::move(opened));
        }
        return commands::SyncLiveSnapshot{std::move(displays), std::move(windows)};
    }

    // The draws share this engine, so one draw more or less changes the rest of a seed's session.
    std::mt19937 random_;
    uint32_t nextWindowID_ = 100;
};

/// Three workspaces over two displays, with split and tabbed panes on the first.
OrvaneState startingState() {
    // Each tree's leaves name the windows listed for the same workspace and display; window 7 is
    // listed on W3 without a tree.
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .workspace("W3", "Three")
        .tree("W1", "D1", hsplit("S1", 0.5, leaf("A", {1, 2}), leaf("B", {3})))
        .tree("W1", "D2", leaf("C", {4, 5}))
        .tree("W2", "D1", leaf("E", {6}))
        .windows("W1", "D1", {1, 2, 3})
        .windows("W1", "D2", {4, 5})
        .windows("W2", "D1", {6})
        .windows("W3", "D2", {7})
        .build();
}

/// ORVANE_RANDOM_SESSIONS=300 runs more seeds when hunting a fault.
uint32_t sessionCount() {
    const char* text = std::getenv("ORVANE_RANDOM_SESSIONS");
    // Unset, zero, negative and non-numeric values end in the default of 40, because strtol gives
    // 0 when it finds no digits.
    const long count = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return count > 0 ? static_cast<uint32_t>(count) : 40;
}

TEST(RandomSession, EveryStepKeepsTheReducerInvariants) {
    const uint32_t sessions = sessionCount();
    constexpr int steps = 60;
    for (uint32_t seed = 1; seed <= sessions; ++seed) {
        // Ids, driver, state and history are made anew for each seed, so none of them carries over
        // from the session before.
        DeterministicIDs ids;
        SessionDriver driver(seed);
        OrvaneState state = startingState();
        std::vector<std::string> history;
        for (int step = 0; step < steps; ++step) {
            const OrvaneCommand command = driver.next(state);
            // Recorded before the reducer runs, so the printed history holds refused commands and
            // the one that broke an invariant.
            history.push_back(commandText(command));
            ReduceResult result = StateReducer::reduce(state, command);
            // A refusal is a valid answer and brings no new state to check.
            if (!result.ok()) continue;
            const std::vector<std::string> violations =
                invariantViolations(result->state, result->effects);
            if (!violations.empty()) {
                std::string message =
                    "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ":";
                for (const std::string& line : violations) message += "\n  " + line;
                message += "\ncommands:";
                for (const std::string& line : history) message += "\n  " + line;
                ADD_FAILURE() << message;
                // Leaves this seed's session only, since later steps would build on a broken
                // state; the next seed still runs.
                break;
            }
            // The violations are already computed, so the state can be moved out of the result
            // here.
            state = std::move(result).value().state;
        }
    }
}

}  // namespace
}  // namespace orvane
