/*
 * Moves panes and floating windows into and out of the centre of a display, and keeps the centred
 * one stacked properly. A gesture becomes a command, flown by `centerAnimator_` when a move can be
 * planned and applied directly otherwise; `restage` then brings the stage and its handles into
 * line with the published state. Between commands, `stageWatch_` reports changes of the window
 * order to `checkStageOrder`, which judges each staged entry and passes it to `repairStage`. A
 * live resize must go through begin, change and end, and only the end sends a command.
 */
#include <cmath>

#include "AppServices.h"
#include "Coordinates.h"
#include "Daemon/OrvaneDaemonController.h"
#include "Diagnostics/InputTrace.h"
#include "Floating/StagePlanner.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Geometry/TrackedWindows.h"
#include "Reconcile/FocusTransitionGuard.h"
#include "Reducer/StateReducer.h"
#include "Stage/CenterResizeHandles.h"
#include "Stage/CenterStage.h"
#include "Stage/StageRepair.h"
#include "Stage/StageRules.h"
#include "Support/UUIDSource.h"
#include "TabBars/OverlayServices.h"
#include "TabBars/TabBarOverlayManager.h"
#include "WindowList.h"
#include "Windows/ListedWindow.h"
#include "Windows/OrderWatch.h"
#include "Windows/WindowSystem.h"

namespace orvane {

namespace {

constexpr double doubleTapWindow = 0.3;
// Both delays count from the call of `restage`, so the second pass comes 0.3 seconds after the
// first.
constexpr double firstRestage = 0.15;
constexpr double secondRestage = 0.45;

// The left and top edges belong to the rectangle, the right and bottom ones do not, so touching
// frames never both claim a point. With x 0 and width 100, x 0 is inside and x 100 falls to the
// neighbour.
bool containsHalfOpen(const Rect& rect, const platform::Point& point) {
    return rect.x <= point.x && point.x < rect.x + rect.width && rect.y <= point.y &&
           point.y < rect.y + rect.height;
}

/// A whole-point figure for the trace, the fraction cut off.
std::string wholePoints(double value) {
    // Converting a double that does not fit the integer type is undefined, so infinities, NaN and
    // huge values are turned away first. A value of -3.7 gives "-3".
    if (!std::isfinite(value) || std::abs(value) > 1e15) return "?";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

std::string rectText(const Rect& rect) {
    return "(x: " + wholePoints(rect.x) + ", y: " + wholePoints(rect.y) +
           ", width: " + wholePoints(rect.width) + ", height: " + wholePoints(rect.height) + ")";
}

// The pointer leads into `state`, so it is good only while that state lives unchanged; null when
// no display has this UUID.
const DisplayInfo* findDisplay(const OrvaneState& state, const std::string& uuid) {
    for (const DisplayInfo& display : state.displays)
        if (display.uuid == uuid) return &display;
    return nullptr;
}

}  // namespace

// The observer is called first, because the command is moved away by the send.
void OrvaneDaemonController::sendCentreCommand(OrvaneCommand command) {
    if (centreCommandObserver_) centreCommandObserver_(command);
    requests().send(std::move(command));
}

// The first tap only arms a delayed block; a second one within 0.3 seconds cancels it and toggles
// the centre instead. A single tap therefore opens its new tab 0.3 seconds late, once it is clear
// that no second tap followed.
void OrvaneDaemonController::fourFingerTapped() {
    if (pendingFourFingerTap_) {
        pendingFourFingerTap_->cancel();
        pendingFourFingerTap_.reset();
        InputTrace::shared().log([] { return std::string("four-finger double tap"); });
        toggleCenterUnderPointer();
        return;
    }
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    pendingFourFingerTap_ = services_.platform.runtime.mainQueue().asyncAfter(
        delayFromSeconds(doubleTapWindow), [weak] {
            auto controller = weak.lock();
            if (!controller) return;
            // Cleared before the tab opens, or the next tap would be taken for the second half of
            // a double tap.
            controller->pendingFourFingerTap_.reset();
            controller->newTabUnderPointer();
        });
}

// The preference may be stored as a floating-point or a whole number, so both are read. A missing
// value or one of another type leaves 0, and `StageRules::centreSize` decides what size comes of
// it.
double OrvaneDaemonController::centreSize() {
    double preference = 0;
    if (auto value = services_.platform.preferences.get(platform::Preferences::ownDomain,
                                                        "centerStageSize")) {
        if (const double* number = std::get_if<double>(&value->value))
            preference = *number;
        else if (const std::int64_t* whole = std::get_if<std::int64_t>(&value->value))
            preference = static_cast<double>(*whole);
    }
    return StageRules::centreSize(preference);
}

// Finds the display and then the pane under the pointer, all from one copy of the published state.
// A point on the centred container or on its old slot puts it back; a point on another pane's slot
// centres that pane. Nothing happens outside all displays, on a display without a layout, or when
// no slot is hit.
void OrvaneDaemonController::toggleCenterUnderPointer() {
    platform::Point point{0, 0};
    if (platform::Pointer* pointer = services_.platform.pointer) {
        platform::DisplayServer& displays = services_.platform.displays;
        // The pointer's location is converted with the main display's height, so that it can be
        // compared with the frames of the model.
        point = ui::toModel(pointer->location(), displays.bounds(displays.mainDisplay()).height);
    }
    const OrvaneState state = publishedState();
    const DisplayInfo* display = nullptr;
    for (const DisplayInfo& candidate : state.displays) {
        if (containsHalfOpen(candidate.frame, point)) {
            display = &candidate;
            break;
        }
    }
    if (!display) return;
    const DisplayLayouts layouts = state.activeLayouts();
    auto found = layouts.find(display->uuid);
    if (found == layouts.end()) return;
    const DisplayLayout& layout = found->second;
    // Slots exist only in a tiled layout with a pane tree, and a zoomed pane rules centring out.
    if (layout.mode != DisplayMode::tiled || layout.zoomedPaneID || !layout.rootPane) return;

    const std::map<std::string, Rect> slots =
        containerSlots(*layout.rootPane, display->visibleFrame);
    const std::map<std::string, CentredPane> centred = CenterStage::centred(state);
    // This test must come before the search for a target: the centred container lies above other
    // panes' slots, so a point on it could also hit a slot beneath and centre the wrong pane.
    if (auto entry = centred.find(display->uuid); entry != centred.end()) {
        auto oldSlot = slots.find(entry->second.paneID);
        if (containsHalfOpen(entry->second.containerFrame, point) ||
            (oldSlot != slots.end() && containsHalfOpen(oldSlot->second, point))) {
            uncenter(display->uuid, nullptr);
            return;
        }
    }
    const std::pair<const std::string, Rect>* target = nullptr;
    for (const auto& slot : slots) {
        if (slot.first != layout.centeredPaneID && containsHalfOpen(slot.second, point)) {
            target = &slot;
            break;
        }
    }
    if (!target) return;
    const std::string paneID = target->first;
    const Rect slot = target->second;
    InputTrace::shared().log([&] {
        return "centre: pointer " + wholePoints(point.x) + "," + wholePoints(point.y) +
               " \u2192 pane " + paneID.substr(0, 8) + " slot " + rectText(slot);
    });
    const double size = centreSize();
    // With a pane already staged, centring another one changes two containers at once, so the
    // flight is planned from the states before and after. If the new pane shows no window, the
    // plain centring below is used.
    if (layout.stagedPaneID()) {
        if (auto pane = leaf(paneID, display->uuid, publishedState())) {
            if (auto shown = pane->shownWindowID()) {
                animateTransition(commands::ToggleCenterPane{display->uuid, paneID, size}, *shown,
                                  nullptr);
                return;
            }
        }
    }
    animateCenter(*display, paneID, slot,
                  PaneLayoutEngine::centeredRect(display->visibleFrame, size));
}

// Sends the toggle command after the flight, or at once when there is no animator or the pane has
// no window to show.
void OrvaneDaemonController::animateCenter(const DisplayInfo& display, const std::string& paneID,
                                           const Rect& from, const Rect& to) {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // The size is read now, so a preference changed during the flight does not alter the command.
    auto apply = [weak, uuid = display.uuid, paneID, size = centreSize()] {
        auto controller = weak.lock();
        if (!controller) return;
        controller->sendCentreCommand(commands::ToggleCenterPane{uuid, paneID, size});
        controller->restage();
    };
    if (centerAnimator_) {
        if (auto move = centerMove(display, paneID, from, to, true)) {
            centerAnimator_->run(std::move(*move), std::move(apply));
            return;
        }
    }
    apply();
}

// Plans a flight for a stage command by reducing it in advance on the published state. With no
// animator, a flight already running, a headless run, a command the reducer refuses or no flight
// to show, the command is applied at once without a picture.
void OrvaneDaemonController::animateTransition(OrvaneCommand command, uint32_t moving,
                                               std::function<void()> then) {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    // The order matters: `then` sees the stage command already applied, and the restage passes
    // come after whatever `then` changed. If the controller is gone, none of them runs.
    auto apply = [weak, command, then = std::move(then)] {
        auto controller = weak.lock();
        if (!controller) return;
        controller->applyStageCommand(command);
        if (then) then();
        controller->restage();
    };
    const OrvaneState before = publishedState();
    if (!centerAnimator_ || centerAnimator_->isRunning() || configuration_.headless) {
        apply();
        return;
    }
    // The foreseen state only plans the flight; the command is reduced again for real when
    // the engine applies it.
    ReduceResult foreseen = StateReducer::reduce(before, command);
    if (!foreseen.ok()) {
        apply();
        return;
    }
    std::optional<CenterAnimator::Move> move =
        transitionMove(moving, before, foreseen.value().state);
    if (!move) {
        apply();
        return;
    }
    centerAnimator_->run(std::move(*move), std::move(apply));
}

// Describes the flight of one window between two states, or gives nothing when the planner finds
// none to show. The planner asks for a container's window numbers through the callback, which
// reads the published state and not `before` or `after`.
std::optional<CenterAnimator::Move> OrvaneDaemonController::transitionMove(
    uint32_t windowID, const OrvaneState& before, const OrvaneState& after) {
    StagePlanner::Context context{
        [this](const std::string& paneID, const std::string& displayUUID) {
            return containerWindowIDs(paneID, displayUUID);
        },
        excludedFromPictures()};
    std::optional<StageFlight> flight = StagePlanner::transition(windowID, before, after, context);
    if (!flight) return std::nullopt;
    InputTrace::shared().log([&] {
        return StagePlanner::transitionText(windowID, container(windowID, before),
                                            container(windowID, after));
    });
    return moveFor(*flight);
}

// Puts the centred entry of a display back. `then` is called even when nothing is centred, so a
// caller can chain its next step without checking first.
void OrvaneDaemonController::uncenter(const std::string& displayUUID, std::function<void()> then) {
    const std::map<std::string, CentredPane> centred = CenterStage::centred(publishedState());
    auto entry = centred.find(displayUUID);
    if (entry == centred.end()) {
        if (then) then();
        return;
    }
    // A floating window is not a pane, so it leaves through the put-away command; for a pane, the
    // toggle names the display but no pane.
    OrvaneCommand command =
        entry->second.isFloating
            ? OrvaneCommand{commands::SetFloatingPutAway{true}}
            : OrvaneCommand{commands::ToggleCenterPane{displayUUID, std::nullopt, centreSize()}};
    animateTransition(std::move(command), entry->second.windowID, std::move(then));
}

// Schedules two passes that redraw the stage. Each reads the published state when it runs, not
// when it was scheduled, so it also picks up changes made in between, and the second pass covers
// what had not settled by the first.
void OrvaneDaemonController::restage() {
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    Scheduler& main = services_.platform.runtime.mainQueue();
    for (double delay : {firstRestage, secondRestage}) {
        main.asyncAfter(delayFromSeconds(delay), [weak] {
            auto controller = weak.lock();
            if (!controller) return;
            if (controller->centerStage_)
                controller->centerStage_->update(controller->publishedState(),
                                                 controller->tabBars_.get());
            // The handles are updated after the stage, because they are laid out from what it has
            // just staged; without a stage they get an empty map.
            if (controller->centerHandles_)
                controller->centerHandles_->update(controller->centerStage_
                                                       ? controller->centerStage_->staged()
                                                       : std::map<std::string, CentredPane>{});
        });
    }
}

// Gives each pane's outer frame by pane ID. A pane with a tab bar takes the bar's container frame,
// which is entered first; one without takes the frame of its shown window. A pane with neither
// gets no slot and so cannot be hit by the pointer.
std::map<std::string, Rect> OrvaneDaemonController::containerSlots(const PaneNode& root,
                                                                   const Rect& in) {
    const ResolvedPaneLayout resolved = PaneLayoutEngine::computeLayout(
        root, in, 30, 4, 10, std::nullopt, std::nullopt, std::nullopt, 2);
    std::map<std::string, Rect> slots;
    for (const TabBarSpec& bar : resolved.tabBars) slots.emplace(bar.paneID, bar.containerFrame);
    std::function<void(const PaneNode&)> walk = [&](const PaneNode& node) {
        if (const PaneSplit* split = node.splitIfAny()) {
            walk(split->firstNode());
            walk(split->secondNode());
            return;
        }
        const PaneLeaf& leaf = node.asLeaf();
        // The window frame must not stand in for a container frame already entered from a tab bar.
        if (slots.contains(leaf.id)) return;
        if (auto shown = node.shownWindowID()) {
            auto frame = resolved.visibleWindowFrames.find(*shown);
            if (frame != resolved.visibleWindowFrames.end()) slots.emplace(leaf.id, frame->second);
        }
    };
    walk(root);
    return slots;
}

// Returns a copy of the node, because the layouts it was found in are local to this call and a
// pointer into them would dangle.
std::optional<PaneNode> OrvaneDaemonController::leaf(const std::string& paneID,
                                                     const std::string& displayUUID,
                                                     const OrvaneState& state) {
    const DisplayLayouts layouts = state.activeLayouts();
    auto layout = layouts.find(displayUUID);
    if (layout == layouts.end()) return std::nullopt;
    const PaneNode* node = layout->second.leaf(paneID);
    if (!node) return std::nullopt;
    return *node;
}

// Finds the display whose staged pane would lose the focus to the given window. If pane A is
// staged and the window sits in pane B of the same layout, that display is the answer; a window in
// A itself, or in no pane of the layout, gives nothing.
std::optional<std::string> OrvaneDaemonController::centredDisplay(uint32_t losingFocusTo,
                                                                  const OrvaneState& state) {
    for (const auto& [uuid, layout] : state.activeLayouts()) {
        std::optional<std::string> staged = layout.stagedPaneID();
        if (!staged) continue;
        std::optional<std::string> holder = layout.paneID(losingFocusTo);
        if (holder && *holder != *staged) return uuid;
    }
    return std::nullopt;
}

// The order watch.

void OrvaneDaemonController::updateStageWatch() {
    // The watch is built on first need and kept afterwards. Without `appServices_` there is no
    // event source yet, so the call does nothing and a later one tries again.
    if (!stageWatch_) {
        if (!appServices_) return;
        std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
        platform::Platform& platform = services_.platform;
        stageWatch_ = std::make_unique<OrderWatch>(
            [weak] {
                if (auto controller = weak.lock()) controller->checkStageOrder();
            },
            appServices_->windowServerEvents(), platform.workspace, platform.runtime,
            [appServices = appServices_] { return appServices->windowList.onScreenFrontToBack(); },
            InputTrace::shared());
    }
    // The watch runs only while something is staged; the shutdown flag keeps a late call from
    // starting it again.
    if (centerStage_ && !centerStage_->staged().empty() && !hasShutDown_.load())
        stageWatch_->start();
    else
        stageWatch_->stop();
}

void OrvaneDaemonController::checkStageOrder() {
    if (!centerStage_) return;
    // During a flight the order on screen is in transition, so it is not judged or mended.
    if (centerAnimator_ && centerAnimator_->isRunning()) return;
    const OrvaneState state = publishedState();
    const std::map<std::string, CentredPane> next = CenterStage::centred(state);
    // The stage may lag behind the published state; it is brought up to date before any entry is
    // judged against it.
    if (next != centerStage_->staged()) centerStage_->update(state, tabBars_.get());
    for (const auto& [uuid, entry] : next) {
        StageRepair::Situation situation;
        situation.order = stageOrder(entry, state);
        // These three facts matter only for a cover by another process, so they are gathered just
        // for that verdict. The cover's process is taken from the order.
        if (situation.order.kind == CenterStage::Order::Kind::coveredBy) {
            situation.coverIsArriving = isArriving(situation.order.pid, state);
            situation.focusGuardActive = focusGuard_->isActive();
            if (auto frontmost = services_.platform.workspace.frontmostApplication())
                situation.frontmostPID = frontmost->pid;
        }
        repairStage(uuid, situation);
    }
}

// Judges how the staged entry is stacked on its display. A missing stage, entry, display or window
// record counts as in order, since there is nothing that could be repaired. The frame panel and
// all tab windows of the pane are passed along, because they belong to the entry and not just its
// shown window.
CenterStage::Order OrvaneDaemonController::stageOrder(const std::optional<CentredPane>& entry,
                                                      const OrvaneState& state) {
    if (!centerStage_ || !entry) return CenterStage::Order::inOrder();
    const DisplayInfo* display = findDisplay(state, entry->displayUUID);
    const WindowRecord* record = state.window(entry->windowID);
    if (!display || !record) return CenterStage::Order::inOrder();
    std::optional<std::uint32_t> tray;
    if (tabBars_) {
        auto panel = tabBars_->framePanels().find(entry->paneID);
        if (panel != tabBars_->framePanels().end()) tray = panel->second->number();
    }
    std::set<std::uint32_t> tabs;
    if (auto pane = leaf(entry->paneID, entry->displayUUID, state))
        if (const PaneLeaf* leaf = pane->leafIfAny())
            tabs.insert(leaf->windowIDs.begin(), leaf->windowIDs.end());
    return centerStage_->order(*entry, record->pid, tray, tabs, display->frame);
}

// Carries out what `StageRepair::decide` makes of the situation. `displayStaged` is filled in here
// from the stage as it is now, so callers need not set it.
void OrvaneDaemonController::repairStage(const std::string& displayUUID,
                                         StageRepair::Situation situation) {
    if (!centerStage_) return;
    auto entry = centerStage_->staged().find(displayUUID);
    situation.displayStaged = entry != centerStage_->staged().end();
    switch (StageRepair::decide(situation, lastCentredRaise_, uptimeSeconds())) {
        case StageRepair::Action::nothing:
        case StageRepair::Action::leaveAlone:
            return;
        case StageRepair::Action::putBack:
            InputTrace::shared().log([pid = situation.order.pid] {
                return "centre: covered by frontmost app " + std::to_string(pid) + ", putting back";
            });
            uncenter(displayUUID, nullptr);
            return;
        case StageRepair::Action::raiseAndRestack:
            // The raise is queued with its own copies of the window system and the number, and the
            // restack below does not wait for it.
            axQueue_->async([windowSystem = services_.windowSystem, id = entry->second.windowID] {
                windowSystem->focus(id);
            });
            [[fallthrough]];
        case StageRepair::Action::restack: {
            // Every restack is itself a change of the stacking that wakes the watch again;
            // a verdict a restack cannot mend (a cover waiting for its raise) would otherwise
            // restack in a busy loop.
            const double now = uptimeSeconds();
            auto last = lastRestack_.find(displayUUID);
            if (last != lastRestack_.end() && now - last->second < minimumRestackInterval) return;
            // The time is noted only when a restack goes ahead, so attempts turned away do not
            // push the next one further back. Each display has its own interval.
            lastRestack_[displayUUID] = now;
            centerStage_->update(publishedState(), tabBars_.get());
            return;
        }
    }
}

// Answers with the order found before any repair. A repairing call that finds the stacking wrong
// therefore still returns false, and a later call has to confirm that the repair worked.
bool OrvaneDaemonController::stageIsInOrder(const std::string& displayUUID, bool repairing) {
    if (!centerStage_) return true;
    const OrvaneState state = publishedState();
    if (CenterStage::centred(state) != centerStage_->staged())
        centerStage_->update(state, tabBars_.get());
    auto entry = centerStage_->staged().find(displayUUID);
    const CenterStage::Order order = entry == centerStage_->staged().end()
                                         ? CenterStage::Order::inOrder()
                                         : stageOrder(entry->second, state);
    // A landing check mends the stacking but neither waits for an arriving cover nor puts
    // the stage back: it knows of no frontmost application.
    if (repairing) {
        StageRepair::Situation situation;
        situation.order = order;
        repairStage(displayUUID, situation);
    }
    return order.kind == CenterStage::Order::Kind::inOrder;
}

// Tells whether a covering process belongs to an app the model floats or tiles, so that its window
// may be on its way to its place. Floating apps are matched by bundle identifier; a process
// without one can count only through its tiled windows.
bool OrvaneDaemonController::isArriving(platform::Pid pid, const OrvaneState& state) {
    bool floatingApp = false;
    if (auto app = services_.platform.workspace.runningApplication(pid);
        app && app->bundleIdentifier) {
        for (const FloatingApp& floating : state.floatingApps())
            if (floating.bundleID == *app->bundleIdentifier) floatingApp = true;
    }
    bool tiled = false;
    // The scan over the tiled windows is skipped when the app already counts as floating.
    if (!floatingApp) {
        const std::set<uint32_t> tiledIDs = tiledTrackedWindowIDs(state, true);
        for (const auto& [id, record] : state.windows)
            if (record.pid == pid && tiledIDs.contains(id)) tiled = true;
    }
    return StageRepair::arriving(floatingApp, tiled);
}

// Centre moves, landing checks and the live resize.

std::optional<std::set<uint32_t>> OrvaneDaemonController::containerWindowIDs(
    const std::string& paneID, const std::string& displayUUID) {
    // Collects the windows that make up a pane on screen: its shown window, plus the tab bar and
    // the frame panel when they are visible. A pane that is gone or shows nothing gives no set at
    // all, which makes `centerMove` give up the flight.
    std::optional<PaneNode> pane = leaf(paneID, displayUUID, publishedState());
    if (!pane) return std::nullopt;
    std::optional<uint32_t> shown = pane->shownWindowID();
    if (!shown) return std::nullopt;
    std::set<uint32_t> ids{*shown};
    if (tabBars_) {
        if (auto bar = tabBars_->panels().find(paneID);
            bar != tabBars_->panels().end() && bar->second->isVisible())
            ids.insert(bar->second->number());
        if (auto tray = tabBars_->framePanels().find(paneID);
            tray != tabBars_->framePanels().end() && tray->second->isVisible())
            ids.insert(tray->second->number());
    }
    return ids;
}

std::optional<CenterAnimator::Move> OrvaneDaemonController::centerMove(const DisplayInfo& display,
                                                                       const std::string& paneID,
                                                                       const Rect& from,
                                                                       const Rect& to,
                                                                       bool centring) {
    // Describes a flight of one pane's container between two frames. The landing test is tied to
    // the window shown now, so a tab change during the flight does not change which window is
    // waited for.
    std::optional<std::set<uint32_t>> container = containerWindowIDs(paneID, display.uuid);
    if (!container) return std::nullopt;
    CenterAnimator::Move move;
    move.display = display;
    move.from = from;
    move.to = to;
    move.centring = centring;
    move.containerWindowIDs = std::move(*container);
    move.excludedWindowIDs = excludedFromPictures();

    const OrvaneState state = publishedState();
    std::function<bool()> landed;
    if (std::optional<PaneNode> pane = leaf(paneID, display.uuid, state)) {
        if (std::optional<uint32_t> shown = pane->shownWindowID()) {
            landed = landingCheck(*shown, display.uuid);
            if (const WindowRecord* record = state.window(*shown); record && overlays_)
                move.icon = overlays_->iconFor(record->pid);
        }
    }
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    move.hasLanded = [weak, landed, centring, uuid = display.uuid] {
        auto controller = weak.lock();
        // With no controller or no window to check, the move counts as landed, so that a picture
        // is not held up for something that cannot be confirmed.
        if (!controller || !landed) return true;
        if (!landed()) return false;
        // A centring move has landed only once the stacking is right; each check that finds
        // it wrong mends it.
        return !centring || controller->stageIsInOrder(uuid, true);
    };
    return move;
}

std::optional<Rect> OrvaneDaemonController::landingTarget(uint32_t windowID,
                                                          const std::string& displayUUID) {
    return StageRules::landingTarget(publishedState(), windowID, displayUUID);
}

// Builds a test that may be called repeatedly until the window stands where the model wants it. It
// says false while no target is known and looks again at the next call.
std::function<bool()> OrvaneDaemonController::landingCheck(uint32_t windowID,
                                                           const std::string& displayUUID) {
    // Shared by every call of this check: the target is fixed the first time it is known.
    auto target = std::make_shared<std::optional<Rect>>();
    std::weak_ptr<OrvaneDaemonController> weak = weak_from_this();
    return [weak, target, windowID, displayUUID] {
        auto controller = weak.lock();
        if (!controller) return false;
        if (!*target) {
            *target = controller->landingTarget(windowID, displayUUID);
            if (!*target) return false;
        }
        return controller->window(windowID, **target);
    };
}

bool OrvaneDaemonController::window(uint32_t windowID, const Rect& isAt) {
    // The frame is read afresh from the window list for this one window, not from the model, which
    // holds the wish and not the result. A missing row, missing bounds or an unreadable rectangle
    // count as not there yet.
    const platform::PlistArray rows =
        appServices_->windowList.windowInfo(platform::WindowList::optionIncludingWindow, windowID);
    if (rows.empty()) return false;
    const platform::PlistValue* bounds = rows.front().find(platform::WindowList::bounds);
    if (!bounds) return false;
    std::optional<Rect> frame = ListedWindow::rectangle(*bounds);
    return frame && StageRules::hasLanded(*frame, isAt);
}

// Starts a live resize of the staged container. The move begins and ends at the same frame, so
// nothing flies; `changeCenterResize` supplies the later frames. Nothing starts without a display,
// a staged entry or a window to picture.
void OrvaneDaemonController::beginCenterResize(const std::string& displayUUID) {
    const OrvaneState state = publishedState();
    const DisplayInfo* display = findDisplay(state, displayUUID);
    if (!display || !centerStage_) return;
    auto entry = centerStage_->staged().find(displayUUID);
    if (entry == centerStage_->staged().end()) return;
    const CentredPane staged = entry->second;
    std::optional<CenterAnimator::Move> move =
        centerMove(*display, staged.paneID, staged.containerFrame, staged.containerFrame, true);
    if (!move) return;
    InputTrace::shared().log(
        [&] { return "centre resize: begin at " + rectText(staged.containerFrame); });
    if (centerAnimator_) centerAnimator_->beginResize(std::move(*move));
}

// Only the picture follows the drag: the size is turned into a frame centred in the visible area,
// and the model stays as it is until the end.
void OrvaneDaemonController::changeCenterResize(const std::string& displayUUID, double width,
                                                double height) {
    const OrvaneState state = publishedState();
    const DisplayInfo* display = findDisplay(state, displayUUID);
    if (!display || !centerAnimator_) return;
    centerAnimator_->updateResize(
        PaneLayoutEngine::centeredRect(display->visibleFrame, width, height));
}

// Ends the drag by sending the final size to the model and landing the picture on the real window.
// The command is sent even when no live resize was running.
void OrvaneDaemonController::endCenterResize(const std::string& displayUUID, double width,
                                             double height) {
    std::optional<uint32_t> window;
    if (centerStage_) {
        if (auto entry = centerStage_->staged().find(displayUUID);
            entry != centerStage_->staged().end())
            window = entry->second.windowID;
    }
    InputTrace::shared().log([&] {
        return "centre resize: end at " + wholePoints(width) + " x " + wholePoints(height);
    });
    // The check is built before the command but fixes its target at its first call, so it can wait
    // for the new size and not the old one. With no staged window there is nothing to wait for.
    std::function<bool()> landed =
        window ? landingCheck(*window, displayUUID) : std::function<bool()>([] { return true; });
    // The live resize is taken before the command, so that the chrome pass the command
    // brings about finds no picture in the way.
    std::optional<CenterAnimator::LiveResize> live =
        centerAnimator_ ? centerAnimator_->takeResize() : std::nullopt;
    sendCentreCommand(commands::ResizeCenteredPane{displayUUID, width, height});
    restage();
    // A live resize can only come from an animator, so past this line `centerAnimator_` is set.
    if (!live) return;
    // With a scene, the picture stays in charge until the landing check is met; without one there
    // is nothing to land, so the running mark is cleared directly.
    if (live->scene)
        centerAnimator_->land(live->scene, std::move(landed), centerAnimator_->mediaTime());
    else
        centerAnimator_->setRunning(false);
}

}  // namespace orvane
