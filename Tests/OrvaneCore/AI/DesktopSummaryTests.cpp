#include <gtest/gtest.h>

#include <string>

#include "AI/DesktopSummary.h"
#include "Codec/JSONCodec.h"
#include "TestSupport/StateBuilder.h"

namespace orvane {
namespace {

using namespace orvane::testing;

std::string summaryJSON(const OrvaneState& state) {
    return *encodeJSON(DesktopSummary(state), JSONStyle::compactSorted());
}

/// Two displays, two workspaces. Main tiles a split tree on D1 (window 2's record says Dev)
/// and a leaf on D2 that names a window without a record; Dev keeps a floating-mode layout
/// with a tree and a floating container on D1, and nothing on D2.
OrvaneState twoDisplayState() {
    DisplayLayout devLayout = tiledLayout(leaf("F", {5}));
    devLayout.mode = DisplayMode::floating;
    devLayout.floatingPane = leaf("G", {6});
    DisplayLayout mainSecond = tiledLayout(leaf("E", {4, 99}, 3));
    mainSecond.zoomedPaneID = "E";
    OrvaneState state = StateBuilder()
                            .display("D2")
                            .display("D1")
                            .workspace("1", "Main")
                            .workspace("2", "Dev")
                            .tree("1", "D1",
                                  hsplit("S1", 0.6, leaf("A", {1, 2}, 1),
                                         vsplit("S2", 0.25, leaf("B", {3}), leaf("C", {}))))
                            .layout("1", "D2", mainSecond)
                            .layout("2", "D1", devLayout)
                            .layoutUnder("D1", "2", "D1", tiledLayout(leaf("Old", {7})))
                            .windows("1", "D1", {1, 3, 12, 8})
                            .window(2, "2", "D1")
                            .window(3, "1", "D1", [](WindowRecord& w) { w.setMinimized(true); })
                            .windows("1", "D2", {4})
                            .windows("2", "D1", {5, 6, 7})
                            .frozen("D2", "1")
                            .build();
    state.setAppWorkspacePins({AppWorkspacePin{"com.x", "X", "2"}});
    state.pinnedDisplayUUIDs.insert("A0");
    return state;
}

std::string window(uint32_t id, bool minimized = false) {
    return R"({"app":"App","bundleID":"com.example.app","isMinimized":)" +
           std::string(minimized ? "true" : "false") + R"(,"title":"Window )" + std::to_string(id) +
           R"(","windowID":)" + std::to_string(id) + "}";
}

TEST(DesktopSummary, TwoDisplayState) {
    const std::string expected =
        R"({"activeWorkspaceID":"1","appPins":[{"appName":"X","bundleID":"com.x","workspaceID":"2"}],)"
        R"("pinnedDisplayUUIDs":["A0","D2"],)"
        R"("splits":[)"
        R"({"axis":"horizontal","displayUUID":"D1","ratio":0.6,"splitID":"S1","workspaceID":"1"},)"
        R"({"axis":"vertical","displayUUID":"D1","ratio":0.25,"splitID":"S2","workspaceID":"1"}],)"
        R"("voiceWords":[],"workspaces":[)"
        // Main: D2 first, as the state lists it; pre-order containers on D1.
        R"({"displays":[)"
        R"({"containers":[{"activeTabIndex":3,"paneID":"E","tabs":[)" +
        window(4) +
        R"(]}],"mode":"tiled","name":"Display 1","uuid":"D2","zoomedPaneID":"E"},)"
        R"({"containers":[{"activeTabIndex":1,"paneID":"A","tabs":[)" +
        window(1) + "," + window(2) + R"(]},{"activeTabIndex":0,"paneID":"B","tabs":[)" +
        window(3, true) +
        R"(]},{"activeTabIndex":0,"paneID":"C","tabs":[]}],"mode":"tiled","name":"Display 2","uuid":"D1"}],)"
        R"("id":"1","isActive":true,"name":"Main","otherWindows":[)" +
        window(8) + "," + window(12) +
        "]},"
        // Dev: floating mode still lists its tree; no layout on D2 reads as floating.
        R"({"displays":[{"containers":[],"mode":"floating","name":"Display 1","uuid":"D2"},)"
        R"({"containers":[{"activeTabIndex":0,"paneID":"F","tabs":[)" +
        window(5) +
        R"(]}],"mode":"floating","name":"Display 2","uuid":"D1"}],)"
        R"("id":"2","isActive":false,"name":"Dev","otherWindows":[)" +
        window(2) + "," + window(6) + "," + window(7) + "]}]}";
    EXPECT_EQ(summaryJSON(twoDisplayState()), expected);

    auto readBack = decodeJSON<DesktopSummary>(expected);
    ASSERT_TRUE(readBack.ok()) << readBack.error().description();
    EXPECT_EQ(*readBack, DesktopSummary(twoDisplayState()));
}

TEST(DesktopSummary, NoDisplaysAndMissingTables) {
    // Without displays every window is in no container; an active id naming no workspace
    // is copied and marks none active; absent side tables are empty lists.
    OrvaneState state = StateBuilder()
                            .workspace("1", "Main")
                            .active("9")
                            .window(4, "1", "D")
                            .window(2, "1", "D")
                            .window(3, "2", "D")
                            .build();
    EXPECT_EQ(summaryJSON(state),
              R"({"activeWorkspaceID":"9","appPins":[],"pinnedDisplayUUIDs":[],"splits":[],)"
              R"("voiceWords":[],"workspaces":[{"displays":[],"id":"1","isActive":false,)"
              R"("name":"Main","otherWindows":[)" +
                  window(2) + "," + window(4) + "]}]}");

    EXPECT_FALSE(decodeJSON<DesktopSummary>(R"({"activeWorkspaceID":"1","workspaces":[]})").ok());
}

}  // namespace
}  // namespace orvane
