// The pure planning of stage flights: where a window is shown, the flight of a command
// foreseen with the reducer, tab switches in the floating container and window arrivals.

#include <gtest/gtest.h>

#include "Floating/FloatingQueries.h"
#include "Floating/StagePlanner.h"
#include "Geometry/PaneLayoutEngine.h"
#include "Reducer/StateReducer.h"
#include "TestSupport/StateBuilder.h"

namespace orvane::testing {
namespace {

using Ids = std::set<uint32_t>;

/// D1 (0…1000) tiles A {1} beside B {2, 3}, with the floating container F {5, 6} put away;
/// D2 (1000…2000) tiles C {4}. Window 9 lives on the hidden workspace W2.
OrvaneState desk() {
    DisplayLayout main = tiledLayout(hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3})));
    // A leaf shows its first tab unless told otherwise, so 5 is F's shown window and 6 a hidden
    // tab, just as 2 and 3 are in B.
    main.floatingPane = leaf("F", {5, 6});
    main.setFloatingPutAway(true);
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "Main")
        .workspace("W2", "Dev")
        .layout("W1", "D1", main)
        .tree("W1", "D2", leaf("C", {4}))
        .tree("W2", "D1", leaf("H", {9}))
        .windows("W1", "D1", {1, 2, 3, 5, 6})
        .windows("W1", "D2", {4})
        .windows("W2", "D1", {9})
        .build();
}

// A refused command is recorded as a failure, and the state comes back unchanged so that the test
// can go on without reading a missing result.
OrvaneState after(const OrvaneState& state, const OrvaneCommand& command) {
    ReduceResult reduced = StateReducer::reduce(state, command);
    EXPECT_TRUE(reduced.ok());
    return reduced.ok() ? reduced.value().state : state;
}

/// Each pane's picture is its shown window and a bar numbered 100 above it.
StagePlanner::Context context() {
    // Panes other than these three have no picture. The second member, {900}, is expected back in
    // each flight as its excluded windows.
    return {[](const std::string& paneID, const std::string&) -> std::optional<Ids> {
                if (paneID == "A") return Ids{1, 101};
                if (paneID == "B") return Ids{2, 102};
                if (paneID == "F") return Ids{5, 105};
                return std::nullopt;
            },
            {900}};
}

// A window without a container gives the rectangle of a default ContainerLocation, so a wrong
// setup shows up as a mismatch instead of a bad dereference.
Rect containerRect(uint32_t windowID, const OrvaneState& state) {
    return StagePlanner::container(windowID, state).value_or(ContainerLocation{}).rect;
}

TEST(StagePlanner, ContainerIsTheBarsContainerOfAShownWindowOnATiledDisplayOnly) {
    const OrvaneState state = desk();
    const auto a = StagePlanner::container(1, state);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->displayUUID, "D1");
    EXPECT_EQ(a->paneID, "A");
    // Lays out the display apart from the planner, so that the container's rectangle can be
    // compared with the frame the tab bar of pane A belongs to.
    const auto resolved = PaneLayoutEngine::computeLayout(state.activeLayouts().at("D1"),
                                                          state.displays[0].visibleFrame);
    for (const TabBarSpec& bar : resolved->tabBars) {
        if (bar.paneID == "A") {
            EXPECT_EQ(a->rect, bar.containerFrame);
        }
    }
    EXPECT_TRUE(StagePlanner::container(2, state));
    EXPECT_FALSE(StagePlanner::container(3, state)) << "a hidden tab";
    EXPECT_FALSE(StagePlanner::container(5, state)) << "a put-away container";
    EXPECT_FALSE(StagePlanner::container(9, state)) << "another workspace";
    EXPECT_EQ(StagePlanner::container(4, state)->displayUUID, "D2");
    // D2 keeps its window 4, but a display in floating mode has no tiled container to give.
    const OrvaneState floating =
        after(state, commands::SetDisplayMode{"D2", DisplayMode::floating});
    EXPECT_FALSE(StagePlanner::container(4, floating)) << "a floating-mode display";
}

// Both sides go to 92 percent and half of the loss is added to the origin. For the first, 1001 ×
// 0.92 = 920.92 rounds to 921, and x becomes 10 + 80 / 2 = 50; the height goes from 500 to 460,
// and y becomes 20 + 40 / 2 = 40.
TEST(StagePlanner, ShrinkingKeepsTheCentreAndRoundsHalvesAwayFromZero) {
    EXPECT_EQ(StagePlanner::shrunk({10, 20, 1001, 500}), (Rect{50, 40, 921, 460}));
    EXPECT_EQ(StagePlanner::shrunk({-100, -50, 100, 50}), (Rect{-96, -48, 92, 46}));
}

TEST(StagePlanner, TransitionsOfTheStageAsATable) {
    const OrvaneState base = desk();
    // The starting states are made by the reducer, as the flights' end states are, so the table
    // holds no layout that a command could not produce.
    const OrvaneState centredB = after(base, commands::ToggleCenterPane{"D1", "B", 0.75});
    const OrvaneState centredA = after(base, commands::ToggleCenterPane{"D1", "A", 0.75});
    const OrvaneState shown = after(base, commands::SetFloatingPutAway{false});
    // Uses the same 0.75 as the commands in the table; with another ratio the centred rectangles
    // would not match.
    const Rect centred = PaneLayoutEngine::centeredRect(base.displays[0].visibleFrame, 0.75);
    // One command and the flight expected for one window. The backdrop flags say whether something
    // is staged above the tiles before and after, fading lists the pictures that leave the stage,
    // and appearing lists windows that come up beside the flying one. landing is empty when the
    // window is not shown at the end.
    struct Case {
        const char* what;
        OrvaneState before;
        OrvaneCommand command;
        uint32_t window;
        Rect from, to;
        bool centring, backdropBefore, backdropAfter;
        Ids fading, appearing, container;
        std::optional<uint32_t> landing;
    };
    // The container counts as staged like a centred pane. It comes from and goes to a shrunk copy
    // of its own rectangle, since it has no place among the tiles. When it is being shown it has
    // no picture on screen yet, so its window set is empty; when it is put away, {5, 105} is there
    // to fly. Whatever was staged before fades: {2, 102} when A replaces B, {1, 101} when the
    // container covers A. In the last row window 2 stays where it is, and 5 appears over it.
    const std::vector<Case> cases{
        {"centring with nothing staged",
         base,
         commands::ToggleCenterPane{"D1", "A", 0.75},
         1,
         containerRect(1, base),
         centred,
         true,
         false,
         true,
         {},
         {},
         {1, 101},
         1},
        {"centring while another pane is staged",
         centredB,
         commands::ToggleCenterPane{"D1", "A", 0.75},
         1,
         containerRect(1, centredB),
         centred,
         true,
         true,
         true,
         {2, 102},
         {},
         {1, 101},
         1},
        {"putting a centred pane back",
         centredA,
         commands::ToggleCenterPane{"D1", std::nullopt, 0.75},
         1,
         centred,
         containerRect(1, base),
         false,
         true,
         false,
         {},
         {},
         {1, 101},
         1},
        {"putting the shown container away",
         shown,
         commands::SetFloatingPutAway{true},
         5,
         containerRect(5, shown),
         StagePlanner::shrunk(containerRect(5, shown)),
         false,
         true,
         false,
         {},
         {},
         {5, 105},
         std::nullopt},
        {"showing the container",
         base,
         commands::SetFloatingPutAway{false},
         5,
         StagePlanner::shrunk(containerRect(5, shown)),
         containerRect(5, shown),
         true,
         false,
         true,
         {},
         {},
         {},
         5},
        {"showing the container over a centred pane",
         centredA,
         commands::SetFloatingPutAway{false},
         5,
         StagePlanner::shrunk(containerRect(5, shown)),
         containerRect(5, shown),
         true,
         true,
         true,
         {1, 101},
         {},
         {},
         5},
        {"a tiled window while the container comes",
         base,
         commands::SetFloatingPutAway{false},
         2,
         containerRect(2, base),
         containerRect(2, base),
         true,
         false,
         true,
         {},
         {5},
         {2, 102},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The end state is foreseen by running the command through the reducer, and the flight is
        // the difference between the two states for this one window.
        const OrvaneState next = after(c.before, c.command);
        const auto flight = StagePlanner::transition(c.window, c.before, next, context());
        ASSERT_TRUE(flight);
        EXPECT_EQ(flight->display.uuid, "D1");
        EXPECT_EQ(flight->from, c.from);
        EXPECT_EQ(flight->to, c.to);
        EXPECT_EQ(flight->centring, c.centring);
        EXPECT_EQ(flight->backdropBefore, c.backdropBefore);
        EXPECT_EQ(flight->backdropAfter, c.backdropAfter);
        EXPECT_EQ(flight->fadingWindowIDs, c.fading);
        EXPECT_EQ(flight->appearingWindowIDs, c.appearing);
        EXPECT_EQ(flight->containerWindowIDs, c.container);
        EXPECT_EQ(flight->excludedWindowIDs, Ids{900});
        // The icon is that of the flying window's process, looked up in the base state because the
        // commands do not change it.
        EXPECT_EQ(flight->iconPID, base.window(c.window)->pid);
        EXPECT_EQ(flight->landingWindowID, c.landing);
    }
    // Shown neither before nor after: no flight.
    EXPECT_FALSE(StagePlanner::transition(3, base, centredA, context()));
    // A missing destination is written as "hidden" instead of a rectangle.
    EXPECT_EQ(StagePlanner::transitionText(5, StagePlanner::container(5, shown), std::nullopt),
              "stage transition: window 5 " + StagePlanner::rectText(containerRect(5, shown)) +
                  " \u2192 hidden");
    // Fractions are cut towards zero, not rounded: 1.5 gives 1 and -2.5 gives -2.
    EXPECT_EQ(StagePlanner::rectText({1.5, -2.5, 30, 40}), "(x: 1, y: -2, width: 30, height: 40)");
}

TEST(StagePlanner, TabSwitchesFlyOnlyWhenTheShownContainerChangesItsRectangle) {
    // Window 6 is at most 500 × 300, so its container is smaller than window 5's.
    OrvaneState desktop = desk();
    // Set before the container is shown, so that the states made below all carry the limit.
    desktop.window(6)->sizeConstraints = SizeConstraints{std::nullopt, std::nullopt, 500, 300};
    OrvaneState state = after(desktop, commands::SetFloatingPutAway{false});
    const OrvaneState putAway = after(state, commands::SetFloatingPutAway{true});
    const OrvaneState behindCentred = after(state, commands::ToggleCenterPane{"D1", "A", 0.75});
    struct Case {
        const char* what;
        // A reference, so the states named in the table must outlive it. state is changed further
        // down, after the loop has used it.
        const OrvaneState& state;
        std::string pane;
        // A position among the pane's tabs, counted from 0, not a window number: index 1 of F is
        // window 6, and index 1 of B is window 3.
        int64_t index;
        bool flies;
    };
    const std::vector<Case> cases{
        {"a larger window", state, "F", 1, true},
        {"the selected tab again", state, "F", 0, false},
        {"a tiled pane's tab", state, "B", 1, false},
        {"a put-away container", putAway, "F", 1, false},
        {"a centred pane on the display", behindCentred, "F", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StagePlanner::tabSwitch(c.state, c.pane, c.index).has_value(), c.flies) << c.what;
    const auto flight = StagePlanner::tabSwitch(state, "F", 1);
    ASSERT_TRUE(flight);
    const Rect visible = state.displays[0].visibleFrame;
    // Window 5 is selected before the switch, so the flight starts from the container as the
    // layout engine places it for the current layout.
    EXPECT_EQ(flight->from,
              PaneLayoutEngine::floatingRect(visible, state.activeLayouts().at("D1")));
    // The container is larger than the window's 500 × 300 limit by 8 in width and 38 in height,
    // and it is centred in the visible frame.
    EXPECT_EQ(flight->to, Rect::centered(508, 338, visible));
    EXPECT_EQ(flight->newWindowID, 6u);
    EXPECT_EQ(flight->iconPID, state.window(6)->pid);

    // Two windows of the same fitted size: the rectangle stays, plain.
    state.window(5)->sizeConstraints = state.window(6)->sizeConstraints;
    // The limit was written straight into the state, so the container is put away and shown again
    // to take the change through the reducer. Both tabs now give the same rectangle, and with
    // nowhere to fly the switch is plain.
    state = after(state, commands::SetFloatingPutAway{true});
    state = after(state, commands::SetFloatingPutAway{false});
    EXPECT_FALSE(StagePlanner::tabSwitch(state, "F", 1));
}

/// `desk()` with the container shown and new windows `arrived` added to it after a sync.
OrvaneState withArrivals(OrvaneState state, const std::vector<uint32_t>& arrived) {
    // Each new window is a copy of window 5, which must exist, with its own id and a frame of 300
    // × 200 at 100, 100. That frame is where an arrival is expected to start.
    for (uint32_t id : arrived) {
        WindowRecord record = *state.window(5);
        record.id = id;
        record.frame = {100, 100, 300, 200};
        state.windows[id] = record;
    }
    state.updateShownLayouts([&](DisplayLayouts& layouts) {
        std::vector<uint32_t> ids = PaneLayoutEngine::allWindowIDs(*layouts.at("D1").floatingPane);
        ids.insert(ids.end(), arrived.begin(), arrived.end());
        // The new ids go after the old tabs and the last one is selected, so the order of arrived
        // decides which window is shown: {7, 8} shows 8, and {8, 7} shows 7.
        layouts.at("D1").floatingPane = leaf("F", ids, static_cast<int64_t>(ids.size()) - 1);
    });
    return state;
}

TEST(StagePlanner, ArrivalsTakeTheHighestNewContainerWindowThatWasObservedAndIsLaidOut) {
    const OrvaneState before = after(desk(), commands::SetFloatingPutAway{false});
    const OrvaneState two = withArrivals(before, {7, 8});
    // Both 7 and 8 are new here; 8 is the higher and also the selected tab, so it has a container
    // to fly to. It starts at its observed frame because the centre, 250, 200, lies on D1.
    const auto arrival = StagePlanner::arrival(before, two, observed(two));
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->windowID, 8u);
    EXPECT_EQ(arrival->from, (Rect{100, 100, 300, 200}));
    EXPECT_EQ(arrival->to, *StagePlanner::container(8, two));
    EXPECT_TRUE(arrival->backdropBefore) << "the shown container was on stage";

    EXPECT_FALSE(StagePlanner::arrival(before, before, observed(before))) << "nothing new";
    EXPECT_FALSE(StagePlanner::arrival(before, two, observed(two, {8}))) << "8 not observed";
    // The windows are still new compared with before, but a put-away container has no rectangle to
    // fly to.
    const OrvaneState putAway = after(two, commands::SetFloatingPutAway{true});
    EXPECT_FALSE(StagePlanner::arrival(before, putAway, observed(putAway))) << "not laid out";
    // A window of another workspace's container that comes to the shown one is not new.
    DisplayLayout hidden = tiledLayout(leaf("H", {9}));
    // Puts 8 in the container of the hidden workspace, so in the state before it already belongs
    // to a floating container, though not to the shown one.
    hidden.floatingPane = leaf("G", {8});
    const OrvaneState elsewhere = StateBuilder()
                                      .display("D1")
                                      .display("D2")
                                      .workspace("W1", "Main")
                                      .workspace("W2", "Dev")
                                      .layout("W1", "D1", before.activeLayouts().at("D1"))
                                      .tree("W1", "D2", leaf("C", {4}))
                                      .layout("W2", "D1", hidden)
                                      .windows("W1", "D1", {1, 2, 3, 5, 6})
                                      .windows("W1", "D2", {4})
                                      .windows("W2", "D1", {8, 9})
                                      .build();
    // 7 selected: of the new 7 and 8 only the higher, a hidden tab, is considered; when 8
    // was in W2's container before, 7 is the one that arrives.
    const OrvaneState swapped = withArrivals(before, {8, 7});
    EXPECT_FALSE(StagePlanner::arrival(before, swapped, observed(swapped)));
    const auto fromElsewhere = StagePlanner::arrival(elsewhere, swapped, observed(swapped));
    ASSERT_TRUE(fromElsewhere);
    EXPECT_EQ(fromElsewhere->windowID, 7u);
}

TEST(StagePlanner, AnArrivalStartsWhereItWasSeenOnlyWhenItsCentreIsOnTheDisplay) {
    const DisplayInfo display = builderDisplay("D1", 0);  // 0…1000 × 0…800
    const Rect target{300, 200, 400, 300};
    struct Case {
        const char* what;
        Rect observed;
        bool kept;
    };
    // The centre decides, with the left and top edges inside and the right and bottom ones
    // outside. For example -100 + 200 / 2 = 0 is kept, while 900 + 200 / 2 = 1000 and 750 + 100 /
    // 2 = 800 are not.
    const std::vector<Case> cases{
        {"inside", {100, 100, 200, 100}, true},
        {"centre on the left edge", {-100, 100, 200, 100}, true},
        {"centre on the right edge", {900, 100, 200, 100}, false},
        {"centre on the bottom edge", {100, 750, 200, 100}, false},
        {"on another display", {1200, 100, 200, 100}, false},
    };
    for (const Case& c : cases) {
        const auto start = StagePlanner::arrivalStart(7, c.observed, target, display);
        // A window seen elsewhere does not fly across displays; it grows in place from the shrunk
        // target, here 368 × 276 at 316, 212. Its container set is then empty, because there is no
        // picture of it on this display to move.
        EXPECT_EQ(start.from, c.kept ? c.observed : StagePlanner::shrunk(target)) << c.what;
        EXPECT_EQ(start.containerWindowIDs, c.kept ? Ids{7} : Ids{}) << c.what;
    }
}

TEST(StagePlanner, TheArrivalFollowsThePointerToAnotherTiledDisplayOnly) {
    // 7 is the last tab added and so the selected one, which gives it a container on D1 to start
    // from.
    const OrvaneState state = withArrivals(after(desk(), commands::SetFloatingPutAway{false}), {7});
    const ContainerLocation target = *StagePlanner::container(7, state);
    // With the pointer on D2, the same window is given a target there, although the state still
    // has it in D1's container.
    const auto moved = StagePlanner::followingPointer(state, 7, target, "D2");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->displayUUID, "D2");
    EXPECT_FALSE(StagePlanner::followingPointer(state, 7, target, "D1")) << "its own display";
    // No display under the pointer and a display that is not in the state both leave the target as
    // it is.
    EXPECT_FALSE(StagePlanner::followingPointer(state, 7, target, std::nullopt));
    EXPECT_FALSE(StagePlanner::followingPointer(state, 7, target, "GONE"));
    const OrvaneState floating =
        after(state, commands::SetDisplayMode{"D2", DisplayMode::floating});
    EXPECT_FALSE(StagePlanner::followingPointer(floating, 7, target, "D2"));
}

TEST(FloatingQueries, HiddenWindowsDisplaysUnderAPointAndTheWindowsAnAppActsThrough) {
    const OrvaneState base = desk();
    EXPECT_TRUE(FloatingQueries::isHiddenFloatingWindow(6, base)) << "put away";
    const OrvaneState shown = after(base, commands::SetFloatingPutAway{false});
    EXPECT_FALSE(FloatingQueries::isHiddenFloatingWindow(6, shown));
    // Centring a pane takes the stage from the container without putting it away, so the
    // container's windows count as hidden in both cases. Window 1 below is tiled and is not a
    // floating window at all.
    EXPECT_TRUE(FloatingQueries::isHiddenFloatingWindow(
        6, after(shown, commands::ToggleCenterPane{"D1", "A", 0.75})))
        << "behind a centred pane";
    EXPECT_FALSE(FloatingQueries::isHiddenFloatingWindow(1, base));

    struct Point {
        double x, y;
        std::optional<std::string> display;
    };
    // Each display includes its left and top edges but not its right and bottom ones, so x = 1000
    // belongs to D2 alone and y = 800 to neither.
    for (const Point& p : std::vector<Point>{{0, 0, "D1"},
                                             {999.5, 799, "D1"},
                                             {1000, 10, "D2"},
                                             {2000, 10, std::nullopt},
                                             {10, 800, std::nullopt},
                                             {-1, 10, std::nullopt}})
        EXPECT_EQ(FloatingQueries::displayAt(p.x, p.y, base), p.display) << p.x << "," << p.y;

    // The query goes by bundle identifier: an app with windows in the state gets one of them, here
    // the lowest number, and an app without windows gets none.
    EXPECT_EQ(FloatingQueries::actingWindowID(base, "com.example.app"), 1u);
    EXPECT_EQ(FloatingQueries::actingWindowID(base, "com.example.none"), std::nullopt);
}

TEST(FloatingQueries, CentringCandidatesAreShownDocumentsFirstThenLowerNumbers) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "Main")
                            .workspace("W2", "Dev")
                            .tree("W1", "D1", leaf("A", {20, 30}))
                            .tree("W2", "D1", leaf("H", {10, 11, 12, 13, 14}))
                            .windows("W1", "D1", {20, 30})
                            .windows("W2", "D1", {10, 11, 12, 13, 14})
                            .build();
    // These changes rule out 11 as minimized, 12 as transient, 13 for having no kind and 30 for
    // belonging to another app. Window 14 lives on the hidden workspace, but being pinned to all
    // workspaces makes it count as shown.
    state.window(11)->setMinimized(true);
    state.window(12)->kind = WindowKind::transient;
    state.window(13)->kind = std::nullopt;
    state.window(14)->pinnedAllWorkspaces = true;
    state.window(30)->bundleID = "com.example.other";
    // The shown windows 14 and 20 come first, lower number before higher. Window 10 follows
    // although its number is the lowest, because its workspace is hidden.
    EXPECT_EQ(FloatingQueries::centringCandidates(state, "com.example.app"),
              (std::vector<uint32_t>{14, 20, 10}));
    EXPECT_TRUE(FloatingQueries::centringCandidates(state, "com.example.none").empty());
}

}  // namespace
}  // namespace orvane::testing
