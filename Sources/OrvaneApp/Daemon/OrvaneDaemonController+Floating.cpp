/*
 * Carries out what concerns the centre stage and the floating container: showing and putting away,
 * centring a window, switching tabs, opening or floating an application, and playing a window's
 * arrival. Each operation reads a snapshot of the state, works out a target, then either sends
 * commands at once or describes a flight for the animator, with the model change in the flight's
 * callback. Requests that carry an ID hand their stage work to the main queue and reply with the
 * application's name. Callbacks that may run later hold the controller weakly.
 */
#include <algorithm>

#include "Coordinates.h"
#include "Daemon/Model/ModelStore.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Diagnostics/InputTrace.h"
#include "Floating/FloatingQueries.h"
#include "Floating/StagePlanner.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Opening/OpenerScripts.h"
#include "Reducer/StateReducer.h"
#include "Stage/CenterStage.h"
#include "Support/UUIDSource.h"
#include "Support/UnicodeText.h"
#include "Swipe/InteractiveSwipeController.h"
#include "TabBars/OverlayServices.h"

namespace orvane {

namespace {

/// How long an opening waits for the application's first window to centre.
constexpr double centringExpectation = 20;

// The result points into the given state, so it is valid only while that state lives unchanged. An
// unknown UUID gives null.
const DisplayInfo* findDisplay(const OrvaneState& state, const std::string& uuid) {
    for (const DisplayInfo& display : state.displays)
        if (display.uuid == uuid) return &display;
    return nullptr;
}

// A display with no shown layout counts as not tiled, which keeps the floating container from
// being sent there.
bool tiledOn(const OrvaneState& state, const std::string& displayUUID) {
    const std::optional<DisplayLayout> layout = state.shownLayout(displayUUID);
    return layout && layout->mode == DisplayMode::tiled;
}

}  // namespace

// The observer sees the command before it is queued, and must run first because the command is
// moved away on the next line.
void OrvaneDaemonController::send(OrvaneCommand command) {
    if (centreCommandObserver_) centreCommandObserver_(command);
    requests().send(std::move(command));
}

// Does the same as send() but asks for the model lane. The flight callbacks for tab switches and
// arrivals use it to make their model change just before restaging.
void OrvaneDaemonController::applyStageCommand(const OrvaneCommand& command) {
    if (centreCommandObserver_) centreCommandObserver_(command);
    requests().send(command, RequestLane::model);
}

std::set<uint32_t> OrvaneDaemonController::excludedFromPictures() const {
    std::set<uint32_t> excluded;
    // Every dim stays out of the pictures, shown or not, and so do the swipe's covers.
    if (centerStage_)
        for (const auto& [uuid, dim] : centerStage_->dims()) excluded.insert(dim->number());
    if (swipeController_) excluded.merge(swipeController_->coverIDs());
    return excluded;
}

// Turns a planned flight into the animator's move, adding the two things a plan cannot hold: the
// icon image and the check that tells when the real window has reached its place.
CenterAnimator::Move OrvaneDaemonController::moveFor(const StageFlight& flight) {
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
    if (flight.iconPID && overlays_) move.icon = overlays_->iconFor(*flight.iconPID);
    // With no window to wait for, the move counts as landed from the first check.
    if (!flight.landingWindowID) {
        move.hasLanded = [] { return true; };
        return move;
    }
    std::function<bool()> landed = landingCheck(*flight.landingWindowID, flight.display.uuid);
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    move.hasLanded = [weak, landed, centring = flight.centring, uuid = flight.display.uuid] {
        auto controller = weak.lock();
        // Answering true once the controller is gone ends the wait; false would leave the check
        // unable to ever succeed.
        if (!controller) return true;
        if (!landed()) return false;
        // A flight onto the stage has landed only once the stacking is right; each check
        // that finds it wrong mends it.
        return !centring || controller->stageIsInOrder(uuid, true);
    };
    return move;
}

std::optional<ContainerLocation> OrvaneDaemonController::container(uint32_t windowID,
                                                                   const OrvaneState& state) {
    return StagePlanner::container(windowID, state);
}

bool OrvaneDaemonController::isHiddenFloatingWindow(uint32_t windowID, const OrvaneState& state) {
    return FloatingQueries::isHiddenFloatingWindow(windowID, state);
}

// Without a pointer device the query uses the model's origin, (0, 0). With one, the location is
// converted using the main display's height before it is compared with the state's displays.
std::optional<std::string> OrvaneDaemonController::displayUnderPointer(const OrvaneState& state) {
    platform::Point point{0, 0};
    if (platform::Pointer* pointer = services_.platform.pointer) {
        platform::DisplayServer& displays = services_.platform.displays;
        point = ui::toModel(pointer->location(), displays.bounds(displays.mainDisplay()).height);
    }
    return FloatingQueries::displayAt(point.x, point.y, state);
}

std::optional<uint32_t> OrvaneDaemonController::actingWindowID(const std::string& bundleID) {
    return FloatingQueries::actingWindowID(publishedState(), bundleID);
}

// Brings the container to the user in one of two ways. If the display already has something
// centred, the container replaces it in one transition. Otherwise the container only moves to the
// display under the pointer, and only if that is a different, tiled display.
void OrvaneDaemonController::presentFloating(const std::string& displayUUID) {
    const OrvaneState state = publishedState();
    const std::optional<DisplayLayout> layout = state.shownLayout(displayUUID);
    if (!layout) return;
    if (layout->centeredPaneID) {
        // Showing the container clears the stage of its display: the centred window flies
        // back to its tile while the container comes forward.
        const std::map<std::string, CentredPane> centred = CenterStage::centred(state);
        // The transition is given the centred window, not the container's, because that is the
        // window that flies here.
        if (auto entry = centred.find(displayUUID); entry != centred.end())
            animateTransition(commands::SetFloatingPutAway{false}, entry->second.windowID, nullptr);
        return;
    }
    const std::optional<std::string> pointer = displayUnderPointer(state);
    if (!pointer || *pointer == displayUUID || !tiledOn(state, *pointer)) return;
    send(commands::MoveFloatingContainer{*pointer});
}

// Shows the container, on the pointer's display if that one is tiled, with the requested tab or
// else the one already shown. The order matters: move the container, select the tab, then focus or
// fly. Nothing happens when no active layout has a floating pane, or when that pane is not a leaf
// with a shown window.
void OrvaneDaemonController::showFloating(std::optional<uint32_t> selecting) {
    const OrvaneState state = publishedState();
    std::optional<std::string> containerDisplay;
    std::optional<PaneNode> pane;
    for (const auto& [uuid, layout] : state.activeLayouts()) {
        if (!layout.floatingPane) continue;
        containerDisplay = uuid;
        pane = layout.floatingPane;
        break;
    }
    if (!pane) return;
    // The leaf points into the local copy of the pane, so it stays valid through the commands sent
    // below.
    const PaneLeaf* leaf = pane->leafIfAny();
    const std::optional<uint32_t> shown = pane->shownWindowID();
    if (!leaf || !shown) return;

    OrvaneState current = state;
    const std::optional<std::string> pointer = displayUnderPointer(state);
    if (pointer && *pointer != *containerDisplay && tiledOn(state, *pointer)) {
        send(commands::MoveFloatingContainer{*pointer});
        // Read again after the move, so that the check for an already shown container does not
        // work from the older snapshot.
        current = publishedState();
    }
    const uint32_t target = selecting.value_or(*shown);
    if (selecting) {
        auto position = std::find(leaf->windowIDs.begin(), leaf->windowIDs.end(), *selecting);
        if (position != leaf->windowIDs.end()) {
            const auto index = static_cast<int64_t>(position - leaf->windowIDs.begin());
            // With windows 7, 9 and 12 and active index 0, selecting 12 gives index 2 and sends
            // the command; selecting 7 gives 0 and sends nothing.
            if (index != leaf->activeIndex) send(commands::SelectTab{leaf->id, index});
        }
    }
    // A container already showing on some display needs no flight, only focus.
    for (const auto& [uuid, layout] : current.activeLayouts()) {
        if (layout.showsFloatingPane()) {
            send(commands::FocusWindow{target});
            return;
        }
    }
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    animateTransition(commands::SetFloatingPutAway{false}, target, [weak, target] {
        if (auto controller = weak.lock()) controller->send(commands::FocusWindow{target});
    });
}

// Only a centred floating entry is put away. A centred tile is skipped, and the state is left as
// it is if no floating entry is found.
void OrvaneDaemonController::putAwayFloating() {
    for (const auto& [uuid, entry] : CenterStage::centred(publishedState())) {
        if (!entry.isFloating) continue;
        uncenter(uuid, nullptr);
        return;
    }
}

// Returns true when the command was taken over here, even if it led to no change; false tells the
// caller to handle it by other means.
bool OrvaneDaemonController::runAnimated(const OrvaneCommand& command) {
    if (const auto* floating = std::get_if<commands::SetAppFloating>(&command)) {
        // With no window to act on there is nothing to fly, so the command goes out without
        // animation.
        if (std::optional<uint32_t> window = actingWindowID(floating->bundleID))
            animateTransition(command, *window, nullptr);
        else
            send(command);
        return true;
    }
    if (const auto* away = std::get_if<commands::SetFloatingPutAway>(&command)) {
        if (away->putAway)
            putAwayFloating();
        else
            showFloating(std::nullopt);
        return true;
    }
    return false;
}

// Centres a window wherever it lives. One in the floating container is shown through
// showFloating(); a tiled one has its tab selected first, then its pane centred, then focus sent
// from the transition's callback. A window without a pane in an active layout is ignored.
void OrvaneDaemonController::centre(uint32_t windowID) {
    const OrvaneState state = publishedState();
    if (StateReducer::floatingContainerWindowIDs(state, true).contains(windowID)) {
        showFloating(windowID);
        return;
    }
    const std::optional<std::string> paneID = StateReducer::paneID(windowID, state);
    if (!paneID) return;
    for (const auto& [uuid, layout] : state.activeLayouts()) {
        if (!layout.rootPane || !PaneLayoutEngine::findLeaf(*paneID, *layout.rootPane)) continue;
        const std::optional<PaneNode> node = leaf(*paneID, uuid, state);
        const PaneLeaf* tabs = node ? node->leafIfAny() : nullptr;
        if (!tabs) return;
        auto position = std::find(tabs->windowIDs.begin(), tabs->windowIDs.end(), windowID);
        if (position == tabs->windowIDs.end()) return;
        send(
            commands::SelectTab{*paneID, static_cast<int64_t>(position - tabs->windowIDs.begin())});
        // The layout is read again after the tab was selected. If the pane is already centred the
        // work ends here, because the command below is a toggle and is meant only for a pane that
        // is not centred yet.
        const std::optional<DisplayLayout> fresh = publishedState().shownLayout(uuid);
        if (fresh && fresh->centeredPaneID == *paneID) return;
        std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
        animateTransition(commands::ToggleCenterPane{uuid, *paneID, centreSize()}, windowID,
                          [weak, windowID] {
                              if (auto controller = weak.lock())
                                  controller->send(commands::FocusWindow{windowID});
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

// Tries three routes in order: windows already open under this name, windows open under the bundle
// identifier of the installed application, and finally launching it and expecting its first
// window. The reply carries the name and does not wait for the centring itself.
IPCResponse OrvaneDaemonController::openCentred(const std::string& name,
                                                const std::string& requestID) {
    const OrvaneState state = lockedState();
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = services_.platform.runtime.mainQueue();
    // Needs a non-empty candidate list, which both callers check, and candidates taken from this
    // same state, because the window's record is looked up there without a null check.
    auto centreFirst = [&](const std::vector<uint32_t>& candidates, std::string shown) {
        const uint32_t window = candidates.front();
        // A window that is not shown on its display is first moved to the active workspace, so the
        // centring queued next looks for it among the active layouts.
        if (!state.isShownOnItsDisplay(*state.window(window)))
            send(commands::MoveWindow{window, state.activeWorkspaceID});
        main.async([weak, window] {
            if (auto controller = weak.lock()) controller->centre(window);
        });
        return named(requestID, std::move(shown));
    };
    // An open application is centred by its windows' identifier, with or without an entry.
    if (auto open = FloatingQueries::appOfWindows(state, name)) {
        const auto candidates = FloatingQueries::centringCandidates(state, open->bundleID);
        if (!candidates.empty()) return centreFirst(candidates, open->appName);
    }
    const std::optional<WindowOpener::App> app = opener_->app(name);
    if (!app) return noApplication(requestID, name);
    // The name may match an installed application but not the name its windows carry, so the
    // windows are searched again by identifier before anything is launched.
    const auto candidates = FloatingQueries::centringCandidates(state, app->bundleID);
    if (!candidates.empty())
        return centreFirst(candidates, shownName(services_.platform.workspace, *app));
    uint64_t request;
    {
        std::lock_guard guard(centringLock_);
        // Requests are numbered per application. The number taken here lets the timer below tell
        // whether it still belongs to the latest request.
        request = ++centringRequests_[app->bundleID];
    }
    // Sent before the launch, so the expectation is requested ahead of the first window.
    send(commands::ExpectCentring{app->bundleID});
    if (!configuration_.headless) {
        platform::OpenConfiguration opening;
        opening.activates = true;
        services_.platform.workspace.openApplication(app->url, opening, nullptr);
    }
    // A later request for the same application keeps its expectation for its own 20 s: the
    // cancellation of an earlier one leaves it alone.
    main.asyncAfter(delayFromSeconds(centringExpectation),
                    [weak, bundleID = app->bundleID, request] {
                        auto controller = weak.lock();
                        if (!controller) return;
                        {
                            std::lock_guard guard(controller->centringLock_);
                            // If request 1 comes at 0 s and request 2 at 15 s, the timer at 20 s
                            // finds 2 where it holds 1 and returns; the timer at 35 s finds its
                            // own number and cancels. The lock ends with this block, so the
                            // command is sent without it.
                            if (controller->centringRequests_[bundleID] != request) return;
                        }
                        controller->send(commands::CancelExpectedCentring{bundleID});
                    });
    return named(requestID, shownName(services_.platform.workspace, *app));
}

// Looks for the application among those already floating, then among open windows, then among
// installed ones, and stops at the first match. The first search ignores case by lowercasing both
// names. An unknown name is refused before any command is made.
IPCResponse OrvaneDaemonController::floatApp(const std::string& name, bool floating,
                                             const std::string& requestID) {
    const OrvaneState state = lockedState();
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
        const std::optional<WindowOpener::App> app = opener_->app(name);
        if (!app) return noApplication(requestID, name);
        chosen = FloatingApp{app->bundleID, shownName(services_.platform.workspace, *app)};
    }
    // The stage work runs through the main queue, and the result of runAnimated() can be dropped
    // because it is true for every SetAppFloating. The command is built from copies, so it does
    // not depend on this call's locals.
    onMain([command = commands::SetAppFloating{chosen->bundleID, chosen->appName, floating}](
               OrvaneDaemonController& controller) { controller.runAnimated(command); });
    return named(requestID, chosen->appName);
}

// Switches a tab with a flight when that is possible, and with a plain command otherwise: when
// headless, without an animator, while another flight runs, or when there is no plan or no set of
// windows to picture.
void OrvaneDaemonController::selectTab(const std::string& paneID, int64_t index) {
    const OrvaneCommand command = commands::SelectTab{paneID, index};
    if (configuration_.headless || !centerAnimator_ || centerAnimator_->isRunning()) {
        send(command);
        return;
    }
    const std::optional<StagePlanner::TabSwitch> plan =
        StagePlanner::tabSwitch(publishedState(), paneID, index);
    const std::optional<std::set<uint32_t>> pictured =
        plan ? containerWindowIDs(paneID, plan->display.uuid) : std::nullopt;
    // The set is empty whenever the plan is, so this one test covers both and the plan may be
    // dereferenced from here on.
    if (!pictured) {
        send(command);
        return;
    }
    StageFlight flight;
    flight.display = plan->display;
    flight.from = plan->from;
    flight.to = plan->to;
    // Both tabs are on the stage, so the backdrop is on before and after and does not fade during
    // the switch.
    flight.centring = true;
    flight.backdropBefore = true;
    flight.backdropAfter = true;
    flight.containerWindowIDs = *pictured;
    flight.excludedWindowIDs = excludedFromPictures();
    flight.iconPID = plan->iconPID;
    flight.landingWindowID = plan->newWindowID;
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // The tab change is left to the flight's callback rather than sent beforehand, and restaging
    // follows it so that it works from the new selection.
    centerAnimator_->run(moveFor(flight), [weak, command] {
        auto controller = weak.lock();
        if (!controller) return;
        controller->applyStageCommand(command);
        controller->restage();
    });
}

// True means the effects have been taken over and will be run by animateArrival(), so the caller
// must not run them as well. False leaves them with the caller.
bool OrvaneDaemonController::playsArrival(const OrvaneState& before, const OrvaneState& after,
                                          const std::vector<WindowRecord>& live,
                                          const std::vector<SideEffect>& effects) {
    if (configuration_.headless) return false;
    std::optional<StagePlanner::Arrival> arrival = StagePlanner::arrival(before, after, live);
    if (!arrival) return false;
    // The arrival and the effects are captured by value, since the caller's references need not
    // last until the main queue runs this.
    onMain([arrival = std::move(*arrival), effects](OrvaneDaemonController& controller) {
        controller.animateArrival(arrival.windowID, arrival.from, arrival.to,
                                  arrival.backdropBefore, effects);
    });
    return true;
}

// Flies a newly arrived window to its place in the container, or to the matching place on the
// pointer's display when the planner finds one. The effects go with the flight and are run by its
// callback.
void OrvaneDaemonController::animateArrival(uint32_t windowID, const Rect& from,
                                            const ContainerLocation& to, bool backdropBefore,
                                            std::vector<SideEffect> effects) {
    const OrvaneState state = publishedState();
    ContainerLocation target = to;
    std::optional<std::string> moveTo;
    const std::optional<std::string> pointer = displayUnderPointer(state);
    if (auto followed = StagePlanner::followingPointer(state, windowID, to, pointer)) {
        target = std::move(*followed);
        moveTo = pointer;
    }
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // Both the direct path and the flight end in this one function, so the effects run in the same
    // order either way: effects, then the container's move, then restaging.
    auto apply = [weak, effects = std::move(effects), moveTo] {
        auto controller = weak.lock();
        if (!controller) return;
        {
            // The model lock is held just for the effects and released at the end of the block,
            // before the follow-up command and the restaging.
            std::lock_guard guard(controller->model_->lock());
            controller->execute(effects, std::nullopt);
        }
        if (moveTo) controller->applyStageCommand(commands::MoveFloatingContainer{*moveTo});
        controller->restage();
    };
    const DisplayInfo* display = findDisplay(state, target.displayUUID);
    // Without a free animator or a known display the arrival is applied at once, so its effects
    // are carried out even when no flight can be shown.
    if (!centerAnimator_ || centerAnimator_->isRunning() || !display) {
        apply();
        return;
    }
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
    // A window without a record in the snapshot simply flies without an icon.
    if (const WindowRecord* record = state.window(windowID)) flight.iconPID = record->pid;
    flight.landingWindowID = windowID;
    InputTrace::shared().log([&] {
        return "floating arrival: window " + std::to_string(windowID) + " " +
               StagePlanner::rectText(start.from) + " \u2192 " +
               StagePlanner::rectText(target.rect);
    });
    centerAnimator_->run(moveFor(flight), std::move(apply));
}

}  // namespace orvane
