/*
 * Turns the command line's choice, or the default drawn from DISPLAY, into a running backend, with
 * null as the last resort.
 */
#include "Backends/BackendFactory.h"

#include <string>

#include "Backends/NullBackend.h"
#include "Backends/SimBackend.h"
#include "Backends/X11Backend.h"

namespace orvane {

std::unique_ptr<PlatformBackend> BackendFactory::make(
    const BackendChoice& choice, PlatformBackend::Host host,
    const std::function<void(std::string_view line)>& writeError) {
    const Backend backend = choice.asked.value_or(
        BackendChoice::defaultBackend(host.processes.environment("DISPLAY").has_value()));
    if (backend == Backend::sim) return SimBackend::make(host, choice.simDisplays);
    if (backend == Backend::x11) {
        auto connected = X11Backend::connect(host);
        if (connected.ok()) return std::move(connected).value();
        // Only an X server asked for by name makes failure final. When x11 was merely the default,
        // control falls through to the null backend below.
        if (choice.asked) {
            writeError("ORVANE_ERROR cannot use the X server: " + connected.error() + "\n");
            return nullptr;
        }
    }
    return NullBackend::make(host);
}

}  // namespace orvane
