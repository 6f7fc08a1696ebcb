/*
 * Checks the eight resize handles laid around a container and the size that dragging one of them
 * gives. Handle frames use a y that grows downward, while drag points have y up, so a positive dy
 * at the top edge enlarges. Each handle names the edges it moves as combined flags, and the drag
 * cases pass the same flags back in.
 */
#include "Stage/ResizeHandleGeometry.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using G = ResizeHandleGeometry;

TEST(ResizeHandleGeometry, HandlesAroundTheContainer) {
    // The order is part of the check. Sides are 16 thick, 6 outside and 10 inside the edge, so
    // left starts at 100 - 6 = 94. They are inset by 11 at both ends, 400 - 22 = 378, which
    // overlaps the 22-square corners by 5.
    const auto handles = G::handles(Rect{100, 200, 600, 400});
    const G::Handle expected[] = {
        {G::left, {94, 211, 16, 378}},
        {G::right, {690, 211, 16, 378}},
        {G::top, {111, 194, 578, 16}},
        {G::bottom, {111, 590, 578, 16}},
        {G::left | G::top, {94, 194, 22, 22}},
        {G::right | G::top, {684, 194, 22, 22}},
        {G::left | G::bottom, {94, 584, 22, 22}},
        {G::right | G::bottom, {684, 584, 22, 22}},
    };
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i], expected[i]) << i;
    EXPECT_EQ(handles[4].edges, 5);
    EXPECT_EQ(handles[7].edges, 10);

    // Narrower than 22 pt: the top and bottom handles have no width, the corners remain.
    const auto narrow = G::handles(Rect{0, 0, 20, 400});
    EXPECT_EQ(narrow[2].frame.width, 0);
    EXPECT_EQ(narrow[3].frame.width, 0);
    EXPECT_EQ(narrow[1].frame.height, 378);
    // x is 20 + 6 - 22 = 4 and y is 400 + 6 - 22 = 384.
    EXPECT_EQ(narrow[7].frame, (Rect{4, 384, 22, 22}));
}

TEST(ResizeHandleGeometry, DragsResizeSymmetrically) {
    const Rect start{100, 200, 600, 400};
    struct Case {
        const char* why;
        int32_t edges;
        double dx, dy;  // pointer travel in screen space, y up
        G::Size expected;
    };
    // Pointer travel counts twice because the opposite edge mirrors the dragged one: 600 + 2 * 10
    // = 620. The last case shows that no minimum is applied here: 600 - 2 * 400 = -200.
    const Case cases[] = {
        {"right edge 10 right", G::right, 10, 0, {620, 400}},
        {"left edge 10 right", G::left, 10, 0, {580, 400}},
        {"top edge 10 up", G::top, 0, 10, {600, 420}},
        {"bottom edge 10 up", G::bottom, 0, 10, {600, 380}},
        {"side ignores the other axis", G::right, 10, 25, {620, 400}},
        {"bottom-right 10 down and right", G::right | G::bottom, 10, -10, {620, 420}},
        {"top-left 10 up and left", G::left | G::top, -10, 10, {620, 420}},
        {"unclamped past zero", G::left, 400, 0, {-200, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::resized(c.edges, start, 500, 300, 500 + c.dx, 300 + c.dy), c.expected)
            << c.why;
}

}  // namespace
}  // namespace orvane
