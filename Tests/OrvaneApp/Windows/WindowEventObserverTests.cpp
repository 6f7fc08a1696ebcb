// The window-event observer over the sim: which notifications give which events, which
// applications are attached and when refused registrations are tried again, and what
// stopping ends.

#include "Windows/WindowEventObserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Support/Overloaded.h"

namespace orvane {
namespace {

using namespace platform;
using Strings = std::vector<std::string>;
using Event = WindowEventObserver::Event;

// Flattens an event into one short string, so a test can compare a whole sequence of events with a
// single vector equality. A launch of process 5 becomes "windowSet 5 launch". The visitor has a
// branch for each kind of event, so a kind added to the variant without one here fails to compile.
std::string describe(const Event& event) {
    return std::visit(
        Overloaded{
            [](const WindowEventObserver::FocusMayHaveChanged& e) {
                return "focus " + std::to_string(e.pid);
            },
            [](const WindowEventObserver::AppActivated& e) {
                return "activated " + std::to_string(e.pid);
            },
            [](const WindowEventObserver::WindowSetMayHaveChanged& e) {
                return "windowSet " + std::to_string(e.pid) + (e.isLaunch ? " launch" : "");
            },
            [](const WindowEventObserver::SpaceChanged&) { return std::string("space"); },
            [](const WindowEventObserver::GeometryMayHaveChanged&) {
                return std::string("geometry");
            },
        },
        event);
}

// Runs the observer on simulated time and collects what it emits. Member order matters: the
// runtime, desktop, browsers and both recording vectors are built before the observer that refers
// to them, and outlive it on destruction.
struct Observed : ::testing::Test {
    ManualRuntime runtime;
    SimDesktop desktop{runtime};
    TabbedBrowsers browsers;
    Strings events;
    /// For every event, whether its process was observed when the event went out.
    std::vector<bool> attachedAtEvent;
    // The callback asks the observer for its attached processes while the event is still going
    // out. The recorded flag therefore tells whether attaching came before the event, which a
    // check after draining could not show.
    WindowEventObserver observer{[this](const Event& e) {
                                     events.push_back(describe(e));
                                     attachedAtEvent.push_back(isObserved(pidOf(e)));
                                 },
                                 desktop, desktop, runtime.mainQueue(), browsers};
    DisplayID display = desktop.addDisplay(SimDisplaySpec{});

    // Gives 0 for events that carry no process. The generic lambda also matches the three named
    // types, but overload resolution prefers a non-template on a tie, so it takes only the
    // remaining kinds.
    static Pid pidOf(const Event& e) {
        return std::visit(
            Overloaded{[](const WindowEventObserver::FocusMayHaveChanged& x) { return x.pid; },
                       [](const WindowEventObserver::AppActivated& x) { return x.pid; },
                       [](const WindowEventObserver::WindowSetMayHaveChanged& x) { return x.pid; },
                       [](const auto&) { return Pid{0}; }},
            e);
    }
    Pid launch(ActivationPolicy policy = ActivationPolicy::regular) {
        SimAppSpec spec;
        spec.policy = policy;
        return desktop.launchApp(spec);
    }
    bool isObserved(Pid pid) const {
        for (auto p : observer.observedPIDs())
            if (p == pid) return true;
        return false;
    }
    /// Starts the observer and lets every attach and the launches' notes through.
    void startAndSettle() {
        // Applications a test wants attached from the start must be launched before this. Only the
        // recorded events are cleared; the desktop's log of accessibility calls stays, so
        // attempts() still counts registrations made here.
        observer.start();
        runtime.drain();
        events.clear();
        attachedAtEvent.clear();
    }
    // Returns the events since the last take or clear and leaves none behind, so successive
    // expectations do not overlap. The attachment flags are dropped, so tests that check them
    // drain the runtime themselves.
    Strings take() {
        runtime.drain();
        attachedAtEvent.clear();
        return std::exchange(events, {});
    }
    /// Registrations of the first notification for `pid`: one per attach attempt.
    std::size_t attempts(Pid pid) const {
        // The tests refuse AXWindowMoved, not this first name, so an attempt that ends in refusal
        // is counted as well as one that succeeds.
        std::size_t n = 0;
        for (const auto& call : desktop.axCalls())
            if (call.kind == AXCall::Kind::observe && call.element.pid == pid &&
                call.name == "AXFocusedWindowChanged")
                ++n;
        return n;
    }
};

TEST_F(Observed, EachAccessibilityNotificationGivesItsEvents) {
    const Pid app = launch();
    startAndSettle();
    ASSERT_TRUE(isObserved(app));
    const std::string p = std::to_string(app);
    struct Case {
        const char* notification;
        Strings expected;
    };
    const Case cases[] = {
        {"AXFocusedWindowChanged", {"focus " + p, "windowSet " + p}},
        {"AXMainWindowChanged", {"focus " + p, "windowSet " + p}},
        {"AXWindowCreated", {"windowSet " + p}},
        {"AXWindowMiniaturized", {"windowSet " + p}},
        {"AXWindowDeminiaturized", {"windowSet " + p}},
        {"AXWindowMoved", {"geometry"}},
        {"AXWindowResized", {"geometry"}},
        {"AXFocusedUIElementChanged", {"windowSet " + p}},
        // Not registered: never delivered.
        {"AXTitleChanged", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notification);
        desktop.postAccessibilityNotification(app, c.notification);
        EXPECT_EQ(take(), c.expected);
    }
    // The names are registered in this order on the application element.
    Strings registered;
    // The log covers the whole test. With one application attached once, it holds exactly one run
    // of registrations; a second attach would append the names again and break the equality.
    for (const auto& call : desktop.axCalls())
        if (call.kind == AXCall::Kind::observe) registered.push_back(call.name);
    EXPECT_EQ(registered, Strings(WindowEventObserver::appNotifications.begin(),
                                  WindowEventObserver::appNotifications.end()));
}

TEST_F(Observed, LaunchAndActivationAttachBeforeTheirEvents) {
    // Refused at the start, so only the activation below attaches it.
    const Pid refused = launch();
    // Refusing one notification is enough to leave the application unobserved. No time is advanced
    // in this test, so the retry due after 0.5 s cannot attach it in place of the activation.
    desktop.setRegistrationResult(refused, "AXWindowMoved", AXError::cannotComplete);
    startAndSettle();
    EXPECT_FALSE(isObserved(refused));

    const Pid launched = launch();
    runtime.drain();
    EXPECT_EQ(events, Strings{"windowSet " + std::to_string(launched) + " launch"});
    EXPECT_EQ(attachedAtEvent, std::vector<bool>{true});
    events.clear();
    attachedAtEvent.clear();

    desktop.setRegistrationResult(refused, "AXWindowMoved", AXError::success);
    desktop.activate(refused);
    runtime.drain();
    const std::string r = std::to_string(refused);
    EXPECT_EQ(events, (Strings{"focus " + r, "activated " + r, "windowSet " + r}));
    EXPECT_EQ(attachedAtEvent, (std::vector<bool>{true, true, true}));
}

TEST_F(Observed, UnhideTerminateAndSpaceChange) {
    const Pid app = launch();
    const Pid accessory = launch(ActivationPolicy::accessory);
    // Both are entered as browsers so that the terminations below can be seen to remove them, for
    // the attached application and for the one never attached.
    browsers.insert(app);
    browsers.insert(accessory);
    startAndSettle();
    const std::string a = std::to_string(app);
    const std::string x = std::to_string(accessory);

    desktop.hideApp(app);
    EXPECT_EQ(take(), Strings{});  // hiding is not observed
    desktop.unhide(app);
    EXPECT_EQ(take(), Strings{"windowSet " + a});

    desktop.switchSpace(display, desktop.addSpace(display));
    EXPECT_EQ(take(), Strings{"space"});

    // The accessory application is never attached, yet its notes still give events.
    EXPECT_FALSE(isObserved(accessory));
    desktop.activate(accessory);
    EXPECT_EQ(take(), (Strings{"focus " + x, "activated " + x, "windowSet " + x}));
    EXPECT_FALSE(isObserved(accessory));
    desktop.terminateApp(accessory);
    EXPECT_EQ(take(), Strings{"windowSet " + x});
    EXPECT_FALSE(browsers.contains(accessory));

    desktop.terminateApp(app);
    EXPECT_EQ(take(), Strings{"windowSet " + a});
    EXPECT_FALSE(isObserved(app));
    EXPECT_FALSE(browsers.contains(app));

    // A note without its application is ignored.
    desktop.postSystemEvent(SystemEvent::didLaunchApplication);
    desktop.postSystemEvent(SystemEvent::didTerminateApplication);
    EXPECT_EQ(take(), Strings{});
}

TEST_F(Observed, OwnProcessIsNeverAttachedButEmits) {
    const Pid own = launch();
    desktop.setOwnPid(own);
    startAndSettle();
    EXPECT_FALSE(isObserved(own));
    desktop.activate(own);
    const std::string o = std::to_string(own);
    EXPECT_EQ(take(), (Strings{"focus " + o, "activated " + o, "windowSet " + o}));
    EXPECT_FALSE(isObserved(own));
    // Zero attempts tells apart a process that is skipped from one that was tried and refused.
    EXPECT_EQ(attempts(own), 0u);
}

TEST_F(Observed, AttachesOneApplicationPerMainQueueTurn) {
    const Pid a = launch(), b = launch(), c = launch();
    // Runs whatever the launches queued, so that the turns counted below belong to the observer
    // alone.
    runtime.drain();
    observer.start();
    // The first application is attached inside start() itself, before the queue runs; the others
    // follow in launch order.
    EXPECT_EQ(observer.observedPIDs(), std::vector<Pid>{a});
    runtime.drain();
    EXPECT_EQ(observer.observedPIDs(), (std::vector<Pid>{a, b, c}));
}

TEST_F(Observed, RefusedRegistrationsAreRetriedAtGrowingDelays) {
    const Pid refusing = launch();
    const Pid alreadyRegistered = launch();
    desktop.setRegistrationResult(refusing, "AXWindowMoved", AXError::cannotComplete);
    desktop.setRegistrationResult(alreadyRegistered, "AXWindowMoved",
                                  AXError::notificationAlreadyRegistered);
    runtime.drain();
    const double start = runtime.clock().uptimeSeconds();
    observer.start();
    std::vector<double> attemptTimes;
    std::size_t seen = 0;
    // Covers 15 s in steps of 0.25 s, with step 0 catching the attempt made by start(). Doubles
    // hold these multiples of a quarter exactly, so the times can be compared for equality.
    for (int step = 0; step <= 60; ++step) {
        if (step > 0) runtime.advance(0.25);
        runtime.drain();
        for (; seen < attempts(refusing); ++seen)
            attemptTimes.push_back(runtime.clock().uptimeSeconds() - start);
    }
    // The first attempt, then retries 0.5, 1.0, ... 3.0 s after each failure.
    EXPECT_EQ(attemptTimes, (std::vector<double>{0, 0.5, 1.5, 3.0, 5.0, 7.5, 10.5}));
    EXPECT_FALSE(isObserved(refusing));
    // -25209 counts as success.
    EXPECT_TRUE(isObserved(alreadyRegistered));
    EXPECT_EQ(attempts(alreadyRegistered), 1u);
}

TEST_F(Observed, RetrySucceedsOnceTheApplicationAcceptsAndStopsAtTermination) {
    const Pid app = launch();
    const Pid quitting = launch();
    desktop.setRegistrationResult(app, "AXWindowMoved", AXError::cannotComplete);
    desktop.setRegistrationResult(quitting, "AXWindowMoved", AXError::cannotComplete);
    startAndSettle();
    runtime.advance(0.5);  // first retry, refused again
    EXPECT_EQ(attempts(app), 2u);
    desktop.setRegistrationResult(app, "AXWindowMoved", AXError::success);
    desktop.terminateApp(quitting);
    // Due 1.0 s after the failure at 0.5 s.
    runtime.advance(1.0);  // second retry, accepted
    EXPECT_EQ(attempts(app), 3u);
    EXPECT_TRUE(isObserved(app));
    runtime.advance(20);
    EXPECT_EQ(attempts(app), 3u);
    EXPECT_EQ(attempts(quitting), 2u);  // the retry due after termination did not run
    events.clear();
    SimWindowSpec spec;
    spec.pid = app;
    // Moving a window shows that the notification refused earlier is now delivered. Opening it may
    // emit other events too, so the check searches for "geometry" and does not compare the whole
    // list.
    desktop.moveWindow(desktop.openWindow(spec), Rect{10, 10, 500, 400});
    runtime.drain();
    EXPECT_NE(std::find(events.begin(), events.end(), "geometry"), events.end());
}

TEST_F(Observed, WithoutTrustNothingIsAttachedAndNothingRetried) {
    const Pid app = launch();
    desktop.setTrusted(false);
    startAndSettle();
    EXPECT_TRUE(observer.observedPIDs().empty());
    desktop.setTrusted(true);
    // Longer than the 10.5 s that a refused application's retries span, so a scheduled retry would
    // have shown by now.
    runtime.advance(15);
    EXPECT_TRUE(observer.observedPIDs().empty());
    // The next activation attaches.
    desktop.activate(app);
    runtime.drain();
    EXPECT_TRUE(isObserved(app));
}

TEST_F(Observed, AfterStopNothingArrives) {
    const Pid a = launch(), b = launch(), c = launch();
    desktop.setRegistrationResult(c, "AXWindowMoved", AXError::cannotComplete);
    runtime.drain();
    observer.start();  // attaches a; b and c are still to come
    // Stops before the queue has run, while the attaches of b and c are still waiting for their
    // turns.
    observer.stop();
    // Gives the waiting turns, and the retries c's refusal would cause, ample time to run.
    runtime.advance(15);
    EXPECT_TRUE(observer.observedPIDs().empty());
    EXPECT_EQ(attempts(b), 0u);
    EXPECT_EQ(attempts(c), 0u);

    SimWindowSpec spec;
    spec.pid = a;
    // From here on each source of events is stirred once more: window changes and a focus
    // notification of the application that was attached, an activation, a launch and a space
    // change.
    const auto window = desktop.openWindow(spec);
    desktop.moveWindow(window, Rect{0, 0, 300, 300});
    desktop.postAccessibilityNotification(a, "AXFocusedWindowChanged");
    desktop.activate(b);
    launch();
    desktop.switchSpace(display, desktop.addSpace(display));
    // Nothing has cleared the events since start(), so this also shows that none went out between
    // start and stop.
    EXPECT_EQ(take(), Strings{});
}

}  // namespace
}  // namespace orvane
