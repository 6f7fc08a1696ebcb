// The showcase exporter in process: its scene list, what its variables change, and how it
// treats the folders and files it finds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "PNG.h"
#include "Showcase/ShowcaseExporter.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane::showcase {
namespace {

namespace fs = std::filesystem;

class ShowcaseExporterTest : public ::testing::Test {
  protected:
    // Runs one export with the test's variables in place of the process environment. The result is
    // the number of frames written.
    int run(const fs::path& out) {
        return ShowcaseExporter::exportTo(
            out, 1,
            [this](const std::string& name) -> std::optional<std::string> {
                // A missing variable gives no value, while one set to "" gives an empty string.
                // The gallery test below uses the second case.
                auto it = variables.find(name);
                if (it == variables.end()) return std::nullopt;
                return it->second;
            },
            desktop, runtime);
    }

    platform::ManualRuntime runtime;
    platform::SimDesktop desktop{runtime};
    std::map<std::string, std::string> variables;
    // Its own folder: ctest runs these tests side by side.
    orvane::testing::TemporaryDirectory temporary;
    // Initialised from the member above, so the two must keep this order.
    fs::path dir = temporary.path();
};

TEST_F(ShowcaseExporterTest, TheScenesAreTheFourShowcasesThenOneVoiceSceneEach) {
    std::vector<std::pair<std::string, double>> seen;
    for (const auto& scene : ShowcaseExporter::scenes(desktop))
        seen.emplace_back(scene.name, scene.duration);
    // The durations also fix the frame count of a full run. The first four scenes last 31 s and
    // the five voice scenes 32.5 s, and 63.5 s at 30 frames a second make the 1905 frames expected
    // below.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, double>>{{"centre-stage", 7.0},
                                                                 {"floating-apps", 8.0},
                                                                 {"gestures", 8.0},
                                                                 {"displays", 8.0},
                                                                 {"voice-work", 6.5},
                                                                 {"voice-slack", 6.5},
                                                                 {"voice", 6.5},
                                                                 {"voice-centre", 6.5},
                                                                 {"voice-overview", 6.5}}));
}

TEST_F(ShowcaseExporterTest, TheVoiceScenesDrawTheStoredTalkKeyReadAfreshEachRun) {
    variables["ORVANE_SHOWCASE_SIZE"] = "64x40";
    // At 1.5 s the key is held and labelled: "off" draws it up and "Key off".
    auto held = [&](const char* stored, const char* name) {
        // A null pointer removes the stored key, so each call sets the whole state it needs and
        // nothing carries over from the one before.
        if (stored)
            desktop.set(platform::Preferences::ownDomain, "voiceTrigger",
                        platform::PlistValue(stored));
        else
            desktop.set(platform::Preferences::ownDomain, "voiceTrigger", std::nullopt);
        EXPECT_EQ(run(dir / name), 1905);
        // Frame 45 at 30 frames a second is the instant 1.5 s.
        std::ifstream file(dir / name / "voice-work" / "frame-0045.png", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string absent = held(nullptr, "absent");
    // The files are compared byte for byte, so an unknown stored value must draw exactly what a
    // missing one draws.
    EXPECT_EQ(held("RightOption", "unknown"), absent);  // not a raw value
    EXPECT_NE(held("off", "off"), absent);
}

TEST_F(ShowcaseExporterTest, EveryFrameIsWrittenAtItsInstantAndTheSchemeChangesThePicture) {
    variables["ORVANE_SHOWCASE_SIZE"] = "32x20";
    EXPECT_EQ(run(dir / "dark"), 1905);
    // The scene lasts 7.0 s, which gives 210 frames, numbered 0 to 209. A frame 210 would fall on
    // 7.0 s, where the loop is back at its start.
    const auto frame = ui::PNG::read((dir / "dark" / "centre-stage" / "frame-0209.png").string());
    ASSERT_TRUE(frame.ok());
    // The picture is larger than the requested 32x20 by 32 pixels each way, which is the margin:
    // 32 + 32 = 64 and 20 + 32 = 52.
    EXPECT_EQ(frame.value().width(), 64);
    EXPECT_EQ(frame.value().height(), 52);
    EXPECT_FALSE(fs::exists(dir / "dark" / "centre-stage" / "frame-0210.png"));

    // The margin shows the window background of the scheme: dark unless exactly "light".
    auto corner = [](const fs::path& path) {
        // Pixel (1, 1) lies in the margin, so it shows the background and nothing of the scene. An
        // unreadable file gives -1, which fails the light case.
        const auto picture = ui::PNG::read(path.string());
        return picture.ok() ? picture.value().pixel(1, 1).red : -1;
    };
    variables["ORVANE_VOICE_GALLERY"] = "1";
    variables["ORVANE_SHOWCASE_SIZE"] = "640x240";  // room for the gallery's two columns
    for (const auto& [scheme, light] : std::vector<std::pair<std::string, bool>>{
             {"light", true}, {"Light", false}, {"LIGHT", false}, {"dark", false}}) {
        variables["ORVANE_SHOWCASE_SCHEME"] = scheme;
        // The gallery is a single picture, so it replaces the 1905 scene frames with one file.
        EXPECT_EQ(run(dir / scheme), 1);
        EXPECT_EQ(corner(dir / scheme / "gallery" / "frame-0000.png") > 128, light) << scheme;
    }
    // Only exactly "1" is the gallery.
    variables["ORVANE_SHOWCASE_SIZE"] = "1e6x1e6";  // and a picture too large is never drawn
    for (const char* value : {"true", "01", ""}) {
        variables["ORVANE_VOICE_GALLERY"] = value;
        // These values select the ordinary scenes, and the excessive size keeps any frame from
        // being written, so the count is 0.
        EXPECT_EQ(run(dir / "huge"), 0);
        // The folders are made even though no frame follows. This one belongs to the last scene,
        // so the run went through the list and did not stop at the first picture it could not
        // draw.
        EXPECT_TRUE(fs::is_directory(dir / "huge" / "voice-overview"));
        EXPECT_FALSE(fs::exists(dir / "huge" / "gallery"));
    }
}

TEST_F(ShowcaseExporterTest, OldFramesAreReplacedOthersLeftAndAFileIsNoFolder) {
    variables["ORVANE_VOICE_GALLERY"] = "1";
    variables["ORVANE_SHOWCASE_SIZE"] = "64x40";
    fs::create_directories(dir / "out" / "gallery");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // export runs.
    std::ofstream(dir / "out" / "gallery" / "frame-0000.png") << "old";
    std::ofstream(dir / "out" / "gallery" / "frame-0001.png") << "old";
    EXPECT_EQ(run(dir / "out"), 1);
    EXPECT_TRUE(ui::PNG::read((dir / "out" / "gallery" / "frame-0000.png").string()).ok());
    // The gallery writes only frame 0, so frame 1 is not part of this run and keeps its three
    // bytes, "old". The export does not empty the folder first.
    EXPECT_EQ(fs::file_size(dir / "out" / "gallery" / "frame-0001.png"), 3u);

    std::ofstream(dir / "file") << "x";
    // A regular file where the output folder should be ends the run with no frames and no
    // exception.
    EXPECT_EQ(run(dir / "file"), 0);
}

}  // namespace
}  // namespace orvane::showcase
