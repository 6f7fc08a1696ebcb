#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Posix/XdgDirectories.h"

namespace orvane::platform {

/// The PNG file of a desktop entry's "Icon" value, found without an icon-theme library: an
/// absolute path to a PNG is taken as it is; a name is looked up in the "hicolor" theme of
/// each XDG data folder ("icons/hicolor/<N>x<N>/apps/<name>.png": the smallest size of at
/// least `minimumPixels`, else the largest; among equal sizes the earlier folder), and then
/// in the folders' "pixmaps". SVG and XPM icons are never chosen: nothing here draws them.
struct DesktopIcon {
    DesktopIcon() = delete;

    static std::optional<std::string> pngFile(std::string_view icon, const XdgDirectories& xdg,
                                              int minimumPixels = 52);
};

}  // namespace orvane::platform
