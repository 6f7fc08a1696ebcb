#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Runtime.h"
#include "StatusTray.h"

namespace orvane::platform {

/// The status item as the desktop's status-notifier protocol over the session bus: the item
/// at /StatusNotifierItem (its title also as the label hosts show beside it) whose menu,
/// /MenuBar, is exported in the menu-export protocol and asked of the item's menu at every
/// opening. The item is registered with the status-notifier watcher whenever one owns its
/// name, now or later, so it appears when a host starts after us.
///
/// The bus is served by a thread of its own; everything that reads the menu or runs an item
/// runs on the main queue, so the runtime must outlive the tray. Main thread, except
/// `isRegistered`.
class DBusStatusTray final : public StatusTray {
  public:
    /// A tray on the bus at `address` (a D-Bus address), else on the user's session bus;
    /// null with the reason when there is no bus to connect to.
    static std::unique_ptr<DBusStatusTray> open(Runtime& runtime,
                                                std::optional<std::string> address,
                                                std::string* error = nullptr);
    ~DBusStatusTray() override;
    DBusStatusTray(const DBusStatusTray&) = delete;
    DBusStatusTray& operator=(const DBusStatusTray&) = delete;

    void showStatusItem(StatusItem item) override;
    void setStatusTitle(std::string title) override;

    /// Told on the main queue of each watcher's answer to the item's registration (a
    /// session without a watcher answers false at once) and of the watcher going away.
    void onRegistration(std::function<void(bool accepted)> handler);
    /// True once a watcher has accepted the item (any thread).
    bool isRegistered() const;
    /// The bus name the item is served under ("org.kde.StatusNotifierItem-<pid>-1").
    const std::string& serviceName() const;

    class Bus;

  private:
    explicit DBusStatusTray(std::shared_ptr<Bus> bus);

    std::shared_ptr<Bus> bus_;
};

}  // namespace orvane::platform
