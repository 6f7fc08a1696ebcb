// The declarative host's slider: its size, the values the host's `set` and the pointer give
// it (held to the range, the knob travelling one radius in from each end), and its drawing.

#include <gtest/gtest.h>

#include <cmath>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/SliderControl.h"
#include "Sim/EventInjector.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimWindowHost.h"

namespace orvane::ui {
namespace {

class Level : public ObservableObject {
  public:
    Published<double> value{*this, 0.75};
};

class SliderTest : public testing::Test {
  protected:
    platform::ManualRuntime runtime;
    Theme theme;
    std::unique_ptr<TextSystem> text = makeFixedAdvanceTextSystem();
    Level model;
    std::vector<double> heard;

    /// A 220-point slider over 0.5...0.95 at the left of a 300 × 40 body, bound to the model.
    std::unique_ptr<DeclarativeHost> host(bool disabled = false) {
        auto made = std::make_unique<DeclarativeHost>(
            DeclarativeHost::Services{runtime, theme, *text, nullptr},
            [this, disabled](BuildContext& context) {
                context.observe(model);
                return Node::hstack({Node::slider(*model.value, 0.5, 0.95,
                                                  [this](double v) {
                                                      heard.push_back(v);
                                                      model.value.set(v);
                                                  })
                                         .identifier("level")
                                         .disabled(disabled)
                                         .frame(220, std::nullopt),
                                     Node::spacer(0)},
                                    VerticalAlignment::centre, 0)
                    .frame(300, 40);
            });
        made->setSize(300, 40);
        return made;
    }
};

TEST_F(SliderTest, ItsSizeAndTheHostsSetHoldValuesToTheRange) {
    auto shown = host();
    const auto found = shown->find("level");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frame.width, 220);
    EXPECT_EQ(found->frame.height, 20);
    EXPECT_EQ(SliderControl::size(std::nullopt).width, SliderControl::idealWidth);
    EXPECT_EQ(SliderControl::size(std::nullopt).height, 20);

    struct Case {
        double given, stored;
    };
    for (const Case c : {Case{0.7349, 0.7349},
                         {2.0, 0.95},
                         {-1, 0.5},
                         {std::nan(""), 0.5},
                         {INFINITY, 0.95},
                         {0.5, 0.5},
                         {0.95, 0.95}}) {
        heard.clear();
        EXPECT_TRUE(shown->set("level", c.given));
        ASSERT_EQ(heard.size(), 1u) << c.given;
        EXPECT_EQ(heard[0], c.stored) << c.given;
    }
    heard.clear();
    EXPECT_TRUE(shown->set("level", std::string("0.6")));  // not a number: ignored
    EXPECT_TRUE(heard.empty());

    auto off = host(true);
    EXPECT_FALSE(off->set("level", 0.6));
    EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, TheKnobTravelsOneRadiusInFromEachEnd) {
    const Node::Slider slider{0.5, 0.5, 0.95, {}};
    const ViewRect frame{10, 0, 220, 20};
    EXPECT_EQ(SliderControl::knobCentre(slider, frame), 19);
    EXPECT_NEAR(SliderControl::knobCentre({0.95, 0.5, 0.95, {}}, frame), 221, 1e-9);
    EXPECT_NEAR(SliderControl::valueAt(slider, frame, 120), 0.725, 1e-12);
    EXPECT_EQ(SliderControl::valueAt(slider, frame, 0), 0.5);
    EXPECT_EQ(SliderControl::valueAt(slider, frame, 500), 0.95);
    // An empty or reversed range, or a slider too narrow for its knob, stays where it is.
    EXPECT_EQ(SliderControl::fraction({1, 1, 1, {}}, 1), 0);
    EXPECT_EQ(SliderControl::valueAt({0.7, 0.5, 0.95, {}}, {0, 0, 10, 20}, 5), 0.7);
}

TEST_F(SliderTest, ThePointerDragsTheKnobEvenOutsideTheWindowUntilItIsReleased) {
    platform::SimDesktop desktop(runtime);
    desktop.addDisplay({});
    platform::SimWindowHost windows(desktop, runtime);
    platform::EventInjector input(windows);
    auto shown = host();
    auto window = windows.makeWindow({100, 100, 300, 40}, platform::WindowLevel::floating);
    shown->mount(*window);
    window->orderFront();
    using Type = platform::InputEvent::Type;
    auto send = [&](Type type, double x) {
        platform::InputEvent event;
        event.type = type;
        event.location = {x, 120};
        event.clickCount = type == Type::leftMouseDragged ? 0 : 1;
        input.inject(event);
        runtime.drain();  // the rebuild after each change, as between two pointer moves
    };
    // The press jumps to the value under it; each move follows; past the ends it holds.
    send(Type::leftMouseDown, 100 + 9 + 101);  // the track's middle
    send(Type::leftMouseDragged, 100 + 9);
    send(Type::leftMouseDragged, 100 + 9 + 50.5);
    send(Type::leftMouseDragged, 600);  // beyond the window
    send(Type::leftMouseDragged, 0);
    send(Type::leftMouseUp, 0);
    send(Type::leftMouseDragged, 200);  // no button: nothing
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_NEAR(heard[0], 0.725, 1e-12);
    EXPECT_EQ(heard[1], 0.5);
    EXPECT_NEAR(heard[2], 0.6125, 1e-12);
    EXPECT_EQ(heard[3], 0.95);
    EXPECT_EQ(heard[4], 0.5);

    // A press beside the slider starts nothing.
    heard.clear();
    send(Type::leftMouseDown, 100 + 260);
    send(Type::leftMouseDragged, 100 + 50);
    send(Type::leftMouseUp, 100 + 50);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, TheTrackIsAccentUpToTheKnobAndPlainAfterIt) {
    model.value.set(0.725);
    auto shown = host();
    const Bitmap picture = shown->render(1);
    // Halfway: the knob's centre is at x 9 + 202 / 2, y 20; the track runs 4 high through it.
    const auto accent = Color::systemBlue();
    const auto filled = picture.pixel(40, 20);
    EXPECT_NEAR(filled.red, accent.red * 255, 2);
    EXPECT_NEAR(filled.blue, accent.blue * 255, 2);
    EXPECT_EQ(filled.alpha, 255);
    const auto knob = picture.pixel(110, 20);
    EXPECT_EQ(knob.red, 255);
    EXPECT_EQ(knob.blue, 255);
    const auto rest = picture.pixel(200, 20);
    EXPECT_NEAR(rest.alpha, 0.12 * 255, 2);
    EXPECT_EQ(picture.pixel(200, 10).alpha, 0);  // above the track
}

}  // namespace
}  // namespace orvane::ui
