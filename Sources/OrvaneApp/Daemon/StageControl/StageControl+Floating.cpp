/*
 * Brings the floating container and single windows onto the stage and off it, and builds the
 * flights that show this. A command is either sent plainly or applied from a flight's closing
 * step, depending on whether there is something to picture and an animator free to do it. Stage
 * decisions are made on a copy of the published state, read again where a command sent in between
 * matters. `openCentred` and `floatApp` read the locked state instead, answer at once and leave
 * the stage work to the main queue.
 */
#include <algorithm>

#include "Coordinates.h"
#include "Daemon/StageControl/StageControl.h"
#include "Diagnostics/InputTrace.h"
#include "Floating/FloatingQueries.h"
#include "Floating/StagePlanner.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Opening/OpenerScripts.h"
#include "Reducer/StateReducer.h"
#include "Stage/CenterStage.h"
#include "Support/UUIDSource.h"
#include "Support/UnicodeText.h"
#include "TabBars/OverlayServices.h"
#include "Windows/WindowOpener.h"

namespace orvane {

namespace {

/// How long an opening waits for the application's first window to centre.
constexpr double centringExpectation = 20;

const DisplayInfo* floatingDisplay(const OrvaneState& state, const std::string& uuid) {
    for (const DisplayInfo& display : state.displays)
        if (display.uuid == uuid) return &display;
    return nullptr;
}

// A display without a shown layout counts as not tiled, so the container is not sent there.
bool tiledOn(const OrvaneState& state, const std::string& displayUUID) {
    const std::optional<DisplayLayout> layout = state.shownLayout(displayUUID);
    return layout && layout->mode == DisplayMode::tiled;
}

}  // namespace

// The observer gets the command first, because the move on the last line empties it.
void StageControl::send(OrvaneCommand command) {
    if (centreCommandObserver_) centreCommandObserver_(command);
    port_.requests.send(std::move(command));
}

// The counterpart of `send` for the moment a flight hands over to the real windows: the same
// observer, but the request goes on the model lane.
void StageControl::applyStageCommand(const OrvaneCommand& command) {
    if (centreCommandObserver_) centreCommandObserver_(command);
    port_.requests.send(command, RequestLane::model);
}

std::set<uint32_t> StageControl::excludedFromPictures() const {
    std::set<uint32_t> excluded;
    // Every dim stays out of the pictures, shown or not, and so do the swipe's covers.
    if (port_.centerStage())
        for (const auto& [uuid, dim] : port_.centerStage()->dims()) excluded.insert(dim->number());
    excluded.merge(port_.swipeCoverIDs());
    return excluded;
}

// Turns a planned flight into what the animator runs. A flight without a landing window counts as
// landed at once; the others ask the window list through `landingCheck`.
CenterAnimator::Move StageControl::moveFor(const StageFlight& flight) {
    CenterAnimator::Move move;
    move.display = flight.display;
    move.from = flight.from;
    move.to = flight.to;
    move.centring = flight.centring;
    move.backdrop = CenterAnimator::Backdrop{flight.backdropBefore, flight.backdropAfter};
    move.fadingWindowIDs = flight.fadingWindowIDs;
    move.appearingWindowIDs = flight.appearingWindowIDs;
    move.containerWindowIDs = flight.containerWindowIDs;
    move.excludedWindowIDs = flight.excludedWindowIDs;
    if (flight.iconPID && port_.overlays()) move.icon = port_.overlays()->iconFor(*flight.iconPID);
    if (!flight.landingWindowID) {
        move.hasLanded = [] { return true; };
        return move;
    }
    // Made once, outside the closure, so that every call of `hasLanded` shares the target the
    // check remembers.
    std::function<bool()> landed = landingCheck(*flight.landingWindowID, flight.display.uuid);
    std::weak_ptr<StageControl> weak = weak_from_this();
    move.hasLanded = [weak, landed, centring = flight.centring, uuid = flight.display.uuid] {
        auto stage = weak.lock();
        // Must come before `landed()`, which answers false once the controller is gone and would
        // keep the flight waiting.
        if (!stage) return true;
        if (!landed()) return false;
        // A flight onto the stage has landed only once the stacking is right; each check
        // that finds it wrong mends it.
        return !centring || stage->stageIsInOrder(uuid, true);
    };
    return move;
}

std::optional<ContainerLocation> StageControl::container(uint32_t windowID,
                                                         const OrvaneState& state) {
    return StagePlanner::container(windowID, state);
}

bool StageControl::isHiddenFloatingWindow(uint32_t windowID, const OrvaneState& state) {
    return FloatingQueries::isHiddenFloatingWindow(windowID, state);
}

// Without a pointer service the point stays at 0,0, and the display holding that point, if there
// is one, is the answer.
std::optional<std::string> StageControl::displayUnderPointer(const OrvaneState& state) {
    platform::Point point{0, 0};
    if (platform::Pointer* pointer = services_.platform.pointer) {
        platform::DisplayServer& displays = services_.platform.displays;
        point = ui::toModel(pointer->location(), displays.bounds(displays.mainDisplay()).height);
    }
    return FloatingQueries::displayAt(point.x, point.y, state);
}

std::optional<uint32_t> StageControl::actingWindowID(const std::string& bundleID) {
    return FloatingQueries::actingWindowID(port_.publishedState(), bundleID);
}

// Answers a wish to see the container on this display. If a pane is centred there, that pane gives
// way; otherwise the container moves to the tiled display under the pointer. A display without a
// shown layout gets nothing.
void StageControl::presentFloating(const std::string& displayUUID) {
    const OrvaneState state = port_.publishedState();
    const std::optional<DisplayLayout> layout = state.shownLayout(displayUUID);
    if (!layout) return;
    if (layout->centeredPaneID) {
        // Showing the container clears the stage of its display: the centred window flies
        // back to its tile while the container comes forward.
        const std::map<std::string, CentredPane> centred = CenterStage::centred(state);
        // The layout can name a centred pane for which `centred` has no entry; then there is no
        // window to fly and nothing is sent.
        if (auto entry = centred.find(displayUUID); entry != centred.end())
            animateTransition(commands::SetFloatingPutAway{false}, entry->second.windowID, nullptr);
        return;
    }
    const std::optional<std::string> pointer = displayUnderPointer(state);
    // The container stays where it is when the pointer is on no display, on this one, or on one
    // that is not tiled.
    if (!pointer || *pointer == displayUUID || !tiledOn(state, *pointer)) return;
    send(commands::MoveFloatingContainer{*pointer});
}

// Brings the container forward in a fixed order: to the tiled display under the pointer, then onto
// the wanted tab, then into view, and last the focus. Without `selecting` the tab already shown is
// the target. When no active layout has a floating pane, nothing happens.
void StageControl::showFloating(std::optional<uint32_t> selecting) {
    const OrvaneState state = port_.publishedState();
    std::optional<std::string> containerDisplay;
    std::optional<PaneNode> pane;
    for (const auto& [uuid, layout] : state.activeLayouts()) {
        if (!layout.floatingPane) continue;
        containerDisplay = uuid;
        pane = layout.floatingPane;
        break;
    }
    if (!pane) return;
    const PaneLeaf* leaf = pane->leafIfAny();
    const std::optional<uint32_t> shown = pane->shownWindowID();
    // A pane that is not a leaf or shows no window leaves nothing to select or focus.
    if (!leaf || !shown) return;

    OrvaneState current = state;
    const std::optional<std::string> pointer = displayUnderPointer(state);
    if (pointer && *pointer != *containerDisplay && tiledOn(state, *pointer)) {
        send(commands::MoveFloatingContainer{*pointer});
        // Read again so that the test below for a container already in view uses the layouts
        // published after the move was sent.
        current = port_.publishedState();
    }
    // A `selecting` window that is not among the tabs is still the one focused; only the tab
    // selection is left out.
    const uint32_t target = selecting.value_or(*shown);
    if (selecting) {
        auto position = std::find(leaf->windowIDs.begin(), leaf->windowIDs.end(), *selecting);
        if (position != leaf->windowIDs.end()) {
            const auto index = static_cast<int64_t>(position - leaf->windowIDs.begin());
            // With tabs 40, 41 and 42 and window 42 wanted, index 2 is sent, unless 2 is the
            // active index already.
            if (index != leaf->activeIndex) send(commands::SelectTab{leaf->id, index});
        }
    }
    for (const auto& [uuid, layout] : current.activeLayouts()) {
        // A container already in view needs no flight, so focusing the window is enough.
        if (layout.showsFloatingPane()) {
            send(commands::FocusWindow{target});
            return;
        }
    }
    std::weak_ptr<StageControl> weak = weak_from_this();
    // The focus is passed as the follow-up, so it is sent only after the command that brings the
    // container into view.
    animateTransition(commands::SetFloatingPutAway{false}, target, [weak, target] {
        if (auto stage = weak.lock()) stage->send(commands::FocusWindow{target});
    });
}

// Goes through `uncenter`, which chooses the put-away command for a floating entry. If no centred
// entry is the floating container, nothing is sent, so asking twice has no second effect.
void StageControl::putAwayFloating() {
    for (const auto& [uuid, entry] : CenterStage::centred(port_.publishedState())) {
        if (!entry.isFloating) continue;
        uncenter(uuid, nullptr);
        return;
    }
}

// True means the command was dealt with here, even if there was nothing to do, as with a container
// already put away. False means it is of another kind and nothing was sent.
bool StageControl::runAnimated(const OrvaneCommand& command) {
    if (const auto* floating = std::get_if<commands::SetAppFloating>(&command)) {
        // An application without an acting window has no picture to fly, so its command is sent
        // plainly.
        if (std::optional<uint32_t> window = actingWindowID(floating->bundleID))
            animateTransition(command, *window, nullptr);
        else
            send(command);
        return true;
    }
    // The command is not passed on as it came: both methods build their own, together with the tab
    // selection and focus that may go with it.
    if (const auto* away = std::get_if<commands::SetFloatingPutAway>(&command)) {
        if (away->putAway)
            putAwayFloating();
        else
            showFloating(std::nullopt);
        return true;
    }
    return false;
}

// Centres one window. A window of the floating container is shown with the container; a tiled one
// has its tab selected, its pane centred and then the focus. A window that belongs to no pane is
// left alone.
void StageControl::centre(uint32_t windowID) {
    const OrvaneState state = port_.publishedState();
    if (StateReducer::floatingContainerWindowIDs(state, true).contains(windowID)) {
        showFloating(windowID);
        return;
    }
    const std::optional<std::string> paneID = StateReducer::paneID(windowID, state);
    if (!paneID) return;
    for (const auto& [uuid, layout] : state.activeLayouts()) {
        // The pane's identifier does not tell its display, so the tiled tree of each active layout
        // is searched until one holds it.
        if (!layout.rootPane || !PaneLayoutEngine::findLeaf(*paneID, *layout.rootPane)) continue;
        const std::optional<PaneNode> node = leaf(*paneID, uuid, state);
        const PaneLeaf* tabs = node ? node->leafIfAny() : nullptr;
        if (!tabs) return;
        auto position = std::find(tabs->windowIDs.begin(), tabs->windowIDs.end(), windowID);
        if (position == tabs->windowIDs.end()) return;
        // Selected before the pane is centred, because the flight pictures the window the pane
        // shows at that moment.
        send(
            commands::SelectTab{*paneID, static_cast<int64_t>(position - tabs->windowIDs.begin())});
        const std::optional<DisplayLayout> fresh = port_.publishedState().shownLayout(uuid);
        // The command below is a toggle, so it must not be sent for a pane that already has the
        // stage; selecting the tab was all there was left to do.
        if (fresh && fresh->centeredPaneID == *paneID) return;
        std::weak_ptr<StageControl> weak = weak_from_this();
        animateTransition(commands::ToggleCenterPane{uuid, *paneID, centreSize()}, windowID,
                          [weak, windowID] {
                              if (auto stage = weak.lock())
                                  stage->send(commands::FocusWindow{windowID});
                          });
        return;
    }
}

namespace {

IPCResponse noApplication(const std::string& requestID, const std::string& name) {
    IPCResponse response;
    response.id = requestID;
    response.ok = false;
    response.error = "No app called " + name;
    return response;
}

/// The name the desktop shows for an installed application, else its file's stem.
std::string shownName(platform::Workspace& workspace, const WindowOpener::App& app) {
    return workspace.applicationName(app.url).value_or(OpenerScripts::bundleName(app.url));
}

IPCResponse named(const std::string& requestID, std::string appName) {
    IPCResponse response;
    response.id = requestID;
    response.ok = true;
    response.message = std::move(appName);
    return response;
}

}  // namespace

// Tries three sources in turn: an application with open windows in the state, an installed
// application whose windows are found by its bundle identifier, and last an installed one without
// a candidate window, which is launched and expected. The answer goes out before the centring has
// taken place. A name that matches nothing gives an error.
IPCResponse StageControl::openCentred(const std::string& name, const std::string& requestID) {
    const OrvaneState state = port_.lockedState();
    std::weak_ptr<StageControl> weak = weak_from_this();
    Scheduler& main = services_.platform.runtime.mainQueue();
    // Takes the first candidate, so the list must not be empty; both callers test for that.
    auto centreFirst = [&](const std::vector<uint32_t>& candidates, std::string shown) {
        const uint32_t window = candidates.front();
        // `centre` searches the active layouts only, so a window not shown on its display is first
        // moved to the active workspace.
        if (!state.isShownOnItsDisplay(*state.window(window)))
            send(commands::MoveWindow{window, state.activeWorkspaceID});
        // Queued after the move was sent, and `centre` reads the published state afresh when it
        // runs.
        main.async([weak, window] {
            if (auto stage = weak.lock()) stage->centre(window);
        });
        return named(requestID, std::move(shown));
    };
    // An open application is centred by its windows' identifier, with or without an entry.
    if (auto open = FloatingQueries::appOfWindows(state, name)) {
        const auto candidates = FloatingQueries::centringCandidates(state, open->bundleID);
        if (!candidates.empty()) return centreFirst(candidates, open->appName);
    }
    const std::optional<WindowOpener::App> app = services_.opener.app(name);
    if (!app) return noApplication(requestID, name);
    const auto candidates = FloatingQueries::centringCandidates(state, app->bundleID);
    if (!candidates.empty())
        return centreFirst(candidates, shownName(services_.platform.workspace, *app));
    uint64_t request;
    {
        std::lock_guard guard(centringLock_);
        // Numbers the requests for each application. With request 1 at 0 s and request 2 at 5 s,
        // the timer at 20 s finds 2 instead of its 1 and does nothing; the one at 25 s finds its
        // own number and cancels the expectation.
        request = ++centringRequests_[app->bundleID];
    }
    // Sent before the launch, so that a window which comes up quickly finds the expectation in
    // place.
    send(commands::ExpectCentring{app->bundleID});
    // A headless run keeps the expectation and its time limit but launches nothing.
    if (!services_.headless) {
        platform::OpenConfiguration opening;
        opening.activates = true;
        services_.platform.workspace.openApplication(app->url, opening, nullptr);
    }
    // A later request for the same application keeps its expectation for its own 20 s: the
    // cancellation of an earlier one leaves it alone.
    main.asyncAfter(delayFromSeconds(centringExpectation),
                    [weak, bundleID = app->bundleID, request] {
                        auto stage = weak.lock();
                        if (!stage) return;
                        {
                            // Held for the comparison only and released at the end of this block,
                            // before the command is sent.
                            std::lock_guard guard(stage->centringLock_);
                            if (stage->centringRequests_[bundleID] != request) return;
                        }
                        stage->send(commands::CancelExpectedCentring{bundleID});
                    });
    return named(requestID, shownName(services_.platform.workspace, *app));
}

// Looks first among the applications that already float, then among those with windows, then among
// the installed ones. The first step needs no open window, so an application can stop floating
// while it is not running.
IPCResponse StageControl::floatApp(const std::string& name, bool floating,
                                   const std::string& requestID) {
    const OrvaneState state = port_.lockedState();
    std::optional<FloatingApp> chosen;
    const std::string wanted = UnicodeText::lowercased(name);
    for (const FloatingApp& app : state.floatingApps()) {
        if (UnicodeText::lowercased(app.appName) == wanted) {
            chosen = app;
            break;
        }
    }
    // The identifier the windows carry is what new windows are matched by, and their name
    // is the one the user sees; an installed application's come from its entry.
    if (!chosen) chosen = FloatingQueries::appOfWindows(state, name);
    if (!chosen) {
        const std::optional<WindowOpener::App> app = services_.opener.app(name);
        if (!app) return noApplication(requestID, name);
        chosen = FloatingApp{app->bundleID, shownName(services_.platform.workspace, *app)};
    }
    // The answer below does not wait for this: the acting window is chosen and the flight started
    // later, on the main queue.
    post([command = commands::SetAppFloating{chosen->bundleID, chosen->appName, floating}](
             StageControl& stage) { stage.runAnimated(command); });
    return named(requestID, chosen->appName);
}

// Plays a tab switch as a flight when the planner finds one and the pane can be pictured. In a
// headless run, without an animator or during another flight the command is sent plainly, so the
// tab changes all the same.
void StageControl::selectTab(const std::string& paneID, int64_t index) {
    const OrvaneCommand command = commands::SelectTab{paneID, index};
    if (services_.headless || !port_.animator() || port_.animator()->isRunning()) {
        send(command);
        return;
    }
    const std::optional<StagePlanner::TabSwitch> plan =
        StagePlanner::tabSwitch(port_.publishedState(), paneID, index);
    // Empty when there is no plan and also when the pane shows no window, so the one test below
    // covers both and `plan` can be used after it.
    const std::optional<std::set<uint32_t>> pictured =
        plan ? containerWindowIDs(paneID, plan->display.uuid) : std::nullopt;
    if (!pictured) {
        send(command);
        return;
    }
    StageFlight flight;
    flight.display = plan->display;
    flight.from = plan->from;
    flight.to = plan->to;
    flight.centring = true;
    // The backdrop stands at both ends of the flight, since a tab switch leaves the stage
    // occupied.
    flight.backdropBefore = true;
    flight.backdropAfter = true;
    flight.containerWindowIDs = *pictured;
    flight.excludedWindowIDs = excludedFromPictures();
    flight.iconPID = plan->iconPID;
    flight.landingWindowID = plan->newWindowID;
    std::weak_ptr<StageControl> weak = weak_from_this();
    port_.animator()->run(moveFor(flight), [weak, command] {
        auto stage = weak.lock();
        if (!stage) return;
        stage->applyStageCommand(command);
        stage->restage();
    });
}

// True means the effects have been taken over and will be carried out by `animateArrival`, so the
// caller must not run them as well. False leaves them to the caller.
bool StageControl::playsArrival(const OrvaneState& before, const OrvaneState& after,
                                const std::vector<WindowRecord>& live,
                                const std::vector<SideEffect>& effects) {
    if (services_.headless) return false;
    std::optional<StagePlanner::Arrival> arrival = StagePlanner::arrival(before, after, live);
    if (!arrival) return false;
    // The posted work outlives this call, so the arrival and the effects are carried by value.
    post([arrival = std::move(*arrival), effects](StageControl& stage) {
        stage.animateArrival(arrival.windowID, arrival.from, arrival.to, arrival.backdropBefore,
                             effects);
    });
    return true;
}

// Flies a newly arrived window into its container. Without an animator, during another flight or
// with an unknown display there is no picture, but `apply` still runs, because the effects are
// carried out nowhere else.
void StageControl::animateArrival(uint32_t windowID, const Rect& from, const ContainerLocation& to,
                                  bool backdropBefore, std::vector<SideEffect> effects) {
    const OrvaneState state = port_.publishedState();
    ContainerLocation target = to;
    std::optional<std::string> moveTo;
    const std::optional<std::string> pointer = displayUnderPointer(state);
    if (auto followed = StagePlanner::followingPointer(state, windowID, to, pointer)) {
        // The target and `moveTo` change together, so the flight ends on the very display the
        // container is then sent to.
        target = std::move(*followed);
        moveTo = pointer;
    }
    std::weak_ptr<StageControl> weak = weak_from_this();
    auto apply = [weak, effects = std::move(effects), moveTo] {
        auto stage = weak.lock();
        if (!stage) return;
        // The effects come from the state before the container's move, so they go first and the
        // move has the last word.
        stage->port_.execute(effects);
        if (moveTo) stage->applyStageCommand(commands::MoveFloatingContainer{*moveTo});
        stage->restage();
    };
    const DisplayInfo* display = floatingDisplay(state, target.displayUUID);
    if (!port_.animator() || port_.animator()->isRunning() || !display) {
        apply();
        return;
    }
    // Reckoned against the target as it may have been changed above, not against `to`.
    const StagePlanner::ArrivalStart start =
        StagePlanner::arrivalStart(windowID, from, target.rect, *display);
    StageFlight flight;
    flight.display = *display;
    flight.from = start.from;
    flight.to = target.rect;
    flight.centring = true;
    flight.backdropBefore = backdropBefore;
    flight.backdropAfter = true;
    flight.containerWindowIDs = start.containerWindowIDs;
    flight.excludedWindowIDs = excludedFromPictures();
    if (const WindowRecord* record = state.window(windowID)) flight.iconPID = record->pid;
    flight.landingWindowID = windowID;
    InputTrace::shared().log([&] {
        return "floating arrival: window " + std::to_string(windowID) + " " +
               StagePlanner::rectText(start.from) + " \u2192 " +
               StagePlanner::rectText(target.rect);
    });
    port_.animator()->run(moveFor(flight), std::move(apply));
}

}  // namespace orvane
