/*
 * Decides whether a window floats or tiles, and thins out the records an application with native
 * tabs can report for one frame. The float decision goes from bundle identifiers through the
 * subrole to the size, and the first match settles it. Collapsing keys a record by process and
 * truncated frame, and a set of the keys seen so far lets only the first record of each key
 * through.
 */
#include "Geometry/WindowClassification.h"

#include <cmath>
#include <cstdint>
#include <tuple>

namespace orvane {
namespace {

using TabGroupKey = std::tuple<int32_t, int64_t, int64_t, int64_t, int64_t>;

// The whole part of a coordinate, absent when it is not finite or does not fit.
std::optional<int64_t> wholePart(double value) {
    // NaN would pass the range test below, since its comparisons are false, and casting it to an
    // integer is undefined.
    if (!std::isfinite(value)) return std::nullopt;
    // Truncation goes toward zero, so 100.2 and 100.9 both give 100 and their windows can share a
    // key.
    const double whole = std::trunc(value);
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    if (whole < -limit || whole >= limit) return std::nullopt;
    return static_cast<int64_t>(whole);
}

std::optional<TabGroupKey> tabGroupKey(const WindowRecord& window) {
    auto x = wholePart(window.frame.x);
    auto y = wholePart(window.frame.y);
    auto width = wholePart(window.frame.width);
    auto height = wholePart(window.frame.height);
    if (!x || !y || !width || !height) return std::nullopt;
    return TabGroupKey{window.pid, *x, *y, *width, *height};
}

}  // namespace

const std::set<std::string>& WindowClassification::defaultFloatingBundleIDs() {
    static const std::set<std::string> ids{
        "com.apple.systempreferences", "com.apple.SystemPreferences", "com.apple.Spotlight",
        "com.apple.calculator",        "com.apple.DigitalColorMeter", "com.apple.ActivityMonitor",
    };
    return ids;
}

const std::set<std::string>& WindowClassification::nativeTabBundleIDs() {
    static const std::set<std::string> ids{
        "com.apple.Terminal", "com.mitchellh.ghostty",         "com.apple.finder",
        "com.apple.Preview",  "net.sourceforge.skim-app.skim",
    };
    return ids;
}

bool WindowClassification::shouldAutoFloat(const std::string& bundleID, const Rect& frame,
                                           const std::optional<std::string>& subrole,
                                           const std::set<std::string>& extraFloatingBundleIDs) {
    if (defaultFloatingBundleIDs().count(bundleID) != 0) return true;
    if (extraFloatingBundleIDs.count(bundleID) != 0) return true;
    // A missing subrole does not float the window; it falls through to the size test.
    if (subrole && *subrole != "AXStandardWindow") return true;
    // One short side is enough: 299 by 800 floats, 300 by 200 does not.
    return frame.width < minimumTiledWidth || frame.height < minimumTiledHeight;
}

std::vector<WindowRecord> WindowClassification::collapseNativeTabGroups(
    const std::vector<WindowRecord>& windows) {
    std::vector<WindowRecord> kept;
    kept.reserve(windows.size());
    std::set<TabGroupKey> seen;
    for (const WindowRecord& window : windows) {
        if (nativeTabBundleIDs().count(window.bundleID) != 0) {
            // A frame without a whole-point key cannot be matched with another: it stays.
            if (auto key = tabGroupKey(window); key && !seen.insert(*key).second) continue;
        }
        kept.push_back(window);
    }
    return kept;
}

}  // namespace orvane
