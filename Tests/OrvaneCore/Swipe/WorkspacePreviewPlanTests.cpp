#include <gtest/gtest.h>

#include "Geometry/PaneLayoutEngine.h"
#include "Swipe/WorkspacePreviewPlan.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using testing::hsplit;
using testing::leaf;
using testing::StateBuilder;
using Window = WorkspacePreviewSpec::Window;

/// W1 is active. W2 tiles D1 with panes B {21} and C {20, 22} (22 a hidden tab) and has on
/// D1 the free document 14 and windows that must not show: 13 unclassified, 15 transient,
/// 16 minimised, 17 in the user's full screen, 18 pinned to all workspaces; its free
/// document 12 records D2. W3 has nothing anywhere. The active W1 owns 1 and 2 on D1 and D2.
StateBuilder fixture() {
    return StateBuilder()
        .display("D1")
        .display("D2")
        .workspace("W1", "One")
        .workspace("W2", "Two")
        .workspace("W3", "Three")
        .tree("W1", "D1", leaf("A", {1}))
        .windows("W1", "D1", {1})
        .window(2, "W1", "D2")
        .tree("W2", "D1", hsplit("S", 0.5, leaf("B", {21}), leaf("C", {20, 22})))
        .windows("W2", "D1", {20, 21, 22, 14})
        .window(13, "W2", "D1", [](WindowRecord& w) { w.kind.reset(); })
        .window(15, "W2", "D1", [](WindowRecord& w) { w.kind = WindowKind::transient; })
        .window(16, "W2", "D1", [](WindowRecord& w) { w.setMinimized(true); })
        .window(17, "W2", "D1", [](WindowRecord& w) { w.setInUserFullScreen(true); })
        .window(18, "W2", "D1", [](WindowRecord& w) { w.pinnedAllWorkspaces = true; })
        .window(12, "W2", "D2");
}

Rect tiledFrame(const OrvaneState& state, uint32_t windowID) {
    const DisplayLayout& layout = state.workspace("W2")->layoutsByTopology.at("D1+D2").at("D1");
    return PaneLayoutEngine::computeLayout(layout, state.displays[0].visibleFrame)
        ->visibleWindowFrames.at(windowID);
}

TEST(WorkspacePreviewPlan, ListsEachHiddenWorkspacesWindowsPerDisplay) {
    const OrvaneState state = fixture().build();
    const auto specs = WorkspacePreviewPlan::specs(state);
    // Tiled windows ascending whatever the tree's order, then free documents at their own
    // frames; the hidden tab, the away, unclassified, transient and pinned windows are not
    // listed, 12 only under the display it records, and the active W1 and empty W3 not at all.
    const std::vector<WorkspacePreviewSpec> expected{
        {"W2",
         "D1",
         {Window{20, tiledFrame(state, 20)}, Window{21, tiledFrame(state, 21)},
          Window{14, state.window(14)->frame}}},
        {"W2", "D2", {Window{12, state.window(12)->frame}}},
    };
    EXPECT_EQ(specs, expected);
    EXPECT_EQ(WorkspacePreviewPlan::specs(state), specs);
}

TEST(WorkspacePreviewPlan, AnUnclassifiedWindowIsListedOnceItIsADocument) {
    OrvaneState state = fixture().build();
    state.window(13)->kind = WindowKind::document;
    const auto specs = WorkspacePreviewPlan::specs(state);
    ASSERT_FALSE(specs.empty());
    EXPECT_EQ(specs[0].windows.back(), (Window{14, state.window(14)->frame}));
    EXPECT_EQ(specs[0].windows[specs[0].windows.size() - 2], (Window{13, state.window(13)->frame}));
}

TEST(WorkspacePreviewPlan, GivesNothingWithoutAnotherWorkspaceOrAFollowingDisplay) {
    struct Case {
        const char* name;
        OrvaneState state;
    };
    OrvaneState noDisplays = fixture().build();
    noDisplays.displays.clear();
    const Case cases[] = {
        {"one workspace",
         StateBuilder().display("D1").workspace("W1", "One").windows("W1", "D1", {1}).build()},
        {"no displays", noDisplays},
        {"all frozen", fixture().frozen("D1", "W1").frozen("D2", "W1").build()},
    };
    for (const auto& c : cases) EXPECT_TRUE(WorkspacePreviewPlan::specs(c.state).empty()) << c.name;
}

TEST(WorkspacePreviewPlan, AFrozenDisplayGetsNoSpec) {
    const auto specs = WorkspacePreviewPlan::specs(fixture().frozen("D2", "W1").build());
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].displayUUID, "D1");
}

}  // namespace
}  // namespace orvane
