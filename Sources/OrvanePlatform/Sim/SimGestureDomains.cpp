/*
 * Holds preference values in a map keyed by application, host and key, and applies scripted faults
 * as the values are read, written and synchronised. Three script tables sit beside the values: a
 * replacement for what a write stores, a change that follows the next read, and a count of failing
 * synchronisations. Public methods take the mutex once and then work on the maps directly.
 */
#include "Sim/SimGestureDomains.h"

#include <utility>

namespace orvane::platform {

namespace {

// Text after the equals sign in the write log. A real is printed with six decimals, so 0.5 becomes
// real(0.500000).
std::string describe(const std::optional<PlistValue>& value) {
    if (!value) return "removed";
    if (auto flag = value->boolean()) return *flag ? "true" : "false";
    if (auto number = value->integer()) return std::to_string(*number);
    if (auto real = value->real()) return "real(" + std::to_string(*real) + ")";
    return "other";
}

}  // namespace

// Takes no lock itself, so callers must already hold the mutex. An empty optional erases the slot,
// which is why the map needs no entry for an absent value.
void SimGestureDomains::put(const Slot& slot, std::optional<PlistValue> value) {
    if (value)
        values_.insert_or_assign(slot, std::move(*value));
    else
        values_.erase(slot);
}

std::optional<PlistValue> SimGestureDomains::copyValue(std::string_view application, Host host,
                                                       std::string_view key) {
    std::lock_guard guard(mutex_);
    const Slot slot{std::string(application), host, std::string(key)};
    std::optional<PlistValue> found;
    if (auto it = values_.find(slot); it != values_.end()) found = it->second;
    // The result was copied above, so this read still returns the old value. With 1 stored and 2
    // scripted, the first read gives 1 and the next gives 2; erasing the entry makes the change
    // happen once.
    if (auto change = changesAfterRead_.find(slot); change != changesAfterRead_.end()) {
        put(slot, change->second);
        changesAfterRead_.erase(change);
    }
    return found;
}

bool SimGestureDomains::setValue(std::string_view application, Host host, std::string_view key,
                                 std::optional<PlistValue> value) {
    std::lock_guard guard(mutex_);
    const Slot slot{std::string(application), host, std::string(key)};
    // Logged before any replacement, so the log shows what the caller asked for even when
    // something else is stored.
    writes_.push_back(std::string(application) + " " + std::string(key) + "=" + describe(value));
    // The entry stays in the table, so it also replaces later writes of the same slot. An empty
    // replacement makes the write remove the key.
    if (auto instead = storedInstead_.find(slot); instead != storedInstead_.end())
        value = instead->second;
    put(slot, std::move(value));
    return true;
}

bool SimGestureDomains::synchronize(std::string_view application, Host host) {
    std::lock_guard guard(mutex_);
    ++synchronizations_;
    auto failing = failingSynchronizations_.find({std::string(application), host});
    // A count of 2 answers false, false and then true; the used-up entry stays at 0.
    if (failing == failingSynchronizations_.end() || failing->second == 0) return true;
    --failing->second;
    return false;
}

void SimGestureDomains::preset(std::string_view application, Host host, std::string_view key,
                               std::optional<PlistValue> value) {
    std::lock_guard guard(mutex_);
    put({std::string(application), host, std::string(key)}, std::move(value));
}

void SimGestureDomains::failSynchronize(std::string_view application, Host host, int count) {
    std::lock_guard guard(mutex_);
    // Replaces what is left of an earlier count instead of adding to it.
    failingSynchronizations_[{std::string(application), host}] = count;
}

void SimGestureDomains::storeInstead(std::string_view application, Host host, std::string_view key,
                                     std::optional<PlistValue> stored) {
    std::lock_guard guard(mutex_);
    storedInstead_.insert_or_assign({std::string(application), host, std::string(key)},
                                    std::move(stored));
}

void SimGestureDomains::changeAfterNextRead(std::string_view application, Host host,
                                            std::string_view key, std::optional<PlistValue> value) {
    std::lock_guard guard(mutex_);
    changesAfterRead_.insert_or_assign({std::string(application), host, std::string(key)},
                                       std::move(value));
}

// Unlike copyValue, this leaves a scripted change pending, so a test can look without setting it
// off.
std::optional<PlistValue> SimGestureDomains::value(std::string_view application, Host host,
                                                   std::string_view key) const {
    std::lock_guard guard(mutex_);
    auto it = values_.find({std::string(application), host, std::string(key)});
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<SimGestureDomains::WriteLine> SimGestureDomains::writes() const {
    std::lock_guard guard(mutex_);
    return writes_;
}

int SimGestureDomains::synchronizations() const {
    std::lock_guard guard(mutex_);
    return synchronizations_;
}

}  // namespace orvane::platform
