#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace orvane::test {

/// A `dbus-daemon --session` of one test alone, ended with it; an empty address when it
/// could not start.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

/// One entry of an exported menu as a host reads it: values as text ("true", "1",
/// "Super+n;" for a shortcut).
struct HostNode {
    std::int32_t id = 0;
    std::map<std::string, std::string> properties;
    std::vector<HostNode> children;

    /// The child with that label, or null.
    const HostNode* child(const std::string& label) const;
};

/// The properties of one entry as "a{sv}", read from `m`.
std::map<std::string, std::string> readMenuProperties(sd_bus_message* m);

/// A status-notifier watcher and host on a connection of its own. Blocking: every call
/// waits for its answer, so the item must be served elsewhere (another thread or process).
class StatusNotifierHost {
  public:
    explicit StatusNotifierHost(const std::string& address);
    ~StatusNotifierHost();
    StatusNotifierHost(const StatusNotifierHost&) = delete;
    StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

    /// Takes the watcher's name and object; registrations are recorded.
    void becomeWatcher();
    /// Serves the connection until a registration has come (or 20 s have passed).
    void waitForRegistration();
    /// The services registered so far.
    const std::vector<std::string>& registered() const { return registered_; }

    /// A string property of the item; "<error ...>" when it cannot be read.
    std::string itemProperty(const std::string& service, const char* name);
    /// A call of the menu's interface with the arguments `arguments` appends; the reply, to
    /// be unreferenced, or null with the error's name in `failure`.
    sd_bus_message* callMenu(const std::string& service, const char* method,
                             const std::function<void(sd_bus_message*)>& arguments,
                             std::string* failure = nullptr);
    /// The whole layout from the root.
    HostNode layout(const std::string& service, std::uint32_t* revision = nullptr);
    bool aboutToShow(const std::string& service, std::int32_t id);
    void click(const std::string& service, std::int32_t id);

    /// Records the menu's LayoutUpdated signals from now on.
    void watchLayoutUpdates(const std::string& service);
    /// Serves the connection until a LayoutUpdated signal for the entry `parent` has come
    /// (or 10 s have passed); the revision it named. Signals heard for other entries go.
    std::optional<std::uint32_t> waitForLayoutUpdate(std::int32_t parent);

    sd_bus* bus() { return bus_; }

  private:
    friend struct WatcherCalls;
    sd_bus* bus_ = nullptr;
    std::vector<std::string> registered_;
    sd_bus_slot* layoutUpdates_ = nullptr;
    std::vector<std::pair<std::uint32_t, std::int32_t>> heardUpdates_;
};

}  // namespace orvane::test
