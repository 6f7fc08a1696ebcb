#pragma once

#include <string>
#include <vector>

#include "Codec/JSONCodec.h"
#include "Protocol/OrvaneCommand.h"
#include "Support/UnicodeText.h"
#include "TestSupport/StateBuilder.h"
#include "Voice/VoicePlan.h"

namespace orvane::testing {

/// Main "1", Dev "2" and Comms "3" on one display "D", Main active.
inline StateBuilder voiceWorkspaces() {
    return StateBuilder()
        .display("D")
        .workspace("1", "Main")
        .workspace("2", "Dev")
        .workspace("3", "Comms");
}

/// A document window of the app on that workspace.
inline StateBuilder& appWindow(StateBuilder& builder, uint32_t id, std::string workspaceID,
                               std::string appName, std::string bundleID = "") {
    if (bundleID.empty()) bundleID = "com.example." + UnicodeText::lowercased(appName);
    return builder.window(id, std::move(workspaceID), "D", [&](WindowRecord& window) {
        window.appName = appName;
        window.bundleID = bundleID;
    });
}

/// The desktop most voice tests speak to: Safari 77 and 812 on Main, a minimised Safari 90
/// and an unclassified one 91; Mail 30 on Dev; Visual Studio Code 45 and Google Chrome 50 on
/// Comms; Slack has no window but a pin to Comms; Notes always floats.
inline OrvaneState voiceDesktop() {
    StateBuilder builder = voiceWorkspaces();
    appWindow(builder, 812, "1", "Safari");
    appWindow(builder, 77, "1", "Safari");
    appWindow(builder, 90, "1", "Safari");
    appWindow(builder, 91, "1", "Safari");
    appWindow(builder, 30, "2", "Mail");
    appWindow(builder, 45, "3", "Visual Studio Code");
    appWindow(builder, 50, "3", "Google Chrome");
    OrvaneState state = builder.build();
    state.windows.at(90).setMinimized(true);
    state.windows.at(91).kind = std::nullopt;
    state.setAppWorkspacePins({AppWorkspacePin{"com.tinyspeck.slack", "Slack", "3"}});
    state.setFloatingApps({FloatingApp{"com.apple.notes", "Notes"}});
    return state;
}

/// Commands as one line each, in their wire form.
inline std::string commandLines(const std::vector<OrvaneCommand>& commands) {
    std::string text;
    for (const auto& command : commands) {
        if (!text.empty()) text += "\n";
        text += encodeJSON(command, JSONStyle::compactSorted()).value();
    }
    return text;
}

/// The commands of a plan, or its error's text.
inline std::string stepsText(const VoicePlan& plan, const OrvaneState& state) {
    auto steps = plan.steps(state);
    return steps ? commandLines(*steps) : "error: " + steps.error().description();
}

}  // namespace orvane::testing
