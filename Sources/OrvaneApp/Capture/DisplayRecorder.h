#pragma once

#include <string>

#include "CaptureService.h"
#include "Runtime.h"
#include "ScreenCapture.h"
#include "Support/Result.h"

namespace orvane {

/// Records what one display shows into a folder of JPEG pictures, for diagnostics.
namespace DisplayRecorder {

/// Records the display at `displayIndex` among the capturable ones for `seconds` (negative
/// counts as 0) into the folder at `path` (made as needed), frames `width` pixels wide at
/// most 30 a second. Answers the number of pictures written or the first error met; blocks
/// the calling thread for the recording, so callers run it off the main thread.
Result<int, std::string> record(platform::CaptureService& service, platform::ScreenCapture& screen,
                                platform::Runtime& runtime, int displayIndex, double seconds,
                                const std::string& path, int width);

}  // namespace DisplayRecorder

}  // namespace orvane
