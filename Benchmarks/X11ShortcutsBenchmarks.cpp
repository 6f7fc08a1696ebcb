// The global shortcuts' key grabs under a private Xvfb: an XTest press of a grabbed chord
// until the key tap's callback has answered on the main queue (a serial queue stands in for
// the program's main loop), swallowed or passed on to the focused client.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Concurrency/SerialQueue.h"
#include "Sim/ManualRuntime.h"
#include "TestSupport/BuiltPath.h"
#include "TestSupport/X11/TestClientProcess.h"
#include "TestSupport/X11/XvfbServer.h"
#include "X11/X11Desktop.h"
#include "X11/X11EventTaps.h"

namespace {

using namespace orvane;
using namespace orvane::platform;

// X keycodes, the numbers XTest sends. The tap's side counts keys differently: the press of 11 is
// the one its callback sees as 19.
constexpr xcb_keycode_t altKey = 64, twoKey = 11, fiveKey = 14;

struct KeyScene {
    // Declared first and so destroyed last, after the desktop that was connected with it.
    ManualRuntime runtime;
    std::unique_ptr<test::XvfbServer> server;
    std::unique_ptr<test::TestClientProcess> client;
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<X11EventTaps> taps;
    std::shared_ptr<EventTap> tap;
    SerialQueue main{"com.kelvora.orvane.bench-main"};
    xcb_connection_t* hand = nullptr;
    xcb_window_t root = 0;
    // Raised on the queue's thread and read by the benchmark's, hence atomic.
    std::atomic<int> handled{0};

    // Stops at the first failure and returns false. The destructor copes with a half-built scene,
    // since `hand` stays null until the last steps.
    bool open() {
        server = test::XvfbServer::start();
        if (!server) return false;
        client =
            test::TestClientProcess::start(test::builtPath(ORVANE_TESTCLIENT), server->display());
        if (!client) return false;
        const std::uint32_t window = client->openWindow("w keys=1 x=0 y=0 w=400 h=300");
        auto connected = X11Desktop::connect(runtime, server->display());
        if (!connected.ok()) return false;
        desktop = std::move(connected).value();
        auto opened = X11EventTaps::open(*desktop, server->display());
        if (!opened.ok()) return false;
        taps = std::move(opened).value();
        // ⌥2 is a shortcut; ⌥5 names no workspace and passes.
        tap = taps->createTap(TapPlacement::head, maskOf(InputEvent::Type::keyDown),
                              [this](const TapEvent& e) -> std::optional<TapEvent> {
                                  // Counted before the verdict is returned, so a wait on this
                                  // counter ends when the callback has run, for swallowed and
                                  // passed chords alike.
                                  ++handled;
                                  if (e.keyCode == 19) return std::nullopt;
                                  return e;
                              });
        if (!tap) return false;
        tap->serveOn(main, [this] { return main.isCurrent(); });
        // Both chords are registered, so the one that is passed on takes the same way through the
        // callback as the swallowed one.
        taps->setKeys(*tap, {{19, ModifierFlag::option}, {23, ModifierFlag::option}});
        hand = xcb_connect(server->display().c_str(), nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(hand)).data->root;
        // A chord the callback lets through goes to the focused window, so the client must hold
        // the focus before the first press.
        xcb_set_input_focus(hand, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(hand);
        return true;
    }
    // Alt is released last, so no modifier stays held into the next iteration. The four events are
    // queued and leave in one flush.
    void press(xcb_keycode_t key) {
        xcb_test_fake_input(hand, XCB_KEY_PRESS, altKey, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(hand, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(hand, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(hand, XCB_KEY_RELEASE, altKey, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(hand);
    }
    // Takes down users before what they were made from: the tap, the taps, then the desktop. The
    // members' own destruction stops the server only after `hand` has disconnected.
    ~KeyScene() {
        tap.reset();
        taps.reset();
        desktop.reset();
        if (hand) xcb_disconnect(hand);
    }
};

void BM_X11ShortcutSwallowedOnTheMainQueue(benchmark::State& state) {
    KeyScene scene;
    if (!scene.open()) return state.SkipWithError("Xvfb or the test client could not start");
    for (auto _ : state) {
        // Read before the press: a callback that ran first would already be in `before`, and the
        // loop would wait forever.
        const int before = scene.handled;
        scene.press(twoKey);
        while (scene.handled == before) std::this_thread::yield();
    }
}
BENCHMARK(BM_X11ShortcutSwallowedOnTheMainQueue)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_X11PassedChordReachesTheFocusedClient(benchmark::State& state) {
    KeyScene scene;
    if (!scene.open()) return state.SkipWithError("Xvfb or the test client could not start");
    for (auto _ : state) {
        scene.press(fiveKey);
        // `rfind` from position 0 matches a prefix only: "key 5" gives 0, "a key 5" gives npos.
        auto notice = scene.client->nextNotice();
        if (!notice || notice->rfind("key ", 0) != 0) return state.SkipWithError("no key");
    }
}
// Wall-clock time, because this thread's CPU time would leave out the wait for the client.
BENCHMARK(BM_X11PassedChordReachesTheFocusedClient)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
