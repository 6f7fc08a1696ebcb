// Recording a simulated display on virtual time: which frames become files, the count,
// the frame size and the errors.

#include "Capture/DisplayRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "Sim/ManualRuntime.h"
#include "Sim/SimCaptureService.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace platform;

// Records a scripted stream from a simulated display into a folder and checks the files, the
// returned count and the stream settings. record makes the folder, looks up the display by its
// index, runs the stream for the given seconds on the manual runtime, and returns the number of
// files or an error text. The script must be set before record is called, because the whole run
// happens inside that call.
std::vector<std::string> files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

struct Recording : ::testing::Test {
    testing::TemporaryDirectory folder;
    ManualRuntime runtime;
    SimDesktop sim{runtime};
    // The single display, at index 0, is added before any test body runs; index 1 is therefore
    // already out of range.
    DisplayID display = sim.addDisplay({{0, 0, 1512, 982}, "Main", "MAIN"});
    SimCaptureService service{sim, runtime};
    SharedSurface picture = [] {
        auto surface = Surface::make(96, 62);
        std::memset(surface->baseAddress(), 0x80, surface->allocationSize());
        return surface;
    }();
    std::string path = (folder.path() / "rec").string();
};

TEST_F(Recording, CompleteFramesOfTheRunBecomeFilesNamedFromTheFirst) {
    // The frame at 0.0 has status 1 and does not start the count, so 0.1 is time zero. The files
    // follow at 0.1333 - 0.1 = 33 ms and 0.5 - 0.1 = 400 ms; a frame without a status is taken.
    // Status 3 is skipped, and 2.5 lies past the two seconds.
    service.scriptStream({{picture, 0.0, 1},
                          {picture, 0.1, StreamSample::complete},
                          {picture, 0.1333, StreamSample::complete},
                          {picture, 0.5, std::nullopt},
                          {picture, 1.0, 3},
                          {picture, 2.5, StreamSample::complete}});
    auto written = DisplayRecorder::record(service, sim, runtime, 0, 2, path, 960);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, 3);
    EXPECT_EQ(files(path), (std::vector<std::string>{"00000.jpg", "00033.jpg", "00400.jpg"}));

    const auto configuration = service.lastStreamConfiguration();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->width, 960);
    EXPECT_EQ(configuration->height, 623);  // 960 × 982 / 1512 = 623.49
    EXPECT_DOUBLE_EQ(configuration->minimumFrameInterval, 1.0 / 30);
    EXPECT_EQ(configuration->queueDepth, 6);
    EXPECT_TRUE(configuration->showsCursor);
}

TEST_F(Recording, NoWaitForZeroOrNegativeSeconds) {
    service.scriptStream({{picture, 0.1, StreamSample::complete}});
    // The frame at 0.1 is never reached. A run of no length succeeds with a count of 0, and a
    // negative one is treated the same way.
    for (const double seconds : {0.0, -5.0}) {
        auto written = DisplayRecorder::record(service, sim, runtime, 0, seconds, path, 960);
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(*written, 0);
    }
    EXPECT_TRUE(files(path).empty());
}

TEST_F(Recording, FailsForAMissingDisplayOrFolder) {
    auto missing = DisplayRecorder::record(service, sim, runtime, 1, 2, path, 960);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "no display 1");
    // The folder is made before the display is looked up, so it is there, and empty, even after
    // this error.
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(files(path).empty());
    EXPECT_EQ(DisplayRecorder::record(service, sim, runtime, -1, 2, path, 960).error(),
              "no display -1");

    testing::writeFileText(folder.path() / "file", "");
    EXPECT_FALSE(DisplayRecorder::record(service, sim, runtime, 0, 2,
                                         (folder.path() / "file").string(), 960));
    // The display still exists, but without the shareable content there is nothing to build a
    // capture from, so record fails.
    sim.setShareableContentAvailable(false);
    EXPECT_FALSE(DisplayRecorder::record(service, sim, runtime, 0, 2, path, 960));
}

}  // namespace
}  // namespace orvane
