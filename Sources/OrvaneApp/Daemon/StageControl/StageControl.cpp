/*
 * Puts panes on the centre stage, keeps their stacking right there, and resizes them live. A
 * gesture becomes a command; the flight for it is planned on a copy of the published state, and
 * the animator's closing step sends the command and restages. Landing checks then compare the real
 * window's frame with the model's. Between flights the order watch reports changes in the
 * stacking, which `repairStage` answers. When no flight can be played the closing step runs at
 * once, so the command is sent either way.
 */
#include <cmath>

#include "AppServices.h"
#include "Coordinates.h"
#include "Daemon/StageControl/StageControl.h"
#include "Diagnostics/InputTrace.h"
#include "Floating/StagePlanner.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Geometry/TrackedWindows.h"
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

// Seconds a four-finger tap waits for a second one, and so also the delay before a lone tap opens
// its new tab.
constexpr double doubleTapWindow = 0.3;
// Both delays count from the call of `restage`, so the passes run at 0.15 s and 0.45 s, not at
// 0.15 s and 0.6 s.
constexpr double firstRestage = 0.15;
constexpr double secondRestage = 0.45;

// The lower bounds belong to the rectangle and the upper ones do not, so a point on a shared
// border is in one neighbour only: x = 100 lies in 100 to 200, not in 0 to 100.
bool containsHalfOpen(const Rect& rect, const platform::Point& point) {
    return rect.x <= point.x && point.x < rect.x + rect.width && rect.y <= point.y &&
           point.y < rect.y + rect.height;
}

/// A whole-point figure for the trace, the fraction cut off.
std::string wholePoints(double value) {
    // Keeps the cast below defined, since a number that is not finite or does not fit has no valid
    // conversion. A value of -3.9 gives -3.
    if (!std::isfinite(value) || std::abs(value) > 1e15) return "?";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

std::string rectText(const Rect& rect) {
    return "(x: " + wholePoints(rect.x) + ", y: " + wholePoints(rect.y) +
           ", width: " + wholePoints(rect.width) + ", height: " + wholePoints(rect.height) + ")";
}

const DisplayInfo* findDisplay(const OrvaneState& state, const std::string& uuid) {
    for (const DisplayInfo& display : state.displays)
        if (display.uuid == uuid) return &display;
    return nullptr;
}

}  // namespace

StageControl::StageControl(StageControlPort port, Services services)
    : port_(std::move(port)), services_(std::move(services)) {}

StageControl::~StageControl() = default;

// Cancelling the waiting tap keeps it from opening a tab after the stop. Both members may be
// empty, as each is made on first need.
void StageControl::stop() {
    if (stageWatch_) stageWatch_->stop();
    if (pendingFourFingerTap_) pendingFourFingerTap_->cancel();
}

// Runs the work on the main queue, or drops it if the controller is gone by then. The controller
// must be owned by a shared pointer: otherwise `weak_from_this` is empty and the work never runs.
void StageControl::post(std::function<void(StageControl&)> work) {
    std::weak_ptr<StageControl> weak = weak_from_this();
    services_.platform.runtime.mainQueue().async([weak, work = std::move(work)] {
        if (auto stage = weak.lock()) work(*stage);
    });
}

double StageControl::uptimeSeconds() const {
    return services_.platform.runtime.clock().uptimeSeconds();
}

// Goes by what is staged now, not by the model, so a click for a display with nothing on its stage
// does nothing. The restage follows because the focus can change the stacking.
void StageControl::containerClicked(const std::string& displayUUID) {
    CenterStage* stage = port_.centerStage();
    if (!stage) return;
    auto entry = stage->staged().find(displayUUID);
    if (entry == stage->staged().end()) return;
    port_.requests.send(commands::FocusWindow{entry->second.windowID});
    restage();
}

// A pending item stands for a first tap. Taps at 0 s and 0.2 s cancel it and toggle the centre;
// taps at 0 s and 0.4 s are two lone taps, opening tabs at 0.3 s and 0.7 s.
void StageControl::fourFingerTapped() {
    if (pendingFourFingerTap_) {
        pendingFourFingerTap_->cancel();
        pendingFourFingerTap_.reset();
        InputTrace::shared().log([] { return std::string("four-finger double tap"); });
        toggleCenterUnderPointer();
        return;
    }
    std::weak_ptr<StageControl> weak = weak_from_this();
    pendingFourFingerTap_ = services_.platform.runtime.mainQueue().asyncAfter(
        delayFromSeconds(doubleTapWindow), [weak] {
            auto stage = weak.lock();
            if (!stage) return;
            // Cleared as soon as the wait is over, or the next tap would be taken for the second
            // of a pair.
            stage->pendingFourFingerTap_.reset();
            stage->port_.newTabUnderPointer();
        });
}

// The preference may be stored as a real or a whole number. One that is missing or of another type
// goes to `StageRules` as 0.
double StageControl::centreSize() {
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

// A tap on the centred container, or on the tile it came from, puts it back; a tap on another pane
// centres that one. Nothing happens off the displays, in a gap between panes, on a display that is
// not tiled, or while a pane is zoomed.
void StageControl::toggleCenterUnderPointer() {
    platform::Point point{0, 0};
    if (platform::Pointer* pointer = services_.platform.pointer) {
        platform::DisplayServer& displays = services_.platform.displays;
        point = ui::toModel(pointer->location(), displays.bounds(displays.mainDisplay()).height);
    }
    const OrvaneState state = port_.publishedState();
    const DisplayInfo* display = nullptr;
    for (const DisplayInfo& candidate : state.displays) {
        if (containsHalfOpen(candidate.frame, point)) {
            display = &candidate;
            break;
        }
    }
    if (!display) return;
    // Kept in a local because `layout` refers into it for the rest of the method.
    const DisplayLayouts layouts = state.activeLayouts();
    auto found = layouts.find(display->uuid);
    if (found == layouts.end()) return;
    const DisplayLayout& layout = found->second;
    if (layout.mode != DisplayMode::tiled || layout.zoomedPaneID || !layout.rootPane) return;

    const std::map<std::string, Rect> slots =
        containerSlots(*layout.rootPane, display->visibleFrame);
    const std::map<std::string, CentredPane> centred = CenterStage::centred(state);
    if (auto entry = centred.find(display->uuid); entry != centred.end()) {
        auto oldSlot = slots.find(entry->second.paneID);
        // Tested before the other slots because the container lies over them: a tap on it would
        // otherwise choose the tile underneath.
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
    // An occupied stage needs the general transition, which compares the states before and after
    // the command; `animateCenter` knows the path of a single pane only.
    if (layout.stagedPaneID()) {
        if (auto pane = leaf(paneID, display->uuid, port_.publishedState())) {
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

// Flies one pane from its tile to the centre. Without an animator, or when the pane has no window
// to picture, the command is applied at once.
void StageControl::animateCenter(const DisplayInfo& display, const std::string& paneID,
                                 const Rect& from, const Rect& to) {
    std::weak_ptr<StageControl> weak = weak_from_this();
    // The size is read as the flight starts, so a preference changed while it is under way does
    // not alter what the command asks for.
    auto apply = [weak, uuid = display.uuid, paneID, size = centreSize()] {
        auto stage = weak.lock();
        if (!stage) return;
        stage->send(commands::ToggleCenterPane{uuid, paneID, size});
        stage->restage();
    };
    if (port_.animator()) {
        if (auto move = centerMove(display, paneID, from, to, true)) {
            port_.animator()->run(std::move(*move), std::move(apply));
            return;
        }
    }
    // `apply` is still intact here, since it is moved from only in the branch that returns.
    apply();
}

// Applies a command behind a flight of the picture of `moving`. Every way out of this method
// either hands `apply` to the animator or runs it directly: without an animator, during another
// flight, headless, when the reducer refuses the command, or when there is no flight to plan.
void StageControl::animateTransition(OrvaneCommand command, uint32_t moving,
                                     std::function<void()> then) {
    std::weak_ptr<StageControl> weak = weak_from_this();
    auto apply = [weak, command, then = std::move(then)] {
        auto stage = weak.lock();
        if (!stage) return;
        // The order matters: `then` may focus a window that the command has only just brought into
        // view, and the restage comes last so that its passes follow both.
        stage->applyStageCommand(command);
        if (then) then();
        stage->restage();
    };
    const OrvaneState before = port_.publishedState();
    if (!port_.animator() || port_.animator()->isRunning() || services_.headless) {
        apply();
        return;
    }
    // The foreseen state only plans the flight; the command is reduced again for real when
    // the engine applies it.
    ReduceResult foreseen = StateReducer::reduce(before, command);
    // A command refused on the published copy is still sent, as the engine decides on its own
    // state.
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
    port_.animator()->run(std::move(*move), std::move(apply));
}

// Compares the window's place in the two states and turns the planner's flight into a move. No
// value means there is nothing to fly, and the caller applies the command directly.
std::optional<CenterAnimator::Move> StageControl::transitionMove(uint32_t windowID,
                                                                 const OrvaneState& before,
                                                                 const OrvaneState& after) {
    // The callback holds `this` plainly, which is enough because the context lives only as long as
    // this call.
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

// Clears the display's stage: the floating container is put away, while a tiled pane is toggled
// without naming it. With nothing centred no command is sent, but `then` still runs, so a caller's
// next step does not depend on there having been a flight.
void StageControl::uncenter(const std::string& displayUUID, std::function<void()> then) {
    const std::map<std::string, CentredPane> centred = CenterStage::centred(port_.publishedState());
    auto entry = centred.find(displayUUID);
    if (entry == centred.end()) {
        if (then) then();
        return;
    }
    OrvaneCommand command =
        entry->second.isFloating
            ? OrvaneCommand{commands::SetFloatingPutAway{true}}
            : OrvaneCommand{commands::ToggleCenterPane{displayUUID, std::nullopt, centreSize()}};
    animateTransition(std::move(command), entry->second.windowID, std::move(then));
}

// Schedules two later passes that bring the dims and the resize handles into line with the model.
// Each pass reads the state when it runs, so it also takes in commands sent after this call.
void StageControl::restage() {
    std::weak_ptr<StageControl> weak = weak_from_this();
    Scheduler& main = services_.platform.runtime.mainQueue();
    for (double delay : {firstRestage, secondRestage}) {
        main.asyncAfter(delayFromSeconds(delay), [weak] {
            auto stage = weak.lock();
            if (!stage) return;
            if (stage->port_.centerStage())
                stage->port_.centerStage()->update(stage->port_.publishedState(),
                                                   stage->port_.tabBars());
            // Updated after the stage, because the handles take their places from `staged()`.
            // Without a stage they are given an empty map.
            if (stage->port_.resizeHandles())
                stage->port_.resizeHandles()->update(stage->port_.centerStage()
                                                         ? stage->port_.centerStage()->staged()
                                                         : std::map<std::string, CentredPane>{});
        });
    }
}

// Gives each pane's place in the tiled layout, by pane identifier. A pane with a tab bar gets the
// frame of its whole container; one without gets the frame of its shown window. A pane with
// neither has no slot and cannot be hit.
std::map<std::string, Rect> StageControl::containerSlots(const PaneNode& root, const Rect& in) {
    const ResolvedPaneLayout resolved = PaneLayoutEngine::computeLayout(
        root, in, 30, 4, 10, std::nullopt, std::nullopt, std::nullopt, 2);
    std::map<std::string, Rect> slots;
    // The bars go in first, since the walk skips panes already entered and would otherwise give a
    // tabbed pane its window's smaller frame.
    for (const TabBarSpec& bar : resolved.tabBars) slots.emplace(bar.paneID, bar.containerFrame);
    std::function<void(const PaneNode&)> walk = [&](const PaneNode& node) {
        if (const PaneSplit* split = node.splitIfAny()) {
            walk(split->firstNode());
            walk(split->secondNode());
            return;
        }
        const PaneLeaf& leaf = node.asLeaf();
        if (slots.contains(leaf.id)) return;
        if (auto shown = node.shownWindowID()) {
            auto frame = resolved.visibleWindowFrames.find(*shown);
            if (frame != resolved.visibleWindowFrames.end()) slots.emplace(leaf.id, frame->second);
        }
    };
    walk(root);
    return slots;
}

// Answers with a copy, because the layouts searched are local to this call and a pointer into them
// would not outlive it.
std::optional<PaneNode> StageControl::leaf(const std::string& paneID,
                                           const std::string& displayUUID,
                                           const OrvaneState& state) {
    const DisplayLayouts layouts = state.activeLayouts();
    auto layout = layouts.find(displayUUID);
    if (layout == layouts.end()) return std::nullopt;
    const PaneNode* node = layout->second.leaf(paneID);
    if (!node) return std::nullopt;
    return *node;
}

// Finds the display where focusing this window takes the focus from the staged pane: the window
// must sit in another pane of the same layout. A window in the staged pane itself, or on a display
// with an empty stage, gives no value.
std::optional<std::string> StageControl::centredDisplay(uint32_t losingFocusTo,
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

void StageControl::updateStageWatch() {
    // Made on the first call that finds the application's services, then kept; later calls only
    // start or stop it.
    if (!stageWatch_) {
        if (!services_.appServices) return;
        std::weak_ptr<StageControl> weak = weak_from_this();
        platform::Platform& platform = services_.platform;
        stageWatch_ = std::make_unique<OrderWatch>(
            [weak] {
                if (auto stage = weak.lock()) stage->checkStageOrder();
            },
            services_.appServices->windowServerEvents(), platform.workspace, platform.runtime,
            [appServices = services_.appServices] {
                return appServices->windowList.onScreenFrontToBack();
            },
            InputTrace::shared());
    }
    // Runs only while something is staged and the daemon has not shut down, so an empty stage
    // costs no watching.
    if (port_.centerStage() && !port_.centerStage()->staged().empty() && !port_.hasShutDown())
        stageWatch_->start();
    else
        stageWatch_->stop();
}

// Answers a change in the stacking: brings the stage into line with the model, then judges every
// centred window. It stays out of a running flight, whose own landing check mends the order.
void StageControl::checkStageOrder() {
    if (!port_.centerStage()) return;
    if (port_.animator() && port_.animator()->isRunning()) return;
    const OrvaneState state = port_.publishedState();
    const std::map<std::string, CentredPane> next = CenterStage::centred(state);
    // Updated only on a difference, because an update restacks and would wake the watch once more.
    if (next != port_.centerStage()->staged()) port_.centerStage()->update(state, port_.tabBars());
    for (const auto& [uuid, entry] : next) {
        StageRepair::Situation situation;
        situation.order = stageOrder(entry, state);
        if (situation.order.kind == CenterStage::Order::Kind::coveredBy) {
            // Looked up only when something covers the stage, as they help decide between waiting
            // for the cover, giving way to it and raising the centred window.
            situation.coverIsArriving = isArriving(situation.order.pid, state);
            situation.focusGuardActive = port_.focusTransitionActive();
            if (auto frontmost = services_.platform.workspace.frontmostApplication())
                situation.frontmostPID = frontmost->pid;
        }
        repairStage(uuid, situation);
    }
}

// Whatever cannot be judged counts as in order: no stage, no entry, or a display or window the
// model no longer knows. So nothing is repaired on guesswork.
CenterStage::Order StageControl::stageOrder(const std::optional<CentredPane>& entry,
                                            const OrvaneState& state) {
    if (!port_.centerStage() || !entry) return CenterStage::Order::inOrder();
    const DisplayInfo* display = findDisplay(state, entry->displayUUID);
    const WindowRecord* record = state.window(entry->windowID);
    if (!display || !record) return CenterStage::Order::inOrder();
    std::optional<std::uint32_t> tray;
    if (port_.tabBars()) {
        auto panel = port_.tabBars()->framePanels().find(entry->paneID);
        if (panel != port_.tabBars()->framePanels().end()) tray = panel->second->number();
    }
    // The pane's other tabs and its tray belong to the container and are handed over so that they
    // can be told from other applications' windows.
    std::set<std::uint32_t> tabs;
    if (auto pane = leaf(entry->paneID, entry->displayUUID, state))
        if (const PaneLeaf* leaf = pane->leafIfAny())
            tabs.insert(leaf->windowIDs.begin(), leaf->windowIDs.end());
    return port_.centerStage()->order(*entry, record->pid, tray, tabs, display->frame);
}

// Carries out the verdict for one display. The caller supplies the order and what it knows of the
// cover; whether the display is staged is settled here.
void StageControl::repairStage(const std::string& displayUUID, StageRepair::Situation situation) {
    if (!port_.centerStage()) return;
    auto entry = port_.centerStage()->staged().find(displayUUID);
    situation.displayStaged = entry != port_.centerStage()->staged().end();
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
            // The raise runs on its own queue, so the main thread does not wait for it and the
            // restack below may come first. The raise then changes the stacking and gives the
            // watch a new reason to check.
            services_.axQueue->async([windowSystem = services_.windowSystem,
                                      id = entry->second.windowID] { windowSystem->focus(id); });
            [[fallthrough]];
        case StageRepair::Action::restack: {
            // Every restack is itself a change of the stacking that wakes the watch again;
            // a verdict a restack cannot mend (a cover waiting for its raise) would otherwise
            // restack in a busy loop.
            const double now = uptimeSeconds();
            // The interval is kept for each display, so a restack on one does not hold up another.
            // A restack that comes too soon is dropped, not postponed; a later check can ask
            // again.
            auto last = lastRestack_.find(displayUUID);
            if (last != lastRestack_.end() && now - last->second < minimumRestackInterval) return;
            // Noted before the update, so that a check brought about by the update is already
            // measured against it.
            lastRestack_[displayUUID] = now;
            port_.centerStage()->update(port_.publishedState(), port_.tabBars());
            return;
        }
    }
}

// Answers with the order found before any repair. A call that mends the stacking therefore still
// gives false, and it takes a later call to confirm the result.
bool StageControl::stageIsInOrder(const std::string& displayUUID, bool repairing) {
    if (!port_.centerStage()) return true;
    const OrvaneState state = port_.publishedState();
    // Comes before the lookup, because an update can change the map that `entry` points into.
    if (CenterStage::centred(state) != port_.centerStage()->staged())
        port_.centerStage()->update(state, port_.tabBars());
    auto entry = port_.centerStage()->staged().find(displayUUID);
    // An empty stage counts as in order, so a flight does not wait for a container that has left
    // meanwhile.
    const CenterStage::Order order = entry == port_.centerStage()->staged().end()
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

// Gathers two facts about the covering application: whether it is on the floating list, by bundle
// identifier, and whether one of its windows is tiled. For a floating application the second is
// not looked up and stays false.
bool StageControl::isArriving(platform::Pid pid, const OrvaneState& state) {
    bool floatingApp = false;
    if (auto app = services_.platform.workspace.runningApplication(pid);
        app && app->bundleIdentifier) {
        for (const FloatingApp& floating : state.floatingApps())
            if (floating.bundleID == *app->bundleIdentifier) floatingApp = true;
    }
    bool tiled = false;
    if (!floatingApp) {
        const std::set<uint32_t> tiledIDs = tiledTrackedWindowIDs(state, true);
        for (const auto& [id, record] : state.windows)
            if (record.pid == pid && tiledIDs.contains(id)) tiled = true;
    }
    return StageRepair::arriving(floatingApp, tiled);
}

// Centre moves, landing checks and the live resize.

std::optional<std::set<uint32_t>> StageControl::containerWindowIDs(const std::string& paneID,
                                                                   const std::string& displayUUID) {
    std::optional<PaneNode> pane = leaf(paneID, displayUUID, port_.publishedState());
    if (!pane) return std::nullopt;
    std::optional<uint32_t> shown = pane->shownWindowID();
    // No value, as distinct from a small set, tells the callers that there is nothing to picture
    // and the flight must be skipped.
    if (!shown) return std::nullopt;
    std::set<uint32_t> ids{*shown};
    if (port_.tabBars()) {
        // The bar and the tray count only while visible, so that the picture matches the container
        // as it looks on screen.
        if (auto bar = port_.tabBars()->panels().find(paneID);
            bar != port_.tabBars()->panels().end() && bar->second->isVisible())
            ids.insert(bar->second->number());
        if (auto tray = port_.tabBars()->framePanels().find(paneID);
            tray != port_.tabBars()->framePanels().end() && tray->second->isVisible())
            ids.insert(tray->second->number());
    }
    return ids;
}

// Builds a move for one container straight from the live state, without the planner; both centring
// from a tile and the live resize start with it. No value when the pane is gone or shows no
// window.
std::optional<CenterAnimator::Move> StageControl::centerMove(const DisplayInfo& display,
                                                             const std::string& paneID,
                                                             const Rect& from, const Rect& to,
                                                             bool centring) {
    std::optional<std::set<uint32_t>> container = containerWindowIDs(paneID, display.uuid);
    if (!container) return std::nullopt;
    CenterAnimator::Move move;
    move.display = display;
    move.from = from;
    move.to = to;
    move.centring = centring;
    move.containerWindowIDs = std::move(*container);
    move.excludedWindowIDs = excludedFromPictures();

    const OrvaneState state = port_.publishedState();
    std::function<bool()> landed;
    if (std::optional<PaneNode> pane = leaf(paneID, display.uuid, state)) {
        if (std::optional<uint32_t> shown = pane->shownWindowID()) {
            landed = landingCheck(*shown, display.uuid);
            if (const WindowRecord* record = state.window(*shown); record && port_.overlays())
                move.icon = port_.overlays()->iconFor(record->pid);
        }
    }
    std::weak_ptr<StageControl> weak = weak_from_this();
    move.hasLanded = [weak, landed, centring, uuid = display.uuid] {
        auto stage = weak.lock();
        // `landed` is empty if the pane had no shown window when the state was read again above.
        // There is nothing to wait for then, and calling an empty function would throw.
        if (!stage || !landed) return true;
        if (!landed()) return false;
        // A centring move has landed only once the stacking is right; each check that finds
        // it wrong mends it.
        return !centring || stage->stageIsInOrder(uuid, true);
    };
    return move;
}

std::optional<Rect> StageControl::landingTarget(uint32_t windowID, const std::string& displayUUID) {
    return StageRules::landingTarget(port_.publishedState(), windowID, displayUUID);
}

// Makes a check meant to be called repeatedly: false until the model has a target for the window,
// then true once the window's listed frame matches it.
std::function<bool()> StageControl::landingCheck(uint32_t windowID,
                                                 const std::string& displayUUID) {
    // Shared by every call of this check: the target is fixed the first time it is known.
    auto target = std::make_shared<std::optional<Rect>>();
    std::weak_ptr<StageControl> weak = weak_from_this();
    return [weak, target, windowID, displayUUID] {
        auto stage = weak.lock();
        if (!stage) return false;
        if (!*target) {
            *target = stage->landingTarget(windowID, displayUUID);
            if (!*target) return false;
        }
        return stage->window(windowID, **target);
    };
}

// Asks the window list for the real frame, since the model already holds the goal and cannot tell
// whether the window has got there. A window that is not listed, or whose bounds are missing or
// unreadable, has not landed.
bool StageControl::window(uint32_t windowID, const Rect& isAt) {
    const platform::PlistArray rows = services_.appServices->windowList.windowInfo(
        platform::WindowList::optionIncludingWindow, windowID);
    if (rows.empty()) return false;
    const platform::PlistValue* bounds = rows.front().find(platform::WindowList::bounds);
    if (!bounds) return false;
    std::optional<Rect> frame = ListedWindow::rectangle(*bounds);
    return frame && StageRules::hasLanded(*frame, isAt);
}

// Starts and ends on the same frame, so the picture stands still until `changeCenterResize` gives
// it a size. Nothing begins unless the display has a staged container.
void StageControl::beginCenterResize(const std::string& displayUUID) {
    const OrvaneState state = port_.publishedState();
    const DisplayInfo* display = findDisplay(state, displayUUID);
    if (!display || !port_.centerStage()) return;
    auto entry = port_.centerStage()->staged().find(displayUUID);
    if (entry == port_.centerStage()->staged().end()) return;
    const CentredPane staged = entry->second;
    std::optional<CenterAnimator::Move> move =
        centerMove(*display, staged.paneID, staged.containerFrame, staged.containerFrame, true);
    if (!move) return;
    InputTrace::shared().log(
        [&] { return "centre resize: begin at " + rectText(staged.containerFrame); });
    if (port_.animator()) port_.animator()->beginResize(std::move(*move));
}

// Only the picture follows the drag. No command is sent here; the model learns the size once, in
// `endCenterResize`.
void StageControl::changeCenterResize(const std::string& displayUUID, double width, double height) {
    const OrvaneState state = port_.publishedState();
    const DisplayInfo* display = findDisplay(state, displayUUID);
    if (!display || !port_.animator()) return;
    port_.animator()->updateResize(
        PaneLayoutEngine::centeredRect(display->visibleFrame, width, height));
}

// Hands over from the picture to the real window: the final size is sent, and the picture stays
// until the window has reached its frame. The size is sent even if no live resize was running.
void StageControl::endCenterResize(const std::string& displayUUID, double width, double height) {
    std::optional<uint32_t> window;
    if (port_.centerStage()) {
        if (auto entry = port_.centerStage()->staged().find(displayUUID);
            entry != port_.centerStage()->staged().end())
            window = entry->second.windowID;
    }
    InputTrace::shared().log([&] {
        return "centre resize: end at " + wholePoints(width) + " x " + wholePoints(height);
    });
    // The check is made before the command but looks up its target on its first call, after the
    // command was sent, so it aims at the new size. Without a staged window there is nothing to
    // wait for.
    std::function<bool()> landed =
        window ? landingCheck(*window, displayUUID) : std::function<bool()>([] { return true; });
    // The live resize is taken before the command, so that the chrome pass the command
    // brings about finds no picture in the way.
    std::optional<CenterAnimator::LiveResize> live =
        port_.animator() ? port_.animator()->takeResize() : std::nullopt;
    send(commands::ResizeCenteredPane{displayUUID, width, height});
    restage();
    if (!live) return;
    // Without a scene there is no picture to land, so the animator is marked idle by hand; left
    // running, it would make later transitions skip their flights.
    if (live->scene)
        port_.animator()->land(live->scene, std::move(landed), port_.animator()->mediaTime());
    else
        port_.animator()->setRunning(false);
}

}  // namespace orvane
