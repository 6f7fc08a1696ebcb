/*
 * Renders small view trees and symbols into bitmaps and checks chosen pixels, then sends a bitmap
 * through the PNG code and back. In the view tests, layer properties and subviews are set first,
 * renderView turns the tree into a Bitmap, and single pixels are read at places where one property
 * decides the colour. View rectangles count y upwards while bitmap rows count downwards, so a view
 * at y 0 appears in the last rows. Redraw counts and subtreeNeedsDisplay show which views were
 * drawn and when a change calls for a new render.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "PNG.h"
#include "Symbols.h"
#include "View.h"

namespace orvane::ui {
namespace {

// Fills a fixed 4 by 4 red square at its origin whatever its own size, so a test can find its
// drawing by colour and read how often draw ran from redrawCount.
class Probe : public View {
  public:
    using View::View;
    void draw(Canvas& canvas) override { canvas.fillRect({0, 0, 4, 4}, {1, 0, 0, 1}); }
};

TEST(Render, LayerPropertiesShowAtThePixelsTheyCover) {
    View root({0, 0, 100, 60});
    root.updateLayer([](Layer& l) {
        l.backgroundColor = Color{0, 0, 1, 1};
        l.cornerRadius = 20;
    });
    auto half = std::make_shared<View>(ViewRect{50, 0, 50, 30});  // bottom-right quarter (y up)
    half->updateLayer([](Layer& l) {
        l.backgroundColor = Color::white();
        l.borderWidth = 2;
        l.borderColor = Color::black();
    });
    half->setAlpha(0.5);
    root.addSubview(half);
    // Root has a corner radius but does not set masksToBounds, so this strip still shows in the
    // corner that the radius cuts from root's own background.
    auto probe = std::make_shared<Probe>(ViewRect{0, 56, 10, 4});  // top-left corner strip
    root.addSubview(probe);

    Bitmap bitmap = renderView(root, 1);
    ASSERT_EQ(bitmap.width(), 100);
    // Row 59 is the bottom row. This corner is tested because the probe covers the top-left one
    // and half covers the bottom-right one.
    EXPECT_EQ(bitmap.pixel(0, 59).alpha, 0);                   // rounded corner cut
    // Pixel lists blue, green, red, alpha, so 255 in first place is blue, while Color starts with
    // red.
    EXPECT_EQ(bitmap.pixel(30, 30), (Pixel{255, 0, 0, 255}));  // blue background
    // Half-white over blue: premultiplied (128, 128, 128) plus half of the blue.
    const Pixel mixed = bitmap.pixel(75, 45);
    EXPECT_NEAR(mixed.red, 128, 1);
    EXPECT_NEAR(mixed.blue, 255, 1);
    // Column 98 lies in the border, which takes the last 2 of the 100 columns.
    EXPECT_NEAR(bitmap.pixel(99 - 1, 45).red, 0, 1);         // black border at half alpha
    EXPECT_EQ(bitmap.pixel(1, 1), (Pixel{0, 0, 255, 255}));  // the probe drew top-left, upright
    EXPECT_EQ(probe->redrawCount(), 1);

    Bitmap doubled = renderView(root, 2);
    EXPECT_EQ(doubled.width(), 200);
    // At scale 2 pixel (60, 60) is point (30, 30), the same blue spot as before, and this render
    // makes the probe draw once more.
    EXPECT_EQ(doubled.pixel(60, 60), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(probe->redrawCount(), 2);
}

TEST(Render, HiddenViewsDrawNothingAndMasksClipToTheRoundedBounds) {
    View root({0, 0, 40, 40});
    root.updateLayer([](Layer& l) {
        l.cornerRadius = 10;
        l.masksToBounds = true;
    });
    // The fill is square and covers all of root, so only root's mask can leave the corner pixel
    // empty.
    auto fill = std::make_shared<View>(ViewRect{0, 0, 40, 40});
    fill->updateLayer([](Layer& l) { l.backgroundColor = Color{0, 1, 0, 1}; });
    root.addSubview(fill);
    auto hidden = std::make_shared<Probe>(ViewRect{0, 0, 40, 40});
    hidden->setHidden(true);
    root.addSubview(hidden);

    Bitmap bitmap = renderView(root);
    EXPECT_EQ(bitmap.pixel(0, 0).alpha, 0);
    EXPECT_EQ(bitmap.pixel(20, 20), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(bitmap.pixel(1, 1).red, 0);
    EXPECT_EQ(hidden->redrawCount(), 0);
    // Rendering clears the need for display in the whole tree, even with a hidden view that was
    // not drawn. Changing the alpha of a child then marks it again as seen from root.
    EXPECT_FALSE(root.subtreeNeedsDisplay());
    fill->setAlpha(0.5);
    EXPECT_TRUE(root.subtreeNeedsDisplay());
}

TEST(Render, GradientMaskFadesAndContentsGravityPlacesThePicture) {
    View root({0, 0, 100, 10});
    root.updateLayer([](Layer& l) {
        l.backgroundColor = Color::black();
        // The stops pair a position with an alpha, here from 0 at the left edge to 1 at the right.
        // Pixel 2 has its centre at 2.5 of 100, which gives about 6 of 255, and pixel 97 gives
        // about 249.
        l.mask = GradientMask{true, {{0, 0}, {1, 1}}};
    });
    Bitmap faded = renderView(root);
    EXPECT_LT(faded.pixel(2, 5).alpha, 10);
    EXPECT_GT(faded.pixel(97, 5).alpha, 245);
    EXPECT_NEAR(faded.pixel(50, 5).alpha, 128, 4);

    auto picture = std::make_shared<Bitmap>(2, 2);
    {
        Canvas c(*picture);
        c.fillRect({0, 0, 2, 2}, {1, 0, 0, 1});
    }
    View box({0, 0, 40, 20});
    box.updateLayer([&](Layer& l) {
        // The image counts as 10 by 10 points although its bitmap has 2 by 2 pixels. Fitting it
        // into 40 by 20 doubles it to 20 by 20, so it covers columns 10 to 29.
        l.contents = std::make_shared<Image>(10, 10, SharedBitmap(picture));
        l.contentsGravity = ContentsGravity::resizeAspect;
    });
    Bitmap placed = renderView(box);
    EXPECT_EQ(placed.pixel(5, 10).alpha, 0);  // left of the centred 20×20 square
    EXPECT_EQ(placed.pixel(20, 10).red, 255);
}

TEST(Symbols, KnownNamesPaintInsideTheirBoxAndUnknownOnesGiveNone) {
    EXPECT_FALSE(Symbols::find("no.such.symbol"));
    // Numbered squares run from 1 to 50. The names just outside that range find nothing, and both
    // ends are in the list below.
    EXPECT_FALSE(Symbols::find("0.square.fill"));
    EXPECT_FALSE(Symbols::find("51.square.fill"));
    for (const char* name : {"xmark",
                             "plus",
                             "pin.fill",
                             "rectangle.split.2x1",
                             "macwindow.on.rectangle",
                             "rectangle.center.inset.filled",
                             "eye.slash",
                             "macwindow",
                             "pin",
                             "magnifyingglass",
                             "1.square.fill",
                             "50.square.fill",
                             "square.grid.2x2.fill",
                             "rectangle.3.group",
                             "arrow.right.square",
                             "arrow.left.square",
                             "wand.and.stars",
                             "arrow.uturn.backward",
                             "arrow.uturn.backward.circle",
                             "mic.fill",
                             "character.bubble",
                             "gearshape",
                             "plus.square",
                             "arrow.up.and.down.and.arrow.left.and.right",
                             "sparkles"}) {
        auto symbol = Symbols::find(name);
        ASSERT_TRUE(symbol) << name;
        const ViewRect box = symbol->box(16);
        // Leaves a margin of 2 on the near sides. The casts drop fractions, so the far margin may
        // be slightly smaller but stays above 1.
        Bitmap bitmap(int(box.width) + 4, int(box.height) + 4);
        {
            Canvas canvas(bitmap);
            symbol->draw(canvas, 2, 2, 16, 400, Color::black());
        }
        double painted = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) painted += bitmap.alpha(x, y);
        EXPECT_GT(painted, 5) << name;
        EXPECT_EQ(bitmap.pixel(0, 0).alpha, 0) << name;
    }
}

TEST(PNG, WritesAPictureAtomicallyReadsItBackAndRefusesEmptyOnes) {
    Bitmap bitmap(3, 2);
    {
        Canvas c(bitmap);
        // Half alpha makes the stored red about 128, so the round trip also tests the conversion
        // to the straight alpha that PNG keeps. Rounding there may shift red by one, but alpha
        // must match exactly.
        c.fillRect({0, 0, 3, 2}, {1, 0, 0, 0.5});
    }
    const std::string path = testing::TempDir() + "/orvane-ui-png-test.png";
    ASSERT_TRUE(PNG::write(bitmap, path).ok());
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    // A PNG file opens with an eight-byte signature whose second byte is P. The size is asserted
    // first so that the index below stays in range.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    // No file may remain under the temporary name once the write has succeeded.
    EXPECT_FALSE(std::ifstream(path + ".partial").good());
    // Read back premultiplied as it was drawn.
    auto read = PNG::read(path);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->width(), bitmap.width());
    EXPECT_EQ(read->height(), bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const Pixel a = read->pixel(x, y), b = bitmap.pixel(x, y);
            EXPECT_LE(std::abs(a.red - b.red), 1) << x << "," << y;
            EXPECT_EQ(a.alpha, b.alpha) << x << "," << y;
        }
    std::remove(path.c_str());
    EXPECT_FALSE(PNG::read(path).ok());
    {
        // The inner scope closes the stream, which flushes the text to disk before PNG::read opens
        // the file.
        std::ofstream notPicture(path);
        notPicture << "not a picture";
    }
    EXPECT_FALSE(PNG::read(path).ok());
    std::remove(path.c_str());

    EXPECT_FALSE(PNG::encode(Bitmap()).ok());
    auto failed = PNG::write(bitmap, "/nonexistent-folder/x.png");
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace orvane::ui
