#pragma once

#include <string>

#include "Support/Result.h"

namespace orvane::platform {

/// How a stream of one display runs: picture size, at most one frame per
/// `minimumFrameInterval` seconds, at most `queueDepth` frames waiting.
struct StreamConfiguration {
    int width = 0;
    int height = 0;
    double minimumFrameInterval = 1.0 / 30;
    int queueDepth = 6;
    bool showsCursor = true;
};

/// A running capture of frames, delivered to the output given when it was made on the
/// queue given then. Frames stop arriving once `stop` returns.
class CaptureStream {
  public:
    virtual ~CaptureStream() = default;
    virtual Result<void, std::string> start() = 0;
    virtual Result<void, std::string> stop() = 0;
};

}  // namespace orvane::platform
