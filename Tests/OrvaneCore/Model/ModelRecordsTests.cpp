/*
 * Checks the rules the model's value types keep in memory, without going through JSON. Pane trees
 * are looked up and copied as plain values, and a layout chooses its staged pane from the centred
 * and floating ones. The flag and side table setters store "off" and "empty" as absent, which
 * matters because equality tells absent from stored false or empty. The remaining tests cover
 * topology keys, size limits learned from resizes, split edges and voice words.
 */
#include <gtest/gtest.h>

#include "Model/DropZoneKind.h"
#include "Model/OrvaneState.h"
#include "Model/SplitEdge.h"
#include "TestSupport/SampleStates.h"

namespace orvane {
namespace {

TEST(PaneNode, ShownWindowClampsTheActiveIndex) {
    // The index is clamped to the leaf's range: with three windows 5 becomes 2 and shows 9, and -3
    // becomes 0 and shows 7. An empty leaf shows nothing.
    EXPECT_EQ(PaneNode::leaf("P", {7, 8, 9}, 1).shownWindowID(), 8u);
    EXPECT_EQ(PaneNode::leaf("P", {7, 8, 9}, 5).shownWindowID(), 9u);
    EXPECT_EQ(PaneNode::leaf("P", {7, 8, 9}, -3).shownWindowID(), 7u);
    EXPECT_EQ(PaneNode::leaf("P", {}, 2).shownWindowID(), std::nullopt);
    PaneNode split = PaneNode::split("S", SplitAxis::horizontal, 0.5, PaneNode::leaf("A", {1}),
                                     PaneNode::leaf("B", {2}));
    // A split shows no window of its own, and findLeaf skips it even when its own identifier is
    // asked for.
    EXPECT_EQ(split.shownWindowID(), std::nullopt);
    EXPECT_EQ(split.leafID(), std::nullopt);
    EXPECT_EQ(split.findLeaf("S"), nullptr);
    EXPECT_EQ(split.findLeaf("B")->id(), "B");
}

TEST(PaneNode, CopiesAreValuesAndEqualityIsDeep) {
    PaneNode a = PaneNode::split("S", SplitAxis::vertical, 0.4, PaneNode::leaf("A", {1}),
                                 PaneNode::leaf("B", {2}));
    PaneNode b = PaneNode::split("S", SplitAxis::vertical, 0.4, PaneNode::leaf("A", {1}),
                                 PaneNode::leaf("B", {2}));
    PaneNode c = PaneNode::split("S", SplitAxis::vertical, 0.4, PaneNode::leaf("A", {1}),
                                 PaneNode::leaf("B", {3}));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Replacing the copy must leave the original tree alone; b serves as the unchanged reference.
    PaneNode copy = a;
    copy = PaneNode::leaf("X", {});
    EXPECT_EQ(a, b);
}

TEST(DisplayLayout, SearchesAndStagedPane) {
    DisplayLayout layout;
    EXPECT_TRUE(layout.panes().empty());
    layout.floatingPane = PaneNode::leaf("floating-1", {5});
    ASSERT_EQ(layout.panes().size(), 1u);
    layout.rootPane = PaneNode::leaf("P", {5, 6});
    EXPECT_EQ(layout.paneID(5), "P");  // the tiled tree wins
    EXPECT_EQ(layout.stagedPaneID(), "floating-1");
    EXPECT_TRUE(layout.showsFloatingPane());
    // A centred pane takes precedence over the floating one. Once it is reset, the floating pane
    // would be staged again, but putting it away leaves nothing staged.
    layout.centeredPaneID = "P";
    EXPECT_EQ(layout.stagedPaneID(), "P");
    EXPECT_FALSE(layout.showsFloatingPane());
    layout.centeredPaneID.reset();
    layout.setFloatingPutAway(true);
    EXPECT_EQ(layout.stagedPaneID(), std::nullopt);
    layout.setFloatingPutAway(false);
    EXPECT_EQ(layout.floatingAway, std::nullopt);
    // A floating pane that is a split is not staged, although its leaves can still be found by
    // identifier.
    layout.floatingPane = PaneNode::split("S", SplitAxis::vertical, 0.5, PaneNode::leaf("a", {}),
                                          PaneNode::leaf("b", {}));
    EXPECT_EQ(layout.stagedPaneID(), std::nullopt);
    EXPECT_EQ(layout.leaf("b")->id(), "b");
}

TEST(WindowRecord, FlagViewsAndClassification) {
    WindowRecord record = testing::sampleWindow(1, "U", "W");
    EXPECT_EQ(record.sizeConstraints, std::nullopt);
    EXPECT_FALSE(record.isInUserFullScreen() || record.hasSettledInContainer() ||
                 record.isDecoration());
    EXPECT_EQ(record.floatHomePaneID, std::nullopt);
    EXPECT_EQ(record.nativeTabPredecessor, std::nullopt);
    // The native flag alone does not make a window away; the user full screen flag does.
    record.setNativeFullScreen(true);
    EXPECT_FALSE(record.isAway());
    record.setInUserFullScreen(true);
    EXPECT_TRUE(record.isAway());

    WindowRecord stored = testing::sampleWindow(1, "U", "W");
    stored.minimized = false;
    EXPECT_FALSE(stored.isMinimized());
    EXPECT_NE(stored, testing::sampleWindow(1, "U", "W"));

    // A transient window is top level only while it has no owner. Without a kind it is neither top
    // level nor able to be a tab.
    record.kind = WindowKind::transient;
    record.ownerWindowID = 3;
    EXPECT_FALSE(record.isTopLevel());
    record.ownerWindowID.reset();
    EXPECT_TRUE(record.isTopLevel());
    EXPECT_FALSE(record.isDocument());
    record.kind.reset();
    EXPECT_FALSE(record.isTopLevel() || record.canBeTab());
}

TEST(OrvaneState, SideTableViewsStoreEmptyAsAbsent) {
    OrvaneState state = testing::singleWindowState();
    state.setAppWorkspacePins({AppWorkspacePin{"b", "B", "W"}});
    EXPECT_EQ(state.appWorkspacePins().size(), 1u);
    state.setAppWorkspacePins({});
    EXPECT_EQ(state.appPins, std::nullopt);
    EXPECT_TRUE(state.appWorkspacePins().empty());
    state.setFrozenHomeWorkspaceIDs({});
    EXPECT_EQ(state, testing::singleWindowState());
    // Assigning the field directly bypasses the setter and stores a present but empty table, so
    // the states differ.
    state.closedSlots = std::vector<ClosedTabSlot>{};
    EXPECT_NE(state, testing::singleWindowState());
}

TEST(TopologyKey, SortsAndJoinsDisplayUUIDs) {
    using testing::sampleDisplay;
    // Sorting makes the key independent of the order of the displays. Equal UUIDs are kept, so two
    // displays A give "A+A".
    EXPECT_EQ(TopologyKey::from({sampleDisplay("B"), sampleDisplay("A")}).rawValue, "A+B");
    EXPECT_EQ(TopologyKey::from({sampleDisplay("A"), sampleDisplay("B")}).rawValue, "A+B");
    EXPECT_EQ(TopologyKey::from({sampleDisplay("A"), sampleDisplay("A")}).rawValue, "A+A");
    EXPECT_EQ(TopologyKey::from({}).rawValue, "");
}

TEST(SizeConstraints, LearnsFromDisobeyedResizes) {
    // Only the width varies, so these rows cannot teach a height limit.
    auto width = [](double w) { return Rect{0, 0, w, 500}; };
    struct Case {
        double requested, actual;
        SizeConstraints before, after;
    };
    // A difference of up to 2 counts as obeyed. Getting 1000 for 800 sets the minimum to 1000 and
    // drops a maximum of 900, which contradicts it, but keeps one of 1200. Getting 801 clears both
    // limits, since a minimum of 900 and a maximum of 700 are each disproved.
    const Case cases[] = {
        {800,
         1000,
         {std::nullopt, std::nullopt, 900, std::nullopt},
         {1000, std::nullopt, std::nullopt, std::nullopt}},
        {800,
         600,
         {650, std::nullopt, std::nullopt, std::nullopt},
         {std::nullopt, std::nullopt, 600, std::nullopt}},
        {800, 801, {900, std::nullopt, 700, std::nullopt}, {}},
        {800, 802, {}, {}},
        {800, 798, {}, {}},
        {800,
         1000,
         {500, std::nullopt, 1200, std::nullopt},
         {1000, std::nullopt, 1200, std::nullopt}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.before.updated(width(c.requested), width(c.actual), 2), c.after)
            << c.requested << " -> " << c.actual;
    }
    // The differing origins are ignored. The height came out as 300 instead of 400, so 300 becomes
    // the maximum.
    SizeConstraints heights =
        SizeConstraints{}.updated(Rect{9, 9, 100, 400}, Rect{0, 0, 100, 300}, 2);
    EXPECT_EQ(heights.maxHeight, 300);
    EXPECT_FALSE(heights.isEmpty());
}

TEST(SplitEdge, AxisAndSide) {
    EXPECT_EQ(axis(SplitEdge::left), SplitAxis::horizontal);
    EXPECT_EQ(axis(SplitEdge::bottom), SplitAxis::vertical);
    // A window dropped at the top goes into the first half of the split, at the right into the
    // second.
    EXPECT_TRUE(insertsFirst(SplitEdge::top));
    EXPECT_FALSE(insertsFirst(SplitEdge::right));
    EXPECT_EQ(DropZoneKind::split(SplitAxis::vertical), DropZoneKind::split(SplitAxis::vertical));
    EXPECT_NE(DropZoneKind::split(SplitAxis::vertical), DropZoneKind::tab());
}

TEST(VoiceWord, IdentityIsUnicodeLowerCase) {
    // Lower casing must reach beyond ASCII, as the Ä shows.
    EXPECT_EQ((VoiceWord{"ÄrgerLICH", {}}.identity()), "ärgerlich");
    EXPECT_EQ((VoiceWord{"Zed", {"said"}}), (VoiceWord{"Zed", {"said"}}));
    // The order of the list counts in equality.
    EXPECT_NE((VoiceWord{"Zed", {"said", "zet"}}), (VoiceWord{"Zed", {"zet", "said"}}));
}

}  // namespace
}  // namespace orvane
