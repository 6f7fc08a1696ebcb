/*
 * Checks the commands that switch, create, rename and delete workspaces. A target is matched by ID
 * or by name without regard to case. Switching parks the windows of the workspace left behind,
 * brings back those of the new one and then runs a layout pass; deleting first hands the windows
 * to a workspace that remains. Window records, pane trees, pins and frozen homes all refer to
 * workspaces by ID, so the tests look at each of them as well as at the ordered effects. The
 * session at the end chains the commands on one state.
 */
#include <gtest/gtest.h>

#include "Codec/JSONCodec.h"
#include "Geometry/ParkingGeometry.h"
#include "Reducer/StateReducer.h"
#include "TestSupport/DeterministicIDs.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerInvariants.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::checkedReduce;

using testing::settled;

using testing::leaf;
using testing::outline;
using testing::StateBuilder;
using Lines = std::vector<std::string>;

/// Lays the shown displays out once so that recorded frames match the computed ones.
/// Main (active): pane A with tabs 1 and 2; Dev: pane B with 3; window 5 of Main is
/// pinned to all workspaces.
OrvaneState twoWorkspaces() {
    return settled(StateBuilder()
                       .display("D1")
                       .workspace("1", "Main")
                       .workspace("2", "Dev")
                       .tree("1", "D1", leaf("A", {1, 2}))
                       .tree("2", "D1", leaf("B", {3}))
                       .windows("1", "D1", {1, 2})
                       .window(3, "2", "D1",
                               [](WindowRecord& w) {
                                   // This is a parked position: with the visible frame (0, 25,
                                   // 1000, 775), whose corner is at (1000, 800), just 2 by 1
                                   // points of the window remain inside. Tests that reveal Dev
                                   // check that it has left this place.
                                   w.frame = Rect{998, 799, 400, 300};
                               })
                       .window(5, "1", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
                       .build());
}

std::string message(const StateError& error) {
    return errorDescription(error);
}

// Hidden tab 2 is parked along with shown tab 1, since the whole workspace leaves the screen. The
// unpark of 3 appears twice: first from the switch, then from the layout pass that places it.
TEST(SwitchWorkspace, ParksTheOldWorkspaceAndRevealsTheNewOne) {
    OrvaneState state = twoWorkspaces();
    auto result = StateReducer::reduceSwitchWorkspace(state, {"dev"});
    ASSERT_TRUE(result.ok());
    // The pinned window 5 stays; the hidden 1 and 2 go; 3 comes back and is laid out.
    EXPECT_EQ(outline(result->effects),
              (Lines{"park[1,2]", "unpark[3]", "unpark[3]", "frame3", "bars", "checkpoint"}));
    EXPECT_EQ(result->state.activeWorkspaceID, "2");
    EXPECT_FALSE(
        ParkingGeometry::isParked(result->state.windows.at(3).frame, result->state.displays));
}

// The ID and the name in different cases all lead to the workspace already shown. Nothing is laid
// out again and no checkpoint is requested.
TEST(SwitchWorkspace, ToTheActiveWorkspaceDoesNothing) {
    OrvaneState state = twoWorkspaces();
    for (const char* target : {"1", "MAIN", "main"}) {
        auto result = StateReducer::reduceSwitchWorkspace(state, {target});
        ASSERT_TRUE(result.ok()) << target;
        EXPECT_TRUE(result->effects.empty()) << target;
        EXPECT_EQ(result->state, state) << target;
    }
}

TEST(SwitchWorkspace, AnUnknownTargetFails) {
    auto result = StateReducer::reduceSwitchWorkspace(twoWorkspaces(), {"Nope"});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(message(result.error()), "Workspace not found: Nope");
}

// Leaving Main clears its centred panes under every topology, the current one and OLD alike. D2 is
// frozen on Main and goes on showing it after the switch, so its centred pane C is kept under
// both.
TEST(SwitchWorkspace, ClearsCentredPanesExceptOnADisplayFrozenOnTheWorkspaceLeft) {
    DisplayLayout centred = testing::tiledLayout(leaf("A", {1}));
    centred.centeredPaneID = "A";
    DisplayLayout centredOnD2 = testing::tiledLayout(leaf("C", {2}));
    centredOnD2.centeredPaneID = "C";
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("1", "Main")
                            .workspace("2", "Dev")
                            .layout("1", "D1", centred)
                            .layout("1", "D2", centredOnD2)
                            .layoutUnder("OLD", "1", "D1", centred)
                            .layoutUnder("OLD", "1", "D2", centredOnD2)
                            .window(1, "1", "D1")
                            .window(2, "1", "D2")
                            .frozen("D2", "1")
                            .build();
    auto result = checkedReduce(state, commands::SwitchWorkspace{"2"});
    ASSERT_TRUE(result.ok());
    const Workspace& main = *result->state.workspace("1");
    // Neither display changes during the switch, so the key taken from the earlier state still
    // finds the current layouts in the new one.
    const std::string key = state.currentTopology().rawValue;
    EXPECT_EQ(main.layoutsByTopology.at(key).at("D1").centeredPaneID, std::nullopt);
    EXPECT_EQ(main.layoutsByTopology.at("OLD").at("D1").centeredPaneID, std::nullopt);
    EXPECT_EQ(main.layoutsByTopology.at(key).at("D2").centeredPaneID, "C");
    EXPECT_EQ(main.layoutsByTopology.at("OLD").at("D2").centeredPaneID, "C");
}

// Pinned window 5 belongs to Main by its record but is placed in Dev's tree. The switch itself has
// nothing to park or bring back, so the single unpark is the one from the layout pass.
TEST(SwitchWorkspace, WithOnlyPinnedWindowsGivesTheLayoutPassAndTheCheckpoint) {
    OrvaneState state =
        settled(StateBuilder()
                    .display("D1")
                    .workspace("1", "Main")
                    .workspace("2", "Dev")
                    .tree("2", "D1", leaf("B", {5}))
                    .window(5, "1", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
                    .build());
    auto result = StateReducer::reduceSwitchWorkspace(state, {"2"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(outline(result->effects), (Lines{"unpark[5]", "frame5", "bars", "checkpoint"}));
}

// Counting starts at 1, and IDs are compared as numbers, not as text: "+2" occupies 2, and "007"
// occupies 7, so {1, 2, 007, 3} gives 4. Zero and negative numbers take no place. A gap is filled
// before the end is extended, so the largest 64-bit value beside 1 gives 2 and nothing has to be
// added to it.
TEST(CreateWorkspace, TakesTheSmallestFreeNumber) {
    struct Case {
        std::vector<std::string> ids;
        std::string expected;
    };
    const Case cases[] = {
        {{"1", "2", "Main"}, "3"},
        {{"2", "3"}, "1"},
        {{"1", "+2"}, "3"},
        {{"-1", "0", "07"}, "1"},
        {{"1", "2", "007", "3"}, "4"},
        // Not numbers, or too large for 64 bits: ignored without harm.
        {{"1", "99999999999999999999", "-99999999999999999999", "+-2", "2 ", "x2", "+"}, "2"},
        {{"9223372036854775807", "1"}, "2"},
    };
    for (const Case& c : cases) {
        StateBuilder builder;
        for (const std::string& id : c.ids) builder.workspace(id, "W" + id);
        auto result = StateReducer::reduceCreateWorkspace(builder.build(), {"New"});
        ASSERT_TRUE(result.ok());
        // The new workspace goes to the back of the list and has no layouts yet.
        EXPECT_EQ(result->state.workspaces.back(), (Workspace{c.expected, "New", {}}))
            << c.ids.front();
        EXPECT_EQ(outline(result->effects), Lines{"checkpoint"});
    }
}

// The new "dev" gets ID 3 and does not become active. Names are searched in list order, so "DEV"
// finds the older Dev with ID 2; the newer one can still be reached by its ID.
TEST(CreateWorkspace, AcceptsADuplicateNameAndASwitchByNameReachesTheFirst) {
    OrvaneState state = twoWorkspaces();
    auto created = StateReducer::reduceCreateWorkspace(state, {"dev"});
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created->state.workspaces.size(), 3u);
    EXPECT_EQ(created->state.activeWorkspaceID, "1");
    auto switched = StateReducer::reduceSwitchWorkspace(created->state, {"DEV"});
    ASSERT_TRUE(switched.ok());
    EXPECT_EQ(switched->state.activeWorkspaceID, "2");
}

// An empty name is accepted, and renaming to the current name still requests a checkpoint. Only
// the frozen flag holds that request back.
TEST(RenameWorkspace, RenamesAndAlwaysAsksForACheckpoint) {
    OrvaneState state = twoWorkspaces();
    auto renamed = StateReducer::reduceRenameWorkspace(state, {"dev", ""});
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(renamed->state.workspaces[1].name, "");
    EXPECT_EQ(outline(renamed->effects), Lines{"checkpoint"});
    auto same = StateReducer::reduceRenameWorkspace(state, {"1", "Main"});
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(outline(same->effects), Lines{"checkpoint"});
    auto frozen = state;
    frozen.checkpointFrozen = true;
    EXPECT_TRUE(StateReducer::reduceRenameWorkspace(frozen, {"1", "X"})->effects.empty());
    EXPECT_EQ(message(StateReducer::reduceRenameWorkspace(state, {"Ops", "X"}).error()),
              "Workspace not found: Ops");
}

// The count is checked before the target is looked up, so with one workspace even an unknown name
// gives the message about the last one. With two, the lookup is reached and fails.
TEST(DeleteWorkspace, TheLastWorkspaceCannotGoWhateverTheTarget) {
    OrvaneState state = StateBuilder().workspace("1", "Main").build();
    for (const char* target : {"1", "Nope"}) {
        auto result = StateReducer::reduceDeleteWorkspace(state, {target});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(message(result.error()), "Cannot delete the last remaining workspace");
    }
    EXPECT_EQ(message(StateReducer::reduceDeleteWorkspace(twoWorkspaces(), {"Nope"}).error()),
              "Workspace not found: Nope");
}

TEST(DeleteWorkspace, AHiddenWorkspacesWindowsComeToTheActiveOne) {
    OrvaneState state = twoWorkspaces();
    // The records decide which windows move, not the trees: 2 is still a tab of Main's pane A, but
    // it now counts as one of Dev's windows and is brought back with 3.
    state.window(2)->workspaceID = "2";  // Dev now has windows 2 and 3
    state.window(3)->workspaceID = "2";
    auto result = StateReducer::reduceDeleteWorkspace(state, {"Dev"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(outline(result->effects), (Lines{"unpark[2,3]", "checkpoint"}));
    EXPECT_EQ(result->state.windows.at(3).workspaceID, "1");
    EXPECT_EQ(result->state.workspaces.size(), 1u);
}

// The windows go to the first workspace left in the list, here 2, and not to the active 3. Since 2
// is hidden, they must stay off screen, so there is no unpark.
TEST(DeleteWorkspace, WindowsOfAHiddenFirstWorkspaceGoToTheNextWithoutAnUnpark) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .workspace("1", "One")
                            .workspace("2", "Two")
                            .workspace("3", "Three")
                            .active("3")
                            .windows("1", "D1", {1, 2})
                            .build();
    auto result = StateReducer::reduceDeleteWorkspace(state, {"1"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(outline(result->effects), Lines{"checkpoint"});
    EXPECT_EQ(result->state.windows.at(1).workspaceID, "2");
    EXPECT_EQ(result->state.activeWorkspaceID, "3");
}

// Workspace 2 takes over both the windows and the active role. The effects equal those of a switch
// to Dev without the opening park, because the windows of Main now belong to the workspace being
// shown.
TEST(DeleteWorkspace, DeletingTheActiveWorkspaceRevealsTheFallback) {
    OrvaneState state = twoWorkspaces();
    auto result = StateReducer::reduceDeleteWorkspace(state, {"Main"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state.activeWorkspaceID, "2");
    // 1, 2 and 5 stay on screen under the new active workspace; Dev's parked 3 comes back.
    EXPECT_EQ(outline(result->effects),
              (Lines{"unpark[3]", "unpark[3]", "frame3", "bars", "checkpoint"}));
    EXPECT_FALSE(
        ParkingGeometry::isParked(result->state.windows.at(3).frame, result->state.displays));
    EXPECT_EQ(result->state.windows.at(1).workspaceID, "2");
}

// Pins whose third value is the deleted ID go, and the others stay. When none is left, the
// optional itself is cleared instead of holding an empty list, so the encoded state has no appPins
// key at all.
TEST(DeleteWorkspace, RemovesThePinsOfTheWorkspace) {
    OrvaneState state = twoWorkspaces();
    state.setAppWorkspacePins({AppWorkspacePin{"com.a", "A", "2"},
                               AppWorkspacePin{"com.b", "B", "1"},
                               AppWorkspacePin{"com.c", "C", "2"}});
    auto some = StateReducer::reduceDeleteWorkspace(state, {"2"});
    ASSERT_TRUE(some.ok());
    EXPECT_EQ(some->state.appWorkspacePins(), (std::vector<AppWorkspacePin>{{"com.b", "B", "1"}}));

    state.setAppWorkspacePins({AppWorkspacePin{"com.a", "A", "2"}});
    auto all = StateReducer::reduceDeleteWorkspace(state, {"2"});
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->state.appPins, std::nullopt);
    EXPECT_EQ(encodeJSON(all->state)->find("appPins"), std::string::npos);
}

// D2 was frozen on workspace 2. After the deletion its home is 1, the workspace that remains, so
// the map never names one that is gone.
TEST(DeleteWorkspace, DropsAFrozenHomeOfTheDeletedWorkspace) {
    OrvaneState state = StateBuilder()
                            .display("D1")
                            .display("D2")
                            .workspace("1", "One")
                            .workspace("2", "Two")
                            .frozen("D2", "2")
                            .build();
    auto result = checkedReduce(state, commands::DeleteWorkspace{"2"});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->state.frozenHomeWorkspaceIDs(),
              (std::map<std::string, std::string>{{"D2", "1"}}));
}

// Comms gets ID 3, the smallest free number, which the rename then uses as its target. After the
// rename "chat" names the active workspace, so switching to it does nothing.
TEST(WorkspaceSession, CreateSwitchRenameDelete) {
    testing::DeterministicIDs ids;
    OrvaneState state = twoWorkspaces();
    auto step = [&](OrvaneCommand command) {
        auto result = checkedReduce(state, command);
        EXPECT_TRUE(result.ok());
        state = result->state;
        return outline(result->effects);
    };
    EXPECT_EQ(step(commands::CreateWorkspace{"Comms"}), Lines{"checkpoint"});
    // Comms has no layout yet: nothing to lay out there.
    EXPECT_EQ(step(commands::SwitchWorkspace{"comms"}), (Lines{"park[1,2]", "checkpoint"}));
    EXPECT_EQ(step(commands::RenameWorkspace{"3", "Chat"}), Lines{"checkpoint"});
    EXPECT_EQ(step(commands::SwitchWorkspace{"chat"}), Lines{});
    // The active workspace goes, and the first one in the list, 1, takes over, although 2 stood
    // right before it. Its shown tab 1 is brought back and laid out, while hidden tab 2 is parked.
    EXPECT_EQ(step(commands::DeleteWorkspace{"Chat"}),
              (Lines{"unpark[1]", "unpark[1]", "frame1", "park[2]", "bars", "checkpoint"}));
    EXPECT_EQ(state.activeWorkspaceID, "1");
    EXPECT_EQ(state.workspaces.size(), 2u);
}

}  // namespace
}  // namespace orvane
