#pragma once

#include <cstdint>
#include <string_view>

namespace orvane {

/// Where performance intervals go: the platform's signpost log, a profiler's track, or a
/// recorder in tests. `isEnabled` is asked before every event, so a log nobody listens to
/// costs one call.
class SignpostLog {
  public:
    virtual ~SignpostLog() = default;
    virtual bool isEnabled() const = 0;
    virtual std::uint64_t makeSignpostID() = 0;
    virtual void beginInterval(std::string_view name, std::uint64_t id,
                               std::string_view message) = 0;
    virtual void endInterval(std::string_view name, std::uint64_t id, std::string_view message) = 0;
};

}  // namespace orvane
