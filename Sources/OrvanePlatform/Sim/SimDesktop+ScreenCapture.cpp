/*
 * Answers screen-capture queries from the simulated model: whether access is granted, which
 * displays and windows can be shared, and what a display's picture holds. A picture is painted
 * from the model's windows as flat rectangles, each in a colour computed from its window number,
 * so pixels can be compared with an expected colour. The setters script later answers by changing
 * fields of the shared model under its mutex. Access, availability, failures and delay are
 * separate switches, and the capture path consults just the last two.
 */
#include <algorithm>
#include <cmath>

#include "Sim/SimDesktop.h"
#include "Sim/SimDesktopModel.h"

namespace orvane::platform {

// The multiplication wraps in 32 bits and spreads neighbouring numbers apart; the upper 24 bits
// become the colour, and the OR keeps each channel at 64 or more. Window 1 gives 0x9E3779B1, then
// 0x9E3779, then 0xDE7779. The OR discards bits, so two windows can share a colour.
std::uint32_t SimDesktop::captureColour(WindowNumber window) {
    const std::uint32_t mixed = window * 0x9E3779B1u;
    return ((mixed >> 8) & 0xFFFFFFu) | 0x404040u;
}

bool SimDesktop::preflightAccess() {
    std::lock_guard lock(model_->mutex);
    return model_->screenCaptureAccess;
}

// Counts the request and reports the current grant. It does not change the grant;
// setScreenCaptureAccess does that.
bool SimDesktop::requestAccess() {
    ++accessRequests_;
    return preflightAccess();
}

// An unavailable list is nullopt, which callers can tell apart from an empty list of displays.
std::optional<std::vector<ShareableDisplay>> SimDesktop::shareableDisplays() {
    std::lock_guard lock(model_->mutex);
    if (!model_->shareableContentAvailable) return std::nullopt;
    std::vector<ShareableDisplay> list;
    for (const auto& d : model_->displays)
        list.push_back(ShareableDisplay{d.id, d.spec.bounds.width, d.spec.bounds.height});
    return list;
}

std::optional<PixelBuffer> SimDesktop::captureDisplay(DisplayID id, int width, int height) {
    return captureDisplay(id, width, height, {}, {}, false);
}

// The picture shows the model as it is after the delay, not at the time of the call. An empty
// includedOnly means no restriction, and a window in both lists is left out.
std::optional<PixelBuffer> SimDesktop::captureDisplay(DisplayID id, int width, int height,
                                                      const std::vector<WindowNumber>& excluded,
                                                      const std::vector<WindowNumber>& includedOnly,
                                                      bool clearBackground) {
    // The delay is copied out and the lock dropped before sleeping, so other threads can use or
    // change the model during the wait.
    double delay;
    {
        std::lock_guard lock(model_->mutex);
        delay = model_->captureDelay;
    }
    if (delay > 0) runtime_.sleepFor(delay);

    std::lock_guard lock(model_->mutex);
    // The lookup comes after the wait because the display may have been removed or resized
    // meanwhile, and a pointer taken earlier could dangle.
    const auto* d = model_->display(id);
    if (!d || width <= 0 || height <= 0) return std::nullopt;
    // Only a call that passed the checks above uses up a scripted failure. With a count of 2, the
    // next two valid captures of this display fail and the third paints.
    if (auto failing = model_->failingCaptures.find(id);
        failing != model_->failingCaptures.end() && failing->second > 0) {
        --failing->second;
        return std::nullopt;
    }
    const Rect& b = d->spec.bounds;
    // Pixels per unit of the display's bounds, separately for each axis: a 1440 wide display
    // captured at 2880 gives sx = 2. Empty bounds fall back to 1 to avoid dividing by zero.
    const double sx = b.width > 0 ? width / b.width : 1;
    const double sy = b.height > 0 ? height / b.height : 1;
    PixelBuffer picture(width, height, sx);
    // Fills up to but not including x1 and y1, with no bounds check, so callers must pass clipped
    // coordinates. Bytes go blue, green, red, alpha: 0xDE7779 is stored as 79, 77, DE, then alpha.
    auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t rgb, std::uint8_t alpha) {
        for (int y = y0; y < y1; ++y) {
            auto* row = picture.bytes.data() + static_cast<std::size_t>(y) * picture.stride;
            for (int x = x0; x < x1; ++x) {
                auto* p = row + static_cast<std::size_t>(x) * 4;
                p[0] = static_cast<std::uint8_t>(rgb);
                p[1] = static_cast<std::uint8_t>(rgb >> 8);
                p[2] = static_cast<std::uint8_t>(rgb >> 16);
                p[3] = alpha;
            }
        }
    };
    // A clear ground stays all zero, as the buffer starts.
    if (!clearBackground) fill(0, 0, width, height, captureBackground, 0xFF);
    // Rounds to the nearest pixel and clips to the picture. At scale 2 and limit 2880, -50 becomes
    // 0 and 2000 becomes 2880. A window wholly outside ends up with equal edges and is skipped
    // below.
    auto toPixels = [](double points, double scale, int limit) {
        return static_cast<int>(std::clamp<double>(std::lround(points * scale), 0, limit));
    };
    auto listed = [](const std::vector<WindowNumber>& list, WindowNumber number) {
        return std::find(list.begin(), list.end(), number) != list.end();
    };
    // The order runs front to back, so walking it in reverse paints the rear windows first and
    // lets the front ones cover them.
    for (auto it = model_->zOrder.rbegin(); it != model_->zOrder.rend(); ++it) {
        const auto& w = model_->windows.at(*it);
        if (!model_->isOnScreen(w)) continue;
        if (listed(excluded, w.number)) continue;
        if (!includedOnly.empty() && !listed(includedOnly, w.number)) continue;
        const Rect& f = w.frame;
        // Frames share one space across displays, so the display's origin is subtracted first: a
        // window at 1500 on a display starting at 1440 begins at pixel 120 when sx is 2.
        const int x0 = toPixels(f.x - b.x, sx, width),
                  x1 = toPixels(f.x + f.width - b.x, sx, width);
        const int y0 = toPixels(f.y - b.y, sy, height),
                  y1 = toPixels(f.y + f.height - b.y, sy, height);
        if (x1 > x0 && y1 > y0) fill(x0, y0, x1, y1, captureColour(w.number), 0xFF);
    }
    return picture;
}

// Windows are listed front to back, and applications in the order of their frontmost window on
// screen.
std::optional<ShareableContent> SimDesktop::shareableContent() {
    std::lock_guard lock(model_->mutex);
    if (!model_->shareableContentAvailable) return std::nullopt;
    ShareableContent content;
    for (const auto& d : model_->displays) {
        const Rect& b = d.spec.bounds;
        content.displays.push_back({d.id, d.spec.uuidReadable ? model_->uuidOf(d) : std::string(),
                                    b.x, b.y, b.width, b.height, b.width});
    }
    for (auto number : model_->zOrder) {
        const auto& w = model_->windows.at(number);
        if (!model_->isOnScreen(w)) continue;
        std::string owner;
        // A window whose process is unknown or has no bundle identifier is still listed, with an
        // empty owner.
        if (auto app = model_->apps.find(w.spec.pid); app != model_->apps.end())
            owner = app->second.spec.bundleID.value_or("");
        ShareableContent::Window listed{w.number,         w.spec.pid,     w.frame.x, w.frame.y,
                                        w.frame.width,    w.frame.height, true,      w.title,
                                        std::move(owner), false};
        content.windows.push_back(std::move(listed));
        // The search keeps each process to one entry, however many windows it has.
        if (std::find(content.applications.begin(), content.applications.end(), w.spec.pid) ==
            content.applications.end())
            content.applications.push_back(w.spec.pid);
    }
    // Wallpaper windows are made up here, one per display, with process 0 and no application
    // entry. They come last, behind the real windows, and captureDisplay does not paint them.
    if (model_->wallpaperWindows)
        for (const auto& d : model_->displays) {
            const Rect& b = d.spec.bounds;
            ShareableContent::Window wallpaper{
                wallpaperWindow(d.id),     0,   b.x, b.y, b.width, b.height, true, "Wallpaper",
                "com.apple.WindowManager", true};
            content.windows.push_back(std::move(wallpaper));
        }
    return content;
}

// Changes only what preflightAccess and requestAccess answer; captureDisplay does not look at this
// flag.
void SimDesktop::setScreenCaptureAccess(bool granted) {
    std::lock_guard lock(model_->mutex);
    model_->screenCaptureAccess = granted;
}

void SimDesktop::setWallpaperWindows(bool shown) {
    std::lock_guard lock(model_->mutex);
    model_->wallpaperWindows = shown;
}

void SimDesktop::setDesktopPicture(DisplayID display, std::optional<std::string> url) {
    std::lock_guard lock(model_->mutex);
    if (url)
        model_->desktopPictures[display] = std::move(*url);
    else
        model_->desktopPictures.erase(display);
}

std::optional<std::string> SimDesktop::desktopPictureURL(const Screen& screen) {
    std::lock_guard lock(model_->mutex);
    if (!screen.screenNumber) return std::nullopt;
    auto picture = model_->desktopPictures.find(*screen.screenNumber);
    if (picture == model_->desktopPictures.end()) return std::nullopt;
    return picture->second;
}

void SimDesktop::setShareableContentAvailable(bool available) {
    std::lock_guard lock(model_->mutex);
    model_->shareableContentAvailable = available;
}

// Replaces any failures still pending for the display; zero or less cancels them.
void SimDesktop::failDisplayCaptures(DisplayID display, int times) {
    std::lock_guard lock(model_->mutex);
    model_->failingCaptures[display] = times;
}

// A capture that is already waiting keeps the delay it read at its start.
void SimDesktop::setCaptureDelay(double seconds) {
    std::lock_guard lock(model_->mutex);
    model_->captureDelay = seconds;
}

}  // namespace orvane::platform
