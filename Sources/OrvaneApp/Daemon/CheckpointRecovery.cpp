/*
 * Picks the state the daemon starts with: the stored checkpoint, a built-in default when the store
 * holds none, or nothing because the process exits. A failed read is written to the error output
 * in both modes; then a headless run exits, while otherwise a modal alert decides between another
 * read and the end. Only a successful read leaves the loop with a state, so an unreadable
 * checkpoint never turns into the defaults.
 */
#include "Daemon/CheckpointRecovery.h"

namespace orvane {

namespace {

constexpr const char* heading = "Tindra couldn\u2019t open your saved session";

Workspace emptyWorkspace(std::string id, std::string name) {
    Workspace workspace;
    workspace.id = std::move(id);
    workspace.name = std::move(name);
    return workspace;
}

}  // namespace

OrvaneState CheckpointRecovery::defaultState() {
    OrvaneState state;
    state.activeWorkspaceID = "1";
    state.workspaces = {emptyWorkspace("1", "Main"), emptyWorkspace("2", "Dev"),
                        emptyWorkspace("3", "Comms")};
    return state;
}

std::string CheckpointRecovery::explanation(const std::string& errorMessage,
                                            const std::string& path, bool headless) {
    return errorMessage + " Tindra left the original untouched.\n\n" + path +
           "\n\nCheck file permissions or restore a backup, then " +
           (headless ? "restart Tindra" : "choose Retry") +
           ". To start fresh, move checkpoint.json to a safe location first.";
}

OrvaneState CheckpointRecovery::startupState(CheckpointStore& store, bool headless,
                                             const Environment& environment) {
    const std::string path = store.fileURL().string();
    while (true) {
        auto result = store.read();
        if (result.ok()) return result.value() ? std::move(*result.value()) : defaultState();

        std::string text = explanation(result.error().message(), path, headless);
        environment.writeError(std::string(heading) + "\n" + text + "\n");
        if (headless) environment.processes.exit(1);

        platform::Alert alert;
        alert.messageText = heading;
        alert.informativeText = text;
        alert.buttons = {"Retry", showFolder, "Quit"};
        alert.style = platform::AlertStyle::critical;
        alert.activateFirst = true;
        int answer = environment.ui.runModalAlert(alert);
        // Answers count up from the first button, so Retry is +0 and the folder +1; reordering the
        // list above changes what these tests mean. Retry reads the file anew, and any other
        // answer ends in the exit.
        if (answer == platform::alertFirstButtonReturn) continue;
        if (answer == platform::alertFirstButtonReturn + 1)
            environment.workspace.revealInFileViewer({path});
        environment.processes.exit(1);
    }
}

}  // namespace orvane
