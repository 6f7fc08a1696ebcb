#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "Backends/BackendChoice.h"
#include "Backends/PlatformBackend.h"

namespace orvane {

/// Makes the backend a command line chose, through the sim, X11 or null factory.
class BackendFactory {
  public:
    /// The backend `choice` asks for, else x11 where DISPLAY is set and its server answers,
    /// else null. None, after the error line through `writeError`, when the X server asked
    /// for does not answer.
    static std::unique_ptr<PlatformBackend> make(
        const BackendChoice& choice, PlatformBackend::Host host,
        const std::function<void(std::string_view line)>& writeError);
};

}  // namespace orvane
