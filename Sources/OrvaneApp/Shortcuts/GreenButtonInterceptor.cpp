/*
 * Turns a left press on the zoom button of a tiled window into a zoom of its pane. The tap's
 * thread runs Core::handle, which narrows the press in steps: a rectangle test on a copy of the
 * state, a hit test, then reads from the application. The first step that fails lets the event
 * through; a press that passes them is swallowed and the toggle is posted to the main queue.
 * start() makes the tap and its thread together, and stop() has to invalidate the tap before it
 * joins.
 */
#include "Shortcuts/GreenButtonInterceptor.h"

#include <pthread.h>

#include "Diagnostics/InputTrace.h"
#include "Geometry/TrackedWindows.h"
#include "Reducer/StateReducer+Queries.h"

namespace orvane {

namespace {

using Type = platform::InputEvent::Type;

// A value that holds something other than text gives a null pointer and counts as no match.
bool isZoomButton(const platform::AXValue& subrole) {
    const auto* text = std::get_if<std::string>(&subrole);
    return text && (*text == "AXFullScreenButton" || *text == "AXZoomButton");
}

}  // namespace

/// What the tap's callback uses; it holds it weakly, so a click decided while the
/// interceptor goes passes.
struct GreenButtonInterceptor::Core {
    Services services;
    StateProvider stateProvider;
    OnToggleZoom onToggleZoom;
    std::weak_ptr<platform::EventTap> tap;

    std::optional<platform::TapEvent> handle(const platform::TapEvent& event);
};

std::optional<platform::TapEvent> GreenButtonInterceptor::Core::handle(
    const platform::TapEvent& event) {
    // Other kinds are notices about the tap, not presses. The tap is switched on again, as a
    // disabled one would see no further clicks.
    if (event.kind != platform::TapEvent::Kind::input) {
        if (auto live = tap.lock()) live->setEnabled(true);
        return event;
    }
    // With Shift held the press goes to the application, so the button's own action stays within
    // reach.
    if (event.type != Type::leftMouseDown || (event.modifiers & platform::ModifierFlag::shift))
        return event;
    const OrvaneState state = stateProvider ? stateProvider() : OrvaneState{};
    const auto window = GreenButtonInterceptor::window(event.location, state);
    if (!window) return event;
    const WindowRecord* record = state.windows.record(*window);
    if (!record) return event;
    // The frame in the state says nothing about what lies above it. This refuses the press when
    // another window, ours included, is in front at the point.
    const auto element = services.hitTest.element(event.location, *window, record->pid);
    if (!element) return event;
    platform::Accessibility& ax = services.ax;
    // The button's own reads are bounded as well, so an application that stops answering
    // costs one click about three time-outs at most.
    ax.setMessagingTimeout(*element, ForeignHitTest::messagingTimeout);
    platform::AXValue subrole;
    if (ax.copyAttribute(*element, "AXSubrole", subrole) != platform::AXError::success ||
        !isZoomButton(subrole))
        return event;
    platform::AXValue owner;
    if (ax.copyAttribute(*element, "AXWindow", owner) != platform::AXError::success) return event;
    // The pane is looked up by the window that owns the button, as the application reports it, and
    // not by the candidate from the region test.
    const auto* ownerElement = std::get_if<platform::AXElement>(&owner);
    platform::WindowNumber number = 0;
    if (!ownerElement || ax.windowNumber(*ownerElement, number) != platform::AXError::success ||
        number == 0)
        return event;
    const DisplayLayouts layouts = state.activeLayouts();
    for (const DisplayInfo& display : state.displays) {
        auto found = layouts.find(display.uuid);
        // Displays without a layout, outside tiled mode or without a root pane are skipped. If no
        // remaining pane holds the window, the loop ends and the press passes.
        if (found == layouts.end() || found->second.mode != DisplayMode::tiled ||
            !found->second.rootPane)
            continue;
        const auto pane = StateReducer::findPaneID(number, *found->second.rootPane);
        if (!pane) continue;
        InputTrace::shared().log(
            [&] { return "zoom button: toggling zoom of pane " + *pane + " on " + display.uuid; });
        // The task owns copies of the callback, the display and the pane, because this call and
        // its state copy are gone when it runs.
        services.main.async([toggle = onToggleZoom, uuid = display.uuid, paneID = *pane] {
            if (toggle) toggle(uuid, paneID);
        });
        return std::nullopt;
    }
    return event;
}

GreenButtonInterceptor::GreenButtonInterceptor(Services services, StateProvider stateProvider,
                                               OnToggleZoom onToggleZoom)
    : core_(std::make_shared<Core>(
          Core{std::move(services), std::move(stateProvider), std::move(onToggleZoom), {}})) {}

GreenButtonInterceptor::~GreenButtonInterceptor() {
    stop();
}

void GreenButtonInterceptor::start() {
    if (started_) return;
    started_ = true;
    Services& services = core_->services;
    if (!services.ax.isProcessTrusted()) return;
    std::weak_ptr<Core> weak = core_;
    tap_ =
        services.taps.createTap(platform::TapPlacement::head, platform::maskOf(Type::leftMouseDown),
                                [weak](const platform::TapEvent& event) {
                                    auto core = weak.lock();
                                    return core ? core->handle(event) : std::optional{event};
                                });
    if (!tap_) return;
    // Stored before the thread starts, so the first callback can already switch the tap on again.
    core_->tap = tap_;
    // The registration outlasts stop(), so it holds the tap weakly and does nothing once the tap
    // is gone.
    if (services.track)
        services.track([tap = std::weak_ptr(tap_)] {
            if (auto live = tap.lock()) live->invalidate();
        });
    // The thread keeps its own reference, so the tap lives at least until run() returns.
    thread_ = std::thread([tap = tap_] {
        // The label "com.kelvora.orvane.green-button" does not fit a Linux thread name.
        pthread_setname_np(pthread_self(), "orvane-greenbtn");
        tap->run();
    });
}

void GreenButtonInterceptor::stop() {
    // The tap lives only while its thread serves it: ending one ends the other.
    if (tap_) tap_->invalidate();
    // Invalidating comes first because the join waits for run() to end. After an earlier stop, or
    // without a start, there is nothing to join. This must not be called on the tap's own thread,
    // which cannot join itself.
    if (thread_.joinable()) thread_.join();
    tap_.reset();
}

bool GreenButtonInterceptor::isRunning() const {
    return tap_ && tap_->isValid();
}

// A window without a record is skipped. With a frame at x 200, y 50 the region covers x 200 to 310
// and y 50 to 120.
std::optional<platform::WindowNumber> GreenButtonInterceptor::window(const platform::Point& p,
                                                                     const OrvaneState& state) {
    for (std::uint32_t id : tiledTrackedWindowIDs(state, true)) {
        const WindowRecord* record = state.windows.record(id);
        if (!record) continue;
        const Rect& f = record->frame;
        if (f.x <= p.x && p.x <= f.x + regionWidth && f.y <= p.y && p.y <= f.y + regionHeight)
            return id;
    }
    return std::nullopt;
}

}  // namespace orvane
