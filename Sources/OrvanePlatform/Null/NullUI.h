#pragma once

#include <cstdio>
#include <mutex>

#include "SystemUI.h"

namespace orvane::platform {

/// The program's own interface where it has none (headless, or no display): alerts are
/// written to standard error and answered with their first button, system-log lines go to
/// standard error, signposts are never enabled, and the rest does nothing.
class NullUI final : public SystemUI, private SignpostLog {
  public:
    int runModalAlert(const Alert& alert) override;
    void setStatusTitle(std::string) override {}
    void systemLog(std::string_view line) override;
    SignpostLog& signposts() override { return *this; }
    Subscription beginActivity(std::uint64_t, std::string) override { return {}; }
    void setActivationPolicy(ActivationPolicy) override {}
    void activateSelf() override {}

  private:
    bool isEnabled() const override { return false; }
    std::uint64_t makeSignpostID() override { return 0; }
    void beginInterval(std::string_view, std::uint64_t, std::string_view) override {}
    void endInterval(std::string_view, std::uint64_t, std::string_view) override {}

    std::mutex mutex_;
};

}  // namespace orvane::platform
