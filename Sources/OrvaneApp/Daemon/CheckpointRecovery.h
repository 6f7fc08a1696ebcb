#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Model/OrvaneState.h"
#include "Persistence/CheckpointStore.h"
#include "Processes.h"
#include "SystemUI.h"
#include "Workspace.h"

namespace orvane {

/// Where the daemon's model comes from at start-up. A checkpoint that exists but cannot be
/// read is never replaced silently: the user is asked (Retry, or quit), and a headless
/// process reports it on standard error and ends with status 1.
struct CheckpointRecovery {
    /// The alert's second button: the checkpoint's folder in the file manager, then the end.
    static constexpr const char* showFolder = "Open the Folder and Quit";
    /// What the recovery needs of the program around it.
    struct Environment {
        platform::SystemUI& ui;
        platform::Workspace& workspace;
        platform::Processes& processes;
        /// One write to standard error.
        std::function<void(std::string_view)> writeError;
    };

    /// Workspaces "1" Main, "2" Dev and "3" Comms, the first active; nothing else.
    static OrvaneState defaultState();

    /// The state read from the store, the default state when there is no checkpoint, or the
    /// process ends (status 1) through `environment.processes.exit`.
    static OrvaneState startupState(CheckpointStore& store, bool headless,
                                    const Environment& environment);

    /// The text that explains a failed read: the error's own message, where the file is
    /// and what to do about it.
    static std::string explanation(const std::string& errorMessage, const std::string& path,
                                   bool headless);
};

}  // namespace orvane
