#include "Gestures/FourFingerInputGuard.h"

#include <gtest/gtest.h>

#include <thread>

#include "Daemon/ManagementAccess.h"
#include "HandScene.h"
#include "Sim/EventInjector.h"
#include "Sim/SimWindowHost.h"

namespace orvane {
namespace {

using platform::InputEvent;
using platform::TapEvent;
using Type = InputEvent::Type;
using testing::HandScene;

/// The guard over a monitor fed by a fake trackpad, its tap decided on the injecting (test)
/// thread; the hold window ends when the test fires the timer after moving the clock.
struct GuardScene : HandScene {
    GuardScene() {
        desktop.addDisplay({});
        make();
        guard = std::make_unique<FourFingerInputGuard>(
            FourFingerInputGuard::Services{host.eventTaps(), runtime.clock(), ui, trace,
                                           [this](std::function<void()> invalidate) {
                                               return access.registerPort(std::move(invalidate));
                                           }},
            monitor);
        guard->installOnCallingThread();
    }

    InputEvent mouse(Type type, double x = 100, double y = 100) {
        InputEvent event;
        event.type = type;
        event.location = {x, y};
        return event;
    }
    InputEvent scroll(std::uint8_t phase, std::uint8_t momentum = 0) {
        InputEvent event;
        event.type = Type::scrollWheel;
        event.location = {100, 100};
        event.deltaY = 3;
        event.scrollPhase = phase;
        event.momentumPhase = momentum;
        return event;
    }
    /// Injects and answers whether the event reached anything.
    bool reaches(InputEvent event) {
        const std::size_t before = injector.delivered().size();
        injector.inject(event);
        return injector.delivered().size() > before && !injector.delivered()[before].dropped;
    }
    void elapse(double seconds) {
        runtime.advance(seconds);
        guard->fireHoldTimerIfDue();
    }
    /// What the application saw after the injections: the types that were not dropped.
    std::vector<Type> received() const {
        std::vector<Type> types;
        for (const auto& delivered : injector.delivered())
            if (!delivered.dropped) types.push_back(delivered.event.type);
        return types;
    }
    std::vector<Type> postedMarked() {
        std::vector<Type> types;
        for (const TapEvent& event : host.eventTaps().posted()) {
            EXPECT_EQ(event.marker, FourFingerInputGuard::marker);
            types.push_back(event.type);
        }
        return types;
    }

    platform::SimWindowHost host{desktop, runtime};
    platform::EventInjector injector{host};
    ManagementAccess access;
    std::unique_ptr<FourFingerInputGuard> guard;
};

TEST(FourFingerInputGuard, ClicksWithFewFingersPassAtOnce) {
    for (std::size_t fingers : {0u, 1u, 2u}) {
        GuardScene s;
        s.fingers(fingers);
        EXPECT_TRUE(s.reaches(s.mouse(Type::leftMouseDown))) << fingers;
        EXPECT_TRUE(s.reaches(s.mouse(Type::leftMouseDragged))) << fingers;
        EXPECT_TRUE(s.reaches(s.mouse(Type::leftMouseUp))) << fingers;
        EXPECT_TRUE(s.host.eventTaps().posted().empty()) << fingers;
    }
}

TEST(FourFingerInputGuard, ThreeFingerPressIsHeldThenReplayed) {
    // Released after 0.03 s: press and release arrive together, both marked.
    GuardScene quick;
    quick.fingers(3);
    EXPECT_FALSE(quick.reaches(quick.mouse(Type::leftMouseDown)));
    quick.elapse(0.03);
    quick.injector.clearDelivered();
    quick.injector.inject(quick.mouse(Type::leftMouseUp));
    EXPECT_EQ(quick.received(), (std::vector<Type>{Type::leftMouseDown, Type::leftMouseUp}));
    EXPECT_EQ(quick.postedMarked(), (std::vector<Type>{Type::leftMouseDown, Type::leftMouseUp}));
    quick.elapse(0.1);  // the timer went with the replay
    EXPECT_EQ(quick.postedMarked().size(), 2u);

    // Held past 0.07 s: the press and its drags so far at 0.07 s, the rest directly.
    GuardScene slow;
    slow.fingers(3);
    EXPECT_FALSE(slow.reaches(slow.mouse(Type::leftMouseDown)));
    slow.elapse(0.04);
    EXPECT_FALSE(slow.reaches(slow.mouse(Type::leftMouseDragged)));
    slow.elapse(0.029);
    EXPECT_TRUE(slow.postedMarked().empty());
    slow.elapse(0.001);
    EXPECT_EQ(slow.postedMarked(),
              (std::vector<Type>{Type::leftMouseDown, Type::leftMouseDragged}));
    EXPECT_TRUE(slow.reaches(slow.mouse(Type::leftMouseDragged)));
    EXPECT_TRUE(slow.reaches(slow.mouse(Type::leftMouseUp)));
}

TEST(FourFingerInputGuard, AFourthFingerDiscardsTheHeldPress) {
    // Then a drag: the press is discarded and the rest of it deleted.
    GuardScene drag;
    drag.fingers(3);
    EXPECT_FALSE(drag.reaches(drag.mouse(Type::leftMouseDown)));
    drag.landHand(0.01);
    EXPECT_FALSE(drag.reaches(drag.mouse(Type::leftMouseDragged)));
    drag.elapse(0.1);
    EXPECT_FALSE(drag.reaches(drag.mouse(Type::leftMouseUp)));
    EXPECT_TRUE(drag.postedMarked().empty());

    // Then the end of the hold window: the same.
    GuardScene window;
    window.fingers(3);
    EXPECT_FALSE(window.reaches(window.mouse(Type::leftMouseDown)));
    window.landHand(0.01);
    window.elapse(0.07);
    EXPECT_FALSE(window.reaches(window.mouse(Type::leftMouseDragged)));
    EXPECT_FALSE(window.reaches(window.mouse(Type::leftMouseUp)));
    EXPECT_TRUE(window.postedMarked().empty());

    // A release within the window still replays the press.
    GuardScene release;
    release.fingers(3);
    EXPECT_FALSE(release.reaches(release.mouse(Type::leftMouseDown)));
    release.landHand(0.01);
    release.elapse(0.02);
    release.injector.inject(release.mouse(Type::leftMouseUp));
    EXPECT_EQ(release.postedMarked(), (std::vector<Type>{Type::leftMouseDown, Type::leftMouseUp}));
}

TEST(FourFingerInputGuard, AHandLandingDuringADragEndsIt) {
    GuardScene s;
    EXPECT_TRUE(s.reaches(s.mouse(Type::leftMouseDown)));
    EXPECT_TRUE(s.reaches(s.mouse(Type::leftMouseDragged, 200, 150)));
    s.landHand();
    EXPECT_FALSE(s.reaches(s.mouse(Type::leftMouseDragged, 300, 200)));
    ASSERT_EQ(s.postedMarked(), std::vector<Type>{Type::leftMouseUp});
    const auto posted = s.host.eventTaps().posted().front();
    EXPECT_EQ(posted.location, (platform::Point{300, s.host.mainHeight() - 200}));
    // The synthetic release reached the application; the rest of the drag does not.
    EXPECT_EQ(s.received().back(), Type::leftMouseUp);
    EXPECT_FALSE(s.reaches(s.mouse(Type::leftMouseDragged, 310, 200)));
    EXPECT_FALSE(s.reaches(s.mouse(Type::leftMouseUp, 310, 200)));
    // The next press with the hand gone passes again.
    s.pads.sendFrame(s.pad, {}, 1);
    EXPECT_TRUE(s.reaches(s.mouse(Type::leftMouseDown)));
}

TEST(FourFingerInputGuard, ScrollWhileOwnedIsDeletedUntilANewSequence) {
    GuardScene s;
    EXPECT_TRUE(s.reaches(s.scroll(0)));  // a plain wheel event, no hand
    s.landHand();
    EXPECT_FALSE(s.reaches(s.scroll(1)));
    EXPECT_FALSE(s.reaches(s.scroll(2)));
    EXPECT_TRUE(s.reaches(s.scroll(4)));  // the end always passes
    // The hand lifts; its momentum is still deleted, 0.3 s of ownership later as well,
    // except the event that ends it.
    s.runtime.advance(0.1);
    s.pads.sendFrame(s.pad, {}, 0.1);
    s.runtime.advance(0.5);
    EXPECT_FALSE(s.reaches(s.scroll(0, 1)));
    EXPECT_FALSE(s.reaches(s.scroll(0, 2)));
    EXPECT_TRUE(s.reaches(s.scroll(0, 3)));
    // A new sequence passes.
    EXPECT_TRUE(s.reaches(s.scroll(1)));
    EXPECT_TRUE(s.reaches(s.scroll(2)));
}

TEST(FourFingerInputGuard, ScrollShortlyAfterTheHandLeftCountsAsOwned) {
    GuardScene s;
    s.landHand();
    s.runtime.advance(0.1);
    s.pads.sendFrame(s.pad, {}, 0.1);
    s.runtime.advance(0.1);
    EXPECT_FALSE(s.reaches(s.scroll(1)));                  // within ownedUntil
    EXPECT_TRUE(s.reaches(s.mouse(Type::leftMouseDown)));  // presses read the hand alone
}

TEST(FourFingerInputGuard, MarkedEventsPassWhileOwned) {
    GuardScene s;
    s.landHand();
    TapEvent marked;
    marked.type = Type::leftMouseDown;
    marked.location = {100, 100};
    marked.marker = FourFingerInputGuard::marker;
    s.host.eventTaps().post(marked);
    ASSERT_FALSE(s.injector.delivered().empty());
    EXPECT_FALSE(s.injector.delivered().back().dropped);
    EXPECT_FALSE(s.reaches(s.mouse(Type::leftMouseDown)));
}

TEST(FourFingerInputGuard, RefusedTapAndRevokedAccess) {
    HandScene s;
    s.make();
    s.desktop.addDisplay({});
    platform::SimWindowHost host{s.desktop, s.runtime};
    host.eventTaps().setRefused(true);
    FourFingerInputGuard refused({host.eventTaps(), s.runtime.clock(), s.ui, s.trace, nullptr},
                                 s.monitor);
    refused.installOnCallingThread();
    EXPECT_FALSE(refused.isInstalled());
    EXPECT_EQ(s.ui.logLines(), std::vector<std::string>{
                                   "Orvane: input guard unavailable (Accessibility not granted)"});

    GuardScene revoked;
    EXPECT_TRUE(revoked.guard->isInstalled());
    bool lost = false;
    revoked.access.allows(false, lost);
    EXPECT_FALSE(revoked.guard->isInstalled());
    revoked.landHand();
    EXPECT_TRUE(revoked.reaches(revoked.mouse(Type::leftMouseDown)));
}

TEST(FourFingerInputGuard, TapAndHoldTimerOnTheGuardThread) {
    HandScene s;
    s.make();
    s.fingers(3);
    s.desktop.addDisplay({});
    platform::SimWindowHost host{s.desktop, s.runtime};
    // The real clock: the hold window passes while the test waits.
    FourFingerInputGuard guard({host.eventTaps(), SystemClock::shared(), s.ui, s.trace, nullptr},
                               s.monitor);
    guard.start();
    for (int i = 0; i < 500 && !guard.isInstalled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(guard.isInstalled());
    auto tap = host.eventTaps().chain().front();
    for (int i = 0; i < 500 && !tap->isServed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    TapEvent press;
    press.type = Type::leftMouseDown;
    EXPECT_FALSE(tap->decide(press, std::nullopt));
    for (int i = 0; i < 1000 && host.eventTaps().posted().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(host.eventTaps().posted().size(), 1u);
    EXPECT_EQ(host.eventTaps().posted()[0].marker, FourFingerInputGuard::marker);
    TapEvent release;
    release.type = Type::leftMouseUp;
    EXPECT_TRUE(tap->decide(release, std::nullopt));
}

}  // namespace
}  // namespace orvane
