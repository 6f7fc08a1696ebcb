// What a playing showcase's frame redraws in the window's kept picture: only what of the
// showcase shows, and the kept picture stays the one a whole drawing gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Animator.h"
#include "ClipView.h"
#include "Declarative/DeclarativeHost.h"
#include "Showcase/ShowcaseNode.h"
#include "Sim/ManualRuntime.h"
#include "TextSystem.h"
#include "Theme.h"
#include "ViewWindowContent.h"

namespace orvane::showcase {
namespace {

using ui::Node;
using ui::ViewRect;

constexpr double width = 240, height = 160;

/// A scroll view 150 high holding a 60-point row, the 80-point showcase and a 200-point row;
/// the first row's button may show a popover reaching down over the showcase.
class ShowcaseDamageTest : public testing::Test {
  protected:
    ShowcaseDamageTest() {
        runtime.advance(5);
        host = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, &animator},
            [this](ui::BuildContext& context) {
                Node scene =
                    showcaseNode(context, "scene", {4.0, 0.0},
                                 [](ShowcaseDrawing& d, const ViewRect& bounds, double t) {
                                     // A bar crossing the scene: every frame changes its pixels.
                                     d.canvas.fillRect(bounds, ui::Color::white());
                                     d.canvas.fillRect({t * 50, 10, 12, bounds.height - 20},
                                                       ui::Color::systemBlue());
                                 },
                                 {runtime, animator, *text})
                        .frame(200, 80)
                        .identifier("scene");
                Node popover = Node::vstack({Node::text("Over the scene").identifier("over")})
                                   .padding(8)
                                   .frame(160, 90);
                Node first = Node::button("Edit", [] {})
                                 .frame(80, 24)
                                 .popover(popover_ ? std::optional(popover) : std::nullopt, [] {})
                                 .frame(200, 60);
                return Node::scroll(Node::vstack({first, scene,
                                                  Node::rectangle()
                                                      .fill(ui::Paint::fixed(ui::Color::black()))
                                                      .frame(200, 200)},
                                                 ui::HorizontalAlignment::leading, 0))
                    .frame(width, 150, ui::Alignment::topLeading())
                    .frame(width, height, ui::Alignment::topLeading());
            });
        host->setSize(width, height);
    }

    /// The same tree drawn whole into a fresh picture.
    std::vector<std::uint8_t> fresh(int shownHeight) {
        ui::ViewWindowContent whole(root ? root : host->view());
        platform::PixelBuffer out(static_cast<int>(width), shownHeight, 1);
        whole.render(out);
        // The kept picture's content takes the tree back.
        (root ? root : host->view())->setWindowContent(content.get());
        return out.bytes;
    }

    platform::ManualRuntime runtime;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    ui::Animator animator{runtime};
    bool popover_ = false;
    std::unique_ptr<ui::DeclarativeHost> host;
    /// The window's tree when the host is not its root (a clip view around it).
    std::shared_ptr<ui::View> root;
    std::unique_ptr<ui::ViewWindowContent> content;
};

TEST_F(ShowcaseDamageTest, AFrameRedrawsOnlyWhatOfTheShowcaseShows) {
    struct Case {
        const char* name;
        /// Wheel steps on the scroll view (10 points each, negative scrolls down).
        double wheel;
        bool popover;
        /// The host shown through a clip view 100 high.
        bool clipped;
        /// The part of the host (its points) expected redrawn; empty: nothing.
        ViewRect expected;
    };
    // The showcase lies at y 60...140 of the content, the scroll view's clip at 0...150.
    const Case cases[] = {
        {"in view", 0, false, false, {0, 60, 200, 80}},
        {"scrolled partly out", -10, false, false, {0, 0, 200, 40}},
        {"scrolled out", -16, false, false, {}},
        {"popover above it", 0, true, false, {0, 60, 200, 80}},
        {"host partly out of a clip view", 0, false, true, {0, 60, 200, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        popover_ = c.popover;
        host->setEnvironment([](ui::Environment&) {});
        host->rebuild();
        root.reset();
        const int shownHeight = c.clipped ? 100 : static_cast<int>(height);
        if (c.clipped) {
            auto clip = std::make_shared<ui::ClipView>(ViewRect{0, 0, width, 100});
            clip->setDocumentView(host->view());
            root = clip;
        }
        content = std::make_unique<ui::ViewWindowContent>(root ? root : host->view());
        // Back to the top, then as the case scrolls.
        host->scroll({20, 20}, 100);
        if (c.wheel != 0) host->scroll({20, 20}, c.wheel);
        platform::PixelBuffer picture(static_cast<int>(width), shownHeight, 1);
        content->render(picture);
        if (c.popover) {
            const ViewRect over = host->find("over")->frame, scene = host->find("scene")->frame;
            ASSERT_TRUE(over.maxY() > scene.y && over.y < scene.maxY());
        }

        runtime.advance(1.0 / 30);
        const auto rects = content->renderChanges(picture);
        if (c.expected.width == 0) {
            EXPECT_TRUE(rects.empty());
        } else {
            ASSERT_FALSE(rects.empty());
            int x0 = 1 << 20, y0 = 1 << 20, x1 = -x0, y1 = -y0;
            for (const auto& r : rects) {
                x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
                x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
            }
            // The showcase's rectangle and the margin for antialiased edges, no more.
            EXPECT_NEAR(x0, c.expected.x, 3);
            EXPECT_NEAR(y0, c.expected.y, 3);
            EXPECT_NEAR(x1, c.expected.maxX(), 3);
            EXPECT_NEAR(y1, c.expected.maxY(), 3);
        }
        EXPECT_EQ(picture.bytes, fresh(shownHeight));
        if (root) root->subviews().front()->removeFromSuperview();
        content.reset();
    }
}

}  // namespace
}  // namespace orvane::showcase
