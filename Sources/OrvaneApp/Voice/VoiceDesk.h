#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Model/OrvaneState.h"
#include "Persistence/SavedWorkspaceSnapshot.h"
#include "Protocol/IPCRequest.h"
#include "Protocol/IPCResponse.h"

namespace orvane {

/// What voice may do to the daemon, as the daemon hands it over: read a copy of its model,
/// send a request down its ordinary request path, and the few steps of an undo. The daemon
/// builds these holding itself weakly; once it is gone they do nothing and answer refusals.
struct VoiceDesk {
    /// A copy of the model taken under the model lock.
    std::function<OrvaneState()> state;
    /// The request path without the model lock, then with it: exactly as a client's request.
    std::function<IPCResponse(const IPCRequest&)> send;
    /// Re-reads the displays and windows that exist now.
    std::function<void()> refreshLiveSnapshot;
    /// Under the model lock: the snapshot applied onto the model and its effects executed.
    /// The request path's refusal text when it refuses model commands now (a hand-off).
    std::function<std::optional<std::string>(const SavedWorkspaceSnapshot&)> restore;
    /// The refusal text the request path gives every model command now, if any.
    std::function<std::optional<std::string>()> refusal;
    std::function<void(double seconds)> scheduleReconcile;
    /// Sets the status-bar title from the model. Main thread.
    std::function<void()> updateMenuBarTitle;
};

}  // namespace orvane
