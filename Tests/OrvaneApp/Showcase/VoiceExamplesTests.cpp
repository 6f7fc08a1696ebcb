// The voice showcase and the voice examples gallery drawn through the declarative host: the
// strip's key cap read at its pixels, the rows, and a click restarting the preview.

#include <gtest/gtest.h>

#include <filesystem>

#include "Animator.h"
#include "Declarative/DeclarativeHost.h"
#include "PNG.h"
#include "Showcase/ShowcaseEnvironment.h"
#include "Showcase/ShowcaseScreenLayout.h"
#include "Showcase/VoiceExamples.h"
#include "Showcase/VoiceScene.h"
#include "Showcase/VoiceShowcase.h"
#include "Sim/ManualRuntime.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::showcase {
namespace {

class VoiceExamplesTest : public testing::Test {
  protected:
    VoiceExamplesTest() { runtime.advance(5); }

    std::unique_ptr<ui::DeclarativeHost> gallery(std::vector<VoiceExample> listed) {
        auto made = std::make_unique<ui::DeclarativeHost>(
            ui::DeclarativeHost::Services{runtime, theme, *text, &animator},
            [this, listed](ui::BuildContext& context) {
                return VoiceExamples(VoiceTrigger::rightOption, listed)
                    .body(context, {runtime, animator, *text});
            });
        made->setSize(680, 220);
        return made;
    }
    /// The grey of the key cap's face in the preview (0.96 up, 0.8 held), read 5 pt inside
    /// its left edge on the strip's middle line.
    double keyCapGrey(ui::DeclarativeHost& host) {
        const auto preview = host.find(VoiceExamples::previewIdentifier);
        EXPECT_TRUE(preview);
        if (!preview) return -1;
        const PointRect screen =
            ShowcaseScreenLayout::screenFrame({preview->frame.width, preview->frame.height});
        const auto heights = VoiceScene::heights(screen.height);
        const ui::Bitmap picture = host.render(1);
        const ui::Pixel p = picture.pixel(
            static_cast<int>(preview->frame.x + screen.x + 13 + 5),
            static_cast<int>(preview->frame.y + screen.y + heights.desktop + heights.strip / 2));
        return p.red / 255.0;
    }

    platform::ManualRuntime runtime;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    ui::Animator animator{runtime};
};

TEST_F(VoiceExamplesTest, ANewGalleryPlaysWorkAndAClickRestartsThePreview) {
    auto shown = gallery({VoiceExample::work, VoiceExample::slack, VoiceExample::arrange,
                          VoiceExample::centre, VoiceExample::overview});
    for (VoiceExample e : allVoiceExamples) {
        const auto row = shown->find("settings.voice.preview." + std::string(rawValue(e)));
        ASSERT_TRUE(row) << rawValue(e);
        EXPECT_EQ(row->frame.height, 35);
        EXPECT_EQ(row->text, phrase(e));
    }
    EXPECT_NEAR(keyCapGrey(*shown), 0.96, 0.03);  // t = 0: the key is up
    runtime.advance(1.5);
    EXPECT_NEAR(keyCapGrey(*shown), 0.8, 0.03);  // held while the phrase is typed

    // A click on the playing row replays it from its first instant.
    EXPECT_TRUE(shown->press("settings.voice.preview.work"));
    runtime.drain();
    EXPECT_NEAR(keyCapGrey(*shown), 0.96, 0.03);
    runtime.advance(1.0);
    EXPECT_NEAR(keyCapGrey(*shown), 0.8, 0.03);
    EXPECT_EQ(shown->buildCount(), 2);  // the loop's frames redraw without a rebuild
}

TEST_F(VoiceExamplesTest, AGalleryWithoutRowsShowsOnlyItsCaption) {
    auto shown = gallery({});
    EXPECT_FALSE(shown->find("settings.voice.preview.work"));
    EXPECT_TRUE(shown->find(VoiceExamples::previewIdentifier));
    // Without `work` listed nothing is highlighted, and the preview still plays it.
    auto others = gallery({VoiceExample::slack});
    EXPECT_TRUE(others->find("settings.voice.preview.slack"));
}

TEST_F(VoiceExamplesTest, VoiceFramesAreWrittenForAPersonToLookAt) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "voice-showcase";
    std::filesystem::create_directories(folder);
    for (VoiceExample e : allVoiceExamples) {
        for (auto appearance : {ui::Appearance::dark, ui::Appearance::light}) {
            theme.setAppearance(appearance);
            ui::DeclarativeHost host({runtime, theme, *text, &animator},
                                     [&](ui::BuildContext& context) {
                                         return VoiceShowcase{e, VoiceTrigger::off, false}.node(
                                             context, "frame", {runtime, animator, *text});
                                     });
            host.setSize(512, 320);
            for (double t : {1.5, 3.0, 4.0}) {
                host.setEnvironment([t](ui::Environment& env) { env.set(showcaseTime, {t}); });
                const ui::Bitmap picture = host.render(1);
                ASSERT_FALSE(picture.empty());
                const std::string name =
                    std::string(rawValue(e)) +
                    (appearance == ui::Appearance::dark ? "-dark-" : "-light-") +
                    std::to_string(static_cast<int>(t * 10)) + ".png";
                EXPECT_TRUE(ui::PNG::write(picture, (folder / name).string()).ok());
            }
        }
    }
    theme.setAppearance(ui::Appearance::light);
}

}  // namespace
}  // namespace orvane::showcase
