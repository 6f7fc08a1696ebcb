// Finding a desktop entry's PNG icon in a temporary XDG data layout.

#include "Posix/DesktopIcon.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport/TemporaryDirectory.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

// Sets up three XDG data folders below one temporary root. They exist only once put writes into
// them, and usr stands before opt in dataDirs, so a test can set folder order against icon size.
struct IconFolders : ::testing::Test {
    orvane::testing::TemporaryDirectory root;
    XdgDirectories xdg;

    IconFolders() {
        xdg.dataHome = (root.path() / "home").string();
        xdg.dataDirs = {(root.path() / "usr").string(), (root.path() / "opt").string()};
    }
    // Creates the missing parent folders and returns the path in the string form that pngFile's
    // results are compared with.
    std::string put(const fs::path& relative) {
        const fs::path file = root.path() / relative;
        fs::create_directories(file.parent_path());
        orvane::testing::writeFileText(file, "png");
        return file.string();
    }
};

TEST_F(IconFolders, PicksTheSmallestFittingSizeElseTheLargestThenPixmaps) {
    put("usr/icons/hicolor/32x32/apps/mail.png");
    const auto fitting = put("opt/icons/hicolor/64x64/apps/mail.png");
    put("usr/icons/hicolor/128x128/apps/mail.png");
    put("usr/icons/hicolor/scalable/apps/mail.png");
    // 32 is passed over and 64 is taken before 128, although opt is searched after usr: a fitting
    // size counts for more than folder order.
    EXPECT_EQ(DesktopIcon::pngFile("mail", xdg), fitting);
    EXPECT_EQ(DesktopIcon::pngFile("mail.png", xdg), fitting);

    const auto largest = put("home/icons/hicolor/48x48/apps/term.png");
    put("usr/icons/hicolor/16x16/apps/term.png");
    // Neither size is large enough here, so the larger of the two, 48, is used.
    EXPECT_EQ(DesktopIcon::pngFile("term", xdg), largest);

    const auto pixmap = put("usr/pixmaps/old.png");
    EXPECT_EQ(DesktopIcon::pngFile("old", xdg), pixmap);
}

TEST_F(IconFolders, NoPNGMeansNoFile) {
    put("usr/icons/hicolor/scalable/apps/vector.svg");
    put("usr/pixmaps/vector.xpm");
    const auto absolute = put("elsewhere/icon.png");
    const auto svg = put("elsewhere/icon.svg");
    struct Case {
        std::string icon;
        std::optional<std::string> file;
    };
    // An absolute path is returned as it stands if it names an existing PNG; the SVG exists too
    // but has the wrong type. A relative path that climbs out of the icon folders finds nothing.
    const Case cases[] = {
        {"vector", std::nullopt},
        {"missing", std::nullopt},
        {"", std::nullopt},
        {absolute, absolute},
        {svg, std::nullopt},
        {(root.path() / "elsewhere/none.png").string(), std::nullopt},
        {"../elsewhere/icon", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(DesktopIcon::pngFile(c.icon, xdg), c.file);
    }
}

}  // namespace
}  // namespace orvane::platform
