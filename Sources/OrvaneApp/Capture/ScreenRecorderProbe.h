#pragma once

#include <optional>
#include <set>
#include <string>

#include "Capture/RecordingFolder.h"
#include "StreamSample.h"

namespace orvane {

/// The output of one display recording: every complete frame becomes a JPEG file named by
/// the milliseconds since the first complete frame ("00000.jpg", "00033.jpg", ...). Frames
/// arrive on one serial queue; nothing here is shared with another thread.
class ScreenRecorderProbe {
  public:
    static constexpr double quality = 0.7;

    ScreenRecorderProbe(RecordingFolder directory, int width)
        : directory_(std::move(directory)), width_(width) {}

    /// Takes one frame; frames that are not complete, carry no picture or cannot be
    /// encoded or written are skipped.
    void output(const platform::StreamSample& sample);

    /// How many distinct files hold a picture. Two frames in the same millisecond share a
    /// name: the later replaces the earlier and the file is counted once.
    int written() const { return static_cast<int>(names_.size()); }
    int width() const { return width_; }
    const RecordingFolder& directory() const { return directory_; }

    /// "%05d.jpg" of `milliseconds`.
    static std::string fileName(long long milliseconds);

  private:
    RecordingFolder directory_;
    int width_;
    std::optional<double> started_;
    std::set<long long> names_;
};

}  // namespace orvane
