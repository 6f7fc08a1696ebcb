#include "Daemon/DaemonLifetime.h"

#include <csignal>

#include "Daemon/OrvaneDaemonController.h"
#include "Persistence/LayoutAutosave.h"

namespace orvane {

DaemonLifetime::DaemonLifetime(platform::Runtime& runtime, platform::Processes& processes,
                               std::function<void()> flushPreferences)
    : processes_(processes), flushPreferences_(std::move(flushPreferences)) {
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    onTerm_ = runtime.onSignal(SIGTERM, [this] { stop(0); });
    onInt_ = runtime.onSignal(SIGINT, [this] { stop(0); });
}

void DaemonLifetime::attach(std::shared_ptr<OrvaneDaemonController> controller,
                            platform::Workspace& workspace) {
    controller_ = std::move(controller);
    onTerminate_ = workspace.observe(platform::SystemEvent::willTerminate,
                                     [this](const platform::WorkspaceNote&) {
                                         controller_->shutdown();
                                         flushPreferences_();
                                     });
    onPowerOff_ = workspace.observe(
        platform::SystemEvent::willPowerOff,
        [this](const platform::WorkspaceNote&) { controller_->autosave().suspend(); });
}

void DaemonLifetime::stop(int status) {
    if (controller_) controller_->shutdown();
    flushPreferences_();
    processes_.exit(status);
}

}  // namespace orvane
