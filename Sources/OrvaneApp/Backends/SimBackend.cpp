/*
 * Wires the simulated parts into one platform, with the desktop as the base on which the window
 * host and capture are built. Displays are added while members initialise, and the constructor
 * body then points the platform at the finished members.
 */
#include "Backends/SimBackend.h"

#include <string>

namespace orvane {

namespace {

// Returns the desktop it was given, so the displays can be added inside the initialiser list,
// before the window host is constructed on it. `desktop` must therefore stay declared ahead of
// `windows`.
platform::SimDesktop& withDisplays(platform::SimDesktop& desktop, int displays) {
    for (int i = 0; i < displays; ++i) {
        platform::SimDisplaySpec spec;
        // The third display (i = 2) starts at x = 2880 and is named "Simulated Display 3".
        spec.bounds = Rect{1440.0 * i, 0, 1440, 900};
        spec.name = "Simulated Display " + std::to_string(i + 1);
        desktop.addDisplay(spec);
    }
    return desktop;
}

}  // namespace

std::unique_ptr<SimBackend> SimBackend::make(Host host, int displays) {
    return std::make_unique<SimBackend>(host, displays);
}

SimBackend::SimBackend(Host host, int displays)
    : desktop(host.runtime),
      windows(withDisplays(desktop, displays), host.runtime),
      capture(desktop, host.runtime),
      memoryPressure(host.runtime.mainQueue()),
      audioDevices(host.runtime),
      recognizer(host.runtime) {
    platform_ = std::make_unique<platform::Platform>(platform::Platform{
        desktop, desktop, desktop, desktop, desktop, host.processes, host.runtime, host.ui, desktop,
        &windows, &windows, &windows, &windows, &capture, &windows.eventTaps()});
    platform_->gestureDomains = &gestures;
    platform_->pasteboard = &pasteboard;
    platform_->memoryPressure = &memoryPressure;
    platform_->audioDevices = &audioDevices;
    platform_->audioFiles = &audioFiles;
    platform_->speechRecognizer = &recognizer;
    platform_->speechModels = &speechModels;
}

}  // namespace orvane
