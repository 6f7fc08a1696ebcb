// The segmented picker in the declarative host: its width, segment clicks, the host's setter
// by label, and the selected segment's fill on screen.

#include <gtest/gtest.h>

#include "Declarative/DeclarativeHost.h"
#include "Settings/SegmentedPicker.h"
#include "Sim/ManualRuntime.h"
#include "Theme.h"

namespace orvane {
namespace {

// The selection lives in the fixture, not in the picker: a pick changes `selection`, and the
// picker learns of it only when the host builds again.
struct SegmentedPickerTest : ::testing::Test {
    platform::ManualRuntime runtime;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem();
    std::size_t selection = 0;
    std::vector<std::size_t> picked;
    // The host is declared last because it works with the runtime, theme and text system above it,
    // and its builder reads `selection` and writes `picked` through `this`. Declared earlier, it
    // would be destroyed after them.
    ui::DeclarativeHost host{{runtime, theme, *text, nullptr}, [this](ui::BuildContext&) {
                                 return ui::Node(SegmentedPicker{{"Tiled", "Floating"},
                                                                 selection,
                                                                 [this](std::size_t index) {
                                                                     picked.push_back(index);
                                                                     selection = index;
                                                                 },
                                                                 160,
                                                                 "settings.mode"});
                             }};
    SegmentedPickerTest() {
        host.setSize(300, 100);
        host.rebuild();
    }
};

TEST_F(SegmentedPickerTest, SegmentsShareTheWidthAndPickOnlyANewSelection) {
    const auto picker = host.find("settings.mode");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->frame.width, 160);
    const auto tiled = host.find("settings.mode.Tiled");
    const auto floating = host.find("settings.mode.Floating");
    ASSERT_TRUE(tiled && floating);
    EXPECT_EQ(tiled->text, "Tiled");
    EXPECT_NEAR(tiled->frame.width, floating->frame.width, 1e-9);
    // Greater or equal, so a gap between the segments is allowed but an overlap is not.
    EXPECT_GE(floating->frame.x, tiled->frame.x + tiled->frame.width);

    // The selected segment again calls nothing; a click, or the setter by label, picks.
    ASSERT_TRUE(host.press("settings.mode.Tiled"));
    EXPECT_TRUE(picked.empty());
    ASSERT_TRUE(host.press("settings.mode.Floating"));
    EXPECT_EQ(picked, std::vector<std::size_t>{1});
    // Building again hands the picker the selection of 1 that the click left, so "Tiled" (index 0)
    // below counts as a change.
    host.rebuild();
    ASSERT_TRUE(host.set("settings.mode", std::string("Tiled")));
    // A label that no segment has is still accepted by the setter, yet it picks nothing: `picked`
    // ends as 1, 0 with no third entry.
    ASSERT_TRUE(host.set("settings.mode", std::string("Neither")));
    EXPECT_EQ(picked, (std::vector<std::size_t>{1, 0}));
}

// Relies on the fixture's first build, where `selection` is 0 and "Tiled" is therefore the filled
// segment.
TEST_F(SegmentedPickerTest, TheSelectedSegmentIsFilledAndTheOtherShowsTheTrack) {
    const auto tiled = host.find("settings.mode.Tiled")->frame;
    const auto floating = host.find("settings.mode.Floating")->frame;
    // At scale 1 a view coordinate is also a pixel coordinate, so the frames can be used to sample
    // the image.
    const ui::Bitmap image = host.render(1);
    // Near the segments' bottom edge, below their text.
    const auto at = [&](const ui::ViewRect& frame) {
        return image.pixel(static_cast<int>(frame.x + 4),
                           static_cast<int>(frame.y + frame.height - 2));
    };
    EXPECT_GT(at(tiled).alpha, 200);                 // the window background, opaque
    // 0.06 × 255 is 15.3, so anything from about 13 to 17 passes; a fill over the track would be
    // far above that.
    EXPECT_NEAR(at(floating).alpha, 0.06 * 255, 2);  // the track alone
}

}  // namespace
}  // namespace orvane
