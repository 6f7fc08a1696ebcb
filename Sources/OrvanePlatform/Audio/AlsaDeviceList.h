#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AudioDevices.h"

namespace orvane::platform {

/// The capture devices of ALSA's name hints, one per card: what the microphone choice
/// lists. Pure over its inputs, so tests give it a hint list and a card-driver table.
struct AlsaDeviceList {
    /// One entry of `snd_device_name_hint` for PCMs.
    struct Hint {
        std::string name;
        std::string description;
        /// "Input", "Output", or empty for both.
        std::string ioid;
    };

    /// The inputs in hint order: playback-only PCMs and ALSA's `null` (it records silence)
    /// left out; of the PCMs on one card only the first (`sysdefault:CARD=…` comes first in
    /// ALSA's order); ids from 1 in list order. The transport comes from the card's driver
    /// (`driverOf` a card id, absent when unknown): USB audio is wired, an on-board codec
    /// built in, a Bluetooth PCM of bluealsa wireless, PCMs of no card (virtual and
    /// user-defined ones) other.
    static std::vector<AudioDevice> inputs(
        const std::vector<Hint>& hints,
        const std::function<std::optional<std::string>(const std::string& card)>& driverOf);
    static MicrophoneTransport transport(const std::string& pcmName,
                                         const std::optional<std::string>& driver);
    /// The card id of a PCM name ("sysdefault:CARD=PCH" → "PCH"); absent for none.
    static std::optional<std::string> card(const std::string& pcmName);
    /// Whether a lid state file's text says closed ("state:      closed").
    static bool saysClosed(const std::string& stateText);
};

}  // namespace orvane::platform
