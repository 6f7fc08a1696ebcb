/*
 * Builds export file names from identifiers, passing each variable part through `plain` before the
 * fixed text is joined on.
 */
#include "Swipe/PreviewExportName.h"

#include <algorithm>

namespace orvane {

namespace {

std::string plain(std::string part) {
    std::replace(part.begin(), part.end(), '/', '_');
    // Only the first character matters here, as slashes are already gone: "../a" becomes ".._a",
    // then "_._a".
    if (!part.empty() && part.front() == '.') part.front() = '_';
    return part;
}

std::string displayPart(const std::string& displayUUID) {
    // `substr` counts bytes and keeps an identifier shorter than 8 whole.
    return plain(displayUUID.substr(0, 8));
}

}  // namespace

std::string PreviewExportName::workspacePicture(const std::string& workspaceID,
                                                const std::string& displayUUID, bool composed) {
    return plain(workspaceID) + "-" + displayPart(displayUUID) +
           (composed ? "-composed.png" : "-captured.png");
}

std::string PreviewExportName::wallpaper(const std::string& displayUUID) {
    return "wallpaper-" + displayPart(displayUUID) + ".png";
}

}  // namespace orvane
