/*
 * Checks a reducer state, and the effects of the step that led to it, against the promises
 * switched on in `InvariantChecks`. `checkedReduce` runs the reducer and, on success, passes state
 * and effects to `invariantViolations`, which walks layouts, records and effects in turn with one
 * `Checker`. Broken promises are gathered as lines of text, so a single run reports them together,
 * and `checkedReduce` turns them into one test failure.
 */
#include "TestSupport/ReducerInvariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "Codec/JSONCodec.h"
#include "Reducer/StateReducer.h"

namespace orvane::testing {

namespace {

// Lives for one check and holds references, so the state and the checks must outlive it.
struct Checker {
    const OrvaneState& state;
    const InvariantChecks& checks;
    std::vector<std::string> violations;

    void fail(const std::string& line) { violations.push_back(line); }

    // The slashes on both sides of the key matter: `visitTree` searches for "/key/" in this text
    // to tell whether a tree belongs to the current display set.
    static std::string where(const std::string& workspace, const std::string& key,
                             const std::string& display) {
        return workspace + "/" + key + "/" + display;
    }

    void finite(double value, const std::string& what) {
        if (checks.finiteNumbers && !std::isfinite(value)) fail(what + " is not finite");
    }
    void finite(const Rect& rect, const std::string& what) {
        finite(rect.x, what + ".x");
        finite(rect.y, what + ".y");
        finite(rect.width, what + ".width");
        finite(rect.height, what + ".height");
    }

    // `seen` is shared by the trees of one display set, across workspaces and displays, so a
    // window held twice is noticed wherever the second leaf lies. `leafIDs` is filled for one
    // layout only and serves the pane name check afterwards.
    void visitTree(const PaneNode& node, const std::string& at,
                   std::map<uint32_t, std::string>& seen, std::set<std::string>& leafIDs) {
        if (const PaneLeaf* leaf = node.leafIfAny()) {
            leafIDs.insert(leaf->id);
            // An empty leaf has no valid index, so its value is not judged. With 2 tabs, 0 and 1
            // pass while -1 and 2 fail.
            if (checks.indicesInRange && !leaf->windowIDs.empty() &&
                (leaf->activeIndex < 0 ||
                 leaf->activeIndex >= static_cast<int64_t>(leaf->windowIDs.size()))) {
                fail(at + ": leaf " + leaf->id + " has active index " +
                     std::to_string(leaf->activeIndex) + " of " +
                     std::to_string(leaf->windowIDs.size()) + " tabs");
            }
            for (uint32_t windowID : leaf->windowIDs) {
                // `emplace` keeps the first place found, so later sightings are reported against
                // that one: a window in three leaves gives two lines. A window listed twice in the
                // same leaf is reported too.
                auto [previous, inserted] = seen.emplace(windowID, at + " leaf " + leaf->id);
                if (!inserted && checks.windowInOneLeaf) {
                    fail("window " + std::to_string(windowID) + " sits in " + previous->second +
                         " and in " + at + " leaf " + leaf->id);
                }
                // Trees kept for other display sets may hold windows without a record; only the
                // current set is held to this.
                if (checks.treeWindowsHaveRecords &&
                    at.find("/" + state.currentTopology().rawValue + "/") != std::string::npos &&
                    state.window(windowID) == nullptr) {
                    fail(at + ": leaf " + leaf->id + " holds window " + std::to_string(windowID) +
                         ", which has no record");
                }
            }
            return;
        }
        const PaneSplit& split = node.asSplit();
        finite(split.ratio, at + ": ratio of split " + split.id);
        // A NaN or infinite ratio was already reported by `finite`, so it is left out here to
        // avoid a second line. The bounds themselves fail: 0.5 passes, 0 and 1 don't.
        if (checks.finiteNumbers && std::isfinite(split.ratio) &&
            (split.ratio <= 0 || split.ratio >= 1)) {
            fail(at + ": split " + split.id + " has ratio " + std::to_string(split.ratio));
        }
        visitTree(split.firstNode(), at, seen, leafIDs);
        visitTree(split.secondNode(), at, seen, leafIDs);
    }

    void checkLayouts() {
        const std::string current = state.currentTopology().rawValue;
        // Kept apart by display set, because the same window may sit in the layouts of several
        // sets; a repeat counts only within one.
        std::map<std::string, std::map<uint32_t, std::string>> seenByKey;
        for (const Workspace& workspace : state.workspaces) {
            for (const auto& [key, layouts] : workspace.layoutsByTopology) {
                for (const auto& [display, layout] : layouts) {
                    const std::string at = where(workspace.id, key, display);
                    std::set<std::string> leafIDs;
                    for (const PaneNode* tree : layout.panes())
                        visitTree(*tree, at, seenByKey[key], leafIDs);
                    for (const auto& [windowID, frame] : layout.floatingFrames) {
                        finite(frame, at + ": floating frame of " + std::to_string(windowID));
                    }
                    if (layout.centeredFrame) finite(*layout.centeredFrame, at + ": centred frame");
                    // Must follow the tree walk above, which fills `leafIDs`; before it, every
                    // name would look unresolved.
                    if (checks.paneNamesResolve) {
                        auto names = [&](const std::optional<std::string>& pane, const char* what) {
                            if (pane && leafIDs.count(*pane) == 0)
                                fail(at + ": " + what + " " + *pane + " is no leaf");
                        };
                        // The active pane is checked only when there is a tiled tree, the zoomed
                        // and centred panes whenever they are set.
                        if (layout.rootPane) names(layout.activePaneID, "active pane");
                        names(layout.zoomedPaneID, "zoomed pane");
                        names(layout.centeredPaneID, "centred pane");
                    }
                    if (key == current && layout.rootPane && checks.recordsMatchTrees) {
                        for (uint32_t windowID : allWindows(*layout.rootPane)) {
                            const WindowRecord* record = state.window(windowID);
                            // A missing record is the business of `treeWindowsHaveRecords`;
                            // skipping it here avoids a null access and a second report.
                            if (record == nullptr) continue;
                            // A window pinned to all workspaces may name another workspace. The
                            // display is compared only when the workspace test raises nothing, and
                            // only for a connected display, so a window in the tree of an absent
                            // display may name a different one.
                            if (record->workspaceID != workspace.id &&
                                !record->pinnedAllWorkspaces) {
                                fail("window " + std::to_string(windowID) + " is in the tree of " +
                                     at + " but its record names workspace " + record->workspaceID);
                            } else if (record->displayUUID != display && isConnected(display)) {
                                fail("window " + std::to_string(windowID) + " is in the tree of " +
                                     at + " but its record names display " + record->displayUUID);
                            }
                        }
                    }
                }
            }
        }
    }

    bool isConnected(const std::string& display) const {
        for (const DisplayInfo& info : state.displays) {
            if (info.uuid == display) return true;
        }
        return false;
    }

    // Walks the tree with its own stack instead of recursion. The second child is pushed first so
    // that the first is popped first, which gives windows in tree order; repeats are kept.
    static std::vector<uint32_t> allWindows(const PaneNode& node) {
        std::vector<uint32_t> result;
        std::vector<const PaneNode*> pending{&node};
        while (!pending.empty()) {
            const PaneNode* next = pending.back();
            pending.pop_back();
            if (const PaneLeaf* leaf = next->leafIfAny()) {
                result.insert(result.end(), leaf->windowIDs.begin(), leaf->windowIDs.end());
            } else {
                pending.push_back(&next->asSplit().secondNode());
                pending.push_back(&next->asSplit().firstNode());
            }
        }
        return result;
    }

    /// The shown tabs of the shown tiled panes: every leaf's, or only the zoomed leaf's.
    std::set<uint32_t> shownTabs() const {
        std::set<uint32_t> shown;
        const std::optional<DisplayLayouts> layouts = state.shownLayouts();
        if (!layouts) return shown;
        for (const auto& [display, layout] : *layouts) {
            // Nothing counts as shown on a display that is not tiled, has no tree or is not
            // connected.
            if (layout.mode != DisplayMode::tiled || !layout.rootPane || !isConnected(display))
                continue;
            std::vector<const PaneNode*> pending{&*layout.rootPane};
            while (!pending.empty()) {
                const PaneNode* next = pending.back();
                pending.pop_back();
                if (const PaneLeaf* leaf = next->leafIfAny()) {
                    // A zoom hides the other leaves. If the zoomed name matches no leaf, this
                    // display adds no shown tabs.
                    if (layout.zoomedPaneID && leaf->id != *layout.zoomedPaneID) continue;
                    if (auto windowID = next->shownWindowID()) shown.insert(*windowID);
                } else {
                    // The push order is free here, since the result is a set.
                    pending.push_back(&next->asSplit().firstNode());
                    pending.push_back(&next->asSplit().secondNode());
                }
            }
        }
        return shown;
    }

    // Replays the effects in order, so the last word on a window wins: park then unpark leaves it
    // free, unpark then park leaves it parked and fails if its tab is shown. Only this step's
    // effects are known; a window parked by an earlier step goes unnoticed.
    void checkEffects(const std::vector<SideEffect>& effects) {
        if (!checks.shownNeverParked) return;
        std::set<uint32_t> parked;
        for (const SideEffect& effect : effects) {
            if (const auto* park = std::get_if<effects::ParkWindows>(&effect)) {
                parked.insert(park->windowIDs.begin(), park->windowIDs.end());
            } else if (const auto* unpark = std::get_if<effects::UnparkWindows>(&effect)) {
                for (uint32_t windowID : unpark->windowIDs) parked.erase(windowID);
            }
        }
        for (uint32_t windowID : shownTabs()) {
            if (parked.count(windowID) > 0) {
                fail("window " + std::to_string(windowID) +
                     " is a shown tab but the step parks it");
            }
        }
    }

    void checkRecords() {
        for (const auto& [windowID, record] : state.windows) {
            finite(record.frame, "frame of window " + std::to_string(windowID));
        }
        for (const DisplayInfo& display : state.displays) {
            finite(display.frame, "frame of display " + display.uuid);
            finite(display.visibleFrame, "visible frame of display " + display.uuid);
        }
    }
};

}  // namespace

std::vector<std::string> invariantViolations(const OrvaneState& state,
                                             const std::vector<SideEffect>& effects,
                                             const InvariantChecks& checks) {
    // The initialisers follow the order of the members: state, checks, then an empty list of
    // violations.
    Checker checker{state, checks, {}};
    checker.checkLayouts();
    checker.checkRecords();
    checker.checkEffects(effects);
    // A member of a local is not moved implicitly on return, so without `std::move` the list would
    // be copied.
    return std::move(checker.violations);
}

// Falls back to a fixed text when encoding fails, so a failure message can still be built.
std::string commandText(const OrvaneCommand& command) {
    auto text = encodeJSON(command, JSONStyle::compactSorted());
    return text.ok() ? text.value() : "(a command that does not encode)";
}

ReduceResult checkedReduce(const OrvaneState& state, const OrvaneCommand& command,
                           const InvariantChecks& checks) {
    ReduceResult result = StateReducer::reduce(state, command);
    // A step the reducer refuses has no state to check, so its error goes back to the caller
    // untouched.
    if (result.ok()) {
        const std::vector<std::string> violations =
            invariantViolations(result->state, result->effects, checks);
        if (!violations.empty()) {
            std::ostringstream message;
            message << "after " << commandText(command) << ":";
            for (const std::string& line : violations) message << "\n  " << line;
            // Records a non-fatal failure: the test goes on and the caller still gets the result.
            ADD_FAILURE() << message.str();
        }
    }
    return result;
}

}  // namespace orvane::testing
