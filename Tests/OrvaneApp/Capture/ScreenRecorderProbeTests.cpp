// The recorder's output: which frames become files, their names, the count it reports,
// and how it makes and writes a client's folder.

#include "Capture/ScreenRecorderProbe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using platform::StreamSample;

// Feeds hand-made stream samples to the probe and checks the JPEG files it leaves, then tests the
// folder class that the probe writes through. The first accepted sample fixes time zero, and later
// ones are named by whole milliseconds since then, so the order of the output calls matters. A
// RecordingFolder is opened first and then moved into the probe, which owns it from there on.
platform::SharedSurface opaque(int width, int height, std::uint8_t grey) {
    auto surface = platform::Surface::make(width, height);
    std::memset(surface->baseAddress(), grey, surface->allocationSize());
    return surface;
}

// Throws if the folder is missing, so a comparison with its result also shows that the folder was
// made.
std::vector<std::string> files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ScreenRecorderProbeTests, NamesFilesFromTheFirstCompleteFrame) {
    EXPECT_EQ(ScreenRecorderProbe::fileName(0), "00000.jpg");
    EXPECT_EQ(ScreenRecorderProbe::fileName(33), "00033.jpg");
    // Five digits are a minimum, not a limit. From 100000 ms on, names get longer and no longer
    // sort by time as text.
    EXPECT_EQ(ScreenRecorderProbe::fileName(123456), "123456.jpg");

    testing::TemporaryDirectory folder;
    auto directory = RecordingFolder::open((folder.path() / "rec").string());
    ASSERT_TRUE(directory) << directory.error();
    ScreenRecorderProbe probe(std::move(*directory), 8);
    const auto picture = opaque(8, 6, 0x80);

    probe.output(StreamSample{picture, 10.0, 1});              // idle: skipped, starts nothing
    probe.output(StreamSample{nullptr, 10.01, std::nullopt});  // no picture
    // Time zero is 10.02, so the next accepted sample, at 10.0534, is 33.4 ms later and becomes
    // 00033. The last one, at 10.0, would be at -20 ms and is dropped.
    probe.output(StreamSample{picture, 10.02, StreamSample::complete});
    probe.output(StreamSample{picture, 10.0534, std::nullopt});  // no status: taken
    probe.output(StreamSample{picture, 10.06, 3});
    probe.output(StreamSample{picture, 10.0, StreamSample::complete});  // before the start
    EXPECT_EQ(files(folder.path() / "rec"), (std::vector<std::string>{"00000.jpg", "00033.jpg"}));
    EXPECT_EQ(probe.written(), 2);

    // Two frames in the same millisecond share one file: it is counted once.
    probe.output(StreamSample{picture, 10.0871, std::nullopt});
    probe.output(StreamSample{opaque(8, 6, 0x20), 10.0874, std::nullopt});
    EXPECT_EQ(probe.written(), 3);
    EXPECT_EQ(files(folder.path() / "rec").size(), 3u);

    const auto bytes = testing::readFileText(folder.path() / "rec" / "00000.jpg");
    ASSERT_GE(bytes.size(), 4u);
    // A JPEG begins with FF D8 and ends with D9, so this shows that the file was written to its
    // end.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 1]), 0xD9);
}

TEST(RecordingFolderTests, MakesMissingFoldersPrivateAndKeepsExistingFiles) {
    testing::TemporaryDirectory folder;
    testing::writeFileText(folder.path() / "keep.txt", "x");
    // Two levels are missing and the path ends in a slash; both folders are made, each open to its
    // owner alone.
    auto directory = RecordingFolder::open((folder.path() / "a" / "b").string() + "/");
    ASSERT_TRUE(directory) << directory.error();
    for (const auto* made : {"a", "a/b"}) {
        struct stat info {};
        ASSERT_EQ(::stat((folder.path() / made).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    ASSERT_TRUE(directory->write("00000.jpg", {1, 2, 3}));
    ASSERT_TRUE(directory->write("00000.jpg", {4}));  // replaced whole
    // One byte is left, not 4, 2, 3: the old content does not show through a shorter new one. The
    // listing below also shows that no temporary file stays behind.
    EXPECT_EQ(testing::readFileText(folder.path() / "a" / "b" / "00000.jpg"), "\x04");
    EXPECT_EQ(files(folder.path() / "a" / "b"), std::vector<std::string>{"00000.jpg"});
    EXPECT_TRUE(fs::exists(folder.path() / "keep.txt"));
    EXPECT_TRUE(RecordingFolder::open(folder.path().string()));
}

TEST(RecordingFolderTests, NeverGoesOrWritesThroughASymbolicLink) {
    testing::TemporaryDirectory folder;
    fs::create_directory(folder.path() / "elsewhere");
    fs::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "link");
    EXPECT_FALSE(RecordingFolder::open((folder.path() / "link").string()));
    // A link is refused in the middle of a path as well as at its end, and the check comes before
    // anything is made, so elsewhere stays empty.
    EXPECT_FALSE(RecordingFolder::open((folder.path() / "link" / "rec").string()));
    EXPECT_FALSE(fs::exists(folder.path() / "elsewhere" / "rec"));
    // A path with a .. part is refused even though no link is involved.
    EXPECT_FALSE(RecordingFolder::open((folder.path() / "a" / ".." / "b").string()));
    testing::writeFileText(folder.path() / "plain", "");
    EXPECT_FALSE(RecordingFolder::open((folder.path() / "plain").string()));

    auto directory = RecordingFolder::open((folder.path() / "rec").string());
    ASSERT_TRUE(directory);
    testing::writeFileText(folder.path() / "target", "untouched");
    // The link appears after the folder was opened, under the name about to be written. The write
    // must replace the link itself; following it would overwrite target.
    fs::create_symlink(folder.path() / "target", folder.path() / "rec" / "00000.jpg");
    ASSERT_TRUE(directory->write("00000.jpg", {'n', 'e', 'w'}));
    EXPECT_EQ(testing::readFileText(folder.path() / "target"), "untouched");
    EXPECT_FALSE(fs::is_symlink(folder.path() / "rec" / "00000.jpg"));
    // A file name must stay within the folder, so one that leads to the parent is refused.
    EXPECT_FALSE(directory->write("../escape.jpg", {1}));
}

}  // namespace
}  // namespace orvane
