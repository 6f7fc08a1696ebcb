#include <gtest/gtest.h>

#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::leaf;
using testing::StateBuilder;
using testing::tiledLayout;

// Two displays D1, D2; workspaces W1 (active), W2, W3 with layouts on both displays.
StateBuilder twoDisplays() {
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .workspace("W3", "Three")
        .tree("W1", "D1", leaf("A1", {1}))
        .tree("W1", "D2", leaf("A2", {2}))
        .tree("W2", "D1", leaf("B1", {3}))
        .tree("W2", "D2", leaf("B2", {4}));
}

TEST(ShownLayouts, FrozenDisplaysShowTheirExistingHome) {
    OrvaneState state = twoDisplays().frozen("D2", "W2").build();
    EXPECT_EQ(state.shownWorkspaceID("D1"), "W1");
    EXPECT_EQ(state.shownWorkspaceID("D2"), "W2");
    EXPECT_EQ(state.shownWorkspaceIndex("D2"), 1);
    auto shown = state.shownLayouts();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->at("D1").rootPane, leaf("A1", {1}));
    EXPECT_EQ(shown->at("D2").rootPane, leaf("B2", {4}));

    // A home that names no workspace, or a home of a display that is not frozen, is ignored.
    OrvaneState gone = twoDisplays().frozen("D2", "W9").build();
    EXPECT_EQ(gone.shownWorkspaceID("D2"), "W1");
    OrvaneState unfrozen = twoDisplays().frozen("D2", "W2").build();
    unfrozen.pinnedDisplayUUIDs.clear();
    EXPECT_EQ(unfrozen.shownWorkspaceID("D2"), "W1");
    EXPECT_EQ(unfrozen.shownLayouts()->at("D2").rootPane, leaf("A2", {2}));
}

TEST(ShownLayouts, AbsentAndEmptyViews) {
    // Nothing under the current key and nothing frozen: absent; activeLayouts reads empty.
    OrvaneState bare = StateBuilder().display("D1").workspace("W1", "One").build();
    EXPECT_FALSE(bare.shownLayouts());
    EXPECT_TRUE(bare.activeLayouts().empty());

    // A frozen display's home has a map under the key without an entry for it: empty, not absent.
    OrvaneState frozenEmpty = StateBuilder()
                                  .display("D1")
                                  .display("D2")
                                  .workspace("W1", "One")
                                  .workspace("W2", "Two")
                                  .tree("W2", "D1", leaf("B1", {3}))
                                  .frozen("D2", "W2")
                                  .build();
    auto view = frozenEmpty.shownLayouts();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->empty());

    // A frozen display whose home has nothing under the key is missing even though the
    // active workspace has a layout for it.
    OrvaneState homeless = twoDisplays().frozen("D2", "W3").build();
    auto shown = homeless.shownLayouts();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->count("D2"), 0u);
    EXPECT_EQ(shown->count("D1"), 1u);

    // The active workspace names no workspace: reads start from nothing, writes are skipped.
    OrvaneState orphan = twoDisplays().active("W9").build();
    EXPECT_FALSE(orphan.shownLayouts());
    EXPECT_EQ(orphan.shownWorkspaceIndex("D1"), std::nullopt);
    OrvaneState before = orphan;
    orphan.setShownLayouts(DisplayLayouts{{"D1", tiledLayout(leaf("X", {9}))}});
    orphan.setShownLayout(tiledLayout(leaf("X", {9})), "D1");
    EXPECT_EQ(orphan, before);
}

TEST(ShownLayouts, OneDisplaysEntryIsThatOfTheWholeView) {
    const std::vector<OrvaneState> states{
        twoDisplays().build(),
        twoDisplays().frozen("D2", "W2").build(),
        twoDisplays().frozen("D2", "W3").build(),
        twoDisplays().frozen("D2", "W9").build(),
        twoDisplays().active("W9").build(),
        twoDisplays().active("W3").frozen("D1", "W2").build(),
        StateBuilder().display("D1").display("D2").workspace("W1", "One").build(),
    };
    for (std::size_t index = 0; index < states.size(); ++index) {
        const auto view = states[index].shownLayouts();
        for (const char* display : {"D1", "D2", "D3"}) {
            std::optional<DisplayLayout> expected;
            if (view && view->count(display) > 0) expected = view->at(display);
            EXPECT_EQ(states[index].shownLayout(display), expected)
                << "state " << index << " " << display;
        }
    }
}

TEST(ShownLayouts, WritesLandInTheWorkspaceEachDisplayShows) {
    OrvaneState state =
        twoDisplays().frozen("D2", "W2").layoutUnder("OLD", "W1", "D1", DisplayLayout{}).build();
    const std::string key = state.currentTopology().rawValue;
    DisplayLayouts written{{"D1", tiledLayout(leaf("N1", {1}))},
                           {"D2", tiledLayout(leaf("N2", {4}))}};
    state.setShownLayouts(written);
    EXPECT_EQ(state.shownLayouts(), written);
    EXPECT_EQ(state.workspaces[0].layoutsByTopology[key]["D2"].rootPane,
              leaf("A2", {2}));  // untouched
    EXPECT_EQ(state.workspaces[1].layoutsByTopology[key]["D2"].rootPane, leaf("N2", {4}));
    EXPECT_EQ(state.workspaces[0].layoutsByTopology["OLD"].size(), 1u);

    // Absent changes nothing; empty removes every shown display's layout where it is shown.
    OrvaneState copy = state;
    state.setShownLayouts(std::nullopt);
    EXPECT_EQ(state, copy);
    state.setShownLayouts(DisplayLayouts{});
    EXPECT_EQ(state.workspaces[0].layoutsByTopology[key].count("D1"), 0u);
    EXPECT_EQ(state.workspaces[0].layoutsByTopology[key].count("D2"), 1u);  // D2 shows W2, not W1
    EXPECT_EQ(state.workspaces[1].layoutsByTopology[key].count("D2"), 0u);
    EXPECT_EQ(state.workspaces[1].layoutsByTopology[key].count("D1"), 1u);
    EXPECT_EQ(state.workspaces[0].layoutsByTopology["OLD"].size(), 1u);
}

TEST(ShownLayouts, ReadModifyWriteAndSingleDisplayWrites) {
    OrvaneState state = twoDisplays().build();
    state.updateShownLayouts([](DisplayLayouts& layouts) { layouts["D1"].zoomedPaneID = "A1"; });
    EXPECT_EQ(
        state.workspaces[0].layoutsByTopology[state.currentTopology().rawValue]["D1"].zoomedPaneID,
        "A1");

    // A workspace with nothing under the key gets an empty map even when removing.
    OrvaneState bare = StateBuilder().display("D1").workspace("W1", "One").build();
    bare.setShownLayout(std::nullopt, "D1");
    ASSERT_EQ(bare.workspaces[0].layoutsByTopology.count(bare.currentTopology().rawValue), 1u);
    EXPECT_TRUE(bare.workspaces[0].layoutsByTopology.begin()->second.empty());

    // No display connected: the key is the empty text.
    OrvaneState none = StateBuilder().workspace("W1", "One").build();
    none.setShownLayout(tiledLayout(leaf("P", {1})), "D1");
    EXPECT_EQ(none.workspaces[0].layoutsByTopology[""]["D1"].rootPane, leaf("P", {1}));
    EXPECT_EQ(none.activeLayouts().size(), 1u);
}

}  // namespace
}  // namespace orvane
