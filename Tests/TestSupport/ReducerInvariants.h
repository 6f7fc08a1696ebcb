#pragma once

#include <string>
#include <vector>

#include "Model/OrvaneState.h"
#include "Protocol/OrvaneCommand.h"
#include "Protocol/SideEffect.h"
#include "Reducer/Reduction.h"

namespace orvane::testing {

/// Which promises `invariantViolations` checks. All are on by default; a test that feeds a
/// deliberately broken state, or a session that steers around a known fault, switches one off.
struct InvariantChecks {
    /// No window sits in two leaves of the layouts of one display set, in one workspace or in
    /// several.
    bool windowInOneLeaf = true;
    /// Every window a tree of the current display set holds has a record.
    bool treeWindowsHaveRecords = true;
    /// A record held by a tiled tree of the current display set names that tree's workspace,
    /// and its display when it is not pinned to all workspaces.
    bool recordsMatchTrees = true;
    /// Active indices are in range of their leaf's tabs.
    bool indicesInRange = true;
    /// Active, zoomed and centred panes name leaves of their layout. Off by default: the
    /// model lets a layout go on naming a pane that has gone (and a zoom is never looked up),
    /// and every reader falls back to the first leaf.
    bool paneNamesResolve = false;
    /// No shown tab of a shown tiled pane is left parked by the step's effects.
    bool shownNeverParked = true;
    /// Frames, ratios and sizes are finite; split ratios lie strictly between 0 and 1.
    bool finiteNumbers = true;
};

/// The promises a state the reducer's entry returns keeps, with the effects of the step that
/// produced it; one line per broken promise, empty when all hold.
std::vector<std::string> invariantViolations(const OrvaneState& state,
                                             const std::vector<SideEffect>& effects,
                                             const InvariantChecks& checks = {});

/// `StateReducer::reduce`, with a test failure naming the command and every broken promise
/// when the step succeeds with a state that breaks one.
ReduceResult checkedReduce(const OrvaneState& state, const OrvaneCommand& command,
                           const InvariantChecks& checks = {});

/// The command's JSON form, for failure messages.
std::string commandText(const OrvaneCommand& command);

}  // namespace orvane::testing
