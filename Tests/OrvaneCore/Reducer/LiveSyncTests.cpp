/*
 * Exercises the path by which observed displays and windows are merged into the model state. Most
 * cases build a small state, derive an observation from it with observed(), alter that observation
 * and pass both to syncObserved, then compare records, trees and effects. The later cases cover a
 * changed set of displays: layouts are stored per workspace under a key made of the connected
 * display ids, such as "D1+D2", so a layout can be folded onto fewer displays and found again
 * later. Some of these call the reducer's or reconciler's helpers directly, and the last one
 * checks how the frames of free windows are recorded.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "Reducer/TopologyReconciler.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::checkedReduce;

using testing::builderDisplay;
using testing::describe;
using testing::DeterministicIDs;
using testing::hsplit;
using testing::leaf;
using testing::observed;
using testing::StateBuilder;
using testing::tiledLayout;

// The lists are taken by value so that each test can edit its own copy before they are moved into
// the reducer; by default no closure is pending.
ReduceResult sync(const OrvaneState& state, std::vector<DisplayInfo> displays,
                  std::vector<WindowRecord> windows, StateReducer::PendingClosures pending = {}) {
    return StateReducer::syncObserved(state, std::move(displays), std::move(windows), pending);
}

/// Two tabs 1 (shown) and 2 in pane A, window 3 alone in pane B, all on D1.
OrvaneState twoPanes() {
    return StateBuilder()
        .display("D1")
        .workspace("W1", "Main")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {3})))
        .windows("W1", "D1", {1, 2, 3})
        .build();
}

// Window 2 was the hidden tab of pane A. When window 1 is missing from the observation, 2 has to
// be brought back from its parked position and given a frame, and the closed tab's pane is
// remembered as a slot.
TEST(LiveSync, TheShownTabClosesAndTheNextIsLaidOutWithItsSlotRemembered) {
    const OrvaneState state = twoPanes();
    auto result = sync(state, state.displays, observed(state, {1}));
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result->state.windows.contains(1));
    ASSERT_EQ(result->state.closedTabSlots().size(), 1u);
    EXPECT_EQ(result->state.closedTabSlots()[0].paneID, "A");
    const PaneNode& tree =
        *result->state.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane;
    EXPECT_EQ(tree.findLeaf("A")->asLeaf().windowIDs, (std::vector<uint32_t>{2}));
    const std::string text = describe(result->effects);
    // rfind with position 0 can match only at the start, so this is a prefix test: unparking
    // window 2 must be the first effect.
    EXPECT_EQ(text.rfind("unpark[2]", 0), 0u) << text;
    EXPECT_NE(text.find("frame2("), std::string::npos) << text;
}

TEST(LiveSync, PendingClosuresAndFrozenPassesKeepRecordAndPlace) {
    const OrvaneState state = twoPanes();
    // Window 3 is absent from the observation but listed as a pending closure, so it counts as
    // still present and the whole state stays equal.
    auto pending = sync(state, state.displays, observed(state, {3}), {3});
    ASSERT_TRUE(pending.ok());
    EXPECT_EQ(pending->state, state);
    EXPECT_TRUE(pending->effects.empty());

    // With checkpointFrozen set, neither the replaced display nor the missing window is accepted:
    // D1 stays the known display and window 3 keeps its record.
    OrvaneState frozen = state;
    frozen.checkpointFrozen = true;
    auto frozenPass = sync(frozen, {builderDisplay("D9", 0)}, observed(frozen, {3}));
    ASSERT_TRUE(frozenPass.ok());
    EXPECT_TRUE(frozenPass->effects.empty()) << describe(frozenPass->effects);
    EXPECT_TRUE(frozenPass->state.windows.contains(3));
    EXPECT_EQ(frozenPass->state.displays, state.displays);

    // The same missing window, now neither pending nor in a frozen pass, really closes. Pane B is
    // left empty and disappears, so the split collapses into pane A alone.
    auto closed = sync(state, state.displays, observed(state, {3}));
    ASSERT_TRUE(closed.ok());
    EXPECT_FALSE(closed->state.windows.contains(3));
    const PaneNode& tree =
        *closed->state.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane;
    EXPECT_EQ(tree, leaf("A", {1, 2}));
}

TEST(LiveSync, AnObservationWithNothingInItIsNoObservation) {
    const OrvaneState state = twoPanes();
    // Both lists are empty, so the three windows of the model are not taken as closed; compare the
    // second call, where the displays alone make it a real observation.
    auto result = sync(state, {}, {});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state, state);
    EXPECT_TRUE(result->effects.empty());
    // Displays without windows are still an observation: every window closed.
    auto empty = sync(state, state.displays, {});
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->state.windows.empty());
}

TEST(LiveSync, GeometryChangesAboveHalfAPointRelayout) {
    const OrvaneState state = twoPanes();
    for (const auto& [delta, relayout] :
         std::vector<std::pair<double, bool>>{{0.5, false}, {0.6, true}}) {
        for (int field = 0; field < 4; ++field) {
            // A fresh copy per round keeps the deltas from adding up, so each round changes
            // exactly one of x, y, width and height. The conditional expression yields a
            // reference, which lets += write to the chosen field.
            std::vector<DisplayInfo> displays = state.displays;
            Rect& frame = displays[0].visibleFrame;
            (field == 0   ? frame.x
             : field == 1 ? frame.y
             : field == 2 ? frame.width
                          : frame.height) += delta;
            // The predicate and the full sync must agree: a change of 0.5 still counts as the same
            // geometry, 0.6 does not.
            EXPECT_EQ(StateReducer::sameGeometry(state.displays, displays), !relayout)
                << delta << " " << field;
            auto result = sync(state, displays, observed(state));
            ASSERT_TRUE(result.ok());
            // The new display values are stored even when the change is too small to cause a
            // relayout.
            EXPECT_EQ(result->state.displays, displays);
            EXPECT_EQ(!result->effects.empty(), relayout)
                << delta << " " << field << describe(result->effects);
        }
    }
    // Lists of different length do not have the same geometry.
    EXPECT_FALSE(StateReducer::sameGeometry(state.displays, {}));
}

TEST(LiveSync, SettlesWithinThreePointsOfTheDesiredFrame) {
    const OrvaneState state = twoPanes();
    // Laying out first gives window 3 the frame that the tree asks for, which is what the observed
    // frame is measured against below.
    auto laidOut = checkedReduce(state, commands::RetileActiveDisplay{});
    ASSERT_TRUE(laidOut.ok());
    const Rect desired = laidOut->state.windows.at(3).frame;
    for (const auto& [offset, settles] :
         std::vector<std::pair<double, bool>>{{3.0, true}, {3.5, false}}) {
        std::vector<WindowRecord> windows = observed(laidOut->state);
        WindowRecord& three = windows[2];
        // All four values are shifted by the same amount. The limit is inclusive: a shift of 3.0
        // still counts as settled, 3.5 does not.
        three.frame = Rect{desired.x + offset, desired.y + offset, desired.width + offset,
                           desired.height + offset};
        auto result = sync(laidOut->state, laidOut->state.displays, windows);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->state.windows.at(3).hasSettledInContainer(), settles) << offset;
        EXPECT_EQ(result->state.windows.at(3).frame, desired)
            << "a tiled window keeps its model frame";
    }
}

// The display is in floating mode and has no tree, so window 5 is free and its observed frame may
// replace the model's.
TEST(LiveSync, AFreeWindowsMovedFrameIsTakenButAParkedOneNever) {
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "Main")
                                  .layout("W1", "D1",
                                          [] {
                                              DisplayLayout layout;
                                              layout.mode = DisplayMode::floating;
                                              return layout;
                                          }())
                                  .windows("W1", "D1", {5})
                                  .build();
    std::vector<WindowRecord> windows = observed(state);
    windows[0].frame = Rect{200, 150, 400, 300};
    auto moved = sync(state, state.displays, windows);
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(moved->state.windows.at(5).frame, (Rect{200, 150, 400, 300}));
    // The frame is written in two places, the window's record and the layout's floatingFrames, and
    // both must agree.
    EXPECT_EQ(moved->state.workspaces[0].layoutsByTopology.at("D1").at("D1").floatingFrames.at(5),
              (Rect{200, 150, 400, 300}));

    windows[0].frame = Rect{998, 799, 400, 300};  // two points or less on screen
    // The visible area ends at x 1000 and y 800, so a window at (998, 799) shows 2 by 1 points and
    // counts as parked. This sync starts again from the original state, so the expected frame is
    // the original one, not the moved one.
    auto parked = sync(state, state.displays, windows);
    ASSERT_TRUE(parked.ok());
    EXPECT_EQ(parked->state.windows.at(5).frame, state.windows.at(5).frame);
}

// The model has window 2 minimised and the observation does not. That transition makes it the
// shown tab of pane A, index 1, although window 1 was shown before and is still there.
TEST(LiveSync, AMinimisedTabThatComesBackIsShownAgain) {
    OrvaneState state = twoPanes();
    state.windows.at(2).setMinimized(true);
    std::vector<WindowRecord> windows = observed(state);
    windows[1].setMinimized(false);
    auto result = sync(state, state.displays, windows);
    ASSERT_TRUE(result.ok());
    const PaneNode& tree =
        *result->state.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane;
    EXPECT_EQ(tree.findLeaf("A")->asLeaf().activeIndex, 1);
    EXPECT_FALSE(result->state.windows.at(2).isMinimized());
}

TEST(LiveSync, ANativeTabTakesItsPredecessorsPlace) {
    const OrvaneState state = twoPanes();
    std::vector<WindowRecord> windows = observed(state, {3});
    // The successor copies window 3's record, but with a new id, a frame unlike the pane's, and a
    // link to its predecessor. Window 3 itself is left out of the observation, so the link is what
    // tells a replacement from a close plus an unrelated new window.
    WindowRecord successor = state.windows.at(3);
    successor.id = 30;
    successor.frame = Rect{1, 1, 10, 10};
    successor.nativeTabPredecessor = 3;
    windows.push_back(successor);
    auto result = sync(state, state.displays, windows);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result->state.windows.contains(3));
    // The link is used up by the replacement and must not stay in the stored record.
    EXPECT_FALSE(result->state.windows.at(30).nativeTabPredecessor);
    const PaneNode& tree =
        *result->state.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane;
    EXPECT_EQ(tree.findLeaf("B")->asLeaf().windowIDs, (std::vector<uint32_t>{30}));
    // Unlike an ordinary close, a replacement leaves no closed slot behind, because the place in
    // pane B is taken over by window 30.
    EXPECT_TRUE(result->state.closedTabSlots().empty());
}

// Windows 7 and 12 have records on D1 but no place in its tree. They are appended to pane A after
// 3, the last one becomes the shown tab (index 2), and the other two are parked.
TEST(LiveSync, UntrackedDocumentsBecomeTabsOfTheActivePane) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "Main")
                            .tree("W1", "D1", leaf("A", {3}))
                            .windows("W1", "D1", {3, 7, 12})
                            .build();
    // The helper changes the state in place and adds its effects to this list, which starts empty.
    StateReducer::Effects none;
    StateReducer::absorbUntrackedWindowsOnTiledDisplays(state, none);
    const PaneNode& tree = *state.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane;
    EXPECT_EQ(tree, leaf("A", {3, 7, 12}, 2));
    ASSERT_FALSE(none.empty());
    EXPECT_EQ(describe(none.back()), "park[3,7]");
}

/// D1 (1000 wide) with pane A, and a larger D2 (2000 wide) with pane B.
OrvaneState twoDisplays() {
    // The full and the visible width are raised together, making D2 the larger display; the fold
    // order in the unplug test depends on that.
    DisplayInfo big = builderDisplay("D2", 1);
    big.frame.width = 2000;
    big.visibleFrame.width = 2000;
    return StateBuilder()
        .display("D1")
        .display(big)
        .workspace("W1", "Main")
        .tree("W1", "D1", leaf("A", {1}))
        .tree("W1", "D2", leaf("B", {2, 3}))
        .windows("W1", "D1", {1})
        .windows("W1", "D2", {2, 3})
        .build();
}

TEST(TopologyChange, UnplugFoldsAndReplugReusesTheStoredLayouts) {
    DeterministicIDs ids;
    const OrvaneState state = twoDisplays();
    const std::vector<DisplayInfo> laptop{state.displays[0]};
    // All three windows are still observed and only D2 is gone, so nothing may be closed here;
    // window 2 and window 3 have to move to D1.
    auto unplugged = sync(state, laptop, observed(state));
    ASSERT_TRUE(unplugged.ok());
    ASSERT_GE(unplugged->effects.size(), 2u);
    // The archive effect carries the state from before the change, with both displays and their
    // trees, and comes first; the checkpoint request comes last.
    EXPECT_EQ(unplugged->effects.front(),
              SideEffect(effects::ArchiveLayouts{state, "before display change"}));
    EXPECT_EQ(unplugged->effects.back(), SideEffect(effects::PersistCheckpoint{}));
    EXPECT_FALSE(unplugged->state.checkpointFrozen);
    EXPECT_EQ(unplugged->state.displays, laptop);
    // D2's tree (the larger display) comes first, in one column on a 1000-wide display.
    const DisplayLayout& folded =
        unplugged->state.workspaces[0].layoutsByTopology.at("D1").at("D1");
    ASSERT_TRUE(folded.rootPane && folded.rootPane->isLeaf());
    EXPECT_EQ(folded.rootPane->asLeaf().windowIDs, (std::vector<uint32_t>{2, 3, 1}));
    for (uint32_t id : {1u, 2u, 3u}) EXPECT_EQ(unplugged->state.windows.at(id).displayUUID, "D1");

    // The second sync starts from the folded state, where every record names D1. The layouts under
    // "D1+D2" were kept through the unplug, so the original trees return and window 2 is assigned
    // to D2 again.
    auto replugged = sync(unplugged->state, state.displays, observed(unplugged->state));
    ASSERT_TRUE(replugged.ok());
    const DisplayLayouts& back = replugged->state.workspaces[0].layoutsByTopology.at("D1+D2");
    EXPECT_EQ(*back.at("D1").rootPane, leaf("A", {1}));
    EXPECT_EQ(*back.at("D2").rootPane, leaf("B", {2, 3}));
    EXPECT_EQ(replugged->state.windows.at(2).displayUUID, "D2");
}

TEST(TopologyChange, StoredLayoutsSharingFewerThanHalfAreFoldedAgain) {
    TopologyReconciler::Windows windows;
    for (uint32_t id : {1u, 2u, 3u, 4u})
        windows[id] = WindowRecord::make(id, 1, "b", "a", "t", std::nullopt, Rect{}, "D1", "W1",
                                         false, false, WindowKind::document, std::nullopt);
    const DisplayLayouts previous{{"D1", tiledLayout(leaf("A", {1, 2, 3, 4}))}};
    const auto stored = [](std::vector<uint32_t> held) {
        return DisplayLayouts{{"D1", tiledLayout(leaf("P", held))}};
    };
    // The previous layout holds four windows. A stored layout with 1 and 2 shares two of four,
    // exactly half, and is still used; one with only window 1 shares a quarter and is not.
    EXPECT_TRUE(TopologyReconciler::stillDescribes(stored({1, 2}), previous, windows));
    EXPECT_FALSE(TopologyReconciler::stillDescribes(stored({1}), previous, windows));
    // Now window 1 floats, 2 is transient, and 3 and 4 have no record, so no window is left to
    // compare. An empty stored layout then passes instead of failing on a share of nothing.
    windows[1].isFloating = true;
    windows[2].kind = WindowKind::transient;
    windows.erase(3);
    windows.erase(4);
    EXPECT_TRUE(TopologyReconciler::stillDescribes(stored({}), previous, windows));
}

// Windows 1, 2 and 3 shared pane X, but the stored pane P holds only 9 and 2. Since 2 is in P, its
// former mates 1 and 3 are appended there in their old order, and the shown tab stays at index 0.
TEST(TopologyChange, AMissingWindowJoinsItsFormerTabMates) {
    TopologyReconciler::Windows windows;
    for (uint32_t id : {1u, 2u, 3u, 9u})
        windows[id] = WindowRecord::make(id, 1, "b", "a", "t", std::nullopt, Rect{}, "D1", "W1",
                                         false, false, WindowKind::document, std::nullopt);
    const DisplayLayouts previous{{"D1", tiledLayout(leaf("X", {1, 2, 3}))}};
    const DisplayLayouts stored{{"D1", tiledLayout(leaf("P", {9, 2}, 0))}};
    const DisplayLayouts result =
        TopologyReconciler::reconcile(stored, previous, windows, {builderDisplay("D1", 0)});
    EXPECT_EQ(*result.at("D1").rootPane, leaf("P", {9, 2, 1, 3}, 0));
}

TEST(TopologyChange, DuplicateDisplayUUIDsAreTakenOnce) {
    OrvaneState state = twoDisplays();
    const std::vector<DisplayInfo> twice{state.displays[0], state.displays[0]};
    // The list names D1 twice. The migration edits the state in place and must use one entry, so
    // the layouts are filed under "D1" and window 2 moves there from D2.
    const StateReducer::Effects shown = StateReducer::migrateTopology(state, twice);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(state.displays, (std::vector<DisplayInfo>{twice[0]}));
    EXPECT_TRUE(state.workspaces[0].layoutsByTopology.contains("D1"));
    EXPECT_EQ(state.windows.at(2).displayUUID, "D1");
}

TEST(TopologyChange, CompletingWithoutDisplaysKeepsTheFreeze) {
    OrvaneState state = twoPanes();
    state.checkpointFrozen = true;
    // An empty display list cannot complete the change: the state stays equal, including
    // checkpointFrozen, and no effect is issued.
    auto nothing = checkedReduce(state, commands::CompleteTopologyChange{{}});
    ASSERT_TRUE(nothing.ok());
    EXPECT_EQ(nothing->state, state);
    EXPECT_TRUE(nothing->effects.empty());
    auto done = checkedReduce(state, commands::CompleteTopologyChange{state.displays});
    ASSERT_TRUE(done.ok());
    EXPECT_FALSE(done->state.checkpointFrozen);
    // Completing with real displays archives the state as it was, with the freeze still set, even
    // though the displays did not change; the checkpoint request follows only at the end.
    EXPECT_EQ(done->effects.front(),
              SideEffect(effects::ArchiveLayouts{state, "before display change"}));
    EXPECT_EQ(done->effects.back(), SideEffect(effects::PersistCheckpoint{}));
}

TEST(FrameCapture, FreeWindowsAreRememberedAndVanishedOnesForgottenEverywhere) {
    DisplayLayout old;
    old.mode = DisplayMode::floating;
    // Window 99 has no record, so its frame must be dropped even from a layout stored for another
    // set of displays.
    old.floatingFrames = {{5, Rect{1, 2, 3, 4}}, {99, Rect{1, 1, 1, 1}}};
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .workspace("W1", "Main")
            .workspace("W2", "Other")
            .tree("W1", "D1", leaf("A", {1}))
            .layoutUnder("D1+D2", "W1", "D1", old)
            .windows("W1", "D1", {1, 5})
            .window(6, "W1", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
            .build();
    StateReducer::captureCurrentFramesIntoTopology(state);
    const DisplayLayouts& current = state.workspaces[0].layoutsByTopology.at("D1");
    // Only window 5 is captured: window 1 is held by the tree and window 6 is transient.
    EXPECT_EQ(current.at("D1").floatingFrames,
              (std::map<uint32_t, Rect>{{5, state.windows.at(5).frame}}));
    const DisplayLayout& other = state.workspaces[0].layoutsByTopology.at("D1+D2").at("D1");
    // Under the other key, window 5 keeps its old frame; the present frame is written only for the
    // connected displays.
    EXPECT_EQ(other.floatingFrames, (std::map<uint32_t, Rect>{{5, Rect{1, 2, 3, 4}}}));
    EXPECT_TRUE(state.workspaces[1].layoutsByTopology.at("D1").empty());

    // With no display connected there is no current layout to write to, so the capture must leave
    // the state unchanged.
    OrvaneState none = StateBuilder().workspace("W1", "Main").windows("W1", "D1", {5}).build();
    const OrvaneState before = none;
    StateReducer::captureCurrentFramesIntoTopology(none);
    EXPECT_EQ(none, before);
}

}  // namespace
}  // namespace orvane
