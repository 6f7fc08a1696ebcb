#pragma once

#include <cstdint>
#include <string>

#include "Support/UUIDSource.h"

namespace orvane::testing {

/// For its lifetime, fresh identifiers on this thread are "00000000-0000-4000-8000-000000000001",
/// "...0002", and so on; `uuid(n)` is the n-th of them.
class DeterministicIDs {
  public:
    DeterministicIDs() : scope_(source_) {}
    static std::string uuid(uint64_t n) { return formatUUIDv4(0, n); }

  private:
    SequentialUUIDSource source_;
    ScopedUUIDSource scope_;
};

}  // namespace orvane::testing
