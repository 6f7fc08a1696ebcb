// The kept picture of a showcase scene: drawn again only when what it shows changes, and then
// the same pixels as a picture drawn afresh; close to the scene drawn directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "Bitmap.h"
#include "Canvas.h"
#include "Showcase/DisplaysScene.h"
#include "Showcase/DisplaysShowcase.h"
#include "Showcase/FloatingAppsShowcase.h"
#include "Showcase/ShowcasePicture.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::showcase {
namespace {

/// What a showcase is drawn from; each case changes one of them.
struct Inputs {
    // Each default is a value that a case moves away from. A field left alone must give the same
    // picture, so a case that changes one field tests that field by itself.
    double t = DisplaysScene::still;
    // The origin lies between pixels at scale 1, so the kept picture has to carry the fraction as
    // well as the whole position.
    ui::ViewRect bounds{10.25, 5.5, 300, 180};
    double scale = 1;
    ui::Appearance appearance = ui::Appearance::light;
    // While empty, the theme's own blue stays in force.
    std::optional<ui::Color> blue;
};

void displays(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
    DisplaysShowcase{}.draw(d, bounds, t);
}

// Holds the theme, text and bitmap that one side of a comparison draws with. A colour set on the
// theme stays for later calls, so the cases below make new ones.
struct Drawing {
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    // Large enough for the biggest drawing here: at scale 2 the scene ends at (10.25 + 300) * 2 =
    // 620.5 across and (5.5 + 180) * 2 = 371 down.
    ui::Bitmap bitmap{700, 440};

    /// The whole bitmap after drawing the scene through `picture` (or directly without one).
    const ui::Bitmap& draw(const Inputs& in, ShowcasePicture* picture,
                           const ShowcasePicture::Scene& scene = displays) {
        theme.setAppearance(in.appearance);
        if (in.blue) theme.setColor("systemBlueColor", in.appearance, *in.blue);
        // The bitmap is reused by every call, so leftovers of the last drawing would otherwise
        // count as pixels of this one.
        bitmap.clear();
        ui::Canvas canvas(bitmap);
        canvas.scale(in.scale, in.scale);
        ShowcaseDrawing d{canvas, theme, *text};
        if (picture)
            picture->draw(d, in.bounds, in.t, scene);
        else
            scene(d, in.bounds, in.t);
        // This is a reference to the member, and the next call draws over it. A test that needs
        // the earlier pixels has to store a copy.
        return bitmap;
    }
};

// Compares 4 * width bytes of each row and steps by the stride, so padding at the end of a row
// cannot make equal pictures differ.
bool samePixels(const ui::Bitmap& a, const ui::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.data() + y * a.stride(), a.data() + y * a.stride() + 4 * a.width(),
                        b.data() + y * b.stride()))
            return false;
    return true;
}

// Takes the largest gap in any single byte of a pixel. Sizes are not compared here, so both
// bitmaps must have the same width and height.
int largestDifference(const ui::Bitmap& a, const ui::Bitmap& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < 4 * a.width(); ++x)
            most = std::max(most, std::abs(int(a.data()[y * a.stride() + x]) -
                                           int(b.data()[y * b.stride() + x])));
    return most;
}

TEST(ShowcasePicture, AChangedInputDrawsWhatAFreshPictureDraws) {
    const std::vector<std::pair<std::string, std::function<void(Inputs&)>>> cases{
        {"time", [](Inputs& in) { in.t = DisplaysScene::still + 1.9; }},
        {"width", [](Inputs& in) { in.bounds.width = 320; }},
        {"scale", [](Inputs& in) { in.scale = 2; }},
        {"fraction of a pixel", [](Inputs& in) { in.bounds.x += 0.5; }},
        {"appearance", [](Inputs& in) { in.appearance = ui::Appearance::dark; }},
        {"theme colour",
         [](Inputs& in) {
             in.blue = ui::Color{0.9, 0.1, 0.1, 1};
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        Drawing kept, fresh;
        ShowcasePicture picture;
        // A copy by value, because `kept` draws into the same bitmap again below.
        const ui::Bitmap before = kept.draw(Inputs{}, &picture);
        Inputs changed;
        change(changed);
        ShowcasePicture another;
        const ui::Bitmap& expected = fresh.draw(changed, &another);
        // Without this check a change that has no visible effect would let the next comparison
        // pass even with a stale picture.
        EXPECT_FALSE(samePixels(expected, before)) << "the change shows";
        EXPECT_TRUE(samePixels(kept.draw(changed, &picture), expected));
        // One drawing for the first inputs and one for the changed ones.
        EXPECT_EQ(picture.drawn(), 2u);
    }
}

TEST(ShowcasePicture, TheSameInputsCopyThePictureAndMatchTheDirectDrawing) {
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        Inputs in;
        in.scale = scale;
        Drawing drawing, direct;
        ShowcasePicture picture;
        const ui::Bitmap first = drawing.draw(in, &picture);
        EXPECT_TRUE(samePixels(drawing.draw(in, &picture), first));
        // The second call with equal inputs added no drawing, so its pixels came from the kept
        // picture.
        EXPECT_EQ(picture.drawn(), 1u);
        // Laid over a transparent picture first, then over the canvas: rounding apart.
        EXPECT_LE(largestDifference(first, direct.draw(in, nullptr)), 2);
    }
    // A scene with its own clip and groups (the miniature screen, the dimming, the icons).
    Inputs in;
    in.t = 3.8;
    const ShowcasePicture::Scene floating = [](ShowcaseDrawing& d, const ui::ViewRect& b,
                                               double t) {
        FloatingAppsShowcase{d.tint(SystemTint::teal), d.tint(SystemTint::gray)}.draw(d, b, t);
    };
    Drawing drawing, direct;
    ShowcasePicture picture;
    EXPECT_LE(
        largestDifference(drawing.draw(in, &picture, floating), direct.draw(in, nullptr, floating)),
        2);
}

TEST(ShowcasePicture, ATurnedCanvasDrawsTheSceneItself) {
    Drawing drawing;
    ShowcasePicture picture;
    ui::Canvas canvas(drawing.bitmap);
    // Under a rotation the scene runs afresh on each call and no picture is kept, which is why the
    // scene counter reaches 2 while `drawn()` stays 0.
    cairo_rotate(canvas.cairo(), 0.1);
    ShowcaseDrawing d{canvas, drawing.theme, *drawing.text};
    int scenes = 0;
    for (int i = 0; i < 2; ++i)
        picture.draw(d, {0, 0, 200, 120}, 1,
                     [&](ShowcaseDrawing&, const ui::ViewRect&, double) { ++scenes; });
    EXPECT_EQ(scenes, 2);
    EXPECT_EQ(picture.drawn(), 0u);
}

}  // namespace
}  // namespace orvane::showcase
