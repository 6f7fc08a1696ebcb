#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/OrvaneState.h"
#include "Showcase/VoiceExample.h"
#include "Voice/VoicePlan.h"

namespace orvane::showcase {

/// Which demonstration requests to show: an example is listed only when the voice rules
/// really carry out its phrase on a small made-up desktop ("1" Home, active, and "2" Work;
/// the apps Slack, Notes and Notion installed), so a demo never promises what speaking would
/// not do. The rules are parameters so a test can stand in for the grammar; `examples` uses
/// the program's own.
struct VoiceExampleCatalogue {
    using Planner = std::function<std::optional<VoicePlan>(
        std::string_view text, const OrvaneState& state, const std::vector<std::string>& apps)>;
    using Stepper = std::function<Result<std::vector<OrvaneCommand>, VoicePlan::StepsError>(
        const VoicePlan& plan, const OrvaneState& state)>;
    struct Rules {
        Planner plan;
        Stepper steps;
    };

    /// The grammar and the step builder of the voice commands.
    static Rules voiceRules();
    /// The example desktop and app list the phrases are checked on.
    static OrvaneState exampleDesktop();
    static const std::vector<std::string>& exampleApps();

    /// Whether the rules give the example's phrase exactly its expected plan (for `arrange`
    /// alone, when the grammar gives none, the expected plan as checked against the phrase
    /// stands in) and that plan becomes at least one command. Never throws.
    static bool passes(VoiceExample example, const Rules& rules);
    /// The passing examples in `allVoiceExamples` order.
    static std::vector<VoiceExample> check(const Rules& rules);

    /// The passing examples under the program's own rules, found on the first read (from any
    /// thread; concurrent first readers wait for the one answer) and kept for the process.
    static const std::vector<VoiceExample>& examples();

  private:
    /// The plan the example's phrase must produce, field for field.
    static VoicePlan expected(VoiceExample example);
};

/// A list checked once on its first read, for whoever needs the catalogue's answer under
/// other rules (a test counting the grammar's calls). Thread-safe.
class CheckedVoiceExamples {
  public:
    explicit CheckedVoiceExamples(VoiceExampleCatalogue::Rules rules) : rules_(std::move(rules)) {}
    const std::vector<VoiceExample>& get() const {
        std::call_once(once_, [this] { list_ = VoiceExampleCatalogue::check(rules_); });
        return list_;
    }

  private:
    VoiceExampleCatalogue::Rules rules_;
    mutable std::once_flag once_;
    mutable std::vector<VoiceExample> list_;
};

}  // namespace orvane::showcase
