#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "AudioDevices.h"
#include "Preferences.h"

namespace orvane {

/// The input devices voice listening may record from and the one it records from now:
/// the machine's devices and lid ranked by `MicrophoneRanking` with the user's
/// "voiceMicrophone" choice. Nothing is kept: every call reads afresh, so a device plugged
/// in or a new choice counts at the next attach. Any thread.
struct Microphones {
    using Input = platform::AudioDevice;
    static constexpr std::string_view preferenceKey = "voiceMicrophone";

    static std::vector<Input> all(platform::AudioDevices& devices);
    /// The device to record from, or none for the system's default input.
    static std::optional<Input> current(platform::AudioDevices& devices,
                                        platform::Preferences& preferences);
    /// The same from `inputs`, as `all` read them just before: a caller that shows the
    /// list reads the devices once.
    static std::optional<Input> current(const std::vector<Input>& inputs,
                                        platform::AudioDevices& devices,
                                        platform::Preferences& preferences);
};

}  // namespace orvane
