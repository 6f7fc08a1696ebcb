#pragma once

#include <vector>

#include "Dialogs.h"
#include "SystemUI.h"

namespace orvane::ui {

/// The program's own interface on a backend with windows of its own: alerts drawn by the
/// toolkit (`Dialogs`), the application activated first when an alert asks for it, and the
/// status item also shown on the desktop's trays (each shows it where its host exists); the rest
/// (log, signposts, activities, the status item's record) is the wrapped interface's. All three
/// must outlive it. Main thread, except what the wrapped interface allows elsewhere.
class ToolkitSystemUI final : public platform::SystemUI {
  public:
    ToolkitSystemUI(platform::SystemUI& rest, Dialogs& dialogs,
                    std::vector<platform::StatusTray*> trays = {})
        : rest_(rest), dialogs_(dialogs), trays_(std::move(trays)) {}

    int runModalAlert(const platform::Alert& alert) override {
        return runModalAlertForAnswer(alert).response;
    }
    platform::AlertAnswer runModalAlertForAnswer(const platform::Alert& alert) override {
        if (alert.activateFirst) rest_.activateSelf();
        return dialogs_.run(alert);
    }
    void setStatusTitle(std::string title) override {
        for (auto* tray : trays_) tray->setStatusTitle(title);
        rest_.setStatusTitle(std::move(title));
    }
    void showStatusItem(platform::StatusItem item) override {
        for (auto* tray : trays_) tray->showStatusItem(item);
        rest_.showStatusItem(std::move(item));
    }
    std::optional<platform::ScreenRect> statusButtonAccessibilityFrame() override {
        for (auto* tray : trays_)
            if (auto frame = tray->statusButtonAccessibilityFrame()) return frame;
        return rest_.statusButtonAccessibilityFrame();
    }
    void systemLog(std::string_view line) override { rest_.systemLog(line); }
    SignpostLog& signposts() override { return rest_.signposts(); }
    platform::Subscription beginActivity(std::uint64_t options, std::string reason) override {
        return rest_.beginActivity(options, std::move(reason));
    }
    void setActivationPolicy(platform::ActivationPolicy policy) override {
        rest_.setActivationPolicy(policy);
    }
    void activateSelf() override { rest_.activateSelf(); }
    std::shared_ptr<platform::AccessibleElement> accessibilityExtrasMenuBar() override {
        return rest_.accessibilityExtrasMenuBar();
    }
    void setAccessibilityExtrasMenuBar(std::shared_ptr<platform::AccessibleElement> bar) override {
        rest_.setAccessibilityExtrasMenuBar(std::move(bar));
    }
    void setReopenHandler(std::function<bool(bool)> handler) override {
        rest_.setReopenHandler(std::move(handler));
    }

  private:
    platform::SystemUI& rest_;
    Dialogs& dialogs_;
    std::vector<platform::StatusTray*> trays_;
};

}  // namespace orvane::ui
