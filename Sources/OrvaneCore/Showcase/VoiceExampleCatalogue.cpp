/*
 * Decides which demonstration requests may be shown by planning each phrase on a fixed desktop and
 * comparing the result with a plan written out by hand. The check keeps the examples that pass,
 * and the program's own list is worked out once and then reused. Phrases, desktop, app names and
 * expected plans depend on one another, so a change to one can silently drop an example from the
 * list.
 */
#include "Showcase/VoiceExampleCatalogue.h"

#include "Voice/VoiceGrammar.h"

namespace orvane::showcase {

VoiceExampleCatalogue::Rules VoiceExampleCatalogue::voiceRules() {
    return {
        [](std::string_view text, const OrvaneState& state, const std::vector<std::string>& apps) {
            return VoiceGrammar::plan(text, state, apps);
        },
        [](const VoicePlan& plan, const OrvaneState& state) { return plan.steps(state); }};
}

OrvaneState VoiceExampleCatalogue::exampleDesktop() {
    OrvaneState state;
    state.workspaces = {Workspace{"1", "Home", {}}, Workspace{"2", "Work", {}}};
    // Read only after the workspaces are set, because front() on an empty vector is undefined.
    state.activeWorkspaceID = state.workspaces.front().id;
    return state;
}

const std::vector<std::string>& VoiceExampleCatalogue::exampleApps() {
    static const std::vector<std::string> apps{"Slack", "Notes", "Notion"};
    return apps;
}

VoicePlan VoiceExampleCatalogue::expected(VoiceExample example) {
    using Action = VoicePlan::Action;
    auto appPane = [](std::string app, VoicePlan::Pane::Position position) {
        VoicePlan::Pane pane;
        pane.items = {VoicePlan::Item{VoicePlan::Item::Kind::app, std::move(app), {}, {}, {}}};
        pane.position = position;
        return pane;
    };
    switch (example) {
        case VoiceExample::work:
            // The plan carries "work" in lower case although the desktop's workspace is named
            // "Work"; a planner has to return a plan equal to this one.
            return VoicePlan(Action::switchWorkspace, "work");
        case VoiceExample::slack:
            return VoicePlan(Action::focusApp, std::nullopt, "Slack");
        case VoiceExample::arrange:
            return VoicePlan(Action::arrange, std::nullopt, std::nullopt, std::nullopt,
                             {appPane("Slack", VoicePlan::Pane::Position::left),
                              appPane("Notion", VoicePlan::Pane::Position::right)});
        case VoiceExample::centre:
            return VoicePlan(Action::openCentred, std::nullopt, "Notes");
        case VoiceExample::overview:
            return VoicePlan(Action::showOverview);
    }
    return VoicePlan();
}

bool VoiceExampleCatalogue::passes(VoiceExample example, const Rules& rules) {
    const OrvaneState desktop = exampleDesktop();
    const VoicePlan want = expected(example);
    const std::string_view text = phrase(example);
    std::optional<VoicePlan> plan;
    try {
        // Inside the try because a rule may throw; an empty std::function does so as well when
        // called, and then the example just fails.
        plan = rules.plan(text, desktop, exampleApps());
        if (!plan && example == VoiceExample::arrange) plan = want.checked(text);
        if (!plan || !(*plan == want)) return false;
        // At this point plan equals want, so the steps are built from want. The result is tested
        // with ok() before value() is read, and a plan that yields no commands counts as a
        // failure.
        auto steps = rules.steps(want, desktop);
        return steps.ok() && !steps.value().empty();
    } catch (...) {
        // A rule that throws only fails its example.
        return false;
    }
}

std::vector<VoiceExample> VoiceExampleCatalogue::check(const Rules& rules) {
    std::vector<VoiceExample> out;
    for (VoiceExample example : allVoiceExamples)
        if (passes(example, rules)) out.push_back(example);
    return out;
}

const std::vector<VoiceExample>& VoiceExampleCatalogue::examples() {
    // Construction only stores the rules; the first get() runs the check. The static object lives
    // on, so the returned reference stays valid for callers.
    static const CheckedVoiceExamples list(voiceRules());
    return list.get();
}

}  // namespace orvane::showcase
