/*
 * Turns swipe pictures into PNG files, one entry at a time: decode to a surface, copy to a bitmap,
 * encode, write through the opened folder. The folder is opened before any picture is decoded, so
 * a bad directory costs no decoding.
 */
#include "Swipe/PreviewExport.h"

#include <algorithm>

#include "Bitmap.h"
#include "Capture/RecordingFolder.h"
#include "PNG.h"

namespace orvane {

namespace {

std::optional<ui::Bitmap> bitmap(const platform::Surface& surface) {
    ui::Bitmap bitmap(surface.width(), surface.height());
    if (bitmap.empty() || !surface.lockReadOnly()) return std::nullopt;
    // Only the visible pixels of a row are copied, because surface and bitmap may pad their rows
    // differently; each side steps by its own stride.
    const auto rowBytes = static_cast<std::size_t>(surface.width()) * 4;
    for (int y = 0; y < surface.height(); ++y)
        std::copy_n(surface.baseAddress() + static_cast<std::size_t>(y) * surface.bytesPerRow(),
                    rowBytes, bitmap.data() + static_cast<std::size_t>(y) * bitmap.stride());
    surface.unlockReadOnly();
    return bitmap;
}

}  // namespace

Result<std::vector<std::string>, std::string> PreviewExport::write(
    const std::vector<PreviewExport>& entries, const std::string& directory) {
    auto folder = RecordingFolder::open(directory);
    if (!folder.ok())
        return Failure{"Cannot write swipe previews to " + directory + ": " + folder.error()};
    std::vector<std::string> written;
    for (const auto& entry : entries) {
        platform::SharedSurface surface = entry.decode ? entry.decode() : nullptr;
        if (!surface) continue;
        auto pixels = bitmap(*surface);
        if (!pixels) continue;
        auto encoded = ui::PNG::encode(*pixels);
        if (!encoded.ok()) continue;
        if (!folder.value().write(entry.name, encoded.value()).ok()) continue;
        // Reached only after a successful write, so the result can be shorter than `entries` and
        // positions in the two need not match.
        written.push_back(folder.value().path() + "/" + entry.name);
    }
    return written;
}

}  // namespace orvane
