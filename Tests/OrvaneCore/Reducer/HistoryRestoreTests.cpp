/*
 * Checks how an archived state is put back onto the present desktop by
 * StateReducer::restoringLayouts, which takes the archived state first and the present one second
 * and returns a new state together with the effects to run. Workspace names, trees and window
 * assignments come from the archive, while the displays, the active workspace and window frames
 * stay as they are now. The cases cover a desktop that has moved on since the entry, an entry with
 * more displays than are connected, an entry with none, and suspended checkpoint writing.
 */
#include <gtest/gtest.h>

#include "Reducer/StateReducer.h"
#include "Reducer/TopologyReconciler.h"
#include "TestSupport/EffectText.h"
#include "TestSupport/ReducerSteps.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::hsplit;
using testing::layoutOf;
using testing::leaf;
using testing::settled;
using testing::StateBuilder;

/// Windows 1, 2 and 3 on one display: 1 and 2 side by side on W1 ("Main"), 3 on W2.
OrvaneState archivedState() {
    // Window 9 has a record on W3 but sits in no tree, so a present state without W3 shows what
    // happens to a window whose archived workspace is gone.
    return settled(StateBuilder()
                       .display("D1")
                       .workspace("W1", "Main")
                       .workspace("W2", "Side")
                       .workspace("W3", "Deleted later")
                       .tree("W1", "D1", hsplit("S", 0.3, leaf("A", {1}), leaf("B", {2})))
                       .tree("W2", "D1", leaf("C", {3}))
                       .windows("W1", "D1", {1, 2})
                       .windows("W2", "D1", {3})
                       .window(9, "W3", "D1")
                       .build());
}

TEST(RestoringLayouts, PutsBackTheArchivedLayoutsOntoThePresentDesktop) {
    OrvaneState archived = archivedState();
    archived.windows.at(3).isFloating = false;

    // Since then: W1 renamed and re-tiled as tabs, window 2 floating on W2, W3 deleted,
    // W4 created, window 4 opened, W2 active.
    OrvaneState now =
        settled(StateBuilder()
                    .display("D1")
                    .workspace("W1", "Renamed")
                    .workspace("W2", "Side")
                    .workspace("W4", "New")
                    .active("W2")
                    .tree("W1", "D1", leaf("T", {1, 4}))
                    .tree("W2", "D1", leaf("C", {3}))
                    .windows("W1", "D1", {1, 4})
                    .window(2, "W2", "D1", [](WindowRecord& w) { w.isFloating = true; })
                    .windows("W2", "D1", {3})
                    .window(9, "W4", "D1")
                    .build());
    auto [result, effects] = StateReducer::restoringLayouts(archived, now);

    EXPECT_EQ(result.workspace("W1")->name, "Main");
    // W4 is known only to the present state and survives; W3 is known only to the archive and is
    // not recreated.
    EXPECT_EQ(result.workspace("W4")->name, "New");
    EXPECT_FALSE(result.workspace("W3"));
    EXPECT_EQ(result.activeWorkspaceID, "W2");
    EXPECT_EQ(result.displays, now.displays);

    // Window 2 is back on W1 and tiled; window 9's archived workspace is gone, so it stays.
    EXPECT_EQ(result.windows.at(2).workspaceID, "W1");
    EXPECT_FALSE(result.windows.at(2).isFloating);
    EXPECT_EQ(result.windows.at(9).workspaceID, "W4");
    EXPECT_EQ(result.windows.at(4).workspaceID, "W1");  // opened after the entry
    EXPECT_EQ(result.windows.at(1).frame, now.windows.at(1).frame);

    const auto& restored = layoutOf(result, "W1", "D1");
    // The exact match also shows that window 4 is not added to the archived tree, although its
    // record still names W1.
    EXPECT_EQ(restored.rootPane, hsplit("S", 0.3, leaf("A", {1}), leaf("B", {2})));

    // Calling back() on an empty list is undefined, so this check has to stop the test first.
    ASSERT_FALSE(effects.empty());
    EXPECT_TRUE(std::holds_alternative<effects::PersistCheckpoint>(effects.back()));
}

// The archive has a tree on D1 and another on D2, but only D1 is connected now, so window 2 has to
// end up in D1's tree instead of being lost with D2.
TEST(RestoringLayouts, FoldsAnEntryFromOtherDisplaysOntoTheConnectedOnes) {
    OrvaneState archived = settled(StateBuilder()
                                       .display("D1")
                                       .display("D2")
                                       .workspace("W1", "Main")
                                       .tree("W1", "D1", leaf("A", {1}))
                                       .tree("W1", "D2", leaf("B", {2}))
                                       .windows("W1", "D1", {1})
                                       .windows("W1", "D2", {2})
                                       .build());
    OrvaneState now = settled(StateBuilder()
                                  .display("D1")
                                  .workspace("W1", "Main")
                                  .tree("W1", "D1", leaf("T", {1, 2}))
                                  .windows("W1", "D1", {1, 2})
                                  .build());
    auto [result, effects] = StateReducer::restoringLayouts(archived, now);
    EXPECT_EQ(result.displays, now.displays);
    const auto& folded = layoutOf(result, "W1", "D1");
    ASSERT_TRUE(folded.rootPane);
    // Gathering the ids in a set keeps the check independent of how the fold splits the panes or
    // orders the tabs.
    std::set<uint32_t> held;
    for (const auto& l : TopologyReconciler::leaves(*folded.rootPane))
        held.insert(l.windowIDs.begin(), l.windowIDs.end());
    EXPECT_EQ(held, (std::set<uint32_t>{1, 2}));
    EXPECT_TRUE(std::holds_alternative<effects::PersistCheckpoint>(effects.back()));
}

TEST(RestoringLayouts, AnEntryWithoutDisplaysMigratesFromTheCurrentOnes) {
    OrvaneState archived = archivedState();
    archived.displays.clear();
    OrvaneState now = archivedState();
    // Both states come from the same builder, so this rename is what proves that the archive was
    // applied: the result must say "Main" again.
    now.workspaces[0].name = "Renamed";
    auto [result, effects] = StateReducer::restoringLayouts(archived, now);
    EXPECT_EQ(result.displays, now.displays);
    EXPECT_EQ(result.workspace("W1")->name, "Main");
    EXPECT_EQ(layoutOf(result, "W1", "D1").rootPane, layoutOf(now, "W1", "D1").rootPane);
    EXPECT_TRUE(std::holds_alternative<effects::PersistCheckpoint>(effects.back()));
}

TEST(RestoringLayouts, AFrozenCheckpointGetsNoCheckpointRequest) {
    OrvaneState now = archivedState();
    now.checkpointFrozen = true;
    auto [result, effects] = StateReducer::restoringLayouts(archivedState(), now);
    EXPECT_TRUE(result.checkpointFrozen);
    // Each effect is inspected, not just the last, because a checkpoint request anywhere in the
    // list would break the suspension.
    for (const auto& effect : effects)
        EXPECT_FALSE(std::holds_alternative<effects::PersistCheckpoint>(effect))
            << testing::describe(effect);
}

}  // namespace
}  // namespace orvane
