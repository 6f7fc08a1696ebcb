/*
 * Checks how simulated input passes through event taps before monitors and windows see it, and how
 * a single tap answers from a thread of its own. Most tests build a TapScene and inject a press or
 * key. The event walks the tap chain from head to tail, then reaches the local monitor and our
 * panel, or the global monitor when it belongs to another application. Taps and monitors append to
 * one shared log, so its order is the order of delivery. The last two tests drive an EventTap
 * directly, with one thread in run() and the test thread calling decide().
 */
#include "Sim/SimEventTaps.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Null/NullEventTaps.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindow.h"
#include "Sim/SimWindowHost.h"

namespace orvane::platform {
namespace {

using Type = InputEvent::Type;

class RecordingContent final : public WindowContent {
  public:
    void render(PixelBuffer&) override {}
    bool needsDisplay() const override { return false; }
    bool handle(const InputEvent& event) override {
        handled.push_back(event);
        return true;
    }
    std::vector<InputEvent> handled;
};

/// One 1440 × 900 display, an editor window at model (100, 100, 800, 600) and a panel of
/// ours at model (200, 250, 100, 50), with a log of who saw what.
struct TapScene {
    TapScene() {
        sim.addDisplay({});
        app = sim.launchApp({.bundleID = "com.example.editor", .name = "Editor"});
        editor = sim.openWindow({.pid = app, .frame = {100, 100, 800, 600}});
        runtime.drain();
        // Window frames given to the host count y upwards from the bottom of the 900-point
        // display, so the top edge lies at model y 900 - 600 - 50 = 250.
        panel = host.makeWindow({200, 600, 100, 50}, WindowLevel::floating);
        panel->setContent(content);
        panel->orderFront();
        // The mask has all bits set, so this monitor is not limited to chosen event types. It
        // hands the event back unchanged, because an empty answer would keep it from the panel.
        local = host.addLocalMonitor(~EventMask{0}, [this](const InputEvent& e) {
            log.push_back("local");
            return std::optional{e};
        });
        global = host.addGlobalMonitor(~EventMask{0},
                                       [this](const InputEvent&) { log.push_back("global"); });
    }
    /// A tap that logs its name and the y-down point it saw, and answers with `answer`.
    std::shared_ptr<EventTap> tap(TapPlacement placement, const std::string& name,
                                  std::function<std::optional<TapEvent>(TapEvent)> answer) {
        return host.eventTaps().createTap(
            placement, maskOf(Type::leftMouseDown) | maskOf(Type::leftMouseUp),
            [this, name, answer](const TapEvent& e) {
                // Logged before answer runs, so a tap that changes the event still logs the point
                // it received.
                log.push_back(name + " " + std::to_string(static_cast<int>(e.location.x)) + "," +
                              std::to_string(static_cast<int>(e.location.y)));
                return answer(e);
            });
    }
    static InputEvent press(ScreenPoint at) {
        InputEvent e;
        e.type = Type::leftMouseDown;
        e.location = at;
        return e;
    }

    // Declaration order matters here: the desktop is built over the runtime, the host over both
    // and the injector over the host. They are destroyed in reverse, so none outlives what it
    // refers to.
    ManualRuntime runtime;
    SimDesktop sim{runtime};
    SimWindowHost host{sim, runtime};
    EventInjector input{host};
    Pid app = 0;
    WindowNumber editor = 0;
    std::shared_ptr<RecordingContent> content = std::make_shared<RecordingContent>();
    std::shared_ptr<Window> panel;
    std::optional<Subscription> local, global;
    std::vector<std::string> log;
};

// The two plain answers a tap can give: the event itself lets it go on, an empty optional ends it
// there.
auto pass = [](TapEvent e) { return std::optional{e}; };
auto drop = [](TapEvent) { return std::optional<TapEvent>{}; };

TEST(SimEventTaps, TapsRunInChainOrderBeforeMonitorsAndTheWindow) {
    TapScene s;
    // Creation order differs from chain order on purpose. The chain grows as second, then first
    // second, then first second third, since head inserts in front and tail appends.
    auto second = s.tap(TapPlacement::tail, "second", pass);
    auto first = s.tap(TapPlacement::head, "first", pass);
    auto third = s.tap(TapPlacement::tail, "third", [](TapEvent e) {
        e.location.x += 10;  // replaced: what comes after sees the changed event
        return std::optional{e};
    });
    s.input.inject(TapScene::press({250, 620}));  // on our panel: model (250, 280)
    EXPECT_EQ(s.log, (std::vector<std::string>{"first 250,280", "second 250,280", "third 250,280",
                                               "local"}));
    ASSERT_EQ(s.content->handled.size(), 1u);
    // The third tap moved x from 250 to 260, and the panel's origin is (200, 600) with y up, so
    // the content sees (260 - 200, 620 - 600) = (60, 20).
    EXPECT_EQ(s.content->handled[0].location, (ScreenPoint{60, 20}));

    // On another application's window the taps go first, then the global monitors.
    s.log.clear();
    s.input.inject(TapScene::press({700, 500}));
    EXPECT_EQ(s.log, (std::vector<std::string>{"first 700,400", "second 700,400", "third 700,400",
                                               "global"}));

    // An invalidated tap leaves the chain; a switched-off one is skipped.
    second->invalidate();
    third->setEnabled(false);
    s.log.clear();
    s.input.inject(TapScene::press({700, 500}));
    EXPECT_EQ(s.log, (std::vector<std::string>{"first 700,400", "global"}));
    // Counts first and third: a disabled tap keeps its place in the chain, an invalidated one does
    // not.
    EXPECT_EQ(s.host.eventTaps().tapCount(), 2u);
}

TEST(SimEventTaps, ADroppedEventReachesNothingAfterTheTap) {
    struct Case {
        const char* name;
        ScreenPoint at;
    };
    for (const Case& c : {Case{"our panel", {250, 620}}, Case{"another app", {700, 500}}}) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so that the log, the delivered events and the button state
        // start empty.
        TapScene s;
        auto first = s.tap(TapPlacement::tail, "first", drop);
        auto second = s.tap(TapPlacement::tail, "second", pass);
        s.input.inject(TapScene::press(c.at));
        // The one entry is the first tap's own. The second tap and both monitors would each have
        // added another.
        EXPECT_EQ(s.log.size(), 1u);
        EXPECT_TRUE(s.content->handled.empty());
        // The injector still records a dropped event, marked as such. The size is asserted first
        // because the next line indexes the list.
        ASSERT_EQ(s.input.delivered().size(), 1u);
        EXPECT_TRUE(s.input.delivered()[0].droppedByTap);
        EXPECT_EQ(s.host.pressedButtons(), 0u);  // the press never happened
    }
}

TEST(SimEventTaps, TheKeyWindowAndKeysGoThroughTheTapsToo) {
    TapScene s;
    s.panel->makeKey();
    // Made without the scene's tap() helper, so this tap writes nothing to the log and the entries
    // below come from monitors alone.
    auto keys = s.host.eventTaps().createTap(TapPlacement::tail, maskOf(Type::keyDown),
                                             [](const TapEvent& e) -> std::optional<TapEvent> {
                                                 if (e.keyCode == 53) return std::nullopt;
                                                 return e;
                                             });
    InputEvent escape;
    escape.type = Type::keyDown;
    escape.keyCode = 53;
    s.input.inject(escape);
    EXPECT_TRUE(s.log.empty());
    escape.keyCode = 36;
    // The same event goes in again with only its key code changed, so the different outcome comes
    // from the tap's answer.
    s.input.inject(escape);
    EXPECT_EQ(s.log, std::vector<std::string>{"local"});
    EXPECT_EQ(s.content->handled.size(), 1u);
}

TEST(SimEventTaps, PostedEventsCarryTheirMarkerThroughTheTaps) {
    TapScene s;
    std::vector<std::int64_t> markers;
    auto tap = s.host.eventTaps().createTap(TapPlacement::head, maskOf(Type::leftMouseDown),
                                            [&](const TapEvent& e) {
                                                markers.push_back(e.marker);
                                                return std::optional{e};
                                            });
    TapEvent posted;
    posted.type = Type::leftMouseDown;
    // post() takes the tap's y-down coordinates while inject() takes y-up ones: 900 - 400 = 500,
    // so both presses land on the same point of the editor.
    posted.location = {700, 400};
    posted.marker = 0x4f52;
    EXPECT_TRUE(s.host.eventTaps().post(posted));
    s.input.inject(TapScene::press({700, 500}));
    // The posted event keeps its marker and comes first; the injected one carries 0.
    EXPECT_EQ(markers, (std::vector<std::int64_t>{0x4f52, 0}));
    EXPECT_EQ(s.log, (std::vector<std::string>{"global", "global"}));
    EXPECT_EQ(s.host.location(), (ScreenPoint{700, 500}));
}

TEST(SimEventTaps, RefusedWhereTheSystemRefusesThem) {
    TapScene s;
    // A refusal shows as a null tap, so callers must check the result of createTap before using
    // it.
    s.host.eventTaps().setRefused(true);
    EXPECT_EQ(s.host.eventTaps().createTap(TapPlacement::head, ~EventMask{0}, nullptr), nullptr);
    NullEventTaps none;
    EXPECT_EQ(none.createTap(TapPlacement::head, ~EventMask{0}, nullptr), nullptr);
    EXPECT_FALSE(none.post(TapEvent{}));
}

TEST(EventTap, AServedTapAnswersOnItsOwnThread) {
    std::thread::id seen;
    EventTap tap(TapPlacement::head, maskOf(Type::leftMouseDown), [&](const TapEvent& e) {
        seen = std::this_thread::get_id();
        // With the limit at 52, the point at y 20 is dropped and the one at y 60 passes.
        return e.location.y < 52 ? std::nullopt : std::optional{e};
    });
    std::thread server([&] { tap.run(); });
    while (!tap.isServed()) std::this_thread::yield();
    TapEvent top;
    top.location = {10, 20};
    EXPECT_FALSE(tap.decide(top, std::nullopt));
    // Compared before join(), after which the thread object no longer holds this id. Reading seen
    // here relies on decide() returning only once the callback has answered.
    EXPECT_EQ(seen, server.get_id());
    top.location.y = 60;
    EXPECT_TRUE(tap.decide(top, std::nullopt));
    // Invalidating makes run() return; without it the join below would wait forever.
    tap.invalidate();
    server.join();
    // Invalid: everything passes without asking.
    seen = {};
    // The callback would drop y 20, so a pass, together with an untouched seen, shows that it was
    // not called.
    top.location.y = 20;
    EXPECT_TRUE(tap.decide(top, std::nullopt));
    EXPECT_EQ(seen, std::thread::id{});
}

TEST(EventTap, ATapTooSlowToAnswerIsSwitchedOffAndToldWhy) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<TapEvent::Kind> noticed;
    EventTap* self = nullptr;
    EventTap tap(TapPlacement::head, ~EventMask{0}, [&](const TapEvent& e) {
        if (e.kind != TapEvent::Kind::input) {
            // Enabled again before the promise is fulfilled, so the test thread finds the tap on
            // as soon as the future is ready.
            self->setEnabled(true);
            noticed.set_value(e.kind);
            return std::optional{e};
        }
        released.wait();
        // This answer comes too late: decide() has already let the event pass when the wait ends.
        return std::optional<TapEvent>{};
    });
    // Set before the serving thread starts, so the callback never finds a null pointer.
    self = &tap;
    std::thread server([&] { tap.run(); });
    while (!tap.isServed()) std::this_thread::yield();
    // The callback is stuck until released, so the event passes and the tap goes off.
    EXPECT_TRUE(tap.decide(TapEvent{}, std::chrono::milliseconds(1)));
    // Must be checked before the release, because the callback switches the tap on again once it
    // gets the notice.
    EXPECT_FALSE(tap.isEnabled());
    release.set_value();
    auto kind = noticed.get_future();
    // The wait is bounded so that a notice that never comes fails the test instead of hanging it.
    ASSERT_EQ(kind.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(kind.get(), TapEvent::Kind::disabledByTimeout);
    EXPECT_TRUE(tap.isEnabled());
    tap.invalidate();
    server.join();
}

}  // namespace
}  // namespace orvane::platform
