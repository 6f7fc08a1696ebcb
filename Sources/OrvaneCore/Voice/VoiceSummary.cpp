/*
 * Turns a performed plan into one sentence for the user. describe picks the wording by the plan's
 * action and fills in names looked up in the state it is given, which must already hold the plan's
 * effects. Lookups fall back from a match in the state to the spoken words, so a sentence results
 * even when nothing matches.
 */
#include "Voice/VoiceSummary.h"

#include "Support/UnicodeText.h"

namespace orvane {

namespace {

using Action = VoicePlan::Action;

// Falls back to the bare id when no workspace carries it.
std::string activeName(const OrvaneState& state) {
    const Workspace* active = state.workspace(state.activeWorkspaceID);
    return active ? active->name : state.activeWorkspaceID;
}

// Without a spoken workspace this is the active one. A spoken name that matches is shown in the
// workspace's own spelling, any other as it was said.
std::string targetName(const VoicePlan& plan, const OrvaneState& state) {
    if (!plan.workspace) return activeName(state);
    if (auto id = VoicePlan::matchWorkspace(*plan.workspace, state)) {
        if (const Workspace* workspace = state.workspace(*id)) return workspace->name;
    }
    return *plan.workspace;
}

}  // namespace

std::string VoiceSummary::capitalized(std::string_view text) {
    std::string result;
    std::size_t start = 0;
    while (true) {
        // npos exceeds every size, so min turns "no further space" into the end of the text, which
        // also ends the loop.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        if (!word.empty()) {
            // The first character may take several bytes, so the rest is cut by its byte length
            // and not at one.
            const std::vector<std::string> characters = UnicodeText::characters(word);
            result += UnicodeText::uppercased(characters.front());
            result += UnicodeText::lowercased(word.substr(characters.front().size()));
        }
        if (end == text.size()) break;
        // A space is written for each one read, so doubled spaces survive.
        result += ' ';
        start = end + 1;
    }
    return result;
}

std::string VoiceSummary::shownAppName(const std::optional<std::string>& app,
                                       const OrvaneState& state) {
    if (!app) return "app";
    if (auto windows = VoicePlan::matchAppWindows(*app, state); !windows.empty()) {
        return windows.front().appName;
    }
    if (auto pin = VoicePlan::matchPinnedApp(*app, state)) return pin->appName;
    return capitalized(*app);
}

std::string VoiceSummary::describe(const VoicePlan& plan, const OrvaneState& after) {
    switch (plan.action) {
        case Action::arrange: {
            // Items are counted, not panes: one pane with two items reads "2 windows".
            std::size_t count = 0;
            for (const auto& pane : plan.panes) count += pane.items.size();
            return "Arranged " + std::to_string(count) + " window" + (count == 1 ? "" : "s") +
                   " on " + activeName(after);
        }
        case Action::switchWorkspace:
            if (plan.workspace) {
                // The match only decides the wording; the name shown is that of the workspace now
                // active.
                if (VoicePlan::matchWorkspace(*plan.workspace, after)) {
                    return "Switched to " + activeName(after);
                }
                // A name that is no workspace was carried out as showing that app.
                return "Showing " + shownAppName(plan.app ? plan.app : plan.workspace, after);
            }
            if (plan.app) return "Showing " + shownAppName(plan.app, after);
            return "Switched to " + activeName(after);
        case Action::nextWorkspace:
        case Action::previousWorkspace:
            return "Switched to " + activeName(after);
        case Action::createWorkspace:
            return "Created workspace " + plan.name.value_or(plan.workspace.value_or(""));
        case Action::moveApp:
            // Moves and pins quote the app as the plan holds it, without the window lookup that
            // shownAppName does.
            return "Moved " + plan.app.value_or("app") + " to " + targetName(plan, after);
        case Action::pinApp:
            return plan.app.value_or("App") + " now opens on " + targetName(plan, after);
        case Action::focusApp:
            return "Showing " + shownAppName(plan.app, after);
        case Action::showOverview:
            return "Overview";
        case Action::tidy:
            return "Tidied all displays";
        case Action::saveLayout:
            return "Saved layout " + plan.name.value_or("");
        case Action::loadLayout:
            return "Loaded layout " + plan.name.value_or("");
        case Action::openCentred:
            return "Opened " + shownAppName(plan.app, after) + " centred";
        case Action::floatApp:
            return shownAppName(plan.app, after) + " now floats";
        case Action::unfloatApp:
            return shownAppName(plan.app, after) + " is tiled again";
        // Leaves the switch for the closing sentence, as would a value outside the enum.
        case Action::unknown:
            break;
    }
    return "Not sure what to do";
}

}  // namespace orvane
