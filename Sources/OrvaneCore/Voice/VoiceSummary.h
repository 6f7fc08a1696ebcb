#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Model/OrvaneState.h"
#include "Voice/VoicePlan.h"

namespace orvane {

/// The one line a user reads after a voice command ran: what is shown now, where an app
/// went, how much was arranged. Written from the state after the plan's commands, so that it
/// names the workspace now active and apps as their windows call themselves.
struct VoiceSummary {
    /// The summary line of a performed plan.
    static std::string describe(const VoicePlan& plan, const OrvaneState& after);
    /// The name a spoken app is shown under: of its first window, else of its pin, else the
    /// spoken words capitalised; "app" when nothing was said.
    static std::string shownAppName(const std::optional<std::string>& app,
                                    const OrvaneState& state);
    /// Every space-separated word with its first character upper case and the rest lower case.
    static std::string capitalized(std::string_view text);
};

}  // namespace orvane
