#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "GestureDomains.h"

namespace orvane::platform {

/// The system's gesture preferences in memory, for tests: every domain starts empty, every
/// write and synchronisation is logged, and the faults the takeover must survive can be
/// scripted. Any thread.
class SimGestureDomains final : public GestureDomains {
  public:
    /// One `setValue`, as the log shows it: "<application> <key>=<value>" with the value
    /// "removed", "true"/"false", the integer, or "real(<value>)".
    using WriteLine = std::string;

    std::optional<PlistValue> copyValue(std::string_view application, Host host,
                                        std::string_view key) override;
    bool setValue(std::string_view application, Host host, std::string_view key,
                  std::optional<PlistValue> value) override;
    bool synchronize(std::string_view application, Host host) override;

    // Scripting.
    /// Sets a value without logging it (the user's own settings before the test).
    void preset(std::string_view application, Host host, std::string_view key,
                std::optional<PlistValue> value);
    /// The next `count` synchronisations of the domain answer false.
    void failSynchronize(std::string_view application, Host host, int count = 1'000'000);
    /// Every later write of the key leaves `stored` instead of what was written (a write
    /// that reads back differently).
    void storeInstead(std::string_view application, Host host, std::string_view key,
                      std::optional<PlistValue> stored);
    /// Right after the key's next read, it holds `value` (the user changed it between the
    /// snapshot and the write).
    void changeAfterNextRead(std::string_view application, Host host, std::string_view key,
                             std::optional<PlistValue> value);

    // Inspection.
    std::optional<PlistValue> value(std::string_view application, Host host,
                                    std::string_view key) const;
    std::vector<WriteLine> writes() const;
    int synchronizations() const;

  private:
    using Slot = std::tuple<std::string, Host, std::string>;
    using Domain = std::pair<std::string, Host>;
    void put(const Slot& slot, std::optional<PlistValue> value);

    mutable std::mutex mutex_;
    std::map<Slot, PlistValue> values_;
    std::map<Domain, int> failingSynchronizations_;
    std::map<Slot, std::optional<PlistValue>> storedInstead_;
    std::map<Slot, std::optional<PlistValue>> changesAfterRead_;
    std::vector<WriteLine> writes_;
    int synchronizations_ = 0;
};

}  // namespace orvane::platform
