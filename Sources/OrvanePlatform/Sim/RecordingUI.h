#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SystemUI.h"

namespace orvane::platform {

/// The program's own user interface for tests: records alerts, status titles, log lines,
/// signposts, activities and policies, and answers alerts from a script (first button when
/// the script is empty). Signposts count as enabled, so intervals are recorded.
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
    void setStatusTitle(std::string title) override;
    void systemLog(std::string_view line) override;
    SignpostLog& signposts() override { return *this; }
    Subscription beginActivity(std::uint64_t options, std::string reason) override;
    void setActivationPolicy(ActivationPolicy policy) override;
    void activateSelf() override;

    /// The answers of the next alerts, in order.
    void scriptAlertResponses(std::vector<int> responses);
    void setSignpostsEnabled(bool enabled);

    std::vector<Alert> alerts() const;
    std::vector<std::string> statusTitles() const;
    std::vector<std::string> logLines() const;
    std::vector<Signpost> signpostEvents() const;
    std::vector<Activity> activities() const;
    std::optional<ActivationPolicy> activationPolicy() const;
    int activations() const;

  private:
    bool isEnabled() const override;
    std::uint64_t makeSignpostID() override;
    void beginInterval(std::string_view name, std::uint64_t id, std::string_view message) override;
    void endInterval(std::string_view name, std::uint64_t id, std::string_view message) override;

    mutable std::mutex mutex_;
    std::deque<int> responses_;
    std::vector<Alert> alerts_;
    std::vector<std::string> titles_;
    std::vector<std::string> log_;
    std::vector<Signpost> signposts_;
    std::vector<Activity> activities_;
    std::optional<ActivationPolicy> policy_;
    int activations_ = 0;
    bool signpostsEnabled_ = true;
    std::uint64_t nextSignpost_ = 1;
};

}  // namespace orvane::platform
