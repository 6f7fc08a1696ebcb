/*
 * Checks the mapping between model and screen coordinates, then how a tree of views finds the view
 * under a point, converts points, resizes children and picks cursors. Each View test builds its
 * own tree under a root on the stack, so no state passes between tests. The expected numbers
 * follow from the frames by arithmetic, so a changed frame means new expected points.
 */
#include <gtest/gtest.h>

#include "Coordinates.h"
#include "View.h"

namespace orvane::ui {
namespace {

// Attaches the view before returning it, so tests set its properties while it is in the tree.
// Later children lie in front of earlier ones.
std::shared_ptr<View> child(ViewRect frame, View& parent, std::string id = {}) {
    auto v = std::make_shared<View>(frame);
    v->setIdentifier(std::move(id));
    parent.addSubview(v);
    return v;
}

TEST(Coordinates, ModelAndScreenRectanglesMapThroughTheMainHeight) {
    const Rect model{100, 50, 300, 200};
    // The screen y is the height less the rectangle's upper edge: 900 - (50 + 200) = 650.
    const ScreenRect screen = toScreen(model, 900);
    EXPECT_EQ(screen, (ScreenRect{100, 650, 300, 200}));
    EXPECT_EQ(toModel(screen, 900), model);
    EXPECT_EQ(toScreen(Point{10, 0}, 900), (ScreenPoint{10, 900}));
    EXPECT_EQ(toModel(ScreenPoint{10, 900}, 900), (Point{10, 0}));
}

TEST(View, HitTestingFindsTheFrontmostDeepestVisibleView) {
    View root({0, 0, 200, 100});
    auto back = child({0, 0, 100, 100}, root, "back");
    auto front = child({50, 0, 100, 100}, root, "front");
    auto inner = child({10, 10, 20, 20}, *front, "inner");

    struct Case {
        ViewPoint p;
        const char* expected;
    };
    // In root coordinates `front` spans x 50 to 150 and `inner` x 60 to 80, y 10 to 30. The point
    // (199, 99) meets only the root, whose identifier is empty; x = 200 is already outside, as the
    // far edge is excluded.
    for (const Case& c : {Case{{20, 50}, "back"}, Case{{70, 50}, "front"}, Case{{65, 15}, "inner"},
                          Case{{199, 99}, ""}, Case{{200, 50}, nullptr}}) {
        View* hit = root.hitTest(c.p);
        if (!c.expected) {
            EXPECT_EQ(hit, nullptr) << c.p.x;
        } else {
            ASSERT_NE(hit, nullptr) << c.p.x;
            EXPECT_EQ(hit->identifier(), c.expected) << c.p.x << "," << c.p.y;
        }
    }
    front->setHidden(true);
    EXPECT_EQ(root.hitTest({70, 50})->identifier(), "back");
    front->setHidden(false);
    // Ignoring hits takes the whole subtree out: (65, 15) lies in `inner`, yet `back` answers.
    // Lookup by identifier is unaffected.
    front->setIgnoresHits(true);
    EXPECT_EQ(root.hitTest({65, 15})->identifier(), "back");
    EXPECT_EQ(root.findByIdentifier("inner"), inner.get());
}

TEST(View, ConversionHonoursFlippedViewsAndBoundsOrigins) {
    View root({0, 0, 400, 300});  // window content: y up
    auto flipped = child({100, 100, 200, 100}, root);
    flipped->setFlipped(true);                      // top-left origin at window (100, 200)
    auto leaf = child({10, 20, 50, 30}, *flipped);  // unflipped inside a flipped view

    // A null view stands for window coordinates: x is 0 - 100, and y is measured down from the top
    // edge, 200 - 0.
    EXPECT_EQ(flipped->convert({0, 0}, nullptr), (ViewPoint{-100, 200}));
    EXPECT_EQ(flipped->convert({100, 200}, nullptr), (ViewPoint{0, 0}));
    // The leaf's bottom-left is (10, 50) in its flipped superview: window (110, 150).
    EXPECT_EQ(leaf->convert({0, 0}, flipped.get()), (ViewPoint{-10, 50}));
    EXPECT_EQ(root.convert({0, 0}, leaf.get()), (ViewPoint{110, 150}));
    for (ViewPoint p : {ViewPoint{3, 4}, ViewPoint{-7, 12.5}})
        EXPECT_EQ(leaf->convert(root.convert(p, leaf.get()), &root), p);

    flipped->setBoundsOrigin({0, 40});  // scrolled down by 40
    EXPECT_EQ(root.convert({0, 0}, leaf.get()), (ViewPoint{110, 190}));
}

TEST(View, AutoresizingSharesTheChangeAmongFlexibleParts) {
    View root({0, 0, 100, 100});
    auto stretch = child({10, 10, 80, 20}, root);
    stretch->setAutoresizingMask(Autoresizing::width | Autoresizing::maxYMargin);
    auto pinnedRight = child({80, 0, 10, 10}, root);
    pinnedRight->setAutoresizingMask(Autoresizing::minXMargin);
    auto proportional = child({20, 0, 60, 10}, root);
    proportional->setAutoresizingMask(Autoresizing::minXMargin | Autoresizing::width |
                                      Autoresizing::maxXMargin);
    auto fixed = child({5, 5, 5, 5}, root);

    // The root grows by 100 across and 50 up. `proportional` has flexible parts of 20, 60 and 20,
    // which share the 100 in that ratio and become 40, 120 and 40.
    root.setFrame({0, 0, 200, 150});
    EXPECT_EQ(stretch->frame(), (ViewRect{10, 10, 180, 20}));
    EXPECT_EQ(pinnedRight->frame(), (ViewRect{180, 0, 10, 10}));
    EXPECT_EQ(proportional->frame(), (ViewRect{40, 0, 120, 10}));
    EXPECT_EQ(fixed->frame(), (ViewRect{5, 5, 5, 5}));
}

TEST(View, CursorRectsOverTrackingAreasAndRemovalKeepsTheTreeSound) {
    View root({0, 0, 100, 100});
    root.trackingAreas().push_back({{0, 0, 100, 100}, true, "arrow"});
    root.addCursorRect({0, 0, 10, 100}, "resizeLeftRight");
    EXPECT_EQ(root.cursorAt({5, 50}), "resizeLeftRight");
    EXPECT_EQ(root.cursorAt({50, 50}), "arrow");
    EXPECT_EQ(root.cursorAt({150, 50}), std::nullopt);

    auto a = std::make_shared<View>(ViewRect{0, 0, 10, 10});
    std::weak_ptr<View> weak = a;
    // Moving the pointer in leaves the tree as sole owner. The temporary from `lock()` keeps the
    // view alive until the removal call has returned.
    root.addSubview(std::move(a));
    weak.lock()->removeFromSuperview();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(root.subviews().empty());
}

}  // namespace
}  // namespace orvane::ui
