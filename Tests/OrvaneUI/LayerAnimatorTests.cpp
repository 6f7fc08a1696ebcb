/*
 * Checks layer animations on a clock moved by hand, then the transform and the label that need no
 * clock. An animation is added to a view under a key, and advancing the runtime drives the
 * animator, which writes the value into the view's layer. The tests read the layer between steps,
 * so what they see depends on the order of adding and advancing. The transform and label tests
 * work from plain numbers and a fixed character width.
 */
#include <gtest/gtest.h>

#include "LayerAnimator.h"
#include "Sim/ManualRuntime.h"
#include "TextSystem.h"
#include "WrappingLabel.h"

namespace orvane::ui {
namespace {

class LayerAnimatorTest : public testing::Test {
  protected:
    platform::ManualRuntime runtime;
    Animator animator{runtime};
    LayerAnimator layers{animator};
    std::shared_ptr<View> view = std::make_shared<View>(ViewRect{0, 0, 100, 50});

    // The property is left at its default, which the tests read back as opacity.
    static LayerAnimation fade(double from, double to, double delay, FillMode fill,
                               bool removed = true) {
        LayerAnimation a;
        a.from = from;
        a.to = to;
        a.duration = 0.2;
        a.delay = delay;
        a.fillMode = fill;
        a.removedOnCompletion = removed;
        return a;
    }
};

TEST_F(LayerAnimatorTest, DelaysAndFillModes) {
    // Without a backwards fill the layer keeps its value until the delayed start.
    layers.add(view, "a", fade(0, 1, 0.1, FillMode::none));
    EXPECT_EQ(view->layer().opacity, 1);
    // The fade runs from 0.1 to 0.3, so at 0.2 it is halfway, near 0.5. The tolerance allows for
    // the clock's frame steps.
    runtime.advance(0.2);
    EXPECT_NEAR(view->layer().opacity, 0.5, 0.1);
    runtime.advance(0.2);
    EXPECT_EQ(view->layer().opacity, 1);
    EXPECT_FALSE(layers.animation(*view, "a"));

    // A backwards fill shows the start value at once; one kept after its end stays readable.
    layers.add(view, "a", fade(1, 0, 0.1, FillMode::both, false));
    // "b" holds 0.5 until 0.2 and then goes; "a" ends at 0.3 and, kept with its fill, still holds
    // the layer at 0 at 0.4.
    layers.add(view, "b", fade(0.5, 0.5, 0, FillMode::none));
    EXPECT_EQ(view->layer().opacity, 0.5);  // "b" wrote last
    runtime.advance(0.4);
    EXPECT_EQ(view->layer().opacity, 0);
    ASSERT_TRUE(layers.animation(*view, "a"));
    EXPECT_FALSE(layers.animation(*view, "b"));
    layers.remove(*view, "a");
    EXPECT_FALSE(layers.animation(*view, "a"));
}

TEST_F(LayerAnimatorTest, ReplacingStartsFromThePresentValueAndAGoneViewEndsQuietly) {
    LayerAnimation scale;
    scale.property = LayerProperty::transformScale;
    scale.from = 1.0;
    scale.to = 2.0;
    scale.duration = 1;
    layers.add(view, "k", scale);
    runtime.advance(0.5);
    const double now = view->layer().transform.scaleX;
    EXPECT_NEAR(now, 1.5, 0.02);
    // Starting from the value on show, about 1.5, keeps the layer from jumping when the same key
    // is replaced.
    scale.from = std::get<double>(LayerAnimator::current(*view, LayerProperty::transformScale));
    scale.to = 1.0;
    layers.add(view, "k", scale);
    EXPECT_EQ(view->layer().transform.scaleX, now);
    // The test lets go of its view while the second animation is still running; the animator must
    // end up with nothing active.
    view.reset();
    runtime.advance(2);
    EXPECT_EQ(animator.activeCount(), 0u);
}

TEST(OriginAnchoredTransform, MovesTheBottomLeftCornerAndScalesFromIt) {
    // A 100 × 50 layer drawn y down: its bottom-left corner is (0, 50) of the drawing space.
    const LayerTransform t = originAnchoredTransform(10, 20, 2, 0.5, 100, 50);
    // Applies the transform as a layer does, scaling about the centre (50, 25) and then moving.
    // For the corner (0, 50) to land on (10, 30), the translation has to be 60 across and -7.5
    // down.
    auto map = [&](double x, double y) {
        return std::pair{50 + t.translateX + t.scaleX * (x - 50),
                         25 + t.translateY + t.scaleY * (y - 25)};
    };
    EXPECT_EQ(map(0, 50), (std::pair{10.0, 30.0}));   // moved right 10, up 20
    EXPECT_EQ(map(100, 0), (std::pair{210.0, 5.0}));  // twice as wide, half as tall
}

TEST(WrappingLabel, BreaksAtWordsWithinThePreferredWidth) {
    auto text = makeFixedAdvanceTextSystem();  // 6 pt a character at 12 pt
    WrappingLabel label({}, *text);
    label.setFont({"DejaVu Sans", 12, 400});
    label.setPreferredMaxWidth(60);
    label.setText("one two three fourteen abcdefghijkl\nx");
    // Sixty points hold ten characters. "one two three" would need 13, so it breaks; the 12-letter
    // word cannot break and keeps nine letters plus the ellipsis. The newline forces the last
    // line.
    EXPECT_EQ(label.lines(),
              (std::vector<std::string>{"one two", "three", "fourteen", "abcdefghi\u2026", "x"}));
    const TextSize size = label.fittingSize(240, 200);
    // The preferred 60 wins over the 240 offered, while the height offered is a limit: five lines
    // need 72, yet 20 is returned when only 20 is given.
    EXPECT_EQ(size.width, 60);
    EXPECT_DOUBLE_EQ(size.height, 5 * 14.4);
    EXPECT_DOUBLE_EQ(label.fittingSize(240, 20).height, 20);
}

}  // namespace
}  // namespace orvane::ui
