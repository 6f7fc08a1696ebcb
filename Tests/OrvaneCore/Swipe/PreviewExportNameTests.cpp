/*
 * Checks the file names made for exported pictures, which join cleaned and shortened identifiers
 * with a suffix for the kind of picture.
 */
#include <gtest/gtest.h>

#include "Swipe/PreviewExportName.h"

namespace orvane {
namespace {

TEST(PreviewExportName, NamesCarryTheWorkspaceAndEightCharactersOfTheDisplay) {
    struct Case {
        std::string workspaceID, displayUUID;
        bool composed;
        std::string name;
    } cases[] = {
        {"1", "37D8832A-2D66-02CA-B9F7-8F30A301B230", false, "1-37D8832A-captured.png"},
        {"Dev", "LEFT", true, "Dev-LEFT-composed.png"},  // a short UUID whole
        // Parts that could leave the folder are made plain.
        {"../up", "ab/cd/ef/gh", false, "_._up-ab_cd_ef-captured.png"},
        {".hidden", ".x", true, "_hidden-_x-composed.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewExportName::workspacePicture(c.workspaceID, c.displayUUID, c.composed),
                  c.name);
    EXPECT_EQ(PreviewExportName::wallpaper("37D8832A-2D66"), "wallpaper-37D8832A.png");
    // A dot at the front and the slash become underscores while later dots stay, so "../.." turns
    // into "_._.."; the last of the three dots belongs to ".png".
    EXPECT_EQ(PreviewExportName::wallpaper("../.."), "wallpaper-_._...png");
}

}  // namespace
}  // namespace orvane
