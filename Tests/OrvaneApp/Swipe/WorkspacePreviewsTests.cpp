// Wallpapers, bars and composed workspace pictures drawn from the sim's capture service.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Capture/BackdropCapture.h"
#include "OrvaneApp/Swipe/SwipeFixture.h"
#include "Swipe/WorkspacePreviews.h"

namespace orvane {
namespace {

using platform::SimDesktop;
using testing::SwipeDesk;
namespace Previews = WorkspacePreviews;

/// 0xRRGGBB of a frame's pixel.
std::uint32_t rgbAt(const SurfaceFrame& frame, int x, int y) {
    // The bytes lie in the order blue, green, red, so {0, 0, 255, 255} reads as 0xFF0000. The
    // fourth byte, alpha, is left out of the result.
    const std::uint8_t* p = frame.surface()->pixel(x, y);
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

/// Each channel within `tolerance` of the other's.
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 3) {
    // Channels are compared one at a time; subtracting the packed numbers would let a small
    // difference in red outweigh a large one in blue.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}

// The expected backdrop colour: three quarters of the ground and one quarter of a grey at 10%
// brightness, rounded per channel. A channel of 200 gives 150 + 6.375, so 156.
std::uint32_t darkened(std::uint32_t rgb) {
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const double c = ((rgb >> shift) & 255) * 0.75 + 0.1 * 255 * 0.25;
        out |= std::uint32_t(std::lround(c)) << shift;
    }
    return out;
}

struct PreviewDesk : SwipeDesk {
    // LEFT is listed with a scale of 2 and RIGHT is left out. RIGHT's pictures then come at one
    // pixel per point, which lets the tests use points as pixel positions there.
    Previews::Services services{captures, runtime, {{left, 2}}};
    platform::Pid app = desktop.launchApp({.bundleID = "com.example.editor"});
    const Rect rightFrame{1600, 0, 1200, 800};

    Previews::Wallpapers wallpapers() {
        std::optional<Previews::Wallpapers> found;
        Previews::wallpapers(services, [&](Previews::Wallpapers map) { found = std::move(map); });
        // The callback writes to a local variable, so the queued work has to finish before this
        // method returns.
        runtime.drain();
        return found.value_or(Previews::Wallpapers{});
    }
    SharedSurfaceFrame compose(const WorkspacePreviewSpec& spec,
                               const std::optional<Previews::Chrome>& chrome = std::nullopt) {
        const auto all = wallpapers();
        // A reference into `all`, which stays alive until the drain below has finished. A spec
        // naming a display without a wallpaper throws here.
        const auto& wallpaper = all.at(spec.displayUUID);
        SharedSurfaceFrame made;
        // Kept apart from `made`, because an empty frame is a valid answer. This way a refused
        // picture and a callback that never ran cannot be confused.
        bool answered = false;
        Previews::compose(services, spec, wallpaper, chrome, wallpaper.displayFrame,
                          [&](SharedSurfaceFrame frame) {
                              made = std::move(frame);
                              answered = true;
                          });
        runtime.drain();
        EXPECT_TRUE(answered);
        return made;
    }
    platform::WindowNumber open(Rect frame) {
        const auto window = desktop.openWindow({.pid = app, .frame = frame});
        runtime.drain();
        return window;
    }
    std::uint32_t wallpaperColour(platform::DisplayID display) {
        return SimDesktop::captureColour(SimDesktop::wallpaperWindow(display));
    }
};

TEST(WorkspacePreviews, WallpapersAreTakenAtFullPixelsAndKeptSmallAtPoints) {
    PreviewDesk d;
    const auto found = d.wallpapers();
    ASSERT_EQ(found.size(), 2u);
    const auto& left = found.at("LEFT");
    // LEFT measures 1600 × 1000 points at scale 2, so the full picture is 3200 × 2000 pixels and
    // the fallback half of that each way.
    EXPECT_EQ(left.image->width(), 3200);
    EXPECT_EQ(left.image->height(), 2000);
    EXPECT_EQ(left.fallback->width(), 1600);
    EXPECT_EQ(left.fallback->height(), 1000);
    EXPECT_EQ(left.displayFrame, (Rect{0, 0, 1600, 1000}));
    EXPECT_EQ(rgbAt(*left.fallback, 800, 500), d.wallpaperColour(d.left));
    const auto& right = found.at("RIGHT");
    EXPECT_EQ(right.fallback, right.image);  // already at points: no copy
    EXPECT_EQ(rgbAt(*right.image, 10, 10), d.wallpaperColour(d.right));

    // Without shareable content there are none.
    d.desktop.setShareableContentAvailable(false);
    EXPECT_TRUE(d.wallpapers().empty());
}

TEST(WorkspacePreviews, WithoutAWallpaperWindowTheDisplayIsTakenWithEveryWindowLeftOut) {
    PreviewDesk d;
    const auto window = d.open({1700, 100, 300, 200});
    // Set after the window was opened, so the display capture has a real window to leave out.
    d.desktop.setWallpaperWindows(false);
    const auto found = d.wallpapers();
    ASSERT_EQ(found.size(), 2u);
    // The sim draws no desktop: the ground is its background, the window left out.
    EXPECT_EQ(rgbAt(*found.at("RIGHT").image, 200, 200), SimDesktop::captureBackground);
    const auto requests = d.sim.requests();
    ASSERT_FALSE(requests.empty());
    // The last request is the one for RIGHT, and its filter must name the open window; otherwise
    // that window would be baked into the wallpaper.
    EXPECT_EQ(requests.back().filter.display, d.right);
    EXPECT_EQ(requests.back().filter.excludedWindows, std::vector<platform::WindowNumber>{window});
}

TEST(WorkspacePreviews, WindowsStandAtTheirPlacesOverTheWallpaperTheLastOnTop) {
    PreviewDesk d;
    const auto a = d.open({1700, 100, 400, 300});
    const auto b = d.open({1900, 200, 400, 300});
    const auto frame =
        d.compose({"2", "RIGHT", {{a, {1700, 100, 400, 300}}, {b, {1900, 200, 400, 300}}}});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 1200);
    EXPECT_EQ(frame->height(), 800);
    // Window frames are global and the display begins at x = 1600, so `a` covers columns 100 to
    // 499 and `b` columns 300 to 699. (150, 150) lies in `a` alone, (400, 300) in both, where the
    // later one wins, and (50, 50) in neither.
    EXPECT_EQ(rgbAt(*frame, 150, 150), SimDesktop::captureColour(a));
    EXPECT_EQ(rgbAt(*frame, 400, 300), SimDesktop::captureColour(b));
    EXPECT_EQ(rgbAt(*frame, 50, 50), d.wallpaperColour(d.right));
    // Each window was taken alone at its size, without its shadow.
    bool sawA = false;
    for (const auto& request : d.sim.requests())
        if (request.filter.window == a) {
            sawA = true;
            EXPECT_EQ(request.configuration.width, 400);
            EXPECT_EQ(request.configuration.height, 300);
            EXPECT_TRUE(request.configuration.ignoresShadows);
        }
    EXPECT_TRUE(sawA);
}

TEST(WorkspacePreviews, NoPictureForNoWindowsAGoneWindowOrHiddenPartsThatDoNotShow) {
    PreviewDesk d;
    const auto a = d.open({1700, 100, 400, 300});
    const WorkspacePreviewSpec::Window listed{a, {1700, 100, 400, 300}};
    EXPECT_FALSE(d.compose({"2", "RIGHT", {}}));
    // One listed window that no longer exists voids the whole picture, even though the other could
    // be drawn. A picture with a gap would misrepresent the workspace.
    EXPECT_FALSE(d.compose({"2", "RIGHT", {listed, {a + 999, {1800, 100, 100, 100}}}}));
    d.captures.hiddenParts = false;
    EXPECT_FALSE(d.compose({"2", "RIGHT", {listed}}));
    // The same spec succeeds once hidden parts are available again, which shows that the flag
    // alone caused the refusal.
    d.captures.hiddenParts = true;
    EXPECT_TRUE(d.compose({"2", "RIGHT", {listed}}));
}

/// A 24 × 24 picture whose first `clear` pixels (row by row) are clear, the rest red.
platform::SharedSurface partlyClear(int clear) {
    auto surface = platform::Surface::make(24, 24);
    // `i / 24` is the row and `i % 24` the column. The row offset uses `bytesPerRow`, since a
    // surface's rows may be longer than 24 pixels of 4 bytes.
    for (int i = 0; i < 576; ++i) {
        const std::uint8_t red[4] = {0, 0, 255, 255}, none[4] = {0, 0, 0, 0};
        std::memcpy(surface->baseAddress() + (i / 24) * surface->bytesPerRow() + (i % 24) * 4,
                    i < clear ? none : red, 4);
    }
    return surface;
}

TEST(WorkspacePreviews, ASeeThroughWindowShowsTheDarkenedBlurInsideItsRoundedRectangle) {
    // 173 of 576 samples clear is above 0.3; 172 is not.
    for (int clear : {173, 172}) {
        // 173 / 576 is 0.3003 and 172 / 576 is 0.2986, so a single pixel moves the window across
        // the threshold.
        PreviewDesk d;
        const auto window = d.open({1700, 100, 24, 24});
        d.sim.scriptWindow(window, partlyClear(clear));
        const auto frame = d.compose({"2", "RIGHT", {{window, {1700, 100, 24, 24}}}});
        ASSERT_TRUE(frame);
        const std::uint32_t ground = d.wallpaperColour(d.right);
        // Pixel 6 of the first row is clear in both; it lies inside the rounded corner
        // (radius 26 on a 24-point window clips to a circle).
        const std::uint32_t seen = rgbAt(*frame, 100 + 12, 100 + 1);
        // Below the threshold the window gets no backdrop, so its clear pixels show the plain
        // wallpaper; above it they show the darkened blur. The wallpaper is one colour, so
        // blurring leaves it unchanged and only the darkening is seen.
        if (clear == 173)
            EXPECT_TRUE(near(seen, darkened(ground))) << std::hex << seen;
        else
            EXPECT_EQ(seen, ground) << std::hex << seen;
        // Outside the circle, at the very corner, the wallpaper shows plain.
        EXPECT_EQ(rgbAt(*frame, 100, 100), ground) << clear;
        // Column 12 of row 20 is pixel 492, past the clear ones in both cases, so the window's own
        // red covers whatever lies behind it.
        EXPECT_EQ(rgbAt(*frame, 112, 120), 0xFF0000u);
    }
}

TEST(WorkspacePreviews, SeeThroughWindowsKnownAlreadyGetTheBackdropWithoutTheSample) {
    for (bool known : {true, false}) {
        PreviewDesk d;
        const auto window = d.open({1700, 100, 200, 200});
        // Opaque red but for a clear middle too small for the sample to call see-through.
        auto picture = platform::Surface::make(200, 200);
        // The clear middle is 60 × 60 of 200 × 200 pixels, a share of 0.09 and well below 0.3.
        // Only the earlier knowledge can bring the backdrop.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool middle = x >= 70 && x < 130 && y >= 70 && y < 130;
                const std::uint8_t red[4] = {0, 0, 255, 255}, none[4] = {0, 0, 0, 0};
                std::memcpy(picture->baseAddress() + y * picture->bytesPerRow() + x * 4,
                            middle ? none : red, 4);
            }
        d.sim.scriptWindow(window, picture);
        if (known) {
            // The guard ends with this block, so the lock is free again before `compose` runs.
            std::lock_guard guard(BackdropCapture::lock());
            BackdropCapture::seeThrough().insert(window);
        }
        const auto frame = d.compose({"2", "RIGHT", {{window, {1700, 100, 200, 200}}}});
        {
            // The set is shared beyond this desk, so the entry is removed before the assertion
            // below can leave the test. Erasing a window that was never added does nothing.
            std::lock_guard guard(BackdropCapture::lock());
            BackdropCapture::seeThrough().erase(window);
        }
        ASSERT_TRUE(frame);
        const std::uint32_t ground = d.wallpaperColour(d.right);
        // The window begins at 100 on both axes, so this is its pixel (100, 100), inside the clear
        // middle.
        const std::uint32_t seen = rgbAt(*frame, 200, 200);
        EXPECT_TRUE(known ? near(seen, darkened(ground)) : seen == ground) << known;
    }
}

TEST(WorkspacePreviews, TheBarsArePastedFromTheChromePicture) {
    PreviewDesk d;
    // With the window over the whole display, a bar can only be seen if it is pasted on top of the
    // windows.
    const auto window = d.open({1600, 0, 1200, 800});  // covers the whole display
    const auto bars = SwipeDesk::solid(1200, 800, 0x123456);
    // Menu bar 25 points, no Dock (bottom 0): one strip.
    const auto frame = d.compose({"2", "RIGHT", {{window, {1600, 0, 1200, 800}}}},
                                 Previews::Chrome{bars, {25, 0, 0, 0}});
    ASSERT_TRUE(frame);
    // An inset of 25 covers rows 0 to 24, so row 25 already belongs to the window. The bottom
    // inset is 0, and the last row must show the window instead of the bars' picture.
    EXPECT_EQ(rgbAt(*frame, 600, 0), 0x123456u);
    EXPECT_EQ(rgbAt(*frame, 600, 24), 0x123456u);
    EXPECT_EQ(rgbAt(*frame, 600, 25), SimDesktop::captureColour(window));
    EXPECT_EQ(rgbAt(*frame, 600, 799), SimDesktop::captureColour(window));
}

}  // namespace
}  // namespace orvane
