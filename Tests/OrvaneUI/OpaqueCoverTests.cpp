#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "View.h"

namespace orvane::ui {
namespace {

/// Counts its draws; paints a small mark so a skipped draw would show.
class Marked : public View {
  public:
    using View::View;
    void draw(Canvas& canvas) override { canvas.fillRect({2, 2, 6, 6}, {1, 0.5, 0, 1}); }
};

/// A stack of cascaded rounded cards, each an opaque bordered body inside a holder scaled
/// about its centre by a fractional factor, as a flight's first frame draws them.
struct Cascade {
    std::shared_ptr<View> root = std::make_shared<View>(ViewRect{0, 0, 300, 200});
    std::vector<std::shared_ptr<Marked>> bodies;

    explicit Cascade(bool covers, double bodyAlpha = 1) {
        root->setFlipped(true);
        auto backdrop = std::make_shared<View>(ViewRect{0, 0, 300, 200});
        backdrop->updateLayer([](Layer& l) { l.backgroundColor = Color{0.1, 0.2, 0.3, 0.8}; });
        root->addSubview(backdrop);
        for (int i = 0; i < 6; ++i) {
            auto holder = std::make_shared<View>(ViewRect{30.3 + 13.7 * i, 20.6 + 9.1 * i, 90, 60});
            holder->setFlipped(true);
            holder->updateLayer([](Layer& l) { l.transform = {1.37, 1.37, 0, 0}; });
            auto body = std::make_shared<Marked>(ViewRect{0, 0, 90, 60});
            body->setCoversBelow(covers);
            body->updateLayer([&](Layer& l) {
                l.backgroundColor = Color{0.2 + 0.1 * i, 0.3, 0.4, bodyAlpha};
                l.cornerRadius = 10;
                l.masksToBounds = true;
                l.borderWidth = 0.5;
                l.borderColor = Color::white(0.3);
            });
            holder->addSubview(body);
            root->addSubview(holder);
            bodies.push_back(body);
        }
    }
};

/// Whether two pictures match, up to one step of rounding per channel.
bool samePixels(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x) {
            const int d =
                std::abs(int(a.data()[y * a.stride() + x]) - int(b.data()[y * b.stride() + x]));
            worst = std::max(worst, d);
        }
    // A clip changes which of cairo's compositing roads a fill takes, and their rounding.
    return worst <= 1;
}

TEST(OpaqueCover, ViewsBelowAnOpaqueCoverDrawTheSamePixels) {
    for (double scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(scale);
        Cascade plain(false), covered(true);
        EXPECT_TRUE(samePixels(renderView(*plain.root, scale), renderView(*covered.root, scale)));
    }
}

TEST(OpaqueCover, WhatMayNotBeOpaqueCoversNothing) {
    // Each change leaves a later card's body short of covering what lies below it.
    const std::pair<const char*, std::function<void(Cascade&)>> cases[] = {
        {"a translucent body", [](Cascade& c) { c.bodies[4]->setAlpha(0.6); }},
        {"a translucent holder",
         [](Cascade& c) { c.root->subviews()[5]->updateLayer([](Layer& l) { l.opacity = 0.5; }); }},
        {"a hidden body", [](Cascade& c) { c.bodies[3]->setHidden(true); }},
        {"a faded mask",
         [](Cascade& c) {
             c.bodies[4]->updateLayer([](Layer& l) {
                 l.mask = GradientMask{true, {{0, 0}, {1, 1}}};
             });
         }},
        {"a body clipped by its rounded holder",
         [](Cascade& c) {
             c.root->subviews()[4]->updateLayer([](Layer& l) {
                 l.cornerRadius = 25;
                 l.masksToBounds = true;
             });
             c.bodies[4]->setFrame({-20, -20, 130, 100});
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        Cascade plain(false), covered(true);
        change(plain);
        change(covered);
        EXPECT_TRUE(samePixels(renderView(*plain.root, 1.5), renderView(*covered.root, 1.5)));
    }
}

}  // namespace
}  // namespace orvane::ui
