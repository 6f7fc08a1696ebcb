/*
 * Keeps the callbacks that switch ports off and a one-way revoked flag, both under one lock, so a
 * port is either stored before the loss and taken out by it, or refused afterwards.
 */
#include "Daemon/ManagementAccess.h"

namespace orvane {

uint64_t ManagementAccess::registerPort(Invalidate invalidate) {
    {
        std::lock_guard guard(lock_);
        if (!revoked_) {
            const uint64_t id = nextID_++;
            ports_.emplace(id, std::move(invalidate));
            return id;
        }
    }
    if (invalidate) invalidate();
    return 0;
}

void ManagementAccess::unregisterPort(uint64_t id) {
    std::lock_guard guard(lock_);
    ports_.erase(id);
}

bool ManagementAccess::allows(bool trusted, bool& lostNow) {
    lostNow = false;
    std::map<uint64_t, Invalidate> taken;
    {
        std::lock_guard guard(lock_);
        if (trusted) return !revoked_;
        if (revoked_) return false;
        revoked_ = true;
        taken.swap(ports_);
    }
    // The lock is free here and not recursive, so a callback may call `unregisterPort`, which then
    // finds nothing to erase.
    for (auto& [id, invalidate] : taken) {
        if (invalidate) invalidate();
    }
    lostNow = true;
    return false;
}

bool ManagementAccess::isRevoked() const {
    std::lock_guard guard(lock_);
    return revoked_;
}

std::size_t ManagementAccess::portCount() const {
    std::lock_guard guard(lock_);
    return ports_.size();
}

}  // namespace orvane
