/*
 * Checks a guard that holds on to windows which drop out of the observed list for a moment, and
 * that decides when a focus switch is blocked or a space change needs a follow-up. Times are
 * passed in as plain seconds, so no test has to wait. The guard carries state between calls:
 * retained() keeps a deadline per window in pending, and displayChanged() and spaceChanged() each
 * start a period of three seconds. The order of calls within a block therefore matters, and each
 * independent scenario starts with a new guard.
 */
#include <gtest/gtest.h>

#include "Reducer/DisplayTransitionGuard.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::observed;
using testing::StateBuilder;

// W1 shown on D1; windows 1 and 2 of process 501, 3 of process 502, 4 on W2 (not shown).
OrvaneState guardState() {
    return StateBuilder()
        .display("D1")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .window(1, "W1", "D1", [](WindowRecord& w) { w.pid = 501; })
        .window(2, "W1", "D1", [](WindowRecord& w) { w.pid = 501; })
        .window(3, "W1", "D1", [](WindowRecord& w) { w.pid = 502; })
        .window(4, "W2", "D1", [](WindowRecord& w) { w.pid = 503; })
        .build();
}

TEST(DisplayTransitionGuard, RetainedWindows) {
    const OrvaneState state = guardState();
    struct Case {
        const char* name;
        // These IDs are left out of the observed list; the guard sees the gap by comparing that
        // list with the state.
        std::set<uint32_t> missing;
        bool displayChange;           // displayChanged(at: 10) before the call
        bool userFullScreen;          // window 1 is in user full screen
        std::set<uint32_t> expected;  // retained at 10.5
    } cases[] = {
        {"one window of one app is dropped at once", {1}, false, false, {}},
        {"two windows of one app are dropped at once", {1, 2}, false, false, {}},
        {"windows of two apps are kept", {1, 3}, false, false, {1, 3}},
        {"after a display change one window is kept", {1}, true, false, {1}},
        {"a window in user full screen is kept alone", {1}, false, true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each case, so that the full-screen flag of one case does not reach the next.
        OrvaneState s = state;
        if (c.userFullScreen) s.windows.at(1).setInUserFullScreen(true);
        DisplayTransitionGuard guard;
        // The change at 10 protects until 13, so the query at 10.5 falls well inside.
        if (c.displayChange) guard.displayChanged(10);
        EXPECT_EQ(guard.retained(s, observed(s, c.missing), 10.5), c.expected);
    }
}

TEST(DisplayTransitionGuard, HoldTimes) {
    const OrvaneState state = guardState();
    {
        // Two apps: 0.75 seconds, strictly.
        DisplayTransitionGuard guard;
        EXPECT_EQ(guard.retained(state, observed(state, {1, 3}), 10), (std::set<uint32_t>{1, 3}));
        // The deadline is 10 + 0.75 = 10.75. Asking again at 10.7 does not extend it, and a query
        // at exactly 10.75 already counts as expired.
        EXPECT_EQ(guard.pending.at(1), 10.75);
        EXPECT_EQ(guard.retained(state, observed(state, {1, 3}), 10.7), (std::set<uint32_t>{1, 3}));
        EXPECT_TRUE(guard.retained(state, observed(state, {1, 3}), 10.75).empty());
        // Expired and still missing: not kept again, until the next display change.
        EXPECT_TRUE(guard.retained(state, observed(state, {1, 3}), 11).empty());
        // A new display change lifts the expiry and allows a fresh hold, up to 11 + 3 = 14.
        guard.displayChanged(11);
        EXPECT_EQ(guard.retained(state, observed(state, {1}), 11), (std::set<uint32_t>{1}));
        EXPECT_EQ(guard.pending.at(1), 14);
    }
    {
        // A display change holds one window until its end, not merely 0.75 seconds.
        DisplayTransitionGuard guard;
        guard.displayChanged(10);
        EXPECT_EQ(guard.retained(state, observed(state, {1}), 10.5), (std::set<uint32_t>{1}));
        // Counted from the display change, 10 + 3 = 13, and not from the query at 10.5.
        EXPECT_EQ(guard.pending.at(1), 13);
        EXPECT_EQ(guard.retained(state, observed(state, {1}), 12.9), (std::set<uint32_t>{1}));
        EXPECT_TRUE(guard.retained(state, observed(state, {1}), 13).empty());
    }
    {
        // User full screen: 2 seconds.
        OrvaneState s = state;
        s.windows.at(1).setInUserFullScreen(true);
        DisplayTransitionGuard guard;
        EXPECT_EQ(guard.retained(s, observed(s, {1}), 10), (std::set<uint32_t>{1}));
        // The first query starts this hold: 10 + 2 = 12.
        EXPECT_EQ(guard.pending.at(1), 12);
    }
    {
        // A window seen again loses its entry; nothing missing gives nothing.
        DisplayTransitionGuard guard;
        (void)guard.retained(state, observed(state, {1, 3}), 10);
        // Window 3 alone would not start a hold, as only one app is missing now, but its entry
        // from the first call is still running.
        EXPECT_EQ(guard.retained(state, observed(state, {3}), 10.1), (std::set<uint32_t>{3}));
        EXPECT_EQ(guard.pending.count(1), 0u);
        EXPECT_TRUE(guard.retained(state, observed(state, {}), 10.2).empty());
        EXPECT_TRUE(guard.pending.empty());
    }
}

TEST(DisplayTransitionGuard, NativeTabPredecessorIsNeverRetained) {
    const OrvaneState state = guardState();
    DisplayTransitionGuard guard;
    guard.displayChanged(10);
    std::vector<WindowRecord> windows = observed(state, {1, 3});
    // The first observed window names window 1 as its predecessor, so 1 was replaced and did not
    // vanish. Window 3 is still held by the display change.
    windows[0].nativeTabPredecessor = 1;
    EXPECT_EQ(guard.retained(state, windows, 10.5), (std::set<uint32_t>{3}));
}

TEST(DisplayTransitionGuard, FocusSwitch) {
    OrvaneState state = guardState();
    // Window 2 sits on a workspace that is not shown, so only its pin can let it pass.
    state.windows.at(2).pinnedAllWorkspaces = true;
    state.windows.at(2).workspaceID = "W2";
    int asked = 0;
    auto paused = [&](bool answer) {
        // Counts each question, which shows when the guard decides without asking. The answer is
        // captured by value because it is a parameter that ends before the returned function runs.
        return std::function<bool()>([&asked, answer] {
            ++asked;
            return answer;
        });
    };
    DisplayTransitionGuard guard;
    // Fresh guard: a window on a workspace not shown is blocked only while paused.
    EXPECT_FALSE(guard.blocksFocusSwitch(4, state, 10, paused(false)));
    EXPECT_TRUE(guard.blocksFocusSwitch(4, state, 10, paused(true)));
    EXPECT_EQ(asked, 2);
    // Unknown, pinned-to-all and shown windows pass without asking.
    EXPECT_FALSE(guard.blocksFocusSwitch(99, state, 10, paused(true)));
    guard.displayChanged(10);
    EXPECT_FALSE(guard.blocksFocusSwitch(2, state, 11, paused(true)));
    EXPECT_FALSE(guard.blocksFocusSwitch(1, state, 11, paused(true)));
    EXPECT_EQ(asked, 2);
    // Inside the protection window, or during a topology change, without asking.
    EXPECT_TRUE(guard.blocksFocusSwitch(4, state, 11, paused(false)));
    // Protection ends at 10 + 3 = 13 exactly, so the guard asks again. This is the third question
    // in the final count.
    EXPECT_FALSE(guard.blocksFocusSwitch(4, state, 13, paused(false)));
    // A frozen checkpoint marks the topology change and blocks even at 20, long after the
    // protection has run out.
    state.checkpointFrozen = true;
    EXPECT_TRUE(guard.blocksFocusSwitch(4, state, 20, paused(false)));
    EXPECT_EQ(asked, 3);
}

TEST(DisplayTransitionGuard, SpaceFollowUp) {
    OrvaneState state = guardState();
    DisplayTransitionGuard guard;
    EXPECT_FALSE(guard.needsSpaceFollowUp(state, 10));
    state.windows.at(3).setInUserFullScreen(true);
    EXPECT_FALSE(guard.needsSpaceFollowUp(state, 10));
    guard.spaceChanged(10);
    // A space change leaves the display protection at its initial minus infinity, so it does not
    // start blocking focus switches.
    EXPECT_EQ(guard.protectUntil, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(guard.needsSpaceFollowUp(state, 12.99));
    EXPECT_FALSE(guard.needsSpaceFollowUp(state, 13));
    state.windows.at(3).setInUserFullScreen(false);
    // Both conditions are needed: 11 lies within the three seconds, but no window is in user full
    // screen any more.
    EXPECT_FALSE(guard.needsSpaceFollowUp(state, 11));
}

}  // namespace
}  // namespace orvane
