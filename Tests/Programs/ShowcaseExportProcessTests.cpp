// `Orvane --export-showcase DIR` as a real process without any display: the frame count it
// prints, its exit status, the folders and the PNG files' pixel sizes read from their headers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport/BuiltPath.h"
#include "TestSupport/DaemonProcess.h"
#include "TestSupport/SocketTestSupport.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::SocketDirectory;

/// The width and height in a PNG file's header; none for a file that is not a PNG.
std::optional<std::pair<int, int>> pngSize(const fs::path& path) {
    const std::string bytes = testing::readFileText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto number = [&](std::size_t at) {
        int n = 0;
        for (std::size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(bytes[at + i]);
        return n;
    };
    return std::make_pair(number(16), number(20));
}

/// Sets an environment variable for the processes this test starts, and removes it after.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    ~ScopedVariable() { ::unsetenv(name_); }

  private:
    const char* name_;
};

class ShowcaseExportProcessTest : public ::testing::Test {
  protected:
    ShowcaseExportProcessTest() {
        for (const char* name :
             {"ORVANE_SHOWCASE_SIZE", "ORVANE_SHOWCASE_SCHEME", "ORVANE_VOICE_GALLERY"})
            ::unsetenv(name);
    }
    /// Runs the export into `dir`; gives the exit status.
    std::optional<int> run(const std::string& dir, std::string& output) {
        test::DaemonProcess program(test::builtPath(ORVANE_DAEMON), folder.path(),
                                    "export-" + std::to_string(++runs), {"--export-showcase", dir});
        const auto status = program.waitForExit(std::chrono::seconds(100));
        output = program.output();
        return status;
    }
    SocketDirectory folder;
    int runs = 0;
};

TEST_F(ShowcaseExportProcessTest, EveryShowcaseBecomesFramesWithoutADisplay) {
    // A small content size keeps the 1905 frames quick; the default size is the gallery's
    // below.
    ScopedVariable size("ORVANE_SHOWCASE_SIZE", "64x40");
    const fs::path out = fs::path(folder.path()) / "out" / "nested";
    std::string output;
    EXPECT_EQ(run(out.string(), output), 0);
    EXPECT_EQ(output, "showcase: 1905 frames\n");

    const std::vector<std::pair<std::string, int>> scenes{
        {"centre-stage", 210}, {"floating-apps", 240}, {"gestures", 240},
        {"displays", 240},     {"voice-work", 195},    {"voice-slack", 195},
        {"voice", 195},        {"voice-centre", 195},  {"voice-overview", 195}};
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(out)) folders += entry.is_directory();
    EXPECT_EQ(folders, 9);
    for (const auto& [name, frames] : scenes) {
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out / name)) ++files;
        EXPECT_EQ(files, frames) << name;
        const char* last = frames == 210   ? "frame-0209.png"
                           : frames == 240 ? "frame-0239.png"
                                           : "frame-0194.png";
        EXPECT_EQ(pngSize(out / name / last), std::make_pair(192, 144)) << name;
    }
    // The frames move: a still of the centre stage at rest and at 3.0 s differ, and so do two
    // voice scenes at the same instant.
    EXPECT_NE(testing::readFileText(out / "centre-stage" / "frame-0000.png"),
              testing::readFileText(out / "centre-stage" / "frame-0090.png"));
    EXPECT_NE(testing::readFileText(out / "voice-work" / "frame-0120.png"),
              testing::readFileText(out / "voice-overview" / "frame-0120.png"));
}

TEST_F(ShowcaseExportProcessTest, TheGalleryStillAndAnUnwritableFolder) {
    ScopedVariable gallery("ORVANE_VOICE_GALLERY", "1");
    std::string output;
    const fs::path plain = fs::path(folder.path()) / "plain";
    EXPECT_EQ(run(plain.string(), output), 0);
    EXPECT_EQ(output, "showcase: 1 frames\n");
    EXPECT_EQ(pngSize(plain / "gallery" / "frame-0000.png"), std::make_pair(1088, 704));
    EXPECT_FALSE(fs::exists(plain / "centre-stage"));
    {
        ScopedVariable size("ORVANE_SHOWCASE_SIZE", "800x600");
        const fs::path large = fs::path(folder.path()) / "large";
        EXPECT_EQ(run(large.string(), output), 0);
        EXPECT_EQ(pngSize(large / "gallery" / "frame-0000.png"), std::make_pair(1664, 1264));
    }
    {
        // Too large a picture is not drawn (each frame skipped): nothing written, status 1.
        ScopedVariable size("ORVANE_SHOWCASE_SIZE", "1e6x1e6");
        EXPECT_EQ(run((fs::path(folder.path()) / "huge").string(), output), 1);
        EXPECT_EQ(output, "showcase: 0 frames\n");
    }
    // A regular file where the folder should be: no frame, status 1.
    const fs::path file = fs::path(folder.path()) / "file";
    std::ofstream(file) << "x";
    EXPECT_EQ(run(file.string(), output), 1);
    EXPECT_EQ(output, "showcase: 0 frames\n");
}

TEST_F(ShowcaseExportProcessTest, TheOptionAsTheLastArgumentStartsTheProgram) {
    test::DaemonProcess daemon(
        test::builtPath(ORVANE_DAEMON), folder.path(), "daemon",
        {"--headless", "--backend", "sim", "--socket", folder.path() + "/d.sock", "--data-dir",
         folder.path() + "/data", "--export-showcase"});
    EXPECT_TRUE(daemon.waitForOutput("ORVANE_READY")) << daemon.errors();
    EXPECT_EQ(daemon.output().find("showcase:"), std::string::npos);
}

}  // namespace
}  // namespace orvane
