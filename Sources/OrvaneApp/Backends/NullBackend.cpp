/*
 * Assembles a platform without a screen: one null desktop fills the first four roles, and the
 * window and capture services stay null.
 */
#include "Backends/NullBackend.h"

#include <unistd.h>

namespace orvane {

std::unique_ptr<NullBackend> NullBackend::make(Host host) {
    return std::make_unique<NullBackend>(host);
}

NullBackend::NullBackend(Host host)
    : desktop_(static_cast<platform::Pid>(::getpid()), &host.processes), system_(host.runtime) {
    platform_ = std::make_unique<platform::Platform>(
        platform::Platform{desktop_, desktop_, desktop_, desktop_, system_.preferences(),
                           host.processes, host.runtime, host.ui, platform::ScreenCapture::none(),
                           nullptr, nullptr, nullptr, nullptr, nullptr, &taps_});
    // Comes last because it fills in fields of the platform, which must exist by then.
    system_.connect(*platform_);
}

void NullBackend::flushPreferences() {
    system_.preferences().flush();
}

}  // namespace orvane
