// Owner and element lookup with their caches and retries, and the single-window actions, on
// the sim's call log and virtual time.

#include "Windows/AXWindowSystem.h"

#include <gtest/gtest.h>

#include <functional>

#include "SimWindowSystem.h"

namespace orvane {
namespace {

using namespace platform;

// Gives each test one application with one open window and an empty accessibility log. The members
// depend on their order: the window needs the application's pid, and so does the text that
// recognises a read of its window list.
struct Actions : ::testing::Test, SimWindowSystem {
    Pid app = launch("com.example.editor");
    WindowNumber window = open(app, {100, 100, 800, 600});
    std::string windowsRead = "copy app " + std::to_string(app) + " AXWindows";

    // Work queued by the launch and the opening is run first, then the log is cleared, so tests
    // count their own calls alone.
    void SetUp() override {
        runtime.drain();
        desktop.clearAXCalls();
    }
};

// The second window opens in front of the first, so ending up frontmost is a real change. One read
// of the window list serves the whole sequence, since the element found is reused for the second
// raise, and success at the first try leaves no sleeps.
TEST_F(Actions, FocusUnhidesActivatesAndRaisesTwice) {
    const auto other = open(app, {200, 200, 800, 600});
    desktop.hideApp(app);
    desktop.clearAXCalls();

    windows.focus(window);
    const std::string w = std::to_string(window);
    EXPECT_EQ(desktop.axLog(),
              (std::vector<std::string>{
                  "copy app " + std::to_string(app) + " AXWindows [2 elements] -> success",
                  "set " + w + " AXMain true -> success",
                  "perform " + w + " AXRaise -> success",
                  "perform " + w + " AXRaise -> success",
              }));
    const auto running = desktop.runningApplication(app);
    EXPECT_FALSE(running->isHidden);
    EXPECT_TRUE(running->isActive);
    EXPECT_EQ(desktop.mainWindow(app), window);
    EXPECT_EQ(desktop.zOrder().front(), window);
    EXPECT_TRUE(runtime.sleeps().empty());
    (void)other;
}

// Sleeps fall between tries and not after the last, so four tries cost three sleeps and a single
// try none. Focus makes two such rounds, which gives eight tries and six sleeps.
TEST_F(Actions, EveryActionTriesAsOftenAsItMayWith15msBetween) {
    struct Case {
        const char* name;
        std::function<void()> action;
        int tries;
        int sleeps;
    };
    const Case cases[] = {
        // Four tries before the activation, four more after it: two rounds of three sleeps.
        {"focus", [&] { windows.focus(window); }, 8, 6},
        {"raise", [&] { windows.raise(window); }, 2, 1},
        {"close", [&] { windows.close(window); }, 1, 0},
        {"isMinimized", [&] { windows.isMinimized(window); }, 1, 0},
        {"setFrame",
         [&] {
             windows.setFrame(window, {0, 0, 500, 500});
         },
         4, 3},
        {"setPosition", [&] { windows.setPosition(window, 5, 5); }, 2, 1},
    };
    // The owner is known; the application never gives its windows.
    ASSERT_EQ(windows.ownerPID(window), app);
    // The cases make 18 reads together, so 100 failures outlast them all and no try can succeed.
    desktop.failCalls("AXWindows", AXError::cannotComplete, 100, app);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.clearAXCalls();
        runtime.clearSleeps();
        c.action();
        EXPECT_EQ(count(windowsRead), static_cast<std::size_t>(c.tries));
        // The parentheses matter: this builds as many copies of the interval as there should be
        // sleeps, where braces would make a list of two numbers.
        EXPECT_EQ(runtime.sleeps(), std::vector<double>(c.sleeps, AXWindowSystem::retryInterval));
        // Without an element, no raise, attribute change or button press may be attempted.
        EXPECT_EQ(count("AXRaise") + count("set ") + count("AXPress"), 0u);
    }
    // Focus still activated the application it knew.
    EXPECT_TRUE(desktop.runningApplication(app)->isActive);
}

// Four tries absorb two failures: the third read succeeds after two sleeps, and the frame is set.
TEST_F(Actions, ALaterTrySucceeds) {
    desktop.failCalls("AXWindows", AXError::cannotComplete, 2, app);
    windows.setFrame(window, {0, 25, 700, 500});
    EXPECT_EQ(count(windowsRead), 3u);
    EXPECT_EQ(runtime.sleeps().size(), 2u);
    EXPECT_EQ(desktop.frame(window), (Rect{0, 25, 700, 500}));

    // Two tries are not enough for raise against two failures.
    windows.forgetAllExcept({});
    desktop.failCalls("AXWindows", AXError::cannotComplete, 2, app);
    // Opened last, so it is frontmost and would lose that place if the raise got through.
    const auto front = open(app, {300, 300, 400, 400});
    desktop.clearAXCalls();
    windows.raise(window);
    EXPECT_EQ(count("AXRaise"), 0u);
    EXPECT_EQ(desktop.zOrder().front(), front);
}

TEST_F(Actions, CachedElementsAreCheckedAndReplacedFromAFreshRead) {
    const auto second = open(app, {200, 200, 800, 600});
    windows.raise(window);  // caches both windows of the application at once
    EXPECT_EQ(count(windowsRead), 1u);
    EXPECT_EQ(services.windowCaches.elementCount(), 2u);
    windows.raise(second);
    // The log was not cleared, so a count still at one means the second raise was served from the
    // cache.
    EXPECT_EQ(count(windowsRead), 1u);

    // The elements now answer for each other's windows: the cached one fails its check.
    desktop.setReportedWindowNumber(window, second);
    // After the swap, the element cached for the first window reports the second. The check fails,
    // one fresh read finds the element that now reports the first, and that element is raised,
    // which the log names by its real window number.
    desktop.setReportedWindowNumber(second, window);
    desktop.clearAXCalls();
    windows.raise(window);
    EXPECT_EQ(count(windowsRead), 1u);
    EXPECT_EQ(desktop.axLog().back(), "perform " + std::to_string(second) + " AXRaise -> success");
}

TEST_F(Actions, AWindowNumberReportedTwiceLeavesNoStaleElement) {
    const auto liar = open(app, {200, 200, 800, 600});
    windows.raise(liar);
    ASSERT_EQ(services.windowCaches.element(liar), desktop.windowElement(liar));
    // Drops the first window's element but keeps the liar's, so the next raise has to read the
    // list while an entry that is about to become wrong is still cached.
    windows.forgetAllExcept({liar});

    // The application's list is front to back: the window, then the liar, which reports the
    // window's number too; the later element wins.
    desktop.setReportedWindowNumber(liar, window);
    desktop.bringToFront(window);
    desktop.clearAXCalls();
    windows.raise(window);
    EXPECT_EQ(desktop.axLog().back(), "perform " + std::to_string(liar) + " AXRaise -> success");
    EXPECT_EQ(services.windowCaches.element(window), desktop.windowElement(liar));
    // The liar's element answers for another window now: it is cached under no other number.
    EXPECT_EQ(services.windowCaches.element(liar), std::nullopt);
    // Two elements were read, but both report one number, so a single entry remains.
    EXPECT_EQ(services.windowCaches.elementCount(), 1u);
}

// A window that is not found leaves nothing in the cache, so a later lookup can still succeed.
TEST_F(Actions, OwnersComeFromTheCacheOrTheWindowList) {
    EXPECT_EQ(windows.ownerPID(4242), std::nullopt);
    EXPECT_EQ(services.windowCaches.ownerCount(), 0u);
    EXPECT_EQ(windows.ownerPID(window), app);
    EXPECT_EQ(services.windowCaches.ownerCount(), 1u);
    // Given owners replace cached ones and are never checked.
    windows.rememberOwners({{window, 77}, {4242, app}});
    EXPECT_EQ(windows.ownerPID(window), 77);
    EXPECT_EQ(windows.ownerPID(4242), app);
    windows.forgetAllExcept({4242});
    EXPECT_EQ(services.windowCaches.ownerCount(), 1u);
    // The false owner was forgotten, so this lookup goes back to the window list and finds the
    // real one.
    EXPECT_EQ(windows.ownerPID(window), app);
}

TEST_F(Actions, CloseQuestionsAndTheFocusedWindow) {
    SimWindowSpec spec;
    spec.pid = app;
    spec.closeButton = false;
    const auto noButton = desktop.openWindow(spec);
    // With no close button there is nothing to press, and the window stays open.
    windows.close(noButton);
    EXPECT_TRUE(desktop.exists(noButton));
    windows.close(window);
    EXPECT_FALSE(desktop.exists(window));
    windows.close(window);  // gone: nothing happens

    desktop.setMinimized(noButton, true);
    EXPECT_TRUE(windows.isMinimized(noButton));
    // A value of the wrong type counts as not minimized, even though the window really is.
    ax.substitute(desktop.windowElement(noButton), "AXMinimized", AXValue(std::string("yes")));
    EXPECT_FALSE(windows.isMinimized(noButton));
    EXPECT_FALSE(windows.isMinimized(4242));

    spec.closeButton = true;
    spec.fullScreen = true;
    const auto full = desktop.openWindow(spec);
    EXPECT_TRUE(windows.isNativeFullScreen(full));
    EXPECT_FALSE(windows.isNativeFullScreen(4242));

    EXPECT_EQ(windows.focusedWindowID(app), full);
    // A reported number of 0 is treated as no window, so the focused element yields no identifier.
    desktop.setReportedWindowNumber(full, 0);
    EXPECT_EQ(windows.focusedWindowID(app), std::nullopt);
    // Here the attribute holds text where an element is expected, which also gives no focused
    // window.
    ax.substitute(desktop.application(app), "AXFocusedWindow", AXValue(std::string("window")));
    EXPECT_EQ(windows.focusedWindowID(app), std::nullopt);
}

// The extra window really is minimized and full screen, so the false answers can come only from
// the missing permission and not from its state.
TEST_F(Actions, WithoutAccessibilityNothingIsAskedOrDone) {
    SimWindowSpec spec;
    spec.pid = app;
    spec.fullScreen = true;
    spec.minimized = true;
    const auto odd = desktop.openWindow(spec);
    desktop.setTrusted(false);
    desktop.clearAXCalls();
    EXPECT_FALSE(windows.isAccessibilityTrusted());
    EXPECT_FALSE(windows.isMinimized(odd));
    EXPECT_FALSE(windows.isNativeFullScreen(odd));
    EXPECT_EQ(windows.focusedWindowID(app), std::nullopt);
    windows.close(window);
    windows.focus(window);
    windows.raise(window);
    windows.setFrame(window, {0, 0, 300, 300});
    windows.setPosition(window, 0, 0);
    EXPECT_TRUE(desktop.exists(window));
    EXPECT_EQ(desktop.frame(window), (Rect{100, 100, 800, 600}));
    // The calls are not merely refused: none is made. Focus also leaves the application inactive,
    // although activating it is a separate step from the element calls.
    EXPECT_TRUE(desktop.axCalls().empty());
    EXPECT_FALSE(desktop.runningApplication(app)->isActive);
}

}  // namespace
}  // namespace orvane
