#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "Processes.h"
#include "Runtime.h"
#include "Subscription.h"
#include "Workspace.h"

namespace orvane {

class OrvaneDaemonController;
class PlatformBackend;

/// How the daemon's process ends, armed before the controller starts: READY tells clients
/// they may talk to the daemon, so a SIGTERM or SIGINT right after it must end it cleanly
/// (exit 0), never by the signal's default action. Every end shuts the controller down, once
/// there is one, and writes the preferences kept behind first. Main thread; lives as long as
/// the process.
class DaemonLifetime {
  public:
    /// Watches `backend`'s display server from here on: once it has gone, its error line goes
    /// to `writeError` and the process ends with status 1.
    DaemonLifetime(platform::Runtime& runtime, platform::Processes& processes,
                   PlatformBackend& backend, std::function<void(std::string_view)> writeError);
    DaemonLifetime(const DaemonLifetime&) = delete;
    DaemonLifetime& operator=(const DaemonLifetime&) = delete;

    /// The controller the ends shut down; from here on the session's end shuts it down too,
    /// and a power-off suspends its autosave.
    void attach(std::shared_ptr<OrvaneDaemonController> controller, platform::Workspace& workspace);

    /// Shuts the controller down and ends the process with `status`.
    void stop(int status);

  private:
    platform::Processes& processes_;
    PlatformBackend& backend_;
    std::shared_ptr<OrvaneDaemonController> controller_;
    platform::Subscription onTerm_;
    platform::Subscription onInt_;
    platform::Subscription onTerminate_;
    platform::Subscription onPowerOff_;
};

}  // namespace orvane
