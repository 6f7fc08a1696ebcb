#pragma once

#include <functional>
#include <string>

#include "AudioDevices.h"

namespace orvane::platform {

/// ALSA's capture devices. There is no microphone permission on Linux: access always
/// counts as granted. libasound's own error lines go to `log` (the input trace) instead of
/// standard error while the object lives; one such object at a time.
class AlsaAudioDevices final : public AudioDevices {
  public:
    /// `lidFolder` holds the ACPI lid buttons (`<lid>/state`).
    explicit AlsaAudioDevices(std::function<void(const std::string&)> log = {},
                              std::string lidFolder = "/proc/acpi/button/lid");
    /// libasound's lines are dropped from then on.
    ~AlsaAudioDevices() override;

    std::vector<AudioDevice> inputDevices() override;
    bool isLidClosed() override;
    MicrophoneAuthorization authorization() override { return MicrophoneAuthorization::authorized; }
    void requestAccess(std::function<void(bool)> done) override { done(true); }
    std::unique_ptr<AudioInput> makeInput() override;

  private:
    std::string lidFolder_;
};

}  // namespace orvane::platform
