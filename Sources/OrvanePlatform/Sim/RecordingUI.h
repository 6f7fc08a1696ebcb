#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SystemUI.h"

namespace orvane::platform {

/// The program's own user interface for tests: records alerts, status titles, status items,
/// log lines, signposts, activities and policies, and answers alerts from a script (first
/// button with the field's initial text when the script is empty). Signposts count as enabled, so
/// intervals are recorded. The test plays the user: it chooses status-menu items and reopens the
/// program.
class RecordingUI final : public SystemUI, private SignpostLog {
  public:
    struct Signpost {
        bool begin = true;
        std::string name;
        std::uint64_t id = 0;
        std::string message;
        bool operator==(const Signpost&) const = default;
    };
    struct Activity {
        std::uint64_t options = 0;
        std::string reason;
        bool ended = false;
    };

    int runModalAlert(const Alert& alert) override;
    AlertAnswer runModalAlertForAnswer(const Alert& alert) override;
    void setStatusTitle(std::string title) override;
    void systemLog(std::string_view line) override;
    SignpostLog& signposts() override { return *this; }
    Subscription beginActivity(std::uint64_t options, std::string reason) override;
    void setActivationPolicy(ActivationPolicy policy) override;
    void activateSelf() override;
    void showStatusItem(StatusItem item) override;
    std::optional<ScreenRect> statusButtonAccessibilityFrame() override;
    std::shared_ptr<AccessibleElement> accessibilityExtrasMenuBar() override;
    void setAccessibilityExtrasMenuBar(std::shared_ptr<AccessibleElement> bar) override;
    void setReopenHandler(std::function<bool(bool hasVisibleWindows)> handler) override;

    /// Opens the shown status item's menu as a click does (its `needsUpdate` runs) and
    /// answers it; null without an item. Main thread.
    std::shared_ptr<Menu> openStatusMenu();
    /// Opens the menu and runs the action of the item at that path (titles joined by " > ",
    /// "Workspaces > New Workspace"), as a click would; false when there is no such enabled
    /// item. Main thread.
    bool chooseStatusMenuItem(std::string_view path);
    /// Delivers a reopen event; none without a handler.
    std::optional<bool> reopen(bool hasVisibleWindows);
    /// Where the status button is while an item is shown.
    static constexpr ScreenRect statusButtonFrame{1300, 0, 56, 24};

    /// The answers of the next alerts, in order.
    void scriptAlertResponses(std::vector<int> responses);
    void scriptAlertAnswers(std::vector<AlertAnswer> answers);
    void setSignpostsEnabled(bool enabled);

    std::vector<Alert> alerts() const;
    std::vector<std::string> statusTitles() const;
    std::vector<std::string> logLines() const;
    std::vector<Signpost> signpostEvents() const;
    std::vector<Activity> activities() const;
    std::optional<ActivationPolicy> activationPolicy() const;
    int activations() const;
    /// The status items shown, in order; the last is the one showing.
    std::vector<StatusItem> statusItems() const;

  private:
    bool isEnabled() const override;
    std::uint64_t makeSignpostID() override;
    void beginInterval(std::string_view name, std::uint64_t id, std::string_view message) override;
    void endInterval(std::string_view name, std::uint64_t id, std::string_view message) override;

    mutable std::mutex mutex_;
    std::deque<AlertAnswer> responses_;
    std::vector<Alert> alerts_;
    std::vector<std::string> titles_;
    std::vector<std::string> log_;
    std::vector<Signpost> signposts_;
    std::vector<Activity> activities_;
    std::optional<ActivationPolicy> policy_;
    int activations_ = 0;
    std::vector<StatusItem> statusItems_;
    std::shared_ptr<AccessibleElement> extrasBar_;
    std::function<bool(bool)> reopenHandler_;
    bool signpostsEnabled_ = true;
    std::uint64_t nextSignpost_ = 1;
};

}  // namespace orvane::platform
