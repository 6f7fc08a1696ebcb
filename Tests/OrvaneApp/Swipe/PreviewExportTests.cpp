// The swipe's pictures written as PNG files for `dumpSwipePreviews`.

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>

#include "OrvaneApp/Swipe/SwipeFixture.h"
#include "TestSupport/PNGReading.h"
#include "TestSupport/TemporaryDirectory.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TemporaryDirectory;
using testing::writeFileText;

// Keeps the order of the entries, since the test checks the order as well as the names.
std::vector<std::string> names(const std::vector<PreviewExport>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.name);
    return out;
}

TEST(PreviewExport, WorkspacesInOrderThenWallpapersEachDecodingToItsPicture) {
    testing::SwipeDesk d;
    auto& cache = d.swipe->cache;
    // Stored as C, A, B on purpose: the export must come out as A, B, C whatever the order of
    // storing.
    for (const char* workspace : {"C", "A", "B"})
        cache.storeCapture(SwipePicture::captured(d.solid(16, 10, 0xCC2200)), workspace, "LEFT",
                           cache.ticket(workspace));
    cache.storeComposed(SwipePicture::composed(d.solid(12, 8, 0x0044EE)), "A", "RIGHT",
                        cache.ticket("A"));
    // Packed only, with bytes that do not restore: skipped when written.
    cache.storeComposed(std::make_shared<SwipePicture>(PackedPreview(4, 4, 16, std::nullopt, {1})),
                        "B", "RIGHT", cache.ticket("B"));
    d.swipe->wallpapers["RIGHT"] = SwipePicture::composed(d.solid(12, 8, 0x22AA44));
    // Listing the pictures does not unpack them, so the damaged "B-RIGHT" entry still appears here
    // and drops out only when the files are written.
    const auto entries = d.swipe->previewExports();
    EXPECT_THAT(names(entries),
                ElementsAre("A-LEFT-captured.png", "A-RIGHT-composed.png", "B-LEFT-captured.png",
                            "B-RIGHT-composed.png", "C-LEFT-captured.png", "wallpaper-RIGHT.png"));

    TemporaryDirectory folder;
    // Neither "a" nor "b" exists yet, so the writer has to create the whole path.
    const std::string directory = folder.path().string() + "/a/b";
    auto written = PreviewExport::write(entries, directory);
    ASSERT_TRUE(written.ok()) << written.error();
    // Six entries less the one that cannot be restored. One bad picture does not make the call
    // fail or stop those after it.
    ASSERT_EQ(written.value().size(), 5u);
    // Index 3 would have been "B-RIGHT-composed.png". The skipped entry leaves no gap in the
    // result, so "C-LEFT-captured.png" moves up and the indexes no longer match those of
    // `entries`.
    EXPECT_EQ(written.value()[3], directory + "/C-LEFT-captured.png");
    auto composed = testing::PNGPicture::read(directory + "/A-RIGHT-composed.png");
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->width, 12);
    EXPECT_EQ(composed->height, 8);
    // The picture is one solid colour, so a single pixel inside it shows whether the colour
    // channels kept their order on the way to the file.
    EXPECT_EQ(composed->rgbAt(5, 5), 0x0044EEu);
}

TEST(PreviewExport, NothingToWriteStillMakesTheFolderAndAFolderThatCannotBeMadeFails) {
    testing::SwipeDesk d;
    TemporaryDirectory folder;
    // The cache is empty here, so there are no entries, yet the folder is made: success with an
    // empty list means there was nothing to write.
    auto empty = PreviewExport::write(d.swipe->previewExports(), folder.path().string() + "/new");
    ASSERT_TRUE(empty.ok());
    EXPECT_THAT(empty.value(), IsEmpty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "new"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "new"));

    // A mend: a folder that cannot be made is a failure with its reason, not an empty
    // success.
    writeFileText(folder.path() / "file", "");
    // The parent "file" is a plain file, so no folder can be made below it. The list is empty too,
    // which shows that the folder is created before the entries are looked at.
    auto refused = PreviewExport::write({}, folder.path().string() + "/file/sub");
    ASSERT_FALSE(refused.ok());
    // `rfind` with position 0 matches at the very start or not at all, so this tests for a prefix.
    // The system's reason follows the colon and is left open.
    EXPECT_EQ(refused.error().rfind(
                  "Cannot write swipe previews to " + folder.path().string() + "/file/sub: ", 0),
              0u)
        << refused.error();
}

}  // namespace
}  // namespace orvane
