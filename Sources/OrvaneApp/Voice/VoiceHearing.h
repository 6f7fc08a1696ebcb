#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "AudioDevices.h"
#include "AudioFiles.h"
#include "Diagnostics/InputTrace.h"
#include "Preferences.h"
#include "SpeechRecognizer.h"

namespace orvane {

/// What every listening session of the process shares: the audio and speech services the
/// program entry chose, the user's locale, and the look-ups done once per process (the
/// speech locale found first, whether the speech assets are there). The services outlive
/// every session.
struct VoiceHearing {
    VoiceHearing(platform::AudioDevices& devices, platform::AudioFiles& files,
                 platform::SpeechRecognizer& recognizer, platform::Preferences& preferences,
                 InputTrace& trace, std::string userLocale = "en-US")
        : devices(devices),
          files(files),
          recognizer(recognizer),
          preferences(preferences),
          trace(trace),
          userLocale(std::move(userLocale)) {}

    platform::AudioDevices& devices;
    platform::AudioFiles& files;
    platform::SpeechRecognizer& recognizer;
    platform::Preferences& preferences;
    InputTrace& trace;
    /// The user's current locale ("de-DE"); English is asked for when it is not supported.
    std::string userLocale;

    std::mutex lock;
    std::optional<std::string> cachedLocale;  ///< guarded by `lock`
    bool assetsReady = false;                 ///< guarded by `lock`
};

}  // namespace orvane
