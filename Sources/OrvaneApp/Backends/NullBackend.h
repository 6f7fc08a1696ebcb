#pragma once

#include <memory>

#include "Backends/PlatformBackend.h"
#include "Backends/SystemServices.h"
#include "Null/NullDesktop.h"
#include "Null/NullEventTaps.h"

namespace orvane {

/// No screen of ours: a desktop with no windows or displays, taps that are always refused,
/// alerts on standard error; preferences, memory pressure and hearing are the system's.
class NullBackend final : public PlatformBackend {
  public:
    static std::unique_ptr<NullBackend> make(Host host);

    explicit NullBackend(Host host);

    void flushPreferences() override;

  private:
    platform::NullDesktop desktop_;
    SystemServices system_;
    platform::NullEventTaps taps_;
};

}  // namespace orvane
