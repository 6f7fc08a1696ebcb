/*
 * Answers the audit request: brings the model up to date, reads the window list and lets the
 * reconciler plan the corrections the screen would need, without carrying them out. The violations
 * go back as data, while the message sums up the result in one line, naming the windows whose
 * corrections ran out and the loose ones.
 */
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/LiveWindowSnapshot.h"
#include "Protocol/OrvanePaths.h"
#include "Reconcile/LayoutReconciler.h"
#include "WindowList.h"

namespace orvane {

namespace {

constexpr double auditTolerance = 3.0;

std::string listText(const std::vector<uint32_t>& ids) {
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

}  // namespace

// An empty list leaves its part out: not clean, with 12 and 15 constrained and nothing loose,
// gives "clean=false app-constrained=[12, 15]".
std::string DiagnosticsRequests::auditText(bool clean, const std::vector<uint32_t>& appConstrained,
                                           const std::vector<uint32_t>& loose) {
    std::string text = clean ? "clean=true" : "clean=false";
    if (!appConstrained.empty()) text += " app-constrained=" + listText(appConstrained);
    if (!loose.empty()) text += " loose-on-tiled-display=" + listText(loose);
    return text;
}

IPCResponse DiagnosticsRequests::audit(const std::string& id) {
    // The refresh comes before the copy, or the plan would compare the screen with an older model.
    // Neither call is made under the model lock, which the refresh forbids.
    port_.refreshLiveSnapshot();
    const OrvaneState state = port_.lockedState();

    std::vector<ListedWindow> rows;
    // A lister given in the services replaces the window server. When the server gives no answer,
    // rows stays empty and the audit goes on as if no window existed.
    if (services_.listWindows) {
        rows = services_.listWindows();
    } else if (auto answered = services_.platform.windowServer.copyWindowInfo(
                   platform::WindowList::optionExcludeDesktopElements, 0)) {
        for (const auto& row : *answered)
            if (auto listed = ListedWindow::fromRow(row)) rows.push_back(*listed);
    }
    const LiveWindowSnapshot live =
        LiveWindowSnapshot::from(rows, services_.platform.workspace.ownPid());
    const ReconcilePlan plan =
        LayoutReconciler::plan(state, live.onScreen, live.existing, auditTolerance);

    // Windows whose corrections ran out of attempts: the application holds them where they
    // are. Listed once per violation, so a window wrong in two ways shows twice.
    const auto exhausted = port_.exhaustedWindowIDs();
    std::vector<uint32_t> appConstrained;
    for (const auto& violation : plan.violations)
        if (exhausted.contains(violation.windowID)) appConstrained.push_back(violation.windowID);
    const auto loose = LayoutReconciler::loose(state, live.onScreen);

    IPCResponse response;
    response.id = id;
    response.ok = true;
    response.version = OrvanePaths::appVersion();
    response.violations = plan.violations;
    // A loose window alone makes the audit unclean, even when the plan finds nothing to correct.
    response.message = auditText(plan.isClean() && loose.empty(), appConstrained, loose);
    // A stale checkpoint leaves the verdict alone, so "clean=true checkpoint=stale" is a possible
    // answer.
    if (port_.checkpointIsStale()) *response.message += " checkpoint=stale";
    return response;
}

}  // namespace orvane
