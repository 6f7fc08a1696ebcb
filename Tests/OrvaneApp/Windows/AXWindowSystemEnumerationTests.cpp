// Enumeration on the sim: which windows are reported and with what, the tracked windows that
// are off screen, the grace period of windows leaving full screen on virtual time, cached
// verdicts, and the display of a frame.

#include "Windows/AXWindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "SimWindowSystem.h"

namespace orvane {
namespace {

using namespace platform;

std::vector<std::uint32_t> ids(const std::vector<WindowRecord>& records) {
    std::vector<std::uint32_t> list;
    for (const auto& r : records) list.push_back(r.id);
    return list;
}

const WindowRecord* find(const std::vector<WindowRecord>& records, std::uint32_t id) {
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const WindowRecord& r) { return r.id == id; });
    return it == records.end() ? nullptr : &*it;
}

struct Enumeration : ::testing::Test, SimWindowSystem {
    Pid app = launch("com.example.editor");
    std::set<std::uint32_t> tracked;

    void SetUp() override {
        windows.parkedWindowIDsProvider = [this] { return tracked; };
    }
};

TEST_F(Enumeration, OnlyOrdinaryWindowsOfOtherRegularApplicationsAreReported) {
    const Pid accessory = launch("com.example.menu", ActivationPolicy::accessory);
    const Pid background = launch("com.example.agent", ActivationPolicy::prohibited);
    const Pid own = launch("com.kelvora.orvane");
    desktop.setOwnPid(own);

    const auto kept80 = open(app, {100, 100, 80, 80});
    const auto narrow = open(app, {100, 100, 79, 400});
    const auto low = open(app, {100, 100, 400, 79});
    const auto accessoryWindow = open(accessory, {100, 100, 800, 600});
    const auto backgroundWindow = open(background, {100, 100, 800, 600});
    const auto ownWindow = open(own, {100, 100, 800, 600});
    SimWindowSpec panel;
    panel.pid = app;
    panel.layer = 3;
    const auto panelWindow = desktop.openWindow(panel);
    const auto document = open(app, {200, 150, 900, 600}, "Report");

    EXPECT_EQ(ids(enumerate()), (std::vector<std::uint32_t>{document, kept80}));
    // A window the panes hold stays, however narrow the layout made it.
    tracked = {narrow};
    EXPECT_EQ(ids(enumerate()), (std::vector<std::uint32_t>{document, narrow, kept80}));
    (void)low, (void)accessoryWindow, (void)backgroundWindow, (void)ownWindow, (void)panelWindow;
}

TEST_F(Enumeration, ARecordAsTheModelTakesIt) {
    SimAppSpec nameless;
    const Pid anonymous = desktop.launchApp(nameless);
    const auto unnamed = open(anonymous, {1000, 500, 200, 150}, "");
    const auto report = open(app, {200, 150, 900, 600}, "Report");

    const auto records = enumerate();
    ASSERT_EQ(records.size(), 2u);
    WindowRecord expected = WindowRecord::make(
        report, app, "com.example.editor", "com.example.editor app", "Report", std::nullopt,
        {200, 150, 900, 600}, "MAIN", "1", false, false, WindowKind::document, std::nullopt);
    EXPECT_EQ(*find(records, report), expected);
    // No bundle identifier, no names: "unknown." and the process; small windows float.
    const auto& other = *find(records, unnamed);
    EXPECT_EQ(other.bundleID, "unknown." + std::to_string(anonymous));
    EXPECT_EQ(other.appName, other.bundleID);
    EXPECT_EQ(other.title, "");
    EXPECT_TRUE(other.isFloating);
    EXPECT_EQ(other.kind, WindowKind::document);
}

TEST_F(Enumeration, TrackedWindowsOffScreenAreReportedWithTheirState) {
    const Pid hiddenApp = launch("com.example.notes");
    const auto minimized = open(app, {100, 100, 800, 600}, "Min");
    const auto untrackedMinimized = open(app, {100, 100, 800, 600}, "Min 2");
    const auto elsewhere = open(app, {100, 100, 800, 600}, "Away");
    desktop.moveWindowToSpace(elsewhere, desktop.addSpace(mainDisplay));
    const auto ofHiddenApp = open(hiddenApp, {100, 100, 800, 600}, "Hidden");
    const auto background = open(app, {300, 100, 800, 600}, "Back");
    SimWindowSpec tab;
    tab.pid = app;
    tab.title = "Front";
    tab.tabOf = background;
    const auto front = desktop.openWindow(tab);

    desktop.setMinimized(minimized, true);
    desktop.setMinimized(untrackedMinimized, true);
    desktop.hideApp(hiddenApp);
    tracked = {minimized, elsewhere, ofHiddenApp, background};

    desktop.clearAXCalls();
    const auto records = enumerate();
    // On screen first, then the missing ones in the window list's order.
    EXPECT_EQ(ids(records), (std::vector<std::uint32_t>{front, ofHiddenApp, elsewhere, minimized}));
    const auto& min = *find(records, minimized);
    EXPECT_TRUE(min.isMinimized());
    EXPECT_EQ(min.kind, std::nullopt);
    EXPECT_EQ(min.decoration, std::nullopt);
    for (auto window : {elsewhere, ofHiddenApp}) {
        const auto& r = *find(records, window);
        EXPECT_EQ(r.minimized, std::nullopt);
        EXPECT_EQ(r.nativeFullScreen, std::nullopt);
        EXPECT_EQ(r.kind, WindowKind::document);
    }
    EXPECT_EQ(find(records, front)->nativeTabPredecessor, background);
    // The minimised window was never classified: no reads of its attributes.
    EXPECT_EQ(count("copy " + std::to_string(minimized) + " AXSubrole"), 0u);

    // Nothing on screen: nothing at all, though windows are tracked.
    desktop.setWindowListAvailable(false);
    EXPECT_TRUE(enumerate().empty());
}

TEST_F(Enumeration, FullScreenWindowsAndTheGracePeriodOfLeavingIt) {
    const auto normal = open(app, {100, 100, 800, 600});
    SimWindowSpec spec;
    spec.pid = app;
    spec.fullScreen = true;
    const auto full = desktop.openWindow(spec);
    tracked = {normal, full};

    // On screen on its full-screen space; the other window's space is not shown now.
    auto records = enumerate();
    ASSERT_NE(find(records, full), nullptr);
    EXPECT_TRUE(find(records, full)->isNativeFullScreen());
    EXPECT_FALSE(find(records, normal)->isNativeFullScreen());

    // It leaves full screen and vanishes from its application's list, off screen; the
    // display shows the other window's space again.
    desktop.switchSpace(mainDisplay, *desktop.spaceOf(normal));
    desktop.moveWindowToSpace(full, desktop.addSpace(mainDisplay));
    desktop.setReportedWindowNumber(full, 9999);
    struct Pass {
        double after;  ///< seconds since the previous pass
        bool reported;
    };
    for (const Pass pass : {Pass{0, true}, Pass{1.5, true}, Pass{0.5, false}}) {
        runtime.advance(pass.after);
        records = enumerate();
        const auto* r = find(records, full);
        ASSERT_EQ(r != nullptr, pass.reported);
        if (r) {
            EXPECT_TRUE(r->isNativeFullScreen());
        }
    }
}

TEST_F(Enumeration, VerdictsAreCachedUntilForgotten) {
    const auto a = open(app, {100, 100, 800, 600});
    const auto b = open(app, {300, 200, 800, 600});
    const std::string classifying = "copy " + std::to_string(a) + " AXSubrole";

    enumerate();
    EXPECT_EQ(count(classifying), 1u);
    enumerate();
    EXPECT_EQ(count(classifying), 1u);

    windows.forgetAllExcept({b});
    enumerate();
    EXPECT_EQ(count(classifying), 2u);

    // Without Accessibility, known verdicts stay and new windows go without one.
    windows.forgetAllExcept({a});
    desktop.setTrusted(false);
    const auto records = enumerate();
    EXPECT_EQ(find(records, a)->kind, WindowKind::document);
    EXPECT_EQ(find(records, b)->kind, std::nullopt);

    // An undecided window is asked again at the next pass.
    desktop.setTrusted(true);
    desktop.failCalls("AXSubrole", AXError::cannotComplete, 1, app);
    EXPECT_EQ(find(enumerate(), b)->kind, std::nullopt);
    EXPECT_EQ(find(enumerate(), b)->kind, WindowKind::document);
}

TEST_F(Enumeration, TabsOfNativeTabApplicationsCollapseToOne) {
    const Pid terminal = launch("com.apple.Terminal");
    const auto first = open(terminal, {100, 100, 800, 600}, "one");
    const auto second = open(terminal, {100, 100, 800, 600}, "two");
    const auto elsewhere = open(terminal, {400, 100, 800, 600}, "three");
    EXPECT_EQ(ids(enumerate()), (std::vector<std::uint32_t>{elsewhere, second}));
    (void)first;
}

TEST(DisplayOfAFrame, LargestOverlapThenNearestCentre) {
    const std::vector<DisplayInfo> displays{
        {"A", "", {0, 0, 1000, 1000}, {}, true},
        {"B", "", {1000, 0, 1000, 1000}, {}, false},
        {"C", "", {0, 1000, 1000, 1000}, {}, false},
    };
    struct Case {
        Rect frame;
        const char* expected;
    };
    const Case cases[] = {
        {{100, 100, 500, 500}, "A"},   {{800, 100, 500, 500}, "B"},  // 300 on B beside 200 on A
        {{750, 100, 500, 500}, "A"},    // a tie goes to the display listed first
        {{1000, 100, 0, 500}, "A"},     // no width, no overlap: the centre lies on both edges
        {{2100, 1500, 100, 100}, "B"},  // outside all: B nearer to the centre than C
        {{-500, 2500, 100, 100}, "C"}, {{-300, -300, 100, 100}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(AXWindowSystem::resolveDisplayUUID(c.frame, displays), c.expected);
    }
    EXPECT_EQ(AXWindowSystem::resolveDisplayUUID({0, 0, 10, 10}, {}), "unknown");
}

}  // namespace
}  // namespace orvane
