/*
 * Loads saved snapshots onto a live state and checks the trees, records and effects that come out.
 * Saved slots are matched to live windows, the saved trees are rewritten to the live numbers, and
 * panes left without windows collapse. Many tests keep two states apart: one the snapshot is made
 * from and one it is loaded onto. Effects are compared as one line of text, so their order counts
 * as much as their content. applySavedSnapshot returns a Reduction directly, so there is no failed
 * result to test for.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::describe;
using testing::hsplit;
using testing::layoutOf;
using testing::leaf;
using testing::settled;
using testing::StateBuilder;
using testing::tiledLayout;
using testing::vsplit;

/// A slot of the app's window of that title, at the frame on the display and workspace.
SavedWindowSlot slot(std::optional<uint32_t> windowID, std::string title, std::string workspaceID,
                     std::string displayUUID = "D1", Rect frame = Rect{100, 100, 400, 300},
                     std::string bundleID = "com.example.app") {
    // The fields are filled by position, so windowID, the first parameter, goes last. Left absent,
    // it makes a slot that carries no saved number.
    return SavedWindowSlot{
        WindowFingerprint{std::move(bundleID), std::nullopt, std::move(title), 0},
        std::move(displayUUID),
        std::move(workspaceID),
        frame,
        false,
        std::nullopt,
        std::nullopt,
        windowID};
}

/// What saving the state a moment ago would have kept: everything, one slot per window.
SavedWorkspaceSnapshot captured(const OrvaneState& state, bool launchMissingApps = false) {
    return SavedWorkspaceSnapshot::capturing(state, "Desk", Date{}, launchMissingApps);
}

/// A snapshot of the state's own workspaces with other slots.
SavedWorkspaceSnapshot withSlots(const OrvaneState& saved, std::vector<SavedWindowSlot> slots,
                                 bool launchMissingApps = false) {
    // The workspaces, the active one and the frozen displays come from the saved state, but the
    // slots are passed separately. The trees can therefore name windows that no slot describes.
    return SavedWorkspaceSnapshot::make("Desk", Date{}, launchMissingApps, saved.workspaces,
                                        saved.activeWorkspaceID, saved.pinnedDisplayUUIDs,
                                        std::move(slots));
}

/// The tiled tree a workspace's layout of D1 has after the load, when it has one.
std::optional<PaneNode> treeOf(const Reduction& loaded, const std::string& workspaceID) {
    // Returns a copy, so the tree can be read from a reduction that exists only within the calling
    // expression.
    return layoutOf(loaded.state, workspaceID, "D1").rootPane;
}

OrvaneState savedTwoWorkspaces() {
    // Pane B shows its second tab, window 3, so window 2 is a background tab. W2 is hidden behind
    // W1.
    return settled(StateBuilder()
                       .display("D1")
                       .workspace("W1", "One")
                       .workspace("W2", "Two")
                       .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1}), leaf("B", {2, 3}, 1)))
                       .tree("W2", "D1", leaf("C", {4}))
                       .windows("W1", "D1", {1, 2, 3})
                       .windows("W2", "D1", {4})
                       .build());
}

TEST(SavedLayouts, LoadingWhatWasJustSavedChangesNothing) {
    const OrvaneState state = savedTwoWorkspaces();
    // The same state serves as the snapshot's source and as the live state, so each slot finds its
    // own window.
    const Reduction loaded = StateReducer::applySavedSnapshot(captured(state, true), state);
    EXPECT_EQ(loaded.state, state);
    // The state stays equal, but the effects still put the screen in order: 1 and 3 are shown and
    // placed, 4 is parked with hidden W2, and 2 as the background tab of B. The bar entry B:1/2
    // means index 1 of two tabs.
    EXPECT_EQ(describe(loaded.effects),
              "unpark[1,3] park[4] frame3(509,59,487,737) frame1(0,25,495,775) park[2] bars[B:1/2] "
              "checkpoint");
}

TEST(SavedLayouts, RenumberedWindowsTakeTheirSlotsAndEmptiedPanesCollapse) {
    // Pane C is the active, zoomed and centred one, and it holds only window 4, which will not
    // come back. B shows index 1, window 3.
    DisplayLayout saved = tiledLayout(
        hsplit("S", 0.5, leaf("A", {1}), vsplit("T", 0.5, leaf("B", {2, 3}, 1), leaf("C", {4}))),
        "C");
    saved.zoomedPaneID = "C";
    saved.centeredPaneID = "C";
    const OrvaneState before =
        StateBuilder().display("D1").workspace("W1", "One").layout("W1", "D1", saved).build();
    // After a relaunch: windows 1 to 3 came back as 11 to 13, window 4 did not.
    const OrvaneState state =
        StateBuilder()
            .display("D1")
            .workspace("W1", "One")
            .tree("W1", "D1", leaf("X", {11, 12, 13}))
            .windows("W1", "D1", {11, 12, 13})
            .window(11, "W1", "D1", [](WindowRecord& w) { w.title = "Window 1"; })
            .window(12, "W1", "D1", [](WindowRecord& w) { w.title = "Window 2"; })
            .window(13, "W1", "D1", [](WindowRecord& w) { w.title = "Window 3"; })
            .build();
    // None of the saved numbers is live, so the slots can be filled only by app and title: slot 1
    // takes window 11, slot 2 takes 12 and slot 3 takes 13. Slot 4 finds nothing.
    const Reduction loaded = StateReducer::applySavedSnapshot(
        withSlots(before, {slot(1, "Window 1", "W1"), slot(2, "Window 2", "W1"),
                           slot(3, "Window 3", "W1"), slot(4, "Window 4", "W1")}),
        state);
    const DisplayLayout& layout = layoutOf(loaded.state, "W1", "D1");
    // C is empty and goes, and split T, left with one child, gives way to B. B still shows index
    // 1, now window 13 in the place of 3.
    EXPECT_EQ(layout.rootPane, hsplit("S", 0.5, leaf("A", {11}), leaf("B", {12, 13}, 1)));
    // The active pane moves from the vanished C to A, while zoom and centring are dropped, not
    // passed on to another pane.
    EXPECT_EQ(layout.activePaneID, "A");
    EXPECT_EQ(layout.zoomedPaneID, std::nullopt);
    EXPECT_EQ(layout.centeredPaneID, std::nullopt);
}

TEST(SavedLayouts, SavedNumbersStandForThemselvesOnlyWhenNoSlotCarriesANumber) {
    OrvaneState before = StateBuilder()
                             .display("D1")
                             .workspace("W1", "One")
                             .tree("W1", "D1", leaf("A", {5, 6, 7}))
                             .build();
    // Window 7 also gets a remembered frame, to show that the frames are filtered by the same rule
    // as the trees.
    before.workspaces[0].layoutsByTopology.begin()->second.at("D1").floatingFrames = {
        {7, Rect{1, 2, 300, 400}}};
    // Windows 5 and 7 are live, of another app than the one saved.
    const OrvaneState state =
        StateBuilder().display("D1").workspace("W1", "One").windows("W1", "D1", {5, 7}).build();
    const std::string oldApp = "com.example.old";

    // Without saved numbers the live ones that the trees name stay.
    const Reduction unnumberedLoad = StateReducer::applySavedSnapshot(withSlots(before, {}), state);
    // Window 6 is not live and drops out; 5 and 7 keep their numbers although no slot vouches for
    // them.
    EXPECT_EQ(treeOf(unnumberedLoad, "W1"), leaf("A", {5, 7}));
    EXPECT_EQ(layoutOf(unnumberedLoad.state, "W1", "D1").floatingFrames.size(), 1u);
    // A slot without a number leaves that rule in force, even though its app has no live window to
    // fill it.
    const SavedWindowSlot unnumbered = slot(std::nullopt, "Window 5", "W1", "D1", Rect{}, oldApp);
    EXPECT_EQ(
        treeOf(StateReducer::applySavedSnapshot(withSlots(before, {unnumbered}), state), "W1"),
        leaf("A", {5, 7}));

    // Numbered slots that nothing filled: the reused numbers belong to unrelated windows.
    const Reduction loaded =
        StateReducer::applySavedSnapshot(withSlots(before,
                                                   {slot(5, "Mail", "W1", "D1", Rect{}, oldApp),
                                                    slot(6, "Mail", "W1", "D1", Rect{}, oldApp)},
                                                   true),
                                         state);
    // One numbered slot changes the rule for the whole snapshot: a saved number now counts only
    // through a slot that was filled. Window 7 is dropped too, though no slot mentions it. The
    // tree is then empty, and its active pane and remembered frame go with it.
    EXPECT_EQ(treeOf(loaded, "W1"), std::nullopt);
    EXPECT_TRUE(layoutOf(loaded.state, "W1", "D1").floatingFrames.empty());
    EXPECT_EQ(layoutOf(loaded.state, "W1", "D1").activePaneID, std::nullopt);
    // The two unfilled slots name the same app, which is launched once.
    EXPECT_EQ(describe(loaded.effects), "launch[com.example.old] bars[] checkpoint");
}

TEST(SavedLayouts, ANumberInTwoWorkspacesUnderOneDisplaySetStaysInTheFirst) {
    // Window 2 is named three times: in A of W1 and B of W2, both under D1, and in E of W2 under
    // another display set.
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .tree("W1", "D1", leaf("A", {1, 2}))
                            .tree("W2", "D1", hsplit("S", 0.5, leaf("B", {2}), leaf("C", {3})))
                            .layoutUnder("elsewhere", "W2", "D9", tiledLayout(leaf("E", {2})))
                            .windows("W1", "D1", {1, 2})
                            .windows("W2", "D1", {3})
                            .build();
    const Reduction loaded = StateReducer::applySavedSnapshot(captured(state), state);
    EXPECT_EQ(treeOf(loaded, "W1"), leaf("A", {1, 2}));
    // Pane B held only window 2, which W1 keeps as the first workspace to name it. B therefore
    // goes, and the split S gives way to C.
    EXPECT_EQ(treeOf(loaded, "W2"), leaf("C", {3}));
    // The rule applies within each display set, so the layout under the other set may still name
    // window 2.
    EXPECT_EQ(loaded.state.workspace("W2")->layoutsByTopology.at("elsewhere").at("D9").rootPane,
              leaf("E", {2}));
}

TEST(SavedLayouts, ALeafKeepsShowingItsWindowWhenItSurvives) {
    const OrvaneState before =
        StateBuilder()
            .display("D1")
            .workspace("W1", "One")
            .tree("W1", "D1",
                  hsplit("S", 0.5, leaf("A", {1, 2}, 1),
                         hsplit("T", 0.5, leaf("B", {3, 4}, 1), leaf("C", {5, 6, 7}, 2))))
            .build();
    // Windows 1, 4 and 5 are gone.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .windows("W1", "D1", {2, 3, 6, 7})
                                  .build();
    std::vector<SavedWindowSlot> slots;
    // All seven windows get numbered slots, so those of the missing 1, 4 and 5 stay unfilled and
    // their numbers leave the trees.
    for (uint32_t id = 1; id <= 7; ++id)
        slots.push_back(slot(id, "Window " + std::to_string(id), "W1"));
    // The shown index follows the window, not the position. A showed window 2 at index 1 and now
    // has it at 0; C showed 7 at index 2 and now has it at 1. B showed window 4, which is gone, so
    // it falls back to 3, the only one left.
    EXPECT_EQ(treeOf(StateReducer::applySavedSnapshot(withSlots(before, slots), state), "W1"),
              hsplit("S", 0.5, leaf("A", {2}, 0),
                     hsplit("T", 0.5, leaf("B", {3}, 0), leaf("C", {6, 7}, 1))));
}

TEST(SavedLayouts, SlotsOfAGoneDisplayAreFittedIntoTheMainOne) {
    const DisplayInfo main{"Main", "Main", Rect{0, 0, 1440, 900}, Rect{0, 25, 1440, 875}, true};
    const OrvaneState before = StateBuilder().display("Main").workspace("W1", "One").build();
    // Side is listed before Main, so taking the first display instead of the main one would give
    // the wrong answer here.
    const OrvaneState state = StateBuilder()
                                  .display(DisplayInfo{"Side", "Side", Rect{1440, 0, 800, 600},
                                                       Rect{1440, 25, 800, 575}, false})
                                  .display(main)
                                  .workspace("W1", "One")
                                  .windows("W1", "Side", {1, 2})
                                  .build();
    const SavedWorkspaceSnapshot snapshot =
        withSlots(before, {slot(1, "Window 1", "W1", "Gone", Rect{100, 100, 3000, 2000}),
                           slot(2, "Window 2", "W1", "Gone", Rect{1300, 800, 400, 300})});
    const Reduction loaded = StateReducer::applySavedSnapshot(snapshot, state);
    // The usable area of Main starts at 0,25 and ends at 1440,900. Slot 1 is larger than that and
    // shrinks to fill it. Slot 2 keeps its 400 by 300 size and is moved back inside: 1440 - 400 =
    // 1040 across and 900 - 300 = 600 down.
    EXPECT_EQ(describe(loaded.effects),
              "frame1(0,25,1440,875) frame2(1040,600,400,300) unpark[1,2] checkpoint");
    EXPECT_EQ(loaded.state.windows.at(1).displayUUID, "Main");
    EXPECT_EQ(loaded.state.windows.at(2).frame, (Rect{1040, 600, 400, 300}));

    // With no display at all a window keeps its place.
    OrvaneState dark = state;
    // The same snapshot is loaded again; now there is no area to fit a slot into, so the live
    // record keeps its own display and frame.
    dark.displays.clear();
    const Reduction kept = StateReducer::applySavedSnapshot(snapshot, dark);
    EXPECT_EQ(kept.state.windows.at(1).displayUUID, "Side");
    EXPECT_EQ(kept.state.windows.at(1).frame, dark.windows.at(1).frame);
}

TEST(SavedLayouts, WindowsOfHiddenWorkspacesAreParkedAndUntiledShownOnesPlaced) {
    DisplayLayout shown = tiledLayout(leaf("A", {1}));
    shown.floatingFrames = {{2, Rect{300, 300, 200, 200}}};
    const OrvaneState before = StateBuilder()
                                   .display("D1")
                                   .workspace("W1", "One")
                                   .workspace("W2", "Two")
                                   .layout("W1", "D1", shown)
                                   .build();
    // All five windows start on W1, so 14, 20 and 90 can reach W2 only through their slots.
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .workspace("W2", "Two")
                                  .windows("W1", "D1", {1, 2, 14, 20, 90})
                                  .build();
    // This slot belongs to hidden W2 but is pinned to all workspaces, so its window must be placed
    // and shown, not parked with the others of W2.
    SavedWindowSlot pinned = slot(20, "Window 20", "W2", "D1", Rect{50, 60, 300, 200});
    pinned.pinnedAllWorkspaces = true;
    // The slots are not in numeric order. The frames follow the slots, 20 before 2, while the
    // parked windows are listed in ascending order, 14 before 90.
    const Reduction loaded = StateReducer::applySavedSnapshot(
        withSlots(before, {slot(90, "Window 90", "W2"), slot(14, "Window 14", "W2"), pinned,
                           slot(1, "Window 1", "W1"),
                           slot(2, "Window 2", "W1", "D1", Rect{300, 300, 200, 200})}),
        state);
    // Window 1 is tiled on the shown workspace: only the layout pass places it.
    EXPECT_EQ(describe(loaded.effects),
              "unpark[1] frame20(50,60,300,200) frame2(300,300,200,200) park[14,90] unpark[2,20] "
              "frame1(0,25,1000,775) bars[] checkpoint");
    EXPECT_EQ(loaded.state.windows.at(14).workspaceID, "W2");
    // Window 2 is in no pane, so its remembered floating frame has to survive the load along with
    // its record.
    EXPECT_EQ(layoutOf(loaded.state, "W1", "D1").floatingFrames, shown.floatingFrames);
}

TEST(SavedLayouts, FrozenDisplaysAndMissingWorkspacesAreRepaired) {
    const OrvaneState before = StateBuilder()
                                   .display("D1")
                                   .display("D2")
                                   .workspace("W1", "One")
                                   .workspace("W2", "Two")
                                   .frozen("D2", "W2")
                                   .frozen("Gone", "W2")
                                   .build();
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .display("D2")
                                  .workspace("Old", "Old")
                                  .windows("Old", "D2", {3, 9})
                                  .build();
    // The captured workspaces and frozen displays are kept, but the slots are replaced by a single
    // one for window 3.
    SavedWorkspaceSnapshot snapshot = captured(before);
    snapshot.slots = {slot(3, "Window 3", "W2", "D2", Rect{1100, 100, 400, 300})};
    const Reduction loaded = StateReducer::applySavedSnapshot(snapshot, state);
    // The display "Gone" is not among the live ones, so its freeze is dropped; D2 stays frozen on
    // W2.
    EXPECT_EQ(loaded.state.pinnedDisplayUUIDs, (std::set<std::string>{"D2"}));
    EXPECT_EQ(loaded.state.frozenHomeWorkspaceIDs(),
              (std::map<std::string, std::string>{{"D2", "W2"}}));
    // Window 3 is on the workspace its frozen display shows; window 9 had no slot and its
    // workspace is gone.
    EXPECT_EQ(describe(loaded.effects), "frame3(1100,100,400,300) unpark[3] checkpoint");
    // The workspace "Old" is not in the snapshot, so window 9 would point at nothing. It is moved
    // to W1 with its frame unchanged.
    EXPECT_EQ(loaded.state.windows.at(9).workspaceID, "W1");
    EXPECT_EQ(loaded.state.windows.at(9).frame, state.windows.at(9).frame);
}

TEST(SavedLayouts, TheAppsOfUnmatchedSlotsLaunchOnceEachInOrderWhenAsked) {
    const OrvaneState state = StateBuilder().display("D1").workspace("W1", "One").build();
    // No window is live, so all three slots stay unmatched. Two of them share an app, and the
    // launch list names each app once in alphabetical order: alpha comes first although a zeta
    // slot leads.
    const std::vector<SavedWindowSlot> slots = {
        slot(1, "Draft", "W1", "D1", Rect{}, "com.example.zeta"),
        slot(2, "Plan", "W1", "D1", Rect{}, "com.example.alpha"),
        slot(3, "Sketch", "W1", "D1", Rect{}, "com.example.zeta"),
    };
    EXPECT_EQ(
        describe(StateReducer::applySavedSnapshot(withSlots(state, slots, true), state).effects),
        "launch[com.example.alpha,com.example.zeta] checkpoint");
    // With launching switched off the same slots are passed over in silence, and only the
    // checkpoint remains.
    EXPECT_EQ(
        describe(StateReducer::applySavedSnapshot(withSlots(state, slots, false), state).effects),
        "checkpoint");
}

TEST(SavedLayouts, AFrozenCheckpointGetsNoCheckpointEffect) {
    const OrvaneState state = StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "One")
                                  .tree("W1", "D1", leaf("A", {1}))
                                  .windows("W1", "D1", {1})
                                  .checkpointFrozen()
                                  .build();
    const Reduction loaded = StateReducer::applySavedSnapshot(captured(state), state);
    // The window is still shown and placed as usual; only the closing checkpoint is missing, and
    // the frozen flag outlasts the load.
    EXPECT_EQ(describe(loaded.effects), "unpark[1] frame1(0,25,1000,775) bars[]");
    EXPECT_TRUE(loaded.state.checkpointFrozen);
}

}  // namespace
}  // namespace orvane
