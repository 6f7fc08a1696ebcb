#pragma once

#include <optional>
#include <string_view>

#include "PlistValue.h"

namespace orvane::platform {

/// The system's own gesture preferences: other applications' preference domains (the
/// trackpad drivers', the Dock's, the global one), each for the current user and either any
/// host or this host. Reads see the latest write of this process; `synchronize` writes this
/// process's changes and reads the other processes' again. Any thread.
///
/// A desktop that keeps no such settings (Linux: no X desktop has four-finger swipe
/// preferences or system swipe gestures) answers every gesture key with the value that
/// leaves the swipes to this program, and refuses writes.
class GestureDomains {
  public:
    enum class Host { any, current };
    /// The domain every application reads.
    static constexpr std::string_view anyApplication = "NSGlobalDomain";

    virtual ~GestureDomains() = default;

    virtual std::optional<PlistValue> copyValue(std::string_view application, Host host,
                                                std::string_view key) = 0;
    /// Sets the key; none removes it. False when the domain keeps no values of its own:
    /// nothing was written.
    virtual bool setValue(std::string_view application, Host host, std::string_view key,
                          std::optional<PlistValue> value) = 0;
    virtual bool synchronize(std::string_view application, Host host) = 0;

    /// The desktop without gesture settings of its own (the X11 and null backends).
    static GestureDomains& withoutSystemGestures();
};

}  // namespace orvane::platform
