// The voice showcase, the gallery's click rule and the export's settings as values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Showcase/ShowcaseExportSettings.h"
#include "Showcase/VoiceGallery.h"
#include "Showcase/VoiceScene.h"

namespace orvane::showcase {
namespace {

// The third argument of at says whether the talk key is turned off. It affects listening and the
// bars, but not the caption.
TEST(VoiceScene, TheStripFollowsTheTimeline) {
    struct Case {
        VoiceExample example;
        double t;
        const char* caption;
        bool listening;
    };
    // The caption is cut by characters, not words, so "Go to " keeps its trailing space. Listening
    // ends before 2.5 s while the full phrase stays. At exactly 5.7 s the phrase is still there,
    // and just after it the text is "Preview" again.
    const Case cases[] = {
        {VoiceExample::work, 0, "Preview", false},
        {VoiceExample::work, 1.0, "Go", true},
        {VoiceExample::work, 1.5, "Go to ", true},
        {VoiceExample::work, 2.1, "Go to Work", true},
        {VoiceExample::work, 2.5, "Go to Work", false},
        {VoiceExample::arrange, 0.7, "Pu", true},
        {VoiceExample::work, 5.7, "Go to Work", false},
        {VoiceExample::work, 5.71, "Preview", false},
    };
    for (const Case& c : cases) {
        const VoiceScene s = VoiceScene::at(c.t, c.example, false);
        EXPECT_EQ(s.caption, c.caption) << c.t;
        EXPECT_EQ(s.listening, c.listening) << c.t;
    }
    const VoiceScene start = VoiceScene::at(0, VoiceExample::work, false);
    EXPECT_EQ(start.move, 0);
    // A height of 3 is the flat bar, the same value the bars keep when the talk key is off.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(start.barHeight(i, 0), 3);

    EXPECT_DOUBLE_EQ(VoiceScene::at(3.0, VoiceExample::work, false).move, 0.5);
    // The check mark is halfway through its ease-out here: 1 − 0.5³ = 0.875. The scale fits 0.7 +
    // 0.3 · 0.875 = 0.9625, and the waveform fades by the same amount, so the two opacities add up
    // to 1.
    const VoiceScene check = VoiceScene::at(3.35, VoiceExample::work, false);
    EXPECT_NEAR(check.checkOpacity(), 0.875, 1e-9);
    EXPECT_NEAR(check.checkScale(), 0.9625, 1e-9);
    EXPECT_NEAR(check.waveformOpacity(), 0.125, 1e-9);

    // The reset: the caption fades out to nothing at 5.7 s and is back whole at 6.2 s.
    EXPECT_NEAR(VoiceScene::at(5.7, VoiceExample::work, false).captionOpacity(), 0, 1e-9);
    EXPECT_NEAR(VoiceScene::at(6.2, VoiceExample::work, false).captionOpacity(), 1, 1e-9);
    EXPECT_EQ(VoiceScene::at(6.2, VoiceExample::work, false).move, 0);

    // With the talk key off the key is never held and the bars stay flat; the rest plays.
    for (double t = 0; t < VoiceScene::duration; t += 0.05) {
        const VoiceScene off = VoiceScene::at(t, VoiceExample::work, true);
        EXPECT_FALSE(off.listening);
        EXPECT_EQ(off.barHeight(2, t), 3);
        EXPECT_EQ(off.caption, VoiceScene::at(t, VoiceExample::work, false).caption);
    }
}

TEST(VoiceScene, StripAndDesktopHeights) {
    // The strip takes 0.19 of the height but at least 38: 0.19 · 400 = 76, while 0.19 · 150 = 28.5
    // is raised to 38. The desktop gets the rest and stops at 0, so a height of 30 does not give
    // −8.
    EXPECT_EQ(VoiceScene::heights(400), (VoiceScene::Heights{76, 324}));
    EXPECT_EQ(VoiceScene::heights(150), (VoiceScene::Heights{38, 112}));
    EXPECT_EQ(VoiceScene::heights(30), (VoiceScene::Heights{38, 0}));
}

TEST(VoiceScene, TheDesktopScenesMoveAsStated) {
    using Kind = VoiceScene::Layer::Kind;
    // Arrange: at the middle Notion is 84 % and 9 pt low, Slack lifted 0.65 and 7 pt high.
    auto arrange = VoiceScene::desktop(VoiceExample::arrange, 0.5, 480);
    ASSERT_EQ(arrange.size(), 2u);
    EXPECT_EQ(arrange[0].app, PreviewApp::notion);
    EXPECT_NEAR(arrange[0].scale, 0.84, 1e-9);
    EXPECT_NEAR(arrange[0].dy, 9, 1e-9);
    EXPECT_NEAR(arrange[1].lift, 0.65, 1e-9);
    EXPECT_NEAR(arrange[1].dy, -7, 1e-9);
    // The shrink and the vertical shifts belong to the journey only, so both ends must be back at
    // full size and on the line.
    for (double m : {0.0, 1.0}) {
        auto ends = VoiceScene::desktop(VoiceExample::arrange, m, 480);
        EXPECT_NEAR(ends[0].scale, 1, 1e-9);
        EXPECT_NEAR(ends[1].dy, 0, 1e-9);
    }
    EXPECT_EQ(VoiceScene::desktop(VoiceExample::arrange, 1, 480)[0].frame, VoiceScene::right);

    // Centre: Notes stays until 0.1, is centred at 0.9, an outline only in between.
    auto notes = [](double m) { return VoiceScene::desktop(VoiceExample::centre, m, 480).back(); };
    EXPECT_EQ(notes(0.1).frame, (UnitRect{0.51, 0.05, 0.465, 0.44}));
    const UnitRect centred = notes(0.9).frame;
    EXPECT_NEAR(centred.x, 0.17, 1e-9);
    EXPECT_NEAR(centred.h, 0.82, 1e-9);
    // The outline is already full at 0.1, before the window starts to move, and still full at 0.9,
    // after it has arrived; it fades in and out in the remaining tenths.
    EXPECT_NEAR(notes(0.1).outline, 1, 1e-9);
    EXPECT_NEAR(notes(0.9).outline, 1, 1e-9);
    EXPECT_NEAR(notes(0).outline, 0, 1e-9);
    EXPECT_NEAR(notes(1).outline, 0, 1e-9);
    EXPECT_EQ(VoiceScene::desktop(VoiceExample::centre, 0.5, 480)[2].kind, Kind::emptySlot);

    // Work: Home leaves to the left as Work comes in from the right.
    auto work = VoiceScene::desktop(VoiceExample::work, 0.25, 400);
    EXPECT_EQ(work[0].name, "Home");
    // Both workspaces move by the same distance: −0.25 · 400 = −100 and 400 − 100 = 300. They stay
    // exactly one width apart, with no gap or overlap between them.
    EXPECT_NEAR(work[0].dx, -100, 1e-9);
    EXPECT_NEAR(work[1].dx, 300, 1e-9);
    // Slack: the focus and the badge pass from Notion to Slack.
    auto slack = VoiceScene::desktop(VoiceExample::slack, 1, 400);
    EXPECT_EQ(slack[0].focus, 0);
    EXPECT_EQ(slack[1].focus, 1);
    EXPECT_EQ(slack[3].kind, Kind::badge);
    EXPECT_EQ(slack[3].opacity, 1);
}

TEST(VoiceGallery, ClicksSelectReplayAndFlipTheStill) {
    VoiceGallery g;
    // The indicator names what a click would do next, not what is shown now. A selected row that
    // shows its after state therefore offers "before" under reduced motion.
    EXPECT_EQ(g.indicator(VoiceExample::work, false), VoiceGallery::Indicator::replay);
    EXPECT_EQ(g.indicator(VoiceExample::work, true), VoiceGallery::Indicator::before);
    EXPECT_EQ(g.indicator(VoiceExample::slack, false), VoiceGallery::Indicator::play);

    g.click(VoiceExample::work, false);
    EXPECT_EQ(g, (VoiceGallery{VoiceExample::work, 1, false}));

    // Reduced motion: the selected row flips the still; another row shows its after state.
    VoiceGallery r;
    std::vector<VoiceGallery::Indicator> seen;
    // The first click turns to the before state, so the indicator offers "after", and each further
    // click flips it back.
    for (int i = 0; i < 3; ++i) {
        r.click(VoiceExample::work, true);
        seen.push_back(r.indicator(VoiceExample::work, true));
    }
    EXPECT_EQ(seen, (std::vector<VoiceGallery::Indicator>{VoiceGallery::Indicator::after,
                                                          VoiceGallery::Indicator::before,
                                                          VoiceGallery::Indicator::after}));
    r.click(VoiceExample::overview, true);
    EXPECT_FALSE(r.before);
    EXPECT_EQ(r.indicator(VoiceExample::overview, true), VoiceGallery::Indicator::before);
    // The counter rises with each click, including the one that changes the selection: 3 + 1 = 4.
    EXPECT_EQ(r.replay, 4);

    VoiceGallery a{VoiceExample::arrange, 0, false};
    EXPECT_EQ(a.accessibilityLabel(VoiceExample::arrange, false),
              "Replay: Put Slack left of Notion");
    EXPECT_EQ(a.accessibilityLabel(VoiceExample::work, false), "Preview: Go to Work");
    EXPECT_EQ(a.accessibilityLabel(VoiceExample::arrange, true),
              "Show before: Put Slack left of Notion");
    EXPECT_EQ(VoiceGallery::identifier(VoiceExample::centre), "settings.voice.preview.centre");
}

TEST(ShowcaseExportSettings, TheContentSizeVariable) {
    struct Case {
        const char* text;
        Size size;
    };
    // The results fit a split at the lower-case x that drops pieces which are not whole numbers or
    // decimals and then needs exactly two left. "abcx800x600" keeps 800 and 600, "800x600x1" has
    // three, and in " 800x600" the space spoils the first piece. Everything else falls back to 512
    // by 320.
    const Case cases[] = {
        {"800x600", {800, 600}},
        {"800X600", {512, 320}},
        {"800x", {512, 320}},
        {"800x600x1", {512, 320}},
        {"wide", {512, 320}},
        {"x800x600", {800, 600}},
        {"abcx800x600", {800, 600}},
        {"1e3x200.5", {1000, 200.5}},
        {" 800x600", {512, 320}},
        {"800 x600", {512, 320}},
        {"", {512, 320}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowcaseExportSettings::contentSize(std::string_view(c.text)), c.size) << c.text;
    EXPECT_EQ(ShowcaseExportSettings::contentSize(std::nullopt), (Size{512, 320}));
    // Any number is read; the picture's size decides what is drawn (the mended cap).
    EXPECT_TRUE(std::isinf(ShowcaseExportSettings::contentSize(std::string_view("infx10")).width));
    EXPECT_TRUE(std::isnan(ShowcaseExportSettings::contentSize(std::string_view("nanx10")).width));

    using Pixels = ShowcaseExportSettings::PixelSize;
    // A margin of 32 is added to each dimension before scaling: (512 + 32) · 2 = 1088 and (320 +
    // 32) · 2 = 704.
    EXPECT_EQ(ShowcaseExportSettings::pixelSize({512, 320}, 2), (Pixels{1088, 704}));
    EXPECT_EQ(ShowcaseExportSettings::pixelSize({800, 600}, 2), (Pixels{1664, 1264}));
    const double inf = std::numeric_limits<double>::infinity();
    // Sizes that are zero, negative, infinite or not a number give no picture, and neither do
    // those that come out too large: (8177 + 32) · 2 = 16418.
    for (Size mended : {Size{1e6, 1e6}, Size{0, 10}, Size{-5, 10}, Size{inf, 10},
                        Size{std::nan(""), 10}, Size{8177, 10}})
        EXPECT_EQ(ShowcaseExportSettings::pixelSize(mended, 2), std::nullopt) << mended.width;
    // The largest width accepted here is (8160 + 32) · 2 = 16384, so the limit applies to the
    // pixels with the margin included.
    EXPECT_EQ(ShowcaseExportSettings::pixelSize({8160, 10}, 2), (Pixels{16384, 84}));
}

TEST(ShowcaseExportSettings, SchemeGalleryFramesAndNames) {
    using S = ShowcaseExportSettings;
    EXPECT_TRUE(S::light(std::string_view("light")));
    // The match is exact, and a missing or unknown value means dark.
    for (const char* dark : {"Light", "LIGHT", "dark", ""})
        EXPECT_FALSE(S::light(std::string_view(dark))) << dark;
    EXPECT_FALSE(S::light(std::nullopt));
    EXPECT_TRUE(S::gallery(std::string_view("1")));
    for (const char* normal : {"true", "01", ""})
        EXPECT_FALSE(S::gallery(std::string_view(normal)));

    // Frames are counted at 30 a second: 6.5 · 30 = 195.
    EXPECT_EQ(S::frameCount(7.0), 210);
    EXPECT_EQ(S::frameCount(8.0), 240);
    EXPECT_EQ(S::frameCount(6.5), 195);
    EXPECT_EQ(S::frameCount(1.0 / 30), 1);
    EXPECT_EQ(S::instant(0, false), 0);
    // The last of 210 frames lies at 209 / 30, one frame short of 7 s. The loop's end equals its
    // start, so a frame at 7 s would show the first picture twice.
    EXPECT_DOUBLE_EQ(S::instant(209, false), 209.0 / 30);
    // In gallery mode the first frame is taken at 4 s and not at the loop's start.
    EXPECT_EQ(S::instant(0, true), 4.0);
    // The number is padded to four digits, so the names sort in frame order up to 9999.
    EXPECT_EQ(S::frameFileName(7), "frame-0007.png");
    // Arrange is the plain "voice" scene; work adds its raw value as a suffix.
    EXPECT_EQ(S::sceneName(VoiceExample::arrange), "voice");
    EXPECT_EQ(S::sceneName(VoiceExample::work), "voice-work");
}

}  // namespace
}  // namespace orvane::showcase
