#pragma once

#include <cstdio>
#include <mutex>
#include <optional>

#include "SystemUI.h"

namespace orvane::platform {

/// The program's own interface where it has none (headless, or no display): alerts are
/// written to standard error and answered with their first button, system-log lines go to
/// standard error, signposts are never enabled, a status item is announced on standard
/// error with its menu kept for `chooseStatusMenuItem`, and the rest does nothing.
class NullUI final : public SystemUI, private SignpostLog {
  public:
    int runModalAlert(const Alert& alert) override;
    void setStatusTitle(std::string) override {}
    void systemLog(std::string_view line) override;
    SignpostLog& signposts() override { return *this; }
    Subscription beginActivity(std::uint64_t, std::string) override { return {}; }
    void setActivationPolicy(ActivationPolicy) override {}
    void activateSelf() override {}
    void showStatusItem(StatusItem item) override;
    std::shared_ptr<AccessibleElement> accessibilityExtrasMenuBar() override;
    void setAccessibilityExtrasMenuBar(std::shared_ptr<AccessibleElement> bar) override;

    /// Opens the shown status item's menu (its `needsUpdate` runs) and runs the action of the
    /// item at that path (titles joined by " > "), as a click would; false when there is no
    /// such enabled item. Main thread. With no tray to click in, this is how a stand-in for
    /// the user reaches the menu. When the path leads into a submenu that is filled after
    /// opening (it says so through `Menu::changed`), the item is chosen once that submenu
    /// has changed, if it is there then.
    bool chooseStatusMenuItem(std::string_view path);

  private:
    bool isEnabled() const override { return false; }
    std::uint64_t makeSignpostID() override { return 0; }
    void beginInterval(std::string_view, std::uint64_t, std::string_view) override {}
    void endInterval(std::string_view, std::uint64_t, std::string_view) override {}

    std::mutex mutex_;
    std::optional<StatusItem> statusItem_;
    std::shared_ptr<AccessibleElement> extrasBar_;
};

}  // namespace orvane::platform
