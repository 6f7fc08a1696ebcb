#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace orvane {

/// The program's event-tap ports and the memory of a lost Accessibility permission. Taps
/// register their ports here so that the first loss can switch them all off at once; once
/// revoked, the program never acts on windows again in this process, even when the
/// permission comes back (a resume starts a new process instead). Any thread.
class ManagementAccess {
  public:
    using Invalidate = std::function<void()>;

    /// Keeps the port until `unregisterPort`; after a loss it is invalidated at once instead
    /// (and 0 comes back).
    uint64_t registerPort(Invalidate invalidate);
    void unregisterPort(uint64_t id);

    /// One reading of the trust: whether management may go on. The first untrusted reading
    /// sets `revoked`, takes every port out, invalidates each of them outside the lock and
    /// sets `lostNow`; only that one reading does.
    bool allows(bool trusted, bool& lostNow);
    bool isRevoked() const;
    std::size_t portCount() const;

  private:
    mutable std::mutex lock_;
    bool revoked_ = false;
    uint64_t nextID_ = 1;
    std::map<uint64_t, Invalidate> ports_;
};

}  // namespace orvane
