/*
 * Checks how a pointer position turns into a drop target and how a split tree turns into draggable
 * dividers. The drop tests hand window frames straight to resolveDrop. The divider tests build a
 * pane tree, list its handles and compare them with the frames PaneLayoutEngine computes from the
 * same tree, bounds and gap. Both calculations have to round and clamp alike, or a handle would
 * drift off the gap it moves. The last test covers the way back, from a dragged pointer to a split
 * ratio.
 */
#include <gtest/gtest.h>

#include "Geometry/DragDropGeometry.h"
#include "Geometry/PaneLayoutEngine.h"

namespace orvane {
namespace {

using D = DragDropGeometry;

// The strip from x = 100 to 110 belongs to neither window; the test at x = 105 depends on it.
const std::map<uint32_t, Rect> frames{{1, Rect{0, 0, 100, 200}}, {2, Rect{110, 0, 100, 200}}};

TEST(DropTargets, NoTargetOutsideOrOverTheDraggedWindow) {
    // The pointer is inside window 1, but window 1 is also the one being dragged, so it cannot be
    // its own target.
    EXPECT_EQ(D::resolveDrop(50, 100, 1, false, {{1, Rect{0, 0, 100, 200}}}), std::nullopt);
    EXPECT_EQ(D::resolveDrop(105, 100, 9, false, frames), std::nullopt);
    EXPECT_EQ(D::resolveDrop(50, 100, 9, false, {}), std::nullopt);
}

TEST(DropTargets, BandsAndTabs) {
    const Rect f = frames.at(1);
    struct Case {
        double x;
        double y;
        bool option;
        DropTarget expected;
    };
    // The pointer counts as a fraction of the frame: 22 / 100 and 44 / 200 are both 0.22 and still
    // fall in a band, as does 0.78 on the far sides. Where two edges are equally near, as at (10,
    // 20) with 0.1 each way, left or right wins over top or bottom. With option set, even the
    // corner (0, 0) gives a tab.
    const Case cases[] = {
        {10,
         20,
         false,
         {1, DropZoneKind::split(SplitAxis::horizontal), {0, 0, 50, 200}, SplitEdge::left}},
        {22,
         100,
         false,
         {1, DropZoneKind::split(SplitAxis::horizontal), {0, 0, 50, 200}, SplitEdge::left}},
        {78,
         100,
         false,
         {1, DropZoneKind::split(SplitAxis::horizontal), {50, 0, 50, 200}, SplitEdge::right}},
        {100,
         200,
         false,
         {1, DropZoneKind::split(SplitAxis::horizontal), {50, 0, 50, 200}, SplitEdge::right}},
        {50,
         44,
         false,
         {1, DropZoneKind::split(SplitAxis::vertical), {0, 0, 100, 100}, SplitEdge::top}},
        {50,
         156,
         false,
         {1, DropZoneKind::split(SplitAxis::vertical), {0, 100, 100, 100}, SplitEdge::bottom}},
        {50, 100, false, {1, DropZoneKind::tab(), f, std::nullopt}},
        {0, 0, true, {1, DropZoneKind::tab(), f, std::nullopt}},
        {50, 100, true, {1, DropZoneKind::tab(), f, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(D::resolveDrop(c.x, c.y, 9, c.option, frames), c.expected) << c.x << ", " << c.y;
    }
}

TEST(DropTargets, NarrowWindowsDivideByOne) {
    // 0.3 / max(0.5, 1) = 0.3: neither side band, and the height decides nothing either.
    auto target = D::resolveDrop(10.3, 100, 9, false, {{3, Rect{10, 0, 0.5, 200}}});
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->kind.isTab());
}

PaneNode dragLeaf(std::string id, uint32_t window) {
    return PaneNode::leaf(std::move(id), {window});
}

TEST(DividerHandles, PreOrderHandlesInTheGaps) {
    EXPECT_TRUE(D::dividers(dragLeaf("A", 1), Rect{0, 0, 1000, 800}, 10).empty());

    // Root (horizontal 0.5) over a vertical split on the left and a horizontal one on the right.
    PaneNode left =
        PaneNode::split("L", SplitAxis::vertical, 0.95, dragLeaf("A", 1), dragLeaf("B", 2));
    PaneNode right =
        PaneNode::split("R", SplitAxis::horizontal, 0.5, dragLeaf("C", 3), dragLeaf("D", 4));
    PaneNode root = PaneNode::split("S", SplitAxis::horizontal, 0.5, left, right);
    const Rect bounds{0, 0, 1010, 800};
    auto handles = D::dividers(root, bounds, 10);
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(handles[0],
              (DividerHandle{"S", SplitAxis::horizontal, Rect{500, 0, 10, 800}, bounds}));
    // The ratio 0.95 is held to 0.85, and (800 - 10) * 0.85 = 671.5 rounds to 672. The last
    // rectangle is the area of split L alone, because ratioForDrag measures against it.
    EXPECT_EQ(handles[1], (DividerHandle{"L", SplitAxis::vertical, Rect{0, 672, 500, 10},
                                         Rect{0, 0, 500, 800}}));
    EXPECT_EQ(handles[2], (DividerHandle{"R", SplitAxis::horizontal, Rect{755, 0, 10, 800},
                                         Rect{510, 0, 500, 800}}));

    // Each handle starts where the layout puts the first child's far edge.
    auto frames = PaneLayoutEngine::computeLayout(root, bounds, 30, 4, 10, std::nullopt,
                                                  std::nullopt, std::nullopt, 2)
                      .visibleWindowFrames;
    // No pane here has two windows, so none gets a tab bar or inset and window edges are also pane
    // edges.
    EXPECT_EQ(handles[0].frame.x, frames.at(1).maxX());
    EXPECT_EQ(handles[1].frame.y, frames.at(1).maxY());
    EXPECT_EQ(handles[2].frame.x, frames.at(3).maxX());

    // A gap of 4 still yields a handle 6 wide.
    EXPECT_EQ(D::dividers(root, bounds, 4)[0].frame.width, 6);
}

TEST(DividerHandles, RatioForDrag) {
    const DividerHandle across{"S", SplitAxis::horizontal, Rect{500, 0, 10, 800},
                               Rect{100, 0, 1000, 800}};
    const DividerHandle down{"S", SplitAxis::vertical, Rect{0, 400, 1000, 10},
                             Rect{0, 100, 1000, 800}};
    // (400 - 100) / 1000 = 0.3: the container's origin is subtracted first, and y plays no part in
    // a horizontal split.
    EXPECT_DOUBLE_EQ(D::ratioForDrag(400, 9999, across), 0.3);
    // The raw ratio is 1 here and 0 in the next check; both are held to the range 0.15 to 0.85.
    EXPECT_DOUBLE_EQ(D::ratioForDrag(1100, 0, across), 0.85);
    EXPECT_DOUBLE_EQ(D::ratioForDrag(100, 0, across), 0.15);
    EXPECT_DOUBLE_EQ(D::ratioForDrag(9999, 500, down), 0.5);
    const DividerHandle flat{"S", SplitAxis::horizontal, Rect{}, Rect{0, 0, 0, 0}};
    // A container of zero width must still give a finite ratio.
    EXPECT_DOUBLE_EQ(D::ratioForDrag(0.5, 0, flat), 0.5);
}

}  // namespace
}  // namespace orvane
