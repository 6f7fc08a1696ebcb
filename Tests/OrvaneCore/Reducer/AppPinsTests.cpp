/*
 * Checks pins that tie an app to a workspace. reducePinApp and reduceUnpinApp return a new state
 * with its effects or an error, and pinning can also move the app's open windows.
 * routePinnedArrivals instead changes the given state in place and appends to the given effect
 * list, sending newly arrived windows to their pinned workspace. Effects are compared as short
 * text lines, in order.
 */
#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"
#include "Reducer/StateReducer.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::leaf;
using testing::outline;
using testing::StateBuilder;
using Lines = std::vector<std::string>;

/// Main (active) and Dev, both hidden from no display; windows of com.example.app (the
/// builder's app) 1 and 2 on Main, 3 on Dev; 4 is transient, 5 pinned to all; 6 is of
/// another app.
OrvaneState pinsSample() {
    // Workspace 3 is the active one here, so windows of Main and Dev are off screen and moving
    // them parks nothing. A test that needs Main on screen sets activeWorkspaceID itself.
    return StateBuilder()
        .display("D1")
        .workspace("1", "Main")
        .workspace("2", "Dev")
        .workspace("3", "Ops")
        .active("3")
        .windows("1", "D1", {2, 1})
        .window(3, "2", "D1")
        .window(4, "1", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
        .window(5, "1", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
        .window(6, "1", "D1", [](WindowRecord& w) { w.bundleID = "com.other"; })
        .build();
}

TEST(PinApp, StoresTheWorkspaceIdentifierAndReplacesAnEarlierPin) {
    OrvaneState state = pinsSample();
    state.setAppWorkspacePins(
        {AppWorkspacePin{"com.example.app", "App", "1"}, AppWorkspacePin{"com.b", "B", "1"}});
    // DEV finds Dev whatever the letter case, and the pin stores its identifier 2, not the name.
    // The final false leaves open windows where they are, as the comparison of the windows below
    // confirms.
    auto pinned = StateReducer::reducePinApp(state, {"com.example.app", "App", "DEV", false});
    ASSERT_TRUE(pinned.ok());
    // The earlier pin is removed and the new one goes to the end, so com.b is now first.
    EXPECT_EQ(pinned->state.appWorkspacePins(),
              (std::vector<AppWorkspacePin>{{"com.b", "B", "1"}, {"com.example.app", "App", "2"}}));
    EXPECT_EQ(outline(pinned->effects), Lines{"checkpoint"});
    EXPECT_EQ(pinned->state.windows, state.windows);

    auto missing = StateReducer::reducePinApp(state, {"com.example.app", "App", "Nope", true});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(errorDescription(missing.error()), "Workspace not found: Nope");
}

TEST(PinApp, MovesTheOpenDocumentsInAscendingOrderWithOneCheckpoint) {
    OrvaneState state = pinsSample();
    // The sample adds these windows as 2, 1; the move must still take them as 1, 2, because that
    // order becomes the tab order in Dev's pane.
    auto pinned = StateReducer::reducePinApp(state, {"com.example.app", "App", "Dev", true});
    ASSERT_TRUE(pinned.ok());
    const auto& windows = pinned->state.windows;
    EXPECT_EQ(windows.at(1).workspaceID, "2");
    EXPECT_EQ(windows.at(2).workspaceID, "2");
    EXPECT_EQ(windows.at(4).workspaceID, "1");  // transient
    EXPECT_EQ(windows.at(5).workspaceID, "1");  // pinned to all workspaces
    EXPECT_EQ(windows.at(6).workspaceID, "1");  // another app
    // Both join Dev's new pane in that order; neither workspace is on screen.
    const DisplayLayout& dev = pinned->state.workspace("2")->layoutsByTopology.at("D1").at("D1");
    EXPECT_EQ(PaneLayoutEngine::allWindowIDs(*dev.rootPane), (std::vector<uint32_t>{1, 2}));
    // One checkpoint for the whole step, although two windows moved.
    EXPECT_EQ(outline(pinned->effects), Lines{"checkpoint"});

    // The reducer left its input untouched, so this repeats the same pin and move. A frozen
    // checkpoint drops the one effect there was.
    state.checkpointFrozen = true;
    EXPECT_TRUE(StateReducer::reducePinApp(state, {"com.example.app", "App", "Dev", true})
                    ->effects.empty());
}

TEST(PinApp, MovingWindowsOffTheScreenCarriesTheMovesEffects) {
    OrvaneState state = pinsSample();
    // With Main active, windows 1 and 2 leave the screen when they go to Dev. Their parking must
    // come before the single closing checkpoint.
    state.activeWorkspaceID = "1";
    auto pinned = StateReducer::reducePinApp(state, {"com.example.app", "App", "Dev", true});
    ASSERT_TRUE(pinned.ok());
    EXPECT_EQ(outline(pinned->effects), (Lines{"park[1]", "park[2]", "checkpoint"}));
}

TEST(UnpinApp, RemovesThePinAndTheTableWithTheLastPin) {
    OrvaneState state = pinsSample();
    state.setAppWorkspacePins({AppWorkspacePin{"com.example.app", "App", "2"}});
    auto unpinned = StateReducer::reduceUnpinApp(state, {"com.example.app"});
    ASSERT_TRUE(unpinned.ok());
    // The table becomes absent rather than empty, which keeps the key out of the saved JSON.
    EXPECT_EQ(unpinned->state.appPins, std::nullopt);
    EXPECT_EQ(encodeJSON(unpinned->state)->find("appPins"), std::string::npos);
    EXPECT_EQ(outline(unpinned->effects), Lines{"checkpoint"});

    auto again = StateReducer::reduceUnpinApp(unpinned->state, {"com.example.app"});
    ASSERT_TRUE(again.ok());
    // Nothing was removed, so there is nothing to save; removing a pin that isn't there counts as
    // success.
    EXPECT_TRUE(again->effects.empty());
    // Identity is exact: another letter case is another app.
    EXPECT_TRUE(StateReducer::reduceUnpinApp(state, {"COM.EXAMPLE.APP"})->effects.empty());
}

TEST(RoutePinnedArrivals, MovesArrivalsToThePinnedWorkspaceFirstPinWinning) {
    OrvaneState state = pinsSample();
    // Two pins for one app, to workspaces 2 and 1. Window 1 is already on 1, so the result shows
    // that the first pin decides.
    state.appPins = std::vector<AppWorkspacePin>{{"com.example.app", "App", "2"},
                                                 {"com.example.app", "App", "1"}};
    std::vector<SideEffect> effects;
    // Window 1 alone moves: 3 is already on workspace 2, 4 is transient, 5 is pinned to all
    // workspaces, 6 is of an app without a pin, and 9 isn't in the state.
    StateReducer::routePinnedArrivals({1, 3, 4, 5, 6, 9}, state, effects);
    EXPECT_EQ(outline(effects), Lines{"routed1->2"});
    EXPECT_EQ(state.windows.at(1).workspaceID, "2");
}

TEST(RoutePinnedArrivals, LeavesAloneAppsAwaitedAsTabsAndPinsToMissingWorkspaces) {
    OrvaneState state = pinsSample();
    state.setAppWorkspacePins(
        {AppWorkspacePin{"com.example.app", "App", "2"}, AppWorkspacePin{"com.other", "O", "9"}});
    // The slot is on workspace 3, the active one, so arrivals of this app may be the awaited tab
    // and routing them away would lose it.
    ClosedTabSlot expected{"com.example.app", "", "3", "D1", "D1", "P", 0, {}, {}, {}, true};
    state.setClosedTabSlots({expected});
    const OrvaneState before = state;
    std::vector<SideEffect> effects;
    StateReducer::routePinnedArrivals({1, 2, 6}, state, effects);
    EXPECT_TRUE(effects.empty());
    // The whole state is compared, so the slot must not be used up here either. Window 6 stays put
    // for another reason: its pin names workspace 9, which doesn't exist.
    EXPECT_EQ(state, before);

    // Expected on another workspace than the active one: routed as usual.
    state.setClosedTabSlots(
        {ClosedTabSlot{"com.example.app", "", "1", "D1", "D1", "P", 0, {}, {}, {}, true}});
    // The effect list is still empty from the first call, so these two lines come from this call,
    // in the order of the arrivals.
    StateReducer::routePinnedArrivals({1, 2}, state, effects);
    EXPECT_EQ(outline(effects), (Lines{"routed1->2", "routed2->2"}));
}

}  // namespace
}  // namespace orvane
