// The first-launch gate's figures. "LaunchGateLaterStart" is the entry's decision for a later
// start with trust granted, the evidence found first at the checkpoint (0), at the marker (1)
// or in a saved layout (2): every start of the program pays it. "WelcomeWindowShown" is the
// entry's `present` of the real welcome window on Xvfb (the X11 backend, Pango text, no
// compositing manager) up to the window mapped with its fill on the server, as a second
// connection reads the screen; an XTest Escape ends each session. Its counter
// "previewCpuPerSecond" is the main thread's processor time, in milliseconds, over one second
// of the window playing its first preview after that.

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "Animator.h"
#include "Onboarding/FirstLaunch.h"
#include "Posix/PosixRuntime.h"
#include "Sim/RecordingUI.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/SimPlatformParts.h"
#include "TestSupport/TemporaryDirectory.h"
#include "TestSupport/X11/XvfbServer.h"
#include "Theme.h"
#include "X11/X11Desktop.h"
#include "X11/X11WindowHost.h"

namespace orvane {
namespace {

void BM_LaunchGateLaterStart(benchmark::State& state) {
    testing::SimPlatformParts sim;
    sim.desktop.addDisplay(platform::SimDisplaySpec{{0, 0, 1920, 1080}, "Main", "MAIN"});
    ui::Theme theme;
    auto text = ui::makeFixedAdvanceTextSystem();
    ui::Animator animator(sim.runtime);
    testing::TemporaryDirectory folder;
    const auto data = folder.path() / "data";
    std::filesystem::create_directories(data / "workspaces");
    switch (state.range(0)) {
        case 0:
            std::ofstream(data / "checkpoint.json") << "{}";
            break;
        case 1:
            std::ofstream(data / LaunchGate::markerName, std::ios::binary) << "started";
            break;
        default:
            for (int i = 0; i < 20; ++i)
                std::ofstream(data / "workspaces" / ("layout" + std::to_string(i) + ".json"))
                    << "{}";
    }
    const FirstLaunch::Services services{sim.runtime, sim.host,    sim.desktop, sim.desktop,
                                         sim.desktop, sim.desktop, sim.ui,      theme,
                                         *text,       animator};
    for (auto _ : state) {
        const bool allowed = FirstLaunch::allowStartup(
            data, data / "checkpoint.json", [](DisplayMode) {}, services);
        if (!allowed) return state.SkipWithError("a later start asked for the welcome window");
    }
}
BENCHMARK(BM_LaunchGateLaterStart)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

/// Whether all pixels of the 8 × 8 square at (x, y) of the root are the window's fill
/// (windowBackgroundColor, 0xededed, within rounding).
bool showsFill(xcb_connection_t* x, xcb_window_t root, int px, int py) {
    auto* image = xcb_get_image_reply(
        x,
        xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(px),
                      static_cast<std::int16_t>(py), 8, 8, ~0u),
        nullptr);
    bool fill = image && xcb_get_image_data_length(image) >= 8 * 8 * 4;
    if (fill) {
        const auto* d = xcb_get_image_data(image);
        for (int i = 0; i < 64 && fill; ++i)
            for (int c = 0; c < 3; ++c) fill = fill && std::abs(int(d[i * 4 + c]) - 0xed) <= 3;
    }
    std::free(image);
    return fill;
}

void BM_WelcomeWindowShown(benchmark::State& state) {
    auto server = test::XvfbServer::start(1920, 1080);
    if (!server) return state.SkipWithError("Xvfb could not start");
    platform::PosixRuntime runtime;
    auto connected = platform::X11Desktop::connect(runtime, server->display());
    if (!connected.ok()) return state.SkipWithError("no X11 desktop");
    auto desktop = std::move(connected).value();
    auto windows = platform::X11WindowHost::create(*desktop, runtime);
    platform::SimDesktop preferences(runtime);
    platform::RecordingUI ui;
    ui::Theme theme;
    auto text = ui::makePangoTextSystem();
    ui::Animator animator(runtime);
    const FirstLaunch::Services services{runtime,     *windows, *desktop, *desktop, *desktop,
                                         preferences, ui,       theme,    *text,    animator};

    xcb_connection_t* x = xcb_connect(server->display().c_str(), nullptr);
    if (xcb_connection_has_error(x)) return state.SkipWithError("no watching connection");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // Centred on the screen's 1920 × 1080, 620 × 540; a square near its top-left corner.
    const int px = (1920 - 620) / 2 + 4, py = (1080 - 540) / 2 + 4;
    clockid_t mainClock;
    pthread_getcpuclockid(pthread_self(), &mainClock);
    const auto cpu = [mainClock] {
        timespec t{};
        clock_gettime(mainClock, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };

    double previewCpu = 0;
    int sessions = 0;
    for (auto _ : state) {
        std::atomic<double> shownAfter{-1};
        const auto asked = std::chrono::steady_clock::now();
        std::thread watcher([&] {
            while (!showsFill(x, root, px, py)) {
                if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(10)) break;
            }
            shownAfter =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            const double before = cpu();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            previewCpu += cpu() - before;
            constexpr std::uint8_t escape = 9;
            xcb_test_fake_input(x, XCB_KEY_PRESS, escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(x, XCB_KEY_RELEASE, escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(x);
        });
        const bool started = FirstLaunch::present(
            LaunchGate::Screen::welcome, [](DisplayMode) {}, services);
        watcher.join();
        if (started || shownAfter < 0 || shownAfter > 9.9)
            return state.SkipWithError(
                ("the welcome window did not show or end: " + std::to_string(started) + " " +
                 std::to_string(shownAfter.load()))
                    .c_str());
        state.SetIterationTime(shownAfter);
        ++sessions;
        // Gone from the screen before the next session.
        for (int wait = 0; wait < 100 && showsFill(x, root, px, py); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state.counters["previewCpuPerSecond"] = sessions ? previewCpu / sessions : 0;
    xcb_disconnect(x);
}
BENCHMARK(BM_WelcomeWindowShown)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
