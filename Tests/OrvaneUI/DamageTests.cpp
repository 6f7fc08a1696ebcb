#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ViewWindowContent.h"

namespace orvane::ui {
namespace {

/// Paints its bounds in `color`, through `draw`, so a missed redraw leaves the old colour.
class Swatch : public View {
  public:
    using View::View;
    void draw(Canvas& canvas) override {
        canvas.fillRect({0, 0, frame().width, frame().height}, color);
    }
    Color color{1, 0, 0, 1};
};

/// A 200 × 100 window: a grey root holding a left swatch, a right swatch inside a scaled,
/// flipped holder, and a bordered box.
struct Scene {
    Scene() {
        root->updateLayer([](Layer& l) { l.backgroundColor = Color{0.5, 0.5, 0.5, 1}; });
        root->addSubview(left);
        holder->setFlipped(true);
        holder->updateLayer([](Layer& l) { l.transform = {0.5, 0.5, 0, 0}; });
        holder->addSubview(right);
        right->color = Color{0, 0, 1, 1};
        root->addSubview(holder);
        box->updateLayer([](Layer& l) {
            l.backgroundColor = Color{0, 1, 0, 1};
            l.borderWidth = 2;
            l.borderColor = Color::black();
        });
        root->addSubview(box);
        content.render(shown);
    }

    /// The whole window drawn afresh, as a first picture would be.
    platform::PixelBuffer fresh() {
        Bitmap bitmap = renderView(*root, 1);
        platform::PixelBuffer out(bitmap.width(), bitmap.height(), 1);
        for (int y = 0; y < bitmap.height(); ++y)
            std::memcpy(out.bytes.data() + static_cast<std::size_t>(y) * out.stride,
                        bitmap.data() + static_cast<std::size_t>(y) * bitmap.stride(),
                        static_cast<std::size_t>(out.stride));
        return out;
    }

    std::shared_ptr<View> root = std::make_shared<View>(ViewRect{0, 0, 200, 100});
    std::shared_ptr<Swatch> left = std::make_shared<Swatch>(ViewRect{10, 10, 30, 30});
    std::shared_ptr<View> holder = std::make_shared<View>(ViewRect{100, 0, 100, 100});
    std::shared_ptr<Swatch> right = std::make_shared<Swatch>(ViewRect{0, 0, 40, 40});
    std::shared_ptr<View> box = std::make_shared<View>(ViewRect{60, 60, 30, 30});
    ViewWindowContent content{root};
    platform::PixelBuffer shown{200, 100, 1};
};

bool covers(const std::vector<platform::PixelRect>& rects, int x, int y) {
    for (const auto& r : rects)
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
    return false;
}

TEST(Damage, AChangeRedrawsOnlyTheViewsOverItsOldAndNewPlacesAndMatchesAFreshPicture) {
    struct Case {
        std::string name;
        std::function<void(Scene&)> change;
        /// A pixel (top-left origin) that must stay outside the damage.
        int outsideX, outsideY;
    };
    const std::vector<Case> cases{
        {"colour",
         [](Scene& s) {
             s.left->color = Color{1, 1, 0, 1};
             s.left->setNeedsDisplay();
         },
         150, 80},
        {"move",
         [](Scene& s) {
             s.left->setFrame({10, 50, 30, 30});
         },
         150, 80},
        {"hide", [](Scene& s) { s.box->setHidden(true); }, 20, 80},
        {"remove", [](Scene& s) { s.box->removeFromSuperview(); }, 20, 80},
        {"border", [](Scene& s) { s.box->updateLayer([](Layer& l) { l.borderWidth = 5; }); }, 20,
         80},
        // Inside the holder, scaled by a half about its centre and flipped: the right
        // swatch's top-left 40 × 40 shows at (125, 25), 20 × 20.
        {"scaled",
         [](Scene& s) {
             s.right->color = Color{1, 0, 1, 1};
             s.right->setNeedsDisplay();
         },
         20, 80},
        {"added",
         [](Scene& s) {
             auto extra = std::make_shared<Swatch>(ViewRect{150, 60, 20, 20});
             s.root->addSubview(extra);
         },
         20, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const int boxRedraws = scene.box->redrawCount();
        // A stale pixel the damage must not reach: were it redrawn or copied, it would go.
        std::uint8_t* marker = scene.shown.bytes.data() +
                               static_cast<std::size_t>(c.outsideY) * scene.shown.stride +
                               static_cast<std::size_t>(c.outsideX) * 4;
        const std::uint8_t magenta[4] = {255, 0, 255, 255};
        std::memcpy(marker, magenta, 4);

        c.change(scene);
        const auto rects = scene.content.renderChanges(scene.shown);
        ASSERT_FALSE(rects.empty());
        EXPECT_FALSE(covers(rects, c.outsideX, c.outsideY));
        EXPECT_EQ(std::memcmp(marker, magenta, 4), 0);
        if (c.name == "colour" || c.name == "move" || c.name == "scaled") {
            EXPECT_EQ(scene.box->redrawCount(), boxRedraws);  // far from the change
        }

        const platform::PixelBuffer expected = scene.fresh();
        std::memcpy(marker, expected.at(c.outsideX, c.outsideY), 4);
        int differing = 0;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                if (std::memcmp(scene.shown.at(x, y), expected.at(x, y), 4) != 0) ++differing;
        EXPECT_EQ(differing, 0);
        EXPECT_TRUE(scene.content.renderChanges(scene.shown).empty());  // nothing more
    }
}

TEST(Damage, AMarkedRectangleRedrawsOnlyThatPartOfTheView) {
    Scene scene;
    scene.left->color = Color{1, 1, 0, 1};
    // The swatch's bottom-left 10 × 10 (y up): columns 10...19, rows 80...89 of the window.
    scene.left->setNeedsDisplay(ViewRect{0, 0, 10, 10});
    const auto rects = scene.content.renderChanges(scene.shown);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_LE(rects[0].width, 14);
    const std::uint8_t* inside = scene.shown.at(15, 85);
    EXPECT_EQ(inside[1], 255);  // yellow: green and red
    EXPECT_EQ(inside[2], 255);
    const std::uint8_t* outside = scene.shown.at(35, 65);
    EXPECT_EQ(outside[1], 0);  // still red: the draw was clipped to the marked part
    EXPECT_EQ(outside[2], 255);
}

TEST(Damage, RegionsMergeWhatTouchesAndCollapsePastTheirLimit) {
    DamageRegion region;
    region.add({0, 0, 10, 10});
    region.add({5, 5, 10, 10});
    region.add({100, 100, 5, 5});
    region.add({0, 0, 0, 5});  // no area
    ASSERT_EQ(region.rects().size(), 2u);
    EXPECT_EQ(region.rects()[0], (ViewRect{0, 0, 15, 15}));
    for (int i = 0; i < 7; ++i) region.add({200.0 + 20 * i, 0, 5, 5});
    ASSERT_EQ(region.rects().size(), 1u);
    EXPECT_EQ(region.rects()[0], (ViewRect{0, 0, 325, 105}));
}

}  // namespace
}  // namespace orvane::ui
