/*
 * Answers the requests to arrange several items, to open one, and to open an application as a tab
 * beside a given window. Arranging and tabbing share one pattern: open yields windows, and
 * commands sent through the port then change the model, which is not written directly here. State
 * is read by copying it or in a short callback under the lock, which is left before a command is
 * sent or a window awaited.
 */
#include <chrono>
#include <cstdio>

#include "AI/Arrangement.h"
#include "Daemon/Arrange/ArrangeRequests.h"
#include "Diagnostics/InputTrace.h"
#include "Protocol/StateError.h"
#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

constexpr const char* fullScreenRefusal =
    "Workspaces stay put while a window is in full screen; leave full screen to switch.";

IPCResponse refusal(const std::string& id, std::string error) {
    IPCResponse response;
    response.id = id;
    response.error = std::move(error);
    return response;
}

IPCResponse success(const std::string& id, std::string message) {
    IPCResponse response;
    response.id = id;
    response.ok = true;
    response.message = std::move(message);
    return response;
}

// The tabs of the pane that holds the given window; empty when it has no pane or the pane is in
// none of the shown layouts.
std::vector<uint32_t> paneWindows(const OrvaneState& state, uint32_t windowID) {
    auto pane = StateReducer::paneID(windowID, state);
    if (!pane) return {};
    for (const auto& [uuid, layout] : state.shownLayouts().value_or(DisplayLayouts{})) {
        if (const PaneNode* leaf = layout.leaf(*pane))
            if (const auto* tabs = leaf->leafIfAny()) return tabs->windowIDs;
    }
    return {};
}

}  // namespace

ArrangeRequests::ArrangeRequests(ArrangePort port, Services services)
    : port_(std::move(port)), services_(std::move(services)) {}

// Copies under the lock so that callers can work at length without holding it. Once the daemon is
// gone the read does not run and the copy stays a default state.
OrvaneState ArrangeRequests::stateCopy() {
    OrvaneState copy;
    port_.readModel([&](const OrvaneState& state) { copy = state; });
    return copy;
}

// Checks come first, windows next, the layout last, so a spec that fails validation is refused
// before any application starts. An item that fails does not stop the others; its error is kept
// for the outcome.
IPCResponse ArrangeRequests::arrange(const std::string& id, const ArrangeSpec& spec) {
    if (auto valid = spec.validate(); !valid.ok()) return refusal(id, valid.error().message);
    if (!services_.headless && spec.workspace && port_.fullScreenShowing()) {
        OrvaneState state = stateCopy();
        auto index = StateReducer::resolveWorkspaceIndex(state, *spec.workspace);
        // A name that resolves to nothing would mean creating another workspace, so it is refused
        // like a known one that is not active.
        if (!index ||
            state.workspaces[static_cast<std::size_t>(*index)].id != state.activeWorkspaceID)
            return refusal(id, fullScreenRefusal);
    }
    auto workspaceID = this->workspaceID(spec.workspace);
    if (!workspaceID.ok()) return refusal(id, workspaceID.error().message);
    auto displayUUID = this->displayUUID(spec.displayUUID);
    if (!displayUUID.ok()) return refusal(id, displayUUID.error().message);

    ArrangeOutcome outcome;
    outcome.workspace = workspaceID.value();
    std::set<uint32_t> used;
    // One entry per item in layout order, empty for a failure: if the second of three items fails,
    // the slots are window, nothing, window, and the third keeps its position.
    std::vector<std::optional<uint32_t>> slots;
    for (const auto& item : spec.layout.items()) {
        auto opened = open(item, used, std::nullopt);
        if (opened.ok()) {
            // Later items see this window as taken, so two items for one application cannot both
            // get it.
            used.insert(opened.value().windowID);
            slots.push_back(opened.value().windowID);
            outcome.placed.push_back(std::move(opened).value());
        } else {
            slots.push_back(std::nullopt);
            outcome.failed.push_back({item.label(), opened.error().message});
        }
    }
    auto arrangement =
        Arrangement::resolved(workspaceID.value(), displayUUID.value(), spec.layout, slots);
    if (!arrangement) return refusal(id, ArrangeOutcome::nothingOpenedMessage(outcome.failed));
    IPCResponse applied = port_.send(commands::ApplyArrangement{std::move(*arrangement)});
    if (!applied.ok) return refusal(id, applied.error.value_or(""));
    IPCResponse response = success(id, outcome.json());
    response.state = std::move(applied.state);
    return response;
}

IPCResponse ArrangeRequests::openItem(const std::string& id, const ArrangeItem& item) {
    auto opened = open(item, {}, std::nullopt);
    if (!opened.ok()) return refusal(id, opened.error().message);
    return success(id, ArrangeOutcome::json(opened.value()));
}

// Without a name the active workspace is meant. An unknown name creates the workspace, and its
// identifier is looked up in the state that comes back with the answer, since the earlier copy
// lacks it.
Result<std::string, OpenError> ArrangeRequests::workspaceID(
    const std::optional<std::string>& name) {
    OrvaneState state = stateCopy();
    if (!name) return state.activeWorkspaceID;
    if (auto index = StateReducer::resolveWorkspaceIndex(state, *name))
        return state.workspaces[static_cast<std::size_t>(*index)].id;
    IPCResponse created = port_.send(commands::CreateWorkspace{*name});
    if (created.ok && created.state) {
        if (auto index = StateReducer::resolveWorkspaceIndex(*created.state, *name))
            return created.state->workspaces[static_cast<std::size_t>(*index)].id;
    }
    return Failure{OpenError{created.error.value_or("Could not create workspace " + *name)}};
}

// A given display must exist; without one, the display under the pointer is taken, then the main
// one, then the first.
Result<std::string, OpenError> ArrangeRequests::displayUUID(
    const std::optional<std::string>& uuid) {
    const std::vector<DisplayInfo> displays = stateCopy().displays;
    if (uuid) {
        for (const auto& display : displays)
            if (display.uuid == *uuid) return display.uuid;
        return Failure{OpenError{errorDescription(stateErrors::DisplayNotFound{*uuid})}};
    }
    if (displays.empty()) return Failure{OpenError{"No display"}};
    // The pointer in display coordinates (y downward from the top of the main screen); the
    // origin when there is no screen to measure from.
    double x = 0, y = 0;
    auto screens = services_.platform.displays.screens();
    if (!screens.empty()) {
        auto pointer = services_.platform.displays.mouseLocation();
        x = pointer.x;
        // The pointer's y grows upward: on a main screen at 0 with height 900, a pointer at 700
        // gives 200 from the top.
        y = screens.front().frame.y + screens.front().frame.height - pointer.y;
    }
    for (const auto& display : displays) {
        const Rect& f = display.frame;
        // Half-open on both axes, so a shared edge belongs to one display only: with displays from
        // 0 to 1440 and 1440 to 2880, x 1440 is in the second.
        if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) return display.uuid;
    }
    for (const auto& display : displays)
        if (display.isMain) return display.uuid;
    return displays.front().uuid;
}

// Announces the tab, opens the window, then sees that it joins the target's pane and focuses it.
// Blocks while the window is awaited.
void ArrangeRequests::openAsTab(const std::string& app, uint32_t targetWindowID) {
    // The opening indicator shown for the tab goes when the opening ends, however it ends.
    struct DismissIndicator {
        ArrangePort& port;
        ~DismissIndicator() { port.dismissOpening(); }
    } dismissIndicator{port_};
    auto& clock = services_.platform.runtime.clock();
    const auto start = clock.uptime();
    auto found = services_.opener.app(app);
    if (!found) {
        reportTabFailure("No app called " + app);
        return;
    }
    // The expectation is sent before anything opens, and both exits below cancel it, so that it
    // does not outlast this opening.
    const std::string bundleID = found->bundleID;
    (void)port_.send(commands::ExpectTab{bundleID, targetWindowID});
    // Stays empty when the target has no record, and then the new window is not moved while it is
    // awaited.
    std::optional<Rect> targetFrame;
    // Neither the target nor a tab beside it may stand for the new window: that would
    // report a new tab with nothing new.
    std::set<uint32_t> excluded{targetWindowID};
    port_.readModel([&](const OrvaneState& state) {
        if (const WindowRecord* target = state.windows.record(targetWindowID))
            targetFrame = target->frame;
        for (uint32_t window : paneWindows(state, targetWindowID)) excluded.insert(window);
    });
    auto opened = open(ArrangeItem{ArrangeItem::App{app, true}}, excluded, targetFrame);
    if (!opened.ok()) {
        reportTabFailure(opened.error().message);
        (void)port_.send(commands::CancelExpectedTab{bundleID});
        return;
    }
    const uint32_t windowID = opened.value().windowID;
    // The window may already have joined the pane while it was awaited; the explicit command is
    // sent only when it has not.
    bool sharesPane = false;
    port_.readModel([&](const OrvaneState& state) {
        auto mine = StateReducer::paneID(windowID, state);
        auto theirs = StateReducer::paneID(targetWindowID, state);
        sharesPane = mine && theirs && *mine == *theirs;
    });
    if (!sharesPane) (void)port_.send(commands::TabWindow{windowID, targetWindowID});
    (void)port_.send(commands::FocusWindow{windowID});
    InputTrace::shared().log([&] {
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, "%.0f",
                      std::chrono::duration<double, std::milli>(clock.uptime() - start).count());
        return "new tab " + app + " \u2192 window " + std::to_string(windowID) + " (" +
               opened.value().how + (sharesPane ? "" : ", joined after") + ") in " + elapsed + "ms";
    });
    (void)port_.send(commands::CancelExpectedTab{bundleID});
}

void ArrangeRequests::reportTabFailure(const std::string& text) {
    InputTrace::shared().log([&] { return "new tab failed: " + text; });
    port_.showFailure(text);
}

}  // namespace orvane
