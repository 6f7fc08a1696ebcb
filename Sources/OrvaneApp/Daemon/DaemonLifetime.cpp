#include "Daemon/DaemonLifetime.h"

#include <csignal>
#include <string>

#include "Backends/PlatformBackend.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Persistence/LayoutAutosave.h"

namespace orvane {

DaemonLifetime::DaemonLifetime(platform::Runtime& runtime, platform::Processes& processes,
                               PlatformBackend& backend,
                               std::function<void(std::string_view)> writeError)
    : processes_(processes), backend_(backend) {
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    onTerm_ = runtime.onSignal(SIGTERM, [this] { stop(0); });
    onInt_ = runtime.onSignal(SIGINT, [this] { stop(0); });
    // A daemon whose display server went away would go on answering for windows nobody can
    // see: it saves what it knows and ends, so that whoever starts sessions starts it again.
    backend.watchServer([this, writeError = std::move(writeError)](const std::string& line) {
        writeError(line);
        stop(1);
    });
}

void DaemonLifetime::attach(std::shared_ptr<OrvaneDaemonController> controller,
                            platform::Workspace& workspace) {
    controller_ = std::move(controller);
    onTerminate_ = workspace.observe(platform::SystemEvent::willTerminate,
                                     [this](const platform::WorkspaceNote&) {
                                         controller_->shutdown();
                                         backend_.flushPreferences();
                                     });
    onPowerOff_ = workspace.observe(
        platform::SystemEvent::willPowerOff,
        [this](const platform::WorkspaceNote&) { controller_->autosave().suspend(); });
}

void DaemonLifetime::stop(int status) {
    if (controller_) controller_->shutdown();
    backend_.flushPreferences();
    processes_.exit(status);
}

}  // namespace orvane
