/*
 * Checks the functions that move single windows into and out of a workspace's floating container
 * and keep layouts and records in step. enterFloating takes a window out of its pane, stores that
 * pane's id as its home and makes it the container's active tab; leaveFloating uses the stored id
 * to put it back. Two further functions recompute the recorded fits and remove container tabs from
 * the tiled trees. They edit the state in place and take no effects vector, so the tests look at
 * layouts and window records.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::layoutOf;

using testing::DeterministicIDs;
using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;

// Gives the id expected for the n-th container created while a DeterministicIDs object is in use,
// counting from 1.
std::string container(uint64_t n) {
    return "floating-" + DeterministicIDs::uuid(n);
}

// A nullopt root gives a display with a container and no tiles. The pane's tabs are not removed
// from the root, so a caller can deliberately build a layout that holds a window twice.
DisplayLayout withContainer(std::optional<PaneNode> root, PaneNode pane) {
    DisplayLayout layout = tiledLayout(std::move(root));
    layout.floatingPane = std::move(pane);
    return layout;
}

TEST(FloatingContainer, EnteringMakesTheContainerAndRemembersTheHomeLeaf) {
    DeterministicIDs ids;
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .tree("W1", "D1", hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {3})))
                            .windows("W1", "D1", {1, 2, 3})
                            .build();
    // Set beforehand so that the check further down proves that entering the container clears the
    // flag.
    state.windows.at(1).isFloating = true;
    // nullopt means that no display is suggested. The return value names the display whose
    // container took the window.
    EXPECT_EQ(StateReducer::enterFloating(1, state, std::nullopt), "D1");
    const DisplayLayout& layout = layoutOf(state, "W1", "D1");
    EXPECT_EQ(layout.rootPane, hsplit("S", 0.5, leaf("A", {2}), leaf("B", {3})));
    EXPECT_EQ(layout.floatingPane, leaf(container(1), {1}));
    EXPECT_EQ(state.windows.at(1).floatHomePaneID, "A");
    EXPECT_FALSE(state.windows.at(1).isFloating);
    EXPECT_EQ(StateReducer::floatingContainerWindowIDs(state, true), std::set<uint32_t>{1});
    EXPECT_EQ(StateReducer::floatingDisplay(0, state), "D1");

    // Entering again: taken out and appended as the last, active tab, never duplicated.
    StateReducer::enterFloating(3, state, std::nullopt);
    // The tabs go from {1} to {1, 3} and then to {3, 1}: window 1 is taken from the front before
    // it is appended, so the active index is 1 and the container keeps its id.
    StateReducer::enterFloating(1, state, std::nullopt);
    EXPECT_EQ(layoutOf(state, "W1", "D1").floatingPane, leaf(container(1), {3, 1}, 1));
    EXPECT_EQ(state.windows.at(3).floatHomePaneID, "B");
    // The only tab entering again gets a container with a fresh id.
    OrvaneState alone =
        StateBuilder()
            .display("D1")
            .workspace("W1", "One")
            .layout("W1", "D1", withContainer(std::nullopt, leaf("floating-OLD", {1})))
            .windows("W1", "D1", {1})
            .build();
    // Taking out the only tab removes the container floating-OLD, and the entry then creates a new
    // one. Its id is uuid(2), because uuid(1) went to the first container of this test.
    StateReducer::enterFloating(1, alone, std::nullopt);
    EXPECT_EQ(layoutOf(alone, "W1", "D1").floatingPane, leaf(container(2), {1}));

    // Unknown windows and workspaces change nothing.
    OrvaneState lost = state;
    // Window 2 keeps its place in pane A, but its record now names a workspace that does not
    // exist. Window 99 below has no record at all. Both cases return nullopt.
    lost.windows.at(2).workspaceID = "W9";
    const OrvaneState before = lost;
    EXPECT_EQ(StateReducer::enterFloating(2, lost, std::nullopt), std::nullopt);
    EXPECT_EQ(StateReducer::enterFloating(99, lost, std::nullopt), std::nullopt);
    EXPECT_EQ(lost, before);
}

TEST(FloatingContainer, EnteringBringsAPutAwayContainerBack) {
    DisplayLayout layout = withContainer(leaf("A", {1}), leaf("floating-F", {5}));
    layout.setFloatingPutAway(true);
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("W1", "One")
                            .layout("W1", "D1", layout)
                            .windows("W1", "D1", {1, 5})
                            .build();
    StateReducer::enterFloating(1, state, std::nullopt);
    EXPECT_EQ(layoutOf(state, "W1", "D1").floatingPane, leaf("floating-F", {5, 1}, 1));
    // A window entering a container that stayed put away would vanish from the screen, so the flag
    // has to be cleared.
    EXPECT_FALSE(layoutOf(state, "W1", "D1").floatingAway);
    // Window 1 was the only tile. The root becomes absent; no empty leaf A is left behind.
    EXPECT_FALSE(layoutOf(state, "W1", "D1").rootPane);
}

TEST(FloatingContainer, TheContainerFollowsToTheDisplayShowingItsWorkspace) {
    // W1 is active; D1 is frozen on W2, so W1's container on D1 is not on screen.
    DisplayLayout onD1 = withContainer(std::nullopt, leaf("floating-F", {5}));
    onD1.floatingFits = std::map<uint32_t, FloatingFit>{{5, FloatingFit{300, 200}}};
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .layout("W1", "D1", onD1)
                            .tree("W1", "D2", leaf("B", {1}))
                            .windows("W1", "D1", {5})
                            .windows("W1", "D2", {1})
                            .frozen("D1", "W2")
                            .build();
    // W1 is on screen on D2 only, so the container moves there with its id and its tab 5 before
    // window 1 is appended. That gives {5, 1} with index 1.
    EXPECT_EQ(StateReducer::enterFloating(1, state, std::nullopt), "D2");
    const DisplayLayout& from = layoutOf(state, "W1", "D1");
    EXPECT_FALSE(from.floatingPane);
    // The fits are copied while the pane is moved, so both displays have them afterwards.
    EXPECT_EQ(from.floatingFits, onD1.floatingFits);
    const DisplayLayout& to = layoutOf(state, "W1", "D2");
    EXPECT_EQ(to.floatingPane, leaf("floating-F", {5, 1}, 1));
    EXPECT_EQ(to.floatingFits, onD1.floatingFits);
    // Window 5 did not enter anything itself, but its record has to change with the container that
    // holds it.
    EXPECT_EQ(state.windows.at(5).displayUUID, "D2");
    EXPECT_EQ(state.windows.at(1).displayUUID, "D2");
}

TEST(FloatingContainer, AWorkspaceNotShownGetsItsContainerOnTheWindowsDisplay) {
    DeterministicIDs ids;
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .tree("W2", "D2", leaf("B", {1, 2}))
                            .windows("W2", "D2", {1, 2})
                            .build();
    // W2 is shown on neither display, so no screen decides the place and window 1's own display D2
    // is used.
    EXPECT_EQ(StateReducer::enterFloating(1, state, std::nullopt), "D2");
    EXPECT_EQ(layoutOf(state, "W2", "D2").floatingPane, leaf(container(1), {1}));
    // A hint for a display that does not show the workspace leaves the container in place.
    EXPECT_EQ(StateReducer::enterFloating(2, state, std::string("D1")), "D2");
    // The id is still uuid(1), so window 2 joined the existing container and no second one was
    // made.
    EXPECT_EQ(layoutOf(state, "W2", "D2").floatingPane, leaf(container(1), {1, 2}, 1));
}

TEST(FloatingContainer, Leaving) {
    // W1: D1 holds the container {1, 4, 6}; D2 holds home leaf H. Window 4 is transient.
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .layout("W1", "D1",
                                    withContainer(hsplit("S", 0.5, leaf("A", {2}), leaf("C", {3})),
                                                  leaf("floating-F", {1, 4, 6}, 2)))
                            .tree("W1", "D2", leaf("H", {7}), "H")
                            .windows("W1", "D1", {1, 2, 3, 4, 6})
                            .windows("W1", "D2", {7})
                            .build();
    // The homes cover three cases: H lies on the other display, GONE matches no leaf, and A is a
    // valid leaf that window 4 must still not return to, because it is transient.
    state.windows.at(1).floatHomePaneID = "H";
    state.windows.at(6).floatHomePaneID = "GONE";
    state.windows.at(4).kind = WindowKind::transient;
    state.windows.at(4).floatHomePaneID = "A";

    // The home is found on another display than the container's, so the window changes display
    // too. The stored id is cleared once it has been used.
    StateReducer::leaveFloating(1, state);
    EXPECT_EQ(layoutOf(state, "W1", "D2").rootPane, leaf("H", {7, 1}, 1));
    EXPECT_EQ(state.windows.at(1).displayUUID, "D2");
    EXPECT_FALSE(state.windows.at(1).floatHomePaneID);

    // Home gone: the active pane of the container's display.
    StateReducer::leaveFloating(6, state);
    // Pane A is the active one on D1, so its {2} becomes {2, 6} with 6 shown, and C is left alone.
    EXPECT_EQ(layoutOf(state, "W1", "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {2, 6}, 1), leaf("C", {3})));

    // A transient window ends in no pane; the last tab takes the container and its flag away.
    OrvaneState transient = state;
    // Windows 1 and 6 have left, so 4 is the only tab. The flag is set on a copy to show that it
    // goes away with the container, while state stays available for comparison.
    transient.workspaces[0].layoutsByTopology.at("D1+D2").at("D1").setFloatingPutAway(true);
    StateReducer::leaveFloating(4, transient);
    EXPECT_FALSE(layoutOf(transient, "W1", "D1").floatingPane);
    EXPECT_FALSE(layoutOf(transient, "W1", "D1").floatingAway);
    EXPECT_EQ(layoutOf(transient, "W1", "D1").rootPane, layoutOf(state, "W1", "D1").rootPane);
    // Comparing the whole record shows that the home id is cleared and nothing else about the
    // window changes, its display included.
    WindowRecord expected = state.windows.at(4);
    expected.floatHomePaneID.reset();
    EXPECT_EQ(transient.windows.at(4), expected);
}

TEST(FloatingContainer, RefreshingFits) {
    // Tab 99 has no window record; it must be passed over and get no fit.
    DisplayLayout layout = withContainer(std::nullopt, leaf("floating-F", {1, 2, 3, 4, 99}));
    DisplayLayout gone = tiledLayout(leaf("A", {5}));
    // D2 has a fit but no container, so its table is out of date and has to be removed as a whole.
    gone.floatingFits = std::map<uint32_t, FloatingFit>{{5, FloatingFit{1, 1}}};
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .layout("W1", "D1", layout)
                            .layout("W1", "D2", gone)
                            .windows("W1", "D1", {1, 2, 3, 4})
                            .windows("W1", "D2", {5})
                            .build();
    // The third constraint value, 640, becomes the first value of the fit, and the absent fourth
    // leaves the second absent. Window 2 sets only the first two values, and these yield no fit.
    state.windows.at(1).sizeConstraints =
        SizeConstraints{std::nullopt, std::nullopt, 640.0, std::nullopt};
    state.windows.at(2).sizeConstraints = SizeConstraints{300.0, 200.0, std::nullopt, std::nullopt};
    state.windows.at(3).kind = WindowKind::transient;
    state.windows.at(4).kind.reset();
    StateReducer::refreshFloatingFits(state);
    // Windows 3 and 4 have no constraints and get 400 by 300 because one is transient and the
    // other unclassified.
    EXPECT_EQ(layoutOf(state, "W1", "D1").floatingFits,
              (std::map<uint32_t, FloatingFit>{{1, FloatingFit{640, std::nullopt}},
                                               {3, FloatingFit{400, 300}},
                                               {4, FloatingFit{400, 300}}}));
    EXPECT_FALSE(layoutOf(state, "W1", "D2").floatingFits);
}

TEST(FloatingContainer, FloatingTabsLeaveTheTiledTrees) {
    // Window 1 is both in pane A and in the container of the same display, while 4 is in D1's
    // container and in a tile on D2.
    DisplayLayout d1 = withContainer(hsplit("S", 0.5, leaf("A", {1, 2}), leaf("B", {3})),
                                     leaf("floating-F", {1, 4}));
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("W1", "One")
                            .workspace("W2", "Two")
                            .layout("W1", "D1", d1)
                            .tree("W1", "D2", leaf("C", {4}))
                            .tree("W2", "D1", leaf("E", {1}))
                            .windows("W1", "D1", {1, 2, 3, 4})
                            .build();
    // Both displays of W1 are cleaned: A goes from {1, 2} to {2}, and C, which held only 4,
    // disappears and leaves D2 without a root.
    StateReducer::keepFloatingTabsOutOfTiles(state);
    EXPECT_EQ(layoutOf(state, "W1", "D1").rootPane,
              hsplit("S", 0.5, leaf("A", {2}), leaf("B", {3})));
    EXPECT_EQ(layoutOf(state, "W1", "D1").floatingPane, leaf("floating-F", {1, 4}));
    EXPECT_FALSE(layoutOf(state, "W1", "D2").rootPane);
    // Other workspaces' trees are not looked at.
    EXPECT_EQ(layoutOf(state, "W2", "D1").rootPane, leaf("E", {1}));
}

}  // namespace
}  // namespace orvane
