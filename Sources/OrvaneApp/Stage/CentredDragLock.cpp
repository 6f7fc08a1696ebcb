/*
 * Holds back title-bar presses on the staged window so that it cannot be dragged away. start()
 * makes an event tap and runs it on a separate thread, where each event goes through
 * Core::handle(). A left press is decided in two steps, first by the geometry of the model in
 * centredWindow(), then by the real window list in isDragSurface(); if either gives no clear yes,
 * the press passes. The outcome is kept in `holding`, which alone decides the drags and the
 * release that follow.
 */
#include "Stage/CentredDragLock.h"

#include <pthread.h>

#include <atomic>
#include <string>

#include "Diagnostics/InputTrace.h"
#include "Geometry/PaneLayoutEngine.h"
#include "WindowList.h"
#include "Windows/ListedWindow.h"

namespace orvane {

namespace {

using Type = platform::InputEvent::Type;

// Right and bottom edges are outside: with x = 0 and width = 100, a point at 99.5 is in and one at
// 100 is not.
bool contains(const Rect& r, const platform::Point& p) {
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

}  // namespace

/// What the tap's callback uses; the callback holds it weakly, so a press being decided
/// while the lock goes finishes safely.
struct CentredDragLock::Core {
    Core(Services s, StateProvider provider) : services(std::move(s)), state(std::move(provider)) {}

    Services services;
    StateProvider state;
    /// A press was held back: its drags and its release are held back too. Tap thread.
    std::atomic<bool> holding{false};
    // Weak because the lock owns the tap. start() sets it before the tap's thread runs, so
    // handle() never races with the assignment.
    std::weak_ptr<platform::EventTap> tap;

    std::optional<platform::TapEvent> handle(const platform::TapEvent& event);
    std::optional<platform::WindowNumber> centredWindow(const platform::Point& at,
                                                        const OrvaneState& state) const;
    bool isDragSurface(const platform::Point& at, platform::WindowNumber window,
                       platform::Pid pid) const;
};

// Returning the event passes it on; returning nothing swallows it.
std::optional<platform::TapEvent> CentredDragLock::Core::handle(const platform::TapEvent& event) {
    if (event.kind != platform::TapEvent::Kind::input) {
        // Switched off for being slow or by user input: back on for the next event.
        if (auto live = tap.lock()) live->setEnabled(true);
        return event;
    }
    switch (event.type) {
        case Type::leftMouseDown: {
            // Each press starts afresh, so a hold whose release never arrived cannot swallow the
            // drags of a later press.
            holding = false;
            const OrvaneState first = state();
            const auto window = centredWindow(event.location, first);
            if (!window) return event;
            // The state is read again after the layout work. A window that has left the model
            // meanwhile has no record, and its press passes.
            const OrvaneState second = state();
            const WindowRecord* record = second.windows.record(*window);
            if (!record) return event;
            if (!isDragSurface(event.location, *window, record->pid)) return event;
            holding = true;
            InputTrace::shared().log([&] {
                return "centre: held back a title-bar press on centred window " +
                       std::to_string(*window);
            });
            return std::nullopt;
        }
        case Type::leftMouseUp:
            // Reads and clears the flag in one step, so exactly one release is swallowed for a
            // held press.
            if (holding.exchange(false)) return std::nullopt;
            return event;
        case Type::leftMouseDragged:
            if (holding) return std::nullopt;
            return event;
        default:
            return event;
    }
}

// Computes where the layout puts the staged window instead of asking the window itself. A display
// that is not tiled, has nothing staged or yields no frame is skipped, and the search goes on with
// the next one.
std::optional<platform::WindowNumber> CentredDragLock::Core::centredWindow(
    const platform::Point& at, const OrvaneState& state) const {
    const DisplayLayouts layouts = state.activeLayouts();
    for (const DisplayInfo& display : state.displays) {
        auto found = layouts.find(display.uuid);
        if (found == layouts.end() || found->second.mode != DisplayMode::tiled) continue;
        const DisplayLayout& layout = found->second;
        const auto staged = layout.stagedPaneID();
        if (!staged) continue;
        const PaneNode* pane = layout.leaf(*staged);
        const auto shown = pane ? pane->shownWindowID() : std::nullopt;
        if (!shown) continue;
        const auto frames = PaneLayoutEngine::computeLayout(layout, display.visibleFrame);
        if (!frames) continue;
        auto frame = frames->visibleWindowFrames.find(*shown);
        if (frame == frames->visibleWindowFrames.end()) continue;
        const Rect& f = frame->second;
        // Only the top strip counts: for a window at y = 30 that is from 30 up to, but not
        // including, 82.
        if (f.x <= at.x && at.x < f.x + f.width && f.y <= at.y && at.y < f.y + titleBarHeight)
            return *shown;
    }
    return std::nullopt;
}

bool CentredDragLock::Core::isDragSurface(const platform::Point& at, platform::WindowNumber window,
                                          platform::Pid pid) const {
    // This process's own windows are never held back, and without a window list there is nothing
    // to decide by.
    if (pid == services.ownPid || !services.windowList) return false;
    const platform::PlistArray rows =
        services.windowList(platform::WindowList::optionOnScreenOnly |
                                platform::WindowList::optionExcludeDesktopElements,
                            0);
    // One of our own panels (a tab bar, a handle) over the point takes the press itself.
    std::optional<platform::WindowNumber> front;
    // The list runs from front to back, so the first row that passes the tests is the front
    // window. The loop still goes on after that, because a panel of ours further down at the same
    // point also lets the press through.
    for (const platform::PlistValue& row : rows) {
        const auto listed = ListedWindow::fromRow(row);
        if (!listed || !contains(listed->bounds, at)) continue;
        if (listed->pid == services.ownPid) return false;
        // Windows on other layers are passed over: they neither become the front window nor stop
        // the search.
        if (front || listed->layer != 0) continue;
        // Fully transparent windows do not count as being in front; a row without an alpha value
        // is taken as visible.
        if (const platform::PlistValue* alpha = row.find("kCGWindowAlpha"))
            if (auto value = alpha->number(); value && *value <= 0) continue;
        front = listed->id;
    }
    // The element under the point cannot be asked for on this platform: what a press lands
    // on is the window itself, and a window is a surface that drags.
    return front == window;
}

CentredDragLock::CentredDragLock(Services services, StateProvider state)
    : core_(std::make_shared<Core>(std::move(services), std::move(state))) {}

CentredDragLock::~CentredDragLock() {
    // Invalidating comes first because it ends the tap's run(); joining before that would wait on
    // a thread that is still running. A registration of 0 means none was made.
    if (tap_) tap_->invalidate();
    if (thread_.joinable()) thread_.join();
    if (registration_ && core_->services.untrack) core_->services.untrack(registration_);
}

void CentredDragLock::start() {
    if (started_) return;
    // Set before the trust check, so a call that finds no trust uses up the one attempt and later
    // calls return at once.
    started_ = true;
    Services& services = core_->services;
    if (!services.ax.isProcessTrusted()) return;
    std::weak_ptr<Core> weak = core_;
    tap_ = services.taps.createTap(platform::TapPlacement::head, mask,
                                   [weak](const platform::TapEvent& event) {
                                       auto core = weak.lock();
                                       // Once the core has gone, events pass unchanged.
                                       return core ? core->handle(event) : std::optional{event};
                                   });
    if (!tap_) return;
    core_->tap = tap_;
    if (services.track)
        registration_ = services.track([tap = std::weak_ptr(tap_)] {
            if (auto live = tap.lock()) live->invalidate();
        });
    // The thread holds its own strong pointer, so the tap outlasts run().
    thread_ = std::thread([tap = tap_] {
        // The reverse-DNS label "com.kelvora.orvane.centred-drag-lock" does not fit a Linux
        // thread name.
        pthread_setname_np(pthread_self(), "orvane-draglock");
        tap->run();
    });
}

void CentredDragLock::setStaged(bool staged) {
    // Does nothing before start() or when no tap could be made.
    if (tap_) tap_->setEnabled(staged);
}

bool CentredDragLock::isRunning() const {
    return tap_ && tap_->isValid();
}

}  // namespace orvane
