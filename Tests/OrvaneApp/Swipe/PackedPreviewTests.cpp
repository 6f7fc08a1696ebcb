// Packing swipe pictures with LZ4, and the pictures that hold them.

#include "Swipe/PackedPreview.h"
#include "Swipe/SwipePicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Sim/ManualRuntime.h"

namespace orvane {
namespace {

/// A screen-like picture with rows padded past the last pixel; the padding holds its own
/// bytes too, which must come back.
platform::SharedSurface paddedPicture(int width = 64, int height = 32, int padding = 24) {
    // With the defaults a row takes 64 * 4 + 24 = 280 bytes, so the 32 rows fill 8960 bytes.
    auto surface = std::make_shared<platform::Surface>(width, height, width * 4 + padding);
    std::uint8_t* bytes = surface->baseAddress();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < surface->bytesPerRow(); ++x) {
            // Bytes 0 to 255 of a row are pixels and 256 to 279 are padding. The pixel value stays
            // the same for 32 bytes across and 8 rows down, which gives the long repeats that
            // compress well; the largest value is (7 + 3) * 17 = 170.
            const bool pad = x >= width * 4;
            bytes[y * surface->bytesPerRow() + x] =
                static_cast<std::uint8_t>(pad ? 0xA5 : (x / 32 + y / 8) * 17);
        }
    }
    surface->setColorSpace("Display P3");
    return surface;
}

TEST(PackedPreview, RestoresEveryByteOfThePaddedRowsAndTheColourSpace) {
    auto original = paddedPicture();
    auto packed = PackedPreview::pack(original);
    ASSERT_TRUE(packed);
    // A picture is worth packing when it saves at least a quarter: here 8960 * 3 / 4, so at most
    // 6720 bytes.
    EXPECT_LE(packed->bytes().size(), original->allocationSize() * 3 / 4);
    auto restored = packed->restore();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->width(), original->width());
    EXPECT_EQ(restored->height(), original->height());
    // Asserted and not merely expected, because the comparison below reads the original's full
    // size from both surfaces and could run past a smaller one.
    ASSERT_EQ(restored->bytesPerRow(), original->bytesPerRow());
    EXPECT_EQ(
        std::memcmp(restored->baseAddress(), original->baseAddress(), original->allocationSize()),
        0);
    EXPECT_EQ(restored->colorSpace(), "Display P3");
}

TEST(PackedPreview, DoesNotPackWhatWouldNotSaveAQuarterOrCannotBeRead) {
    auto noise = platform::Surface::make(64, 64);
    // The fixed seed gives the same noise on each run. Random bytes hardly compress, so the result
    // misses the required saving and `pack` returns nothing.
    std::mt19937 random(7);
    for (std::size_t i = 0; i < noise->allocationSize(); ++i)
        noise->baseAddress()[i] = static_cast<std::uint8_t>(random());
    EXPECT_FALSE(PackedPreview::pack(noise));
    EXPECT_FALSE(PackedPreview::pack(nullptr));
    // Rows that claim more than the surface holds.
    EXPECT_FALSE(PackedPreview::pack(std::make_shared<platform::Surface>(8, 0, 32)));
}

TEST(PackedPreview, DamagedBytesRestoreNothing) {
    auto packed = PackedPreview::pack(paddedPicture());
    ASSERT_TRUE(packed);
    struct Case {
        const char* name;
        std::vector<char> bytes;
        int height;
    };
    // Half of a valid stream: it begins correctly and then breaks off.
    std::vector<char> cut = packed->bytes();
    cut.resize(cut.size() / 2);
    std::vector<char> garbage(packed->bytes().size(), '\x7f');
    // The last two cases leave the bytes intact and change the height. The data decodes to 32 *
    // 280 = 8960 bytes, while 33 rows would need 9240 and 31 rows 8680, so the decoded size has to
    // match exactly.
    const Case cases[] = {
        {"truncated", cut, packed->height()},
        {"garbage", garbage, packed->height()},
        {"decodes short of the rows", packed->bytes(), packed->height() + 1},
        {"decodes past the rows", packed->bytes(), packed->height() - 1},
    };
    for (const auto& c : cases) {
        // Uses the constructor directly, because `pack` would not produce such a combination.
        PackedPreview damaged(packed->width(), c.height, packed->stride(), packed->colorSpace(),
                              c.bytes);
        EXPECT_EQ(damaged.restore(), nullptr) << c.name;
    }
}

TEST(SwipePicture, ComposedPicturesArePackedAndCapturedOnesStayLive) {
    platform::ManualRuntime runtime;
    // The frame has a surface but no pixel buffer, and both pictures are made from this one frame.
    auto frame = std::make_shared<SurfaceFrame>(nullptr, paddedPicture());
    auto captured = SwipePicture::captured(frame);
    auto composed = SwipePicture::composed(frame);
    EXPECT_EQ(captured->frame(), frame);
    EXPECT_FALSE(captured->isPacked());
    // A packed picture lets go of the live frame and keeps just the compressed bytes, so `frame()`
    // is null until `prepare` has unpacked a new one.
    EXPECT_EQ(composed->frame(), nullptr);
    EXPECT_TRUE(composed->isPacked());

    // Unpacking is queued on the runtime, so the result is there only after the drain.
    auto task = composed->prepare(runtime);
    runtime.drain();
    ASSERT_TRUE(task->isDone());
    SharedSurfaceFrame restored = *task->value();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->pixelBuffer(), nullptr);
    EXPECT_EQ(std::memcmp(restored->surface()->baseAddress(), frame->surface()->baseAddress(),
                          frame->surface()->allocationSize()),
              0);
    // A live picture goes through the same call, but its task hands back the very same frame and
    // not a copy.
    auto live = captured->prepare(runtime);
    runtime.drain();
    EXPECT_EQ(*live->value(), frame);

    // Noise does not pack: the composed picture keeps the live frame.
    auto noise = platform::Surface::make(32, 32);
    std::mt19937 random(3);
    for (std::size_t i = 0; i < noise->allocationSize(); ++i)
        noise->baseAddress()[i] = static_cast<std::uint8_t>(random());
    auto noisy = std::make_shared<SurfaceFrame>(nullptr, noise);
    EXPECT_EQ(SwipePicture::composed(noisy)->frame(), noisy);
}

TEST(SwipePicture, APreparationCancelledBeforeItStartsYieldsNothing) {
    platform::ManualRuntime runtime;
    auto picture = SwipePicture::captured(std::make_shared<SurfaceFrame>(nullptr, paddedPicture()));
    auto task = picture->prepare(runtime);
    // The cancel comes before the drain, so the work has not begun. The task still finishes, so
    // whoever waits for it is released, but with a null frame, even though this picture was live
    // and needed no unpacking.
    task->cancel();
    runtime.drain();
    ASSERT_TRUE(task->isDone());
    EXPECT_EQ(*task->value(), nullptr);
}

}  // namespace
}  // namespace orvane
