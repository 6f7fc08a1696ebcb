/*
 * Captures a simulated display into a picture and checks single pixels to see which window was
 * drawn there. The test scripts overlapping, minimised and other-space windows, reads the picture
 * through rgbAt, then makes captures fail in several ways. The display is 400 × 300 and the
 * picture 800 × 600, so pixel coordinates are twice the model's.
 */
#include <gtest/gtest.h>

#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"

namespace orvane::platform {
namespace {

// Pixels are stored blue, green, red, alpha; bytes 1, 2, 3 give 0x030201. Alpha is left out and
// checked on its own.
std::uint32_t rgbAt(const PixelBuffer& picture, int x, int y) {
    const auto* p = picture.at(x, y);
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

TEST(SimScreenCapture, DrawsOnlyWhatIsOnScreenBackToFrontAtTheAskedSize) {
    ManualRuntime runtime;
    SimDesktop sim(runtime);
    const auto display = sim.addDisplay({{0, 0, 400, 300}, "Main", "MAIN"});
    const auto app = sim.launchApp({.bundleID = "com.example.editor"});
    const auto back = sim.openWindow({.pid = app, .frame = {0, 0, 200, 200}});
    const auto front = sim.openWindow({.pid = app, .frame = {100, 100, 200, 100}});
    const auto minimised = sim.openWindow({.pid = app, .frame = {300, 0, 100, 100}});
    sim.setMinimized(minimised, true);
    const auto otherSpace = sim.openWindow({.pid = app, .frame = {300, 200, 100, 100}});
    sim.moveWindowToSpace(otherSpace, sim.addSpace(display));
    runtime.drain();

    ASSERT_EQ(sim.shareableDisplays(), (std::vector<ShareableDisplay>{{display, 400, 300}}));
    auto picture = sim.captureDisplay(display, 800, 600);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 800);
    EXPECT_EQ(picture->scale, 2);
    EXPECT_EQ(rgbAt(*picture, 10, 10), SimDesktop::captureColour(back));
    // Pixel (250, 250) is model (125, 125), which both windows cover; the one opened later is in
    // front.
    EXPECT_EQ(rgbAt(*picture, 250, 250), SimDesktop::captureColour(front));  // front wins
    EXPECT_EQ(rgbAt(*picture, 399, 399), SimDesktop::captureColour(front));
    // Both windows end at model y 200, so row 400 is the first one outside them, while row 399
    // above still belongs to the front window.
    EXPECT_EQ(rgbAt(*picture, 300, 400), SimDesktop::captureBackground);  // edges exclusive
    EXPECT_EQ(rgbAt(*picture, 199, 199), SimDesktop::captureColour(back));
    EXPECT_EQ(rgbAt(*picture, 650, 50), SimDesktop::captureBackground);   // minimised
    EXPECT_EQ(rgbAt(*picture, 650, 450), SimDesktop::captureBackground);  // another space
    EXPECT_EQ(picture->at(0, 0)[3], 0xFF);
    // Equal colours would let the checks above pass with the windows in the wrong order.
    EXPECT_NE(SimDesktop::captureColour(back), SimDesktop::captureColour(front));

    // Only the next capture fails; the one after it succeeds again.
    sim.failDisplayCaptures(display, 1);
    EXPECT_FALSE(sim.captureDisplay(display, 400, 300));
    EXPECT_TRUE(sim.captureDisplay(display, 400, 300));
    EXPECT_FALSE(sim.captureDisplay(display + 1, 400, 300));
    sim.setShareableContentAvailable(false);
    EXPECT_FALSE(sim.shareableDisplays());
}

}  // namespace
}  // namespace orvane::platform
