#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Showcase/ShowcasePoints.h"
#include "Showcase/VoiceExample.h"

namespace orvane::showcase {

/// The rules of the showcase export that read no picture: the content size, scheme and
/// gallery mode from their environment variables, frame counts and instants, the pixel size
/// of a frame and the folder and file names. A variable's absence is passed as none.
struct ShowcaseExportSettings {
    static constexpr Size defaultSize{512, 320};
    /// Space around the content on every side, in points.
    static constexpr double margin = 16;
    static constexpr int framesPerSecond = 30;
    /// The instant the gallery's one frame shows.
    static constexpr double galleryInstant = 4.0;
    /// The longest side of a frame's picture in pixels; a larger one is not drawn.
    static constexpr int maximumPixels = 16384;
    /// zlib's fastest level: the frames are for tools to read, and encoding at the default
    /// level costs more than drawing them.
    static constexpr int compressionLevel = 1;

    /// `ORVANE_SHOWCASE_SIZE`: split at each lowercase "x", empty parts dropped, each part a
    /// number in the C locale read whole (no blank at either end) or dropped; exactly two
    /// numbers are the width and height, anything else the default.
    static Size contentSize(std::optional<std::string_view> variable);
    /// `ORVANE_SHOWCASE_SCHEME`: light only for exactly "light".
    static bool light(std::optional<std::string_view> variable);
    /// `ORVANE_VOICE_GALLERY`: the gallery's one still only for exactly "1".
    static bool gallery(std::optional<std::string_view> variable);

    /// Frames of a scene of `duration` seconds: 30 a second, truncated.
    static int frameCount(double duration);
    /// The loop time of frame `index`.
    static double instant(int index, bool gallery) {
        return gallery ? galleryInstant : static_cast<double>(index) / framesPerSecond;
    }
    struct PixelSize {
        int width = 0, height = 0;
        bool operator==(const PixelSize&) const = default;
    };
    /// The frame's picture for `content` points at `scale`, margins included; none when a side
    /// is not a finite positive number of points or would exceed `maximumPixels`.
    static std::optional<PixelSize> pixelSize(Size content, double scale);

    /// "voice" for `arrange`, "voice-" and the raw value for the others.
    static std::string sceneName(VoiceExample example);
    /// "frame-0000.png" and on.
    static std::string frameFileName(int index);
};

}  // namespace orvane::showcase
