/*
 * Checks the table of closed tab slots: where a closing window sat is recorded, and a new window
 * of the same app is later put back there. recordClosedSlots reads the layouts and puts new slots
 * at the front, so list order means newest first; restoreClosedSlots matches untiled windows
 * against that list, edits the layout and removes the slots it used. reduceExpectTab and
 * reduceCancelExpectedTab add and withdraw a slot flagged as expected, which takes precedence over
 * recorded ones. Recording has to happen while the trees still hold the closing windows, since
 * position and neighbour are read from them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::DeterministicIDs;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::vsplit;

// Builds a record edit for StateBuilder. The strings are captured by value because the callback
// runs after the arguments are gone, and without a title the one already in the record is kept.
std::function<void(WindowRecord&)> slotApp(std::string bundleID, std::string title = "") {
    return [bundleID, title](WindowRecord& w) {
        w.bundleID = bundleID;
        if (!title.empty()) w.title = title;
    };
}

// Makes a slot for workspace W1 on display D1, with the trailing optional fields absent. That is
// the shape recorded when the pane outlives the closed tab; tests fill in the optional fields
// where they matter.
ClosedTabSlot slot(std::string bundleID, std::string title, std::string paneID, int64_t index,
                   std::string topologyKey = "D1") {
    return ClosedTabSlot{std::move(bundleID),
                         std::move(title),
                         "W1",
                         std::move(topologyKey),
                         "D1",
                         std::move(paneID),
                         index,
                         std::nullopt,
                         std::nullopt,
                         std::nullopt,
                         std::nullopt};
}

// Adds what is needed to rebuild a pane that vanished with its last tab. The edge is the side of
// the neighbour on which the closed pane lay, and the ratio is that of the split they shared,
// stored as it stands whichever side closed. Taking the slot by value lets calls be nested around
// slot().
ClosedTabSlot withNeighbour(ClosedTabSlot s, std::string paneID, SplitEdge edge, double ratio) {
    s.neighbourPaneID = std::move(paneID);
    s.edge = edge;
    s.ratio = ratio;
    return s;
}

TEST(ClosedSlots, RecordingRemembersTheNeighbourOfALastTab) {
    // Left pane A of a horizontal split whose right side is a vertical split B over C.
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .tree("W1", "D1",
                                  hsplit("S", 0.3, leaf("A", {1}),
                                         vsplit("V", 0.6, leaf("B", {2}), leaf("C", {3}))))
                            .window(1, "W1", "D1", slotApp("a", "One"))
                            .windows("W1", "D1", {2, 3})
                            .build();
    // Pane A vanishes with window 1. Its neighbour is found on the other side of the split by
    // following first children, so V leads to B and not to C.
    OrvaneState left = state;
    StateReducer::recordClosedSlots({1}, left);
    EXPECT_EQ(left.closedTabSlots(), std::vector<ClosedTabSlot>{withNeighbour(
                                         slot("a", "One", "A", 0), "B", SplitEdge::left, 0.3)});
    // The layouts themselves are not touched.
    EXPECT_EQ(left.workspaces, state.workspaces);

    // The right pane of a horizontal split: the last leaf of the left side, following second
    // children.
    OrvaneState right = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .tree("W1", "D1",
                                  hsplit("S", 0.4, vsplit("V", 0.5, leaf("X", {4}), leaf("Y", {5})),
                                         leaf("Z", {6})))
                            .window(6, "W1", "D1", slotApp("a", "Six"))
                            .windows("W1", "D1", {4, 5})
                            .build();
    StateReducer::recordClosedSlots({6}, right);
    EXPECT_EQ(right.closedTabSlots(), std::vector<ClosedTabSlot>{withNeighbour(
                                          slot("a", "Six", "Z", 0), "Y", SplitEdge::right, 0.4)});
    // Vertical splits give top and bottom.
    OrvaneState bottom = right;
    // This state already holds the slot of window 6, so front() also shows that a newer slot goes
    // ahead of older ones. Y is the second child of V, hence its edge is bottom and its neighbour
    // X.
    StateReducer::recordClosedSlots({5}, bottom);
    EXPECT_EQ(bottom.closedTabSlots().front().edge, SplitEdge::bottom);
    EXPECT_EQ(bottom.closedTabSlots().front().neighbourPaneID, "X");
}

TEST(ClosedSlots, RecordingTabsOfOnePane) {
    StateBuilder base =
        StateBuilder()
            .display("D1")
            .workspace("W1", "One")
            .tree("W1", "D1", hsplit("S", 0.5, leaf("P", {1, 2, 3}), leaf("Q", {4, 5})))
            .window(1, "W1", "D1", slotApp("a", "One"))
            .window(2, "W1", "D1", slotApp("b", "Two"))
            .window(3, "W1", "D1", slotApp("c", "Three"))
            .window(4, "W1", "D1", slotApp("d", "Four"))
            .window(5, "W1", "D1", slotApp("e", "Five"));
    // One tab of three: its position, no neighbour.
    OrvaneState one = base.build();
    // P keeps windows 1 and 3, so the pane itself is enough to find the place again and no
    // neighbour is stored.
    StateReducer::recordClosedSlots({2}, one);
    EXPECT_EQ(one.closedTabSlots(), std::vector<ClosedTabSlot>{slot("b", "Two", "P", 1)});

    // The only two tabs of a pane closing together, different apps: both learn the neighbour.
    OrvaneState both = base.build();
    // Window 5 stood at index 1 but is recorded with 0, because window 4 closes with it and no
    // longer counts as a tab ahead of it. Id 99 has no record and adds nothing.
    StateReducer::recordClosedSlots({4, 5, 99}, both);
    EXPECT_EQ(both.closedTabSlots(),
              (std::vector<ClosedTabSlot>{
                  withNeighbour(slot("d", "Four", "Q", 0), "P", SplitEdge::right, 0.5),
                  withNeighbour(slot("e", "Five", "Q", 0), "P", SplitEdge::right, 0.5)}));

    // The same app: the lower window's slot wins, with the neighbour.
    OrvaneState same = base.window(5, "W1", "D1", slotApp("d", "Five")).build();
    // Both slots would share app, workspace and pane, and the table keeps one slot for that
    // combination. The title Four shows that window 4 supplied it.
    StateReducer::recordClosedSlots({4, 5}, same);
    EXPECT_EQ(same.closedTabSlots(), std::vector<ClosedTabSlot>{withNeighbour(
                                         slot("d", "Four", "Q", 0), "P", SplitEdge::right, 0.5)});

    // Nothing recorded for windows no tree holds: the table stays absent.
    OrvaneState none = base.window(7, "W1", "D1").build();
    StateReducer::recordClosedSlots({7}, none);
    EXPECT_FALSE(none.closedSlots);
}

TEST(ClosedSlots, RecordingEveryDisplaySetAndTheCap) {
    OrvaneState state =
        StateBuilder()
            .display("D1")
            .workspace("W1", "One")
            .tree("W1", "D1", leaf("P", {1, 2}))
            .layoutUnder("D1+D2", "W1", "D1", testing::tiledLayout(leaf("R", {1, 3})))
            .window(1, "W1", "D1", slotApp("a", "One"))
            .windows("W1", "D1", {2, 3})
            .build();
    std::vector<ClosedTabSlot> old;
    // The pane IDs differ so that these count as 40 separate slots; with equal app, workspace and
    // pane, a later recording could replace them.
    for (int i = 0; i < 40; ++i) old.push_back(slot("old", "", "O" + std::to_string(i), 0));
    state.setClosedTabSlots(old);
    StateReducer::recordClosedSlots({1}, state);
    const std::vector<ClosedTabSlot>& slots = state.closedTabSlots();
    ASSERT_EQ(slots.size(), 40u);
    // Window 1 is held by a tree under the current display set and by another under D1+D2, so one
    // closing gives two slots, the current set first. With the cap at 40 there is room for 38 old
    // slots, old[0] to old[37], and the last two drop off the end.
    EXPECT_EQ(slots[0], slot("a", "One", "P", 0, "D1"));
    EXPECT_EQ(slots[1], slot("a", "One", "R", 0, "D1+D2"));
    EXPECT_EQ(slots[2], old[0]);
    EXPECT_EQ(slots[39], old[37]);

    // A newer slot of the same app, workspace and pane replaces the older one.
    OrvaneState again = state;
    // Window 2 now has the same app as window 1 and also sits in P, so its slot replaces the first
    // one. The index is 1 because recording left window 1 in the tree. R does not hold window 2,
    // so the slot for D1+D2 stays as it was.
    again.windows.at(2).bundleID = "a";
    StateReducer::recordClosedSlots({2}, again);
    EXPECT_EQ(again.closedTabSlots()[0].index, 1);
    EXPECT_EQ(again.closedTabSlots()[1], slots[1]);
}

// W1 on D1: pane P {1, 2, 3} active index 1 beside pane Q {4}; window 10 of app "a" is new.
StateBuilder restoreBase() {
    // Window 10 has a record but no place in a tree, which makes it a candidate for restoring. Q
    // is the active pane, so a test can see when a restore moves activity elsewhere, and W2 exists
    // as a workspace that D1 does not show.
    return StateBuilder()
        .display("D1")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .tree("W1", "D1", hsplit("S", 0.5, leaf("P", {1, 2, 3}, 1), leaf("Q", {4})), "Q")
        .windows("W1", "D1", {1, 2, 3, 4})
        .window(10, "W1", "D1", slotApp("a", "Mail"));
}

TEST(ClosedSlots, RestoringIntoAnExistingPane) {
    OrvaneState state = restoreBase().build();
    // Index 7 lies past the end of P, which has three tabs, so window 10 is inserted at 3 and
    // becomes active. Window 2, shown until then at index 1, is reported as displaced.
    state.setClosedTabSlots({slot("a", "Mail", "P", 7)});
    state.windows.at(10).isFloating = true;
    StateReducer::RestoredSlots restored = StateReducer::restoreClosedSlots(state);
    EXPECT_EQ(restored.placed, std::set<uint32_t>{10});
    EXPECT_EQ(restored.displaced, std::set<uint32_t>{2});
    const DisplayLayout& layout = state.workspaces[0].layoutsByTopology.at("D1").at("D1");
    EXPECT_EQ(layout.rootPane, hsplit("S", 0.5, leaf("P", {1, 2, 3, 10}, 3), leaf("Q", {4})));
    EXPECT_EQ(layout.activePaneID, "P");
    // The last slot was used up, so the table becomes absent and does not stay behind as an empty
    // list. A window placed in a pane also stops being floating.
    EXPECT_FALSE(state.closedSlots);
    EXPECT_FALSE(state.windows.at(10).isFloating);
}

TEST(ClosedSlots, RestoringPrefersExpectedThenTitleThenNewest) {
    // The slots for app a on the current display set compete with each other. otherApp and
    // otherSet both carry the matching title Mail, yet must be passed over: one belongs to another
    // app, the other to another display set.
    ClosedTabSlot newest = slot("a", "Other", "P", 0);
    ClosedTabSlot titled = slot("a", "Mail", "Q", 0);
    ClosedTabSlot expected = slot("a", "", "P", 2);
    expected.expected = true;
    ClosedTabSlot otherApp = slot("b", "Mail", "Q", 0);
    ClosedTabSlot otherSet = slot("a", "Mail", "Q", 0, "D1+D2");
    struct Case {
        const char* name;
        std::vector<ClosedTabSlot> slots;
        std::size_t taken;  // index into slots
    } cases[] = {
        {"expected wins", {otherApp, newest, titled, expected}, 3},
        {"then the title", {otherSet, newest, titled}, 2},
        {"then the newest", {otherApp, newest, slot("a", "x", "Q", 0)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvaneState state = restoreBase().build();
        state.setClosedTabSlots(c.slots);
        EXPECT_EQ(StateReducer::restoreClosedSlots(state).placed, std::set<uint32_t>{10});
        // The remaining list proves which slot was taken. The pane alone could not do so in the
        // first case, where newest and expected both name P. It also shows that the slots not
        // taken keep their order.
        std::vector<ClosedTabSlot> rest = c.slots;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(c.taken));
        EXPECT_EQ(state.closedTabSlots(), rest);
        const PaneNode& tree = *state.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane;
        EXPECT_EQ(StateReducer::findPaneID(10, tree), c.slots[c.taken].paneID);
    }
}

TEST(ClosedSlots, RestoringRebuildsAGonePaneBesideItsNeighbour) {
    // Makes the ID of the newly created split predictable, so the whole tree can be compared.
    DeterministicIDs ids;
    OrvaneState state = restoreBase().build();
    // Q stays as first child with its share of 0.7 and the rebuilt pane goes below it. The pane
    // gets its old ID GONE back, so other slots that name it could find it again. No shown tab was
    // covered, hence nothing is displaced.
    state.setClosedTabSlots(
        {withNeighbour(slot("a", "Mail", "GONE", 0), "Q", SplitEdge::bottom, 0.7)});
    StateReducer::RestoredSlots restored = StateReducer::restoreClosedSlots(state);
    EXPECT_EQ(restored.placed, std::set<uint32_t>{10});
    EXPECT_TRUE(restored.displaced.empty());
    const DisplayLayout& layout = state.workspaces[0].layoutsByTopology.at("D1").at("D1");
    EXPECT_EQ(layout.rootPane,
              hsplit("S", 0.5, leaf("P", {1, 2, 3}, 1),
                     vsplit(DeterministicIDs::uuid(1), 0.7, leaf("Q", {4}), leaf("GONE", {10}))));
    EXPECT_EQ(layout.activePaneID, "GONE");

    // Neighbour gone too: not placed, the slot stays.
    OrvaneState lost = restoreBase().build();
    lost.setClosedTabSlots(
        {withNeighbour(slot("a", "Mail", "GONE", 0), "ALSO-GONE", SplitEdge::left, 0.7)});
    // Compared as a whole to show that a failed restore changes neither layouts, records nor
    // slots.
    const OrvaneState before = lost;
    EXPECT_EQ(StateReducer::restoreClosedSlots(lost), StateReducer::RestoredSlots{});
    EXPECT_EQ(lost, before);
}

TEST(ClosedSlots, RestoringPassesOverWindowsThatAreNotCandidates) {
    struct Case {
        const char* name;
        std::function<void(OrvaneState&)> edit;
    } cases[] = {
        {"minimised", [](OrvaneState& s) { s.windows.at(10).setMinimized(true); }},
        {"pinned to all workspaces",
         [](OrvaneState& s) { s.windows.at(10).pinnedAllWorkspaces = true; }},
        {"transient", [](OrvaneState& s) { s.windows.at(10).kind = WindowKind::transient; }},
        {"unclassified", [](OrvaneState& s) { s.windows.at(10).kind.reset(); }},
        {"on a workspace not shown", [](OrvaneState& s) { s.windows.at(10).workspaceID = "W2"; }},
        {"already tiled",
         [](OrvaneState& s) {
             // Window 10 already sits in Q, and placing it in P as well would put it in two panes.
             s.workspaces[0].layoutsByTopology["D1"]["D1"].rootPane =
                 hsplit("S", 0.5, leaf("P", {1, 2, 3}, 1), leaf("Q", {4, 10}));
         }},
        {"the slot's display set is not connected",
         [](OrvaneState& s) { s.closedSlots->front().topologyKey = "D9"; }},
        {"the slot's display shows a floating layout",
         [](OrvaneState& s) {
             s.workspaces[0].layoutsByTopology["D1"]["D1"].mode = DisplayMode::floating;
         }},
        {"the slot's display shows nothing",
         [](OrvaneState& s) { s.closedSlots->front().displayUUID = "D9"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvaneState state = restoreBase().build();
        state.setClosedTabSlots({slot("a", "Mail", "P", 0)});
        // The slot would fit window 10 if left alone, so the one edit is what prevents the
        // restore. It runs after the slot is set because some cases change the slot itself, and
        // before the copy so that the comparison covers the restore alone.
        c.edit(state);
        const OrvaneState before = state;
        EXPECT_EQ(StateReducer::restoreClosedSlots(state), StateReducer::RestoredSlots{});
        EXPECT_EQ(state, before);
    }
}

TEST(ClosedSlots, RestoringIntoTheFloatingContainer) {
    DisplayLayout layout = testing::tiledLayout(leaf("P", {1}));
    // The container shows window 6 and is put away while P is centred. Placing window 10 at index
    // 1 gives {5, 10, 6} with window 10 active, so window 6 is displaced. Both the centring and
    // the put-away flag must be cleared, otherwise the restored tab would not come into view.
    layout.floatingPane = leaf("floating-F", {5, 6}, 1);
    layout.centeredPaneID = "P";
    layout.setFloatingPutAway(true);
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .layout("W1", "D1", layout)
                            .windows("W1", "D1", {1, 5, 6})
                            .window(10, "W1", "D1", slotApp("a"))
                            .build();
    ClosedTabSlot expected = slot("a", "", "floating-F", 1);
    expected.expected = true;
    state.setClosedTabSlots({expected});
    StateReducer::RestoredSlots restored = StateReducer::restoreClosedSlots(state);
    EXPECT_EQ(restored.placed, std::set<uint32_t>{10});
    EXPECT_EQ(restored.displaced, std::set<uint32_t>{6});
    const DisplayLayout& after = state.workspaces[0].layoutsByTopology.at("D1").at("D1");
    EXPECT_EQ(after.floatingPane, leaf("floating-F", {5, 10, 6}, 1));
    EXPECT_FALSE(after.centeredPaneID);
    EXPECT_FALSE(after.floatingAway);
    EXPECT_EQ(after.rootPane, leaf("P", {1}));
}

TEST(ClosedSlots, TwoNewWindowsTakeTwoSlotsAndDoNotDisplaceEachOther) {
    OrvaneState state = restoreBase().window(11, "W1", "D1", slotApp("a", "Mail")).build();
    // Window 10 goes first and gives {1, 10, 2, 3}; window 11 then takes index 1 as well and
    // pushes it along to {1, 11, 10, 2, 3}. Window 11 covers window 10, but a window placed in the
    // same run does not count as displaced, so window 2 is the sole one reported.
    state.setClosedTabSlots({slot("a", "Mail", "P", 1), slot("a", "Mail", "P", 1)});
    StateReducer::RestoredSlots restored = StateReducer::restoreClosedSlots(state);
    EXPECT_EQ(restored.placed, (std::set<uint32_t>{10, 11}));
    EXPECT_EQ(restored.displaced, std::set<uint32_t>{2});
    EXPECT_EQ(state.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane,
              hsplit("S", 0.5, leaf("P", {1, 11, 10, 2, 3}, 1), leaf("Q", {4})));
}

TEST(ClosedSlots, ExpectingATab) {
    DisplayLayout layout = testing::tiledLayout(leaf("P", {1, 2, 3}, 0));
    layout.floatingPane = leaf("floating-F", {5, 6}, 1);
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .layout("W1", "D1", layout)
                            .windows("W1", "D1", {1, 2, 3, 5, 6})
                            .window(7, "W1", "D1")
                            .window(8, "W9", "D1")
                            .build();
    ClosedTabSlot expected = slot("a", "", "P", 1);
    expected.expected = true;
    // Window 2 serves to pick the pane, not the position. The slot index follows the active tab: P
    // shows index 0, so the new tab is expected at 1, where counting from window 2 would have
    // given 2.
    auto result = StateReducer::reduceExpectTab(state, {"a", 2});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->effects.empty());
    EXPECT_EQ(result->state.closedTabSlots(), std::vector<ClosedTabSlot>{expected});

    // Again for the same app, now beside the container's active tab: only the newer stays,
    // ahead of the other slots.
    ClosedTabSlot closed = slot("a", "Mail", "P", 0);
    OrvaneState again = result->state;
    again.setClosedTabSlots({expected, closed});
    // Window 5 lies in the container, whose active index is 1, so the expected index is 2. The
    // recorded slot has the same app but is not an expected one, so it is kept.
    again = StateReducer::reduceExpectTab(again, {"a", 5})->state;
    ClosedTabSlot inContainer = slot("a", "", "floating-F", 2);
    inContainer.expected = true;
    EXPECT_EQ(again.closedTabSlots(), (std::vector<ClosedTabSlot>{inContainer, closed}));

    // An active index from outside that would overflow when counted on by one.
    OrvaneState huge = state;
    huge.workspaces[0].layoutsByTopology.at("D1").at("D1").rootPane =
        leaf("P", {1, 2, 3}, std::numeric_limits<int64_t>::max());
    // The result is held to the number of tabs, 3, which is the position just after the last one.
    EXPECT_EQ(StateReducer::reduceExpectTab(huge, {"a", 2})->state.closedTabSlots().front().index,
              3);

    // A full list grows to 41 until the next recording.
    std::vector<ClosedTabSlot> full(40, closed);
    OrvaneState crowded = state;
    crowded.setClosedTabSlots(full);
    EXPECT_EQ(StateReducer::reduceExpectTab(crowded, {"a", 2})->state.closedTabSlots().size(), 41u);

    // A window without a record, without a workspace, or in no pane.
    for (uint32_t target : {99u, 8u, 7u}) {
        // Window 99 has no record, window 8 names the workspace W9 that was never added, and
        // window 7 is in no tree. The three cases give the same error, carrying the requested id.
        auto failed = StateReducer::reduceExpectTab(state, {"a", target});
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), StateError{stateErrors::WindowNotFound{target}});
    }
}

TEST(ClosedSlots, CancellingAnExpectedTab) {
    ClosedTabSlot expected = slot("a", "", "P", 1);
    expected.expected = true;
    ClosedTabSlot closed = slot("a", "Mail", "P", 0);
    OrvaneState state = restoreBase().build();
    // Both slots belong to app a, so the app alone must not decide: cancelling takes the expected
    // slot and leaves the recorded one.
    state.setClosedTabSlots({expected, closed});
    auto result = StateReducer::reduceCancelExpectedTab(state, {"a"});
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->effects.empty());
    EXPECT_EQ(result->state.closedTabSlots(), std::vector<ClosedTabSlot>{closed});
    // Nothing to cancel: unchanged, an absent table stays absent.
    EXPECT_EQ(StateReducer::reduceCancelExpectedTab(result->state, {"a"})->state, result->state);
    OrvaneState none = restoreBase().build();
    EXPECT_EQ(StateReducer::reduceCancelExpectedTab(none, {"a"})->state, none);
    // Removing the sole slot makes the table absent again, the same form as before anything was
    // expected.
    OrvaneState onlyExpected = none;
    onlyExpected.setClosedTabSlots({expected});
    EXPECT_FALSE(StateReducer::reduceCancelExpectedTab(onlyExpected, {"a"})->state.closedSlots);
}

}  // namespace
}  // namespace orvane
