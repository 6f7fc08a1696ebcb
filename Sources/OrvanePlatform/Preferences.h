#pragma once

#include <optional>
#include <string_view>

#include "PlistValue.h"

namespace orvane::platform {

/// Preference domains: per application, the any-application (global) domain, and this
/// program's own. Reads see the latest write of this process; `synchronize` makes writes
/// visible to other processes. Any thread.
class Preferences {
  public:
    /// The domain every application reads.
    static constexpr std::string_view anyApplication = "NSGlobalDomain";
    /// This program's own defaults.
    static constexpr std::string_view ownDomain = "com.kelvora.orvane";

    virtual ~Preferences() = default;

    virtual std::optional<PlistValue> get(std::string_view domain, std::string_view key) = 0;
    /// Sets the key; none removes it.
    virtual void set(std::string_view domain, std::string_view key,
                     std::optional<PlistValue> value) = 0;
    virtual bool synchronize(std::string_view domain) = 0;
};

}  // namespace orvane::platform
