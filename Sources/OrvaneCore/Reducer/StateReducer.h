#pragma once

#include <optional>
#include <vector>

#include "Model/DisplayInfo.h"
#include "Model/OrvaneState.h"
#include "Model/WindowRecord.h"
#include "Protocol/OrvaneCommand.h"
#include "Protocol/StateError.h"
#include "Reducer/ReduceContext.h"
#include "Reducer/Reduction.h"
#include "Reducer/StateReducer+Edits.h"
#include "Reducer/StateReducer+Normalisation.h"
#include "Reducer/StateReducer+Queries.h"
#include "Reducer/StateReducer+Rules.h"

namespace orvane {

/// The one door through which the desktop model changes: pure functions from a state and a
/// command to a new state with side effects, or one error. No instances, no stored state.
/// This header is the entry; the command rules, the steps they are built from, the queries
/// and the entry's normalisation have headers of their own (StateReducer+Topic.h), and the
/// definitions are split by topic over the StateReducer+Topic.cpp files.
namespace StateReducer {

/// Applies one command: the frozen-display bookkeeping and display membership are
/// repaired around the command's rule, and effects aimed at away windows are dropped.
/// A failure leaves the caller's state as it was.
ReduceResult reduce(const OrvaneState& state, const OrvaneCommand& command,
                    const ReduceContext& context = ReduceContext::live());
/// The live-sync entry: `reduce` with `syncLiveSnapshot` of the observed displays and
/// windows.
ReduceResult syncObserved(const OrvaneState& state, std::vector<DisplayInfo> displays,
                          std::vector<WindowRecord> windows, const PendingClosures& pendingClosures,
                          const ReduceContext& context = ReduceContext::live());
/// The full entry: `reduce` with the windows a live sync must not take as closed.
ReduceResult reduce(const OrvaneState& state, const OrvaneCommand& command,
                    const PendingClosures& pendingClosures, const ReduceContext& context);
/// Why `reduce` refuses a command before any rule, if it does: a coordinate or length that
/// is not sane, or a text beyond its bound (`maxTextCharacters`, `maxPathTextBytes` for a
/// path) in a command that is not an observation of the desktop, whose texts are cut
/// instead. Whoever acts on a command without reducing it holds it to this first.
std::optional<StateError> inputError(const OrvaneCommand& command);
/// The dispatch, before normalisation and filtering: the command's rule, or the state as it
/// is for a command that passes through. Fresh identifiers come from the context's source.
ReduceResult reduceUnfiltered(OrvaneState state, const OrvaneCommand& command,
                              const PendingClosures& pendingClosures,
                              const ReduceContext& context = ReduceContext::live());

}  // namespace StateReducer
}  // namespace orvane
