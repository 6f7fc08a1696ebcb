/*
 * Turns a plan into commands, resolving spoken names against the given state only now. `steps`
 * branches on the action: `arrange` goes through `arrangeSpec` and `orderedPanes` without looking
 * at the state, while requests about apps and workspaces use the matchers, mostly by way of
 * `existingWorkspace`, `appWindows` and `showApp`. Nothing is carried out here; the caller gets a
 * list of commands or an error worded for the user. Texts are trimmed first, so a required one
 * that is blank leads to a question such as "Which app?" and not to a command.
 */
#include <algorithm>
#include <tuple>

#include "Reducer/StateReducer.h"
#include "Swipe/SwipeTarget.h"
#include "Voice/VoicePlan.h"

namespace orvane {

namespace {

using Commands = std::vector<OrvaneCommand>;

// Absent and blank text both become an empty string, which leaves callers one case to test.
std::string trimmed(const std::optional<std::string>& text) {
    return text ? VoicePlan::nonEmpty(*text).value_or("") : "";
}

/// The error of a failed `Result`, moved into another `Result`'s failure.
template <class T, class E>
Failure<E> failureOf(const Result<T, E>& result) {
    // Call this only on a failed result, since it reads the error. It drops the value type, so a
    // `PlanError` from a helper can become the `StepsError` that `steps` returns.
    return Failure{result.error()};
}

// Sort key for `orderedPanes`. Left and top share a rank, as do right and bottom, so panes of
// equal rank are not reordered among themselves.
int positionRank(VoicePlan::Pane::Position position) {
    switch (position) {
        case VoicePlan::Pane::Position::left:
        case VoicePlan::Pane::Position::top:
            return 0;
        case VoicePlan::Pane::Position::none:
            return 1;
        case VoicePlan::Pane::Position::right:
        case VoicePlan::Pane::Position::bottom:
            return 2;
    }
    return 1;
}

ArrangeItem arrangeItem(const VoicePlan::Item& item) {
    switch (item.kind) {
        case VoicePlan::Item::Kind::app:
            return ArrangeItem{ArrangeApp{item.value, true}};
        case VoicePlan::Item::Kind::url:
            return ArrangeItem{ArrangeURL{item.value.find("://") != std::string::npos
                                              ? item.value
                                              : "https://" + item.value}};
        case VoicePlan::Item::Kind::terminal:
            break;
    }
    // Blank fields become absent, so the command never carries an empty command line, folder or
    // terminal name. The item's `value` is not passed on for a terminal.
    auto blankless = [](const std::optional<std::string>& text) {
        return text ? VoicePlan::nonEmpty(*text) : std::nullopt;
    };
    return ArrangeItem{ArrangeTerminal{blankless(item.command), blankless(item.folder),
                                       blankless(item.terminalApp)}};
}

}  // namespace

Result<std::vector<OrvaneCommand>, VoicePlan::StepsError> VoicePlan::steps(
    const OrvaneState& state) const {
    const std::string spokenApp = trimmed(app);
    const std::string spokenWorkspace = trimmed(workspace);
    const PlanError whichApp{"Which app?"};

    switch (action) {
        case Action::arrange: {
            auto spec = arrangeSpec();
            if (!spec) return failureOf(spec);
            return Commands{commands::Arrange{std::move(*spec)}};
        }
        case Action::switchWorkspace: {
            // The attempts run from the most to the least literal reading: a workspace of that
            // name, the app given, then the workspace text taken as an app name.
            if (!spokenWorkspace.empty()) {
                if (auto id = matchWorkspace(spokenWorkspace, state)) {
                    return Commands{commands::SwitchWorkspace{*id}};
                }
            }
            if (!spokenApp.empty()) return showApp(spokenApp, state);
            // "Switch to Safari" may put the app in the workspace field. An open window or a pin
            // is required as proof, because `showApp` would otherwise try to launch a misheard
            // workspace name.
            if (!spokenWorkspace.empty() && (!matchAppWindows(spokenWorkspace, state).empty() ||
                                             matchPinnedApp(spokenWorkspace, state))) {
                return showApp(spokenWorkspace, state);
            }
            // No workspace has matched by now, so this call serves to word the refusal: it asks
            // which workspace, or says that none has that name.
            auto target = existingWorkspace(state);
            if (!target) return failureOf(target);
            return Commands{commands::SwitchWorkspace{*target}};
        }
        case Action::nextWorkspace:
        case Action::previousWorkspace: {
            // The switch itself rather than a swipe: a swipe lands later, after its
            // animation, and not at all without the gesture overlays, so the answer could
            // not name where it went.
            const bool next = action == Action::nextWorkspace;
            // Going to the next workspace corresponds to a swipe to the left. A missing target or
            // identifier is reported as having reached the end.
            auto target = swipeTarget(state, next ? SwipeDirection::left : SwipeDirection::right);
            if (!target || !target->toWorkspaceID)
                return Failure{PlanError{next ? "Already on the last workspace"
                                              : "Already on the first workspace"}};
            return Commands{commands::SwitchWorkspace{*target->toWorkspaceID}};
        }
        case Action::createWorkspace: {
            // A name given blank does not fall back to the workspace text.
            const std::string newName = name ? trimmed(name) : spokenWorkspace;
            if (newName.empty()) return Failure{PlanError{"Which name for the new workspace?"}};
            return Commands{commands::CreateWorkspace{newName}};
        }
        case Action::moveApp:
        case Action::pinApp: {
            // The workspace is settled before the windows, so when both are missing the user is
            // asked about the workspace first.
            auto target = existingWorkspace(state);
            if (!target) return failureOf(target);
            auto windows = appWindows(state);
            if (!windows) return failureOf(windows);
            Commands result;
            if (action == Action::pinApp) {
                // The bundle identifier comes from an open window, so an app without one cannot be
                // pinned this way. `front` is valid because `appWindows` fails rather than return
                // an empty list.
                const WindowRecord& first = windows->front();
                result.emplace_back(commands::PinApp{first.bundleID, first.appName, *target, true});
                return result;
            }
            // Moving an app means one command for each of its matched windows; minimised ones are
            // not among them.
            for (const WindowRecord& window : *windows) {
                result.emplace_back(commands::MoveWindow{window.id, *target});
            }
            return result;
        }
        case Action::focusApp:
            if (spokenApp.empty()) return Failure{whichApp};
            return showApp(spokenApp, state);
        case Action::showOverview:
            return Commands{commands::ToggleOverview{}};
        case Action::tidy:
            return Commands{commands::TidyAllDisplays{}};
        case Action::saveLayout: {
            const std::string layoutName = trimmed(name);
            if (layoutName.empty()) return Failure{PlanError{"Which name to save the layout as?"}};
            return Commands{commands::SaveWorkspace{layoutName, true}};
        }
        case Action::loadLayout: {
            const std::string layoutName = trimmed(name);
            if (layoutName.empty()) return Failure{PlanError{"Which saved layout?"}};
            return Commands{commands::LoadWorkspace{layoutName}};
        }
        case Action::openCentred:
            if (spokenApp.empty()) return Failure{whichApp};
            // The name is resolved where possible, but an app that matches nothing is still passed
            // on as spoken.
            return Commands{commands::OpenCentred{appName(spokenApp, state)}};
        case Action::floatApp:
        case Action::unfloatApp:
            if (spokenApp.empty()) return Failure{whichApp};
            return Commands{
                commands::FloatApp{appName(spokenApp, state), action == Action::floatApp}};
        case Action::unknown:
            break;
    }
    // Reached by `unknown`, which has no command of its own.
    return Failure{PlanError{"Tindra can't do that yet"}};
}

Result<std::string, VoicePlan::PlanError> VoicePlan::existingWorkspace(
    const OrvaneState& state) const {
    const std::string spoken = trimmed(workspace);
    if (spoken.empty()) return Failure{PlanError{"Which workspace?"}};
    if (auto id = matchWorkspace(spoken, state)) return *id;
    // The message repeats the user's own trimmed words, not the normalised key.
    return Failure{PlanError{"No workspace called " + spoken}};
}

Result<std::vector<WindowRecord>, VoicePlan::PlanError> VoicePlan::appWindows(
    const OrvaneState& state) const {
    const std::string spoken = trimmed(app);
    if (spoken.empty()) return Failure{PlanError{"Which app?"}};
    std::vector<WindowRecord> windows = matchAppWindows(spoken, state);
    if (windows.empty()) return Failure{PlanError{spoken + " has no open windows"}};
    return windows;
}

std::vector<OrvaneCommand> VoicePlan::showApp(std::string_view spoken, const OrvaneState& state) {
    const std::vector<WindowRecord> windows = matchAppWindows(spoken, state);
    // An app whose windows are all minimised also ends up here, since `matchAppWindows` leaves
    // those out.
    if (windows.empty()) {
        auto pin = matchPinnedApp(spoken, state);
        return {commands::LaunchApp{pin ? pin->appName : std::string(spoken)}};
    }
    // Front tabs are judged as if the window's own workspace were shown; one copy serves
    // every window, only its active workspace changes.
    OrvaneState shownAsOwn = state;
    auto rank = [&](const WindowRecord& window) {
        shownAsOwn.activeWorkspaceID = window.workspaceID;
        const std::optional<PaneLocation> location =
            StateReducer::locatePane(window.id, shownAsOwn);
        // A window without a pane location has no tab in front of it, so it counts as a front tab.
        const bool frontTab = !location || location->index == location->activeIndex;
        // Smaller is better.
        return std::tuple{window.workspaceID != state.activeWorkspaceID, !frontTab, window.id};
    };
    const WindowRecord* best = &windows.front();
    auto bestRank = rank(*best);
    for (const WindowRecord& window : windows) {
        auto windowRank = rank(window);
        if (windowRank < bestRank) {
            best = &window;
            bestRank = windowRank;
        }
    }
    return {commands::FocusWindow{best->id}};
}

std::vector<VoicePlan::Pane> VoicePlan::orderedPanes() const {
    std::vector<Pane> kept;
    std::copy_if(panes.begin(), panes.end(), std::back_inserter(kept),
                 [](const Pane& pane) { return !pane.items.empty(); });
    // The sort must be stable to keep plan order within a rank: panes placed right, none, left
    // come out as left, none, right.
    std::stable_sort(kept.begin(), kept.end(), [](const Pane& a, const Pane& b) {
        return positionRank(a.position) < positionRank(b.position);
    });
    return kept;
}

Result<ArrangeSpec, VoicePlan::StepsError> VoicePlan::arrangeSpec() const {
    const std::vector<Pane> ordered = orderedPanes();
    if (ordered.empty()) return Failure{PlanError{"Nothing to arrange"}};
    std::vector<ArrangeNode> nodes;
    std::vector<std::optional<double>> sizes;
    for (const Pane& pane : ordered) {
        std::vector<ArrangeItem> items;
        for (const Item& item : pane.items) items.push_back(arrangeItem(item));
        nodes.push_back(ArrangeNode::tabs(std::move(items)));
        // A size of 30 becomes 0.3. Values such as 0 or 100 would leave no room for one side, so
        // they count as no size given.
        sizes.push_back(pane.size && *pane.size >= 1 && *pane.size <= 99
                            ? std::optional<double>(static_cast<double>(*pane.size) / 100)
                            : std::nullopt);
    }
    // Copied before `nodes` is moved from below. A single pane is the whole layout, so its size
    // and the axis play no part.
    ArrangeNode layout = nodes.front();
    if (nodes.size() > 1) {
        // Panes without a size are passed as absent entries, so `sizes` stays in step with
        // `nodes`.
        auto shares = ArrangeNode::shares(sizes);
        if (!shares) return Failure{shares.error()};
        layout = ArrangeNode::nest(std::move(nodes), std::move(*shares),
                                   vertical ? SplitAxis::vertical : SplitAxis::horizontal);
    }
    const std::string spokenWorkspace = trimmed(workspace);
    // The workspace goes in as spoken, without being matched against existing ones.
    ArrangeSpec spec{spokenWorkspace.empty() ? std::nullopt : std::optional(spokenWorkspace),
                     std::nullopt, std::move(layout)};
    // Checked last, on the complete layout, and a refusal keeps its own message.
    if (auto valid = spec.validate(); !valid) return Failure{valid.error()};
    return spec;
}

}  // namespace orvane
