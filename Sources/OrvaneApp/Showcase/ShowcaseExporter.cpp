/*
 * Turns showcase scenes into numbered PNG files without a window. exportTo takes its list from
 * scenes or galleryScenes, as an environment variable says, and gives every scene it can draw a
 * folder and a declarative host. It then steps through the frame numbers, pins showcaseTime to the
 * frame's instant and renders; the scene's loop picks that instant up while it draws. The time has
 * to be set before the render, since the node reads it only then. Failures skip a frame or a scene
 * and show only in the returned count.
 */
#include "ShowcaseExporter.h"

#include <system_error>

#include "Animator.h"
#include "CentreStageShowcase.h"
#include "DisplaysShowcase.h"
#include "FloatingAppsShowcase.h"
#include "GesturesShowcase.h"
#include "PNG.h"
#include "Showcase/CentreStageScene.h"
#include "Showcase/DisplaysScene.h"
#include "Showcase/FloatingAppsScene.h"
#include "Showcase/GesturesScene.h"
#include "Showcase/ShowcaseExportSettings.h"
#include "Showcase/VoiceExampleCatalogue.h"
#include "Showcase/VoiceScene.h"
#include "ShowcaseEnvironment.h"
#include "TextSystem.h"
#include "Theme.h"
#include "VoiceExamples.h"
#include "VoiceShowcase.h"

namespace orvane::showcase {

namespace {

// `Values` supplies the length twice, for the exporter's frame count and for the node's loop, so
// the two agree. `draw` is copied into the closure, which outlives this call. The fixed scenes can
// share the identity "export" because exportTo shows them in separate hosts.
template <class Values, class Draw>
ShowcaseExporter::Scene fixedScene(std::string name, Draw draw) {
    return {std::move(name), Values::duration,
            [draw](ui::BuildContext& context, const ShowcaseServices& services) {
                return showcaseNode(context, "export", {Values::duration, Values::still}, draw,
                                    services);
            }};
}

/// The talk key as the settings store it: an absent or unknown value is the right command key.
VoiceTrigger storedTrigger(platform::Preferences& preferences) {
    // Stays empty when nothing is stored or the stored value is not a string, which leaves the
    // choice to storedVoiceTrigger.
    std::optional<std::string_view> raw;
    const auto stored = preferences.get(platform::Preferences::ownDomain, voiceTriggerPreference);
    if (stored && stored->string()) raw = *stored->string();
    return storedVoiceTrigger(raw);
}

}  // namespace

std::vector<ShowcaseExporter::Scene> ShowcaseExporter::scenes(platform::Preferences& preferences) {
    std::vector<Scene> out;
    out.push_back(fixedScene<CentreStageScene>(
        "centre-stage", [](ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
            CentreStageShowcase{0.75}.draw(d, bounds, t);
        }));
    out.push_back(fixedScene<FloatingAppsScene>("floating-apps", [](ShowcaseDrawing& d,
                                                                    const ui::ViewRect& bounds,
                                                                    double t) {
        FloatingAppsShowcase{d.tint(SystemTint::teal), d.tint(SystemTint::gray)}.draw(d, bounds, t);
    }));
    out.push_back(fixedScene<GesturesScene>(
        "gestures", [](ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
            GesturesShowcase{}.draw(d, bounds, t);
        }));
    out.push_back(fixedScene<DisplaysScene>(
        "displays", [](ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) {
            DisplaysShowcase{}.draw(d, bounds, t);
        }));
    // Read once for the whole list and captured by value, so the voice scenes of one export agree
    // on the key.
    const VoiceTrigger trigger = storedTrigger(preferences);
    for (VoiceExample example : VoiceExampleCatalogue::examples())
        out.push_back({ShowcaseExportSettings::sceneName(example), VoiceScene::duration,
                       [example, trigger](ui::BuildContext& context, const ShowcaseServices& s) {
                           return VoiceShowcase{example, trigger, false}.node(context, "export", s);
                       }});
    return out;
}

std::vector<ShowcaseExporter::Scene> ShowcaseExporter::galleryScenes() {
    // The duration is a single frame at the export rate. The talk key is fixed here, so the stored
    // preference does not change this picture.
    return {{"gallery", 1.0 / ShowcaseExportSettings::framesPerSecond,
             [](ui::BuildContext& context, const ShowcaseServices& services) {
                 return VoiceExamples(VoiceTrigger::rightOption).body(context, services);
             }}};
}

int ShowcaseExporter::exportTo(const std::filesystem::path& dir, double scale,
                               const Variables& variables, platform::Preferences& preferences,
                               platform::Runtime& runtime) {
    using Settings = ShowcaseExportSettings;
    const bool gallery = Settings::gallery(variables("ORVANE_VOICE_GALLERY"));
    const std::vector<Scene> list = gallery ? galleryScenes() : scenes(preferences);
    const auto sizeVariable = variables("ORVANE_SHOWCASE_SIZE");
    const Size size = Settings::contentSize(sizeVariable);
    const auto pixels = Settings::pixelSize(size, scale);

    // The theme, text system and animator are made before the loop over the scenes, so they
    // outlive the hosts that are given them.
    ui::Theme theme;
    theme.setAppearance(Settings::light(variables("ORVANE_SHOWCASE_SCHEME"))
                            ? ui::Appearance::light
                            : ui::Appearance::dark);
    const std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    ui::Animator animator(runtime);
    const ShowcaseServices services{runtime, animator, *text};

    int written = 0;
    for (const Scene& scene : list) {
        const std::filesystem::path folder = dir / scene.name;
        // The error_code overloads keep file system failures from throwing. The directory check
        // below decides instead, so a folder that already exists serves too.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        // No frame of a scene can be written where its folder is not one, or is too large to
        // draw (a mend: any number is a size, and 1e6 a side would ask for terabytes).
        if (!pixels || !std::filesystem::is_directory(folder, ignored)) continue;

        // A host per scene starts with no view state, so the scene gets a new loop. The builder
        // captures `scene` and `services` by reference, which holds because the host ends with
        // this iteration.
        ui::DeclarativeHost host({runtime, theme, *text, &animator},
                                 [&scene, &services, size](ui::BuildContext& context) {
                                     return scene.view(context, services)
                                         .frame(size.width, size.height)
                                         .padding(Settings::margin)
                                         .background(ui::Node::rectangle().fill(
                                             ui::Paint::named("windowBackgroundColor")));
                                 });
        // The margin counts on both sides: at 16 points, content of 400 by 300 needs a host of 432
        // by 332.
        host.setSize(size.width + 2 * Settings::margin, size.height + 2 * Settings::margin);
        const int frames = Settings::frameCount(scene.duration);
        for (int i = 0; i < frames; ++i) {
            const double t = Settings::instant(i, gallery);
            host.setEnvironment(
                [t](ui::Environment& environment) { environment.set(showcaseTime, {t}); });
            const ui::Bitmap picture = host.render(scale);
            // A frame that is skipped or cannot be written still uses up its number, so file names
            // stay tied to their instants.
            if (picture.empty()) continue;
            if (ui::PNG::write(picture, (folder / Settings::frameFileName(i)).string(),
                               Settings::compressionLevel)
                    .ok())
                ++written;
        }
    }
    return written;
}

}  // namespace orvane::showcase
