// The scenes drawn into bitmaps: the centre-stage still checked at a few pixels, and a few
// frames of every scene written as PNG files for a person to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Bitmap.h"
#include "Canvas.h"
#include "PNG.h"
#include "ShadowMasks.h"
#include "Showcase/CentreStageScene.h"
#include "Showcase/CentreStageShowcase.h"
#include "Showcase/DisplaysShowcase.h"
#include "Showcase/FloatingAppsShowcase.h"
#include "Showcase/GesturesShowcase.h"
#include "Showcase/ShowcaseDrawing.h"
#include "TestSupport/BuiltPath.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::showcase {
namespace {

struct Frame {
    ui::Bitmap bitmap;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();

    Frame(int width, int height, double scale = 1)
        : bitmap(static_cast<int>(width * scale), static_cast<int>(height * scale)) {}

    template <typename Scene>
    void draw(const Scene& scene, double t, double scale = 1) {
        bitmap.clear();
        ui::Canvas canvas(bitmap);
        canvas.scale(scale, scale);
        ShowcaseDrawing d{canvas, theme, *text};
        scene.draw(d, {0, 0, bitmap.width() / scale, bitmap.height() / scale}, t);
    }
};

TEST(ShowcaseRender, TheCentreStageStillFillsTheStageOverDimmedTiles) {
    Frame frame(480, 300);
    frame.draw(CentreStageShowcase{0.75}, CentreStageScene::still);
    const ui::Bitmap& b = frame.bitmap;

    // Outside the screen's rounded corner nothing is drawn.
    EXPECT_EQ(b.pixel(0, 0).alpha, 0);

    // The stage rectangle (60, 37.5, 360, 225) holds the window's light body, unmoved by
    // the backdrop, and its purple heading bar 3 pt under the title bar.
    const ui::Pixel body = b.pixel(240, 200);
    EXPECT_GE(body.red, 248);
    EXPECT_GE(body.green, 248);
    const ui::Pixel heading = b.pixel(110, 62);
    EXPECT_GT(heading.red, heading.green + 60);
    EXPECT_GT(heading.blue, heading.green + 60);

    // Tile 0 beside it: the same light body under 52 % black.
    const ui::Pixel tile = b.pixel(20, 200);
    EXPECT_NEAR(tile.red, 0.99 * 0.48 * 255, 6);
    EXPECT_NEAR(tile.green, 0.99 * 0.48 * 255, 6);

    // The wallpaper in the top margin, dimmed: its blue end at under half its brightness.
    const ui::Pixel wallpaper = b.pixel(30, 8);
    EXPECT_GT(wallpaper.blue, wallpaper.red + 40);
    EXPECT_LT(wallpaper.blue, 0.95 * 0.5 * 255);

    // At rest the same tile is undimmed.
    frame.draw(CentreStageShowcase{0.75}, 0);
    EXPECT_GE(b.pixel(20, 200).red, 248);
}

TEST(ShowcaseRender, ARestingLoopBlursEachShadowOnce) {
    Frame frame(512, 320);
    frame.draw(CentreStageShowcase{0.75}, 6.0);
    const auto made = ui::ShadowMasks::forThisThread().made();
    frame.draw(CentreStageShowcase{0.75}, 6.5);
    EXPECT_EQ(ui::ShadowMasks::forThisThread().made(), made);
}

std::filesystem::path framesFolder() {
    std::filesystem::path folder = test::builtPath(ORVANE_SHOWCASE_FRAMES_DIRECTORY);
    std::filesystem::create_directories(folder);
    return folder;
}

template <typename Scene>
void writeFrames(const std::string& name, const Scene& scene, std::initializer_list<double> times,
                 ui::Appearance appearance = ui::Appearance::light) {
    Frame frame(512, 320, 2);
    frame.theme.setAppearance(appearance);
    for (double t : times) {
        frame.draw(scene, t, 2);
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%05.2f", t);
        const auto path = framesFolder() / (name + "-" + stamp + ".png");
        ASSERT_TRUE(ui::PNG::write(frame.bitmap, path.string()).ok()) << path;
    }
}

TEST(ShowcaseRender, WritesAFewFramesOfEachScene) {
    writeFrames("centre-stage", CentreStageShowcase{0.75}, {0.0, 1.26, 1.67, 3.0, 4.7});
    writeFrames("centre-stage-dark", CentreStageShowcase{0.5}, {3.0}, ui::Appearance::dark);
    writeFrames("displays", DisplaysShowcase{}, {0.0, 1.4, 2.0, 3.2, 5.3});
    const FloatingAppsShowcase floating{{0.35, 0.68, 0.76, 1}, {0.56, 0.56, 0.58, 1}};
    writeFrames("floating-apps", floating, {0.55, 1.2, 2.8, 3.8, 5.2});
    writeFrames("gestures", GesturesShowcase{}, {1.5, 1.3, 3.4, 5.8, 7.0});
}

}  // namespace
}  // namespace orvane::showcase
