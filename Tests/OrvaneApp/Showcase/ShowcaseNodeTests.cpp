// The showcases as the declarative host's custom drawing nodes: the loop per identity, and
// the host's environment values stopping or pinning it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Animator.h"
#include "Declarative/DeclarativeHost.h"
#include "Showcase/ShowcaseEnvironment.h"
#include "Showcase/ShowcaseNode.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "Sim/SimWindowHost.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::showcase {
namespace {

class ShowcaseNodeTest : public testing::Test {
  protected:
    ShowcaseNodeTest() {
        // The loop counts from its first drawing, not from the runtime's start.
        runtime.advance(5);
        desktop.addDisplay({});
    }

    /// A host whose body is one 7.0 s showcase (still 3.0) under `identity`, with whatever
    /// `wrap` sets above it; every drawing records its loop time.
    std::unique_ptr<ui::DeclarativeHost> host(std::function<ui::Node(ui::Node)> wrap = {}) {
        auto made = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, &animator},
            [this, wrap](ui::BuildContext& context) {
                ui::Node node = showcaseNode(
                    context, identity, {7.0, 3.0},
                    [this](ShowcaseDrawing&, const ui::ViewRect&, double t) { drawn.push_back(t); },
                    {runtime, animator, *text});
                return wrap ? wrap(node) : node;
            });
        made->setSize(64, 40);
        return made;
    }
    std::shared_ptr<platform::Window> mount(ui::DeclarativeHost& shown) {
        auto window = windows.makeWindow({100, 100, 64, 40}, platform::WindowLevel::floating);
        shown.mount(*window);
        window->orderFront();
        runtime.drain();
        return window;
    }

    platform::ManualRuntime runtime;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Animator animator{runtime};
    platform::SimDesktop desktop{runtime};
    platform::SimWindowHost windows{desktop, runtime};
    std::string identity = "a";
    std::vector<double> drawn;
};

TEST_F(ShowcaseNodeTest, AMountedShowcaseAsksForFramesWhilePlaying) {
    auto playing = host();
    auto window = mount(*playing);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 0);
    drawn.clear();
    runtime.advance(1);
    // About 60 frames a second reach the window, each drawing the next instant.
    EXPECT_GE(drawn.size(), 50u);
    EXPECT_LE(drawn.size(), 62u);
    EXPECT_NEAR(drawn.back(), 1.0, 1.0 / 30);
}

TEST_F(ShowcaseNodeTest, AShowcasePausedByAnAncestorDrawsOnceAndAsksForNoFrames) {
    auto paused = host(
        [](ui::Node node) { return ui::Node::zstack({node}).environment(showcasePaused, true); });
    auto window = mount(*paused);
    EXPECT_EQ(drawn, (std::vector<double>{0.0}));
    runtime.advance(2);
    EXPECT_EQ(drawn.size(), 1u);
}

TEST_F(ShowcaseNodeTest, APinnedTimeDrawsThatInstantWrappedIntoTheLoop) {
    auto shown = host([](ui::Node node) {
        return ui::Node::zstack({node}).environment(showcaseTime, std::optional<double>(10.5));
    });
    shown->render(1);
    ASSERT_FALSE(drawn.empty());
    EXPECT_DOUBLE_EQ(drawn.back(), 3.5);

    // The exporter's road: the time set at the root, once per frame, off screen.
    auto exported = host();
    for (double t : {0.0, 209.0 / 30, 7.0}) {
        exported->setEnvironment([t](ui::Environment& e) { e.set(showcaseTime, {t}); });
        exported->render(2);
        EXPECT_DOUBLE_EQ(drawn.back(), t == 7.0 ? 0 : t);
    }
}

TEST_F(ShowcaseNodeTest, ANewIdentityStartsItsLoopAgainAtZero) {
    auto shown = host();
    shown->render(1);
    runtime.advance(2);
    // The same identity in a later build keeps its clock.
    shown->setEnvironment([](ui::Environment&) {});
    shown->render(1);
    EXPECT_NEAR(drawn.back(), 2.0, 1.0 / 60);
    identity = "b";
    shown->setEnvironment([](ui::Environment&) {});
    shown->render(1);
    EXPECT_EQ(drawn.back(), 0);
    runtime.advance(0.5);
    shown->render(1);
    EXPECT_NEAR(drawn.back(), 0.5, 1.0 / 60);
}

}  // namespace
}  // namespace orvane::showcase
