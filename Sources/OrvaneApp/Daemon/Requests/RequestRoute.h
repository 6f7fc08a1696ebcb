#pragma once

#include <functional>
#include <optional>

#include "Model/OrvaneState.h"
#include "Overlays/ReshuffleCover.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"

namespace orvane {

/// Where a routed command is served.
enum class RouteLane {
    /// Before the model, without its lock: the front ends and the requests that wait long.
    withoutModelLock,
    /// Under the model lock, once no hand-off refuses it.
    inModel,
};

/// How one command is served: its lane, the cover its moves run under, whether the live
/// snapshot is refreshed before the model is read, and its handler.
struct RequestRoute {
    /// The answer, or none to go on: from the lock-free lane to the model, from the model
    /// lane to the reducer.
    using Handler = std::function<std::optional<IPCResponse>(const IPCRequest&)>;
    /// The cover the command's moves run under, read with the model lock held; pure.
    using Cover = std::optional<PreparingReason> (*)(const OrvaneCommand&, const OrvaneState&);

    RouteLane lane = RouteLane::inModel;
    /// Empty: the reducer serves the command.
    Handler handler;
    Cover cover = nullptr;
    bool refreshesFirst = false;
};

}  // namespace orvane
