/*
 * Captures the displays on offer and writes them as PNG files while the requesting thread waits
 * for a limited time. The capture runs on a global queue and meets the request in a shared result
 * box. Files are written only as part of the delivery to that box; a request that times out
 * abandons it, and either picks up a result delivered at the last moment or answers with an error.
 */
#include <cmath>

#include "Bitmap.h"
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/ScreenshotFiles.h"
#include "Daemon/ScreenshotResultBox.h"
#include "PNG.h"

namespace orvane {

namespace {

constexpr double screenshotWait = 8.0;
constexpr const char* noPermissionError = "Tindra lacks Screen Recording permission";
constexpr const char* timedOutError = "Screenshot timed out";
constexpr const char* nothingCapturedError = "No display captured";

std::optional<std::vector<std::uint8_t>> encodePNG(const platform::PixelBuffer& picture) {
    ui::Bitmap bitmap(picture.width, picture.height);
    if (bitmap.empty()) return std::nullopt;
    const auto rowBytes = static_cast<std::size_t>(picture.width) * 4;
    // Copied row by row because the two buffers may have different strides; one copy of the whole
    // block would then shift every row after the first. Only width × 4 bytes of a row are pixels.
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.bytes.data() + static_cast<std::size_t>(y) * picture.stride, rowBytes,
                    bitmap.data() + static_cast<std::size_t>(y) * bitmap.stride());
    }
    auto encoded = ui::PNG::encode(bitmap);
    if (!encoded.ok()) return std::nullopt;
    return std::move(encoded).value();
}

/// Pixels per point of the display's screen; 1 when the screen list does not know it.
double backingScale(const std::vector<platform::Screen>& screens, platform::DisplayID display) {
    for (const auto& screen : screens)
        if (screen.screenNumber == display) return screen.backingScaleFactor;
    return 1.0;
}

}  // namespace

// Keeps the encoded pictures in memory until all displays have been tried. A display that fails is
// skipped, so the result can be shorter than the list of displays, and it names only files that
// were written.
std::vector<std::string> DiagnosticsRequests::captureDisplays(const std::string& basePath,
                                                              platform::ScreenCapture& capture,
                                                              platform::DisplayServer& displays,
                                                              ScreenshotResultBox& box) {
    struct Picture {
        std::string path;
        std::vector<std::uint8_t> png;
    };
    std::vector<Picture> pictures;
    if (auto offered = capture.shareableDisplays()) {
        const std::string base = ScreenshotFiles::base(basePath);
        const bool doubled = basePath.ends_with("@2x.png");
        const auto screens = doubled ? displays.screens() : std::vector<platform::Screen>{};
        for (std::size_t i = 0; i < offered->size(); ++i) {
            const auto& display = (*offered)[i];
            const double scale = doubled ? backingScale(screens, display.display) : 1.0;
            // Kept as doubles until the range test below has passed, since converting an
            // out-of-range double to int is undefined. The test is a negated conjunction, so a NaN
            // fails it too.
            const double width = std::trunc(display.width * scale);
            const double height = std::trunc(display.height * scale);
            // A display too large for a picture is left out like one that fails to capture.
            if (!(width >= 1 && height >= 1 && width <= 65536 && height <= 65536)) continue;
            auto picture = capture.captureDisplay(display.display, static_cast<int>(width),
                                                  static_cast<int>(height));
            if (!picture) continue;
            auto png = encodePNG(*picture);
            if (!png) continue;
            // The name takes the display's place in the offered list, so a skipped display leaves
            // a gap in the numbering.
            pictures.push_back({ScreenshotFiles::fileName(base, i), std::move(*png)});
        }
    }
    // The files are written in one go at the end, and only while the request still waits:
    // once it has answered, nothing more appears on disk.
    std::vector<std::string> written;
    box.deliver([&] {
        for (const auto& picture : pictures)
            if (ScreenshotFiles::write(picture.path, picture.png)) written.push_back(picture.path);
        return written;
    });
    return written;
}

IPCResponse DiagnosticsRequests::screenshot(const std::string& id, const std::string& path) {
    IPCResponse response;
    response.id = id;
    response.ok = false;
    auto& capture = services_.platform.screenCapture;
    if (!capture.preflightAccess()) {
        response.error = noPermissionError;
        return response;
    }
    if (auto problem = ScreenshotFiles::pathProblem(path)) {
        response.error = std::move(problem);
        return response;
    }

    // Shared because the queued block may still be running after a time-out has ended this call.
    auto box = std::make_shared<ScreenshotResultBox>();
    auto& runtime = services_.platform.runtime;
    auto group = runtime.makeGroup();
    // Entered before the block is queued; otherwise the wait could find the group empty and return
    // before the capture had begun.
    group->enter();
    runtime.globalQueue(QualityOfService::unspecified)
        .async([path, box, group, &capture, &displays = services_.platform.displays] {
            // Delivers to the box before the group is left, so a wait that succeeds finds the
            // paths already there.
            captureDisplays(path, capture, displays, *box);
            group->leave();
        });

    std::vector<std::string> paths;
    if (group->wait(screenshotWait)) {
        paths = box->paths();
    } else if (auto late = box->abandon()) {
        paths = std::move(*late);  // delivered between the time-out and now
    } else {
        response.error = timedOutError;
        return response;
    }
    // A capture that finished in time still fails here when no display was offered, all were
    // skipped or no file could be written.
    if (paths.empty()) {
        response.error = nothingCapturedError;
        response.message = "";
        return response;
    }
    response.ok = true;
    std::string message;
    for (std::size_t i = 0; i < paths.size(); ++i) message += (i ? "\n" : "") + paths[i];
    response.message = std::move(message);
    return response;
}

}  // namespace orvane
