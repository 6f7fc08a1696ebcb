#pragma once

#include <memory>

#include "Platform.h"
#include "Posix/FilePreferences.h"

namespace orvane {

/// What the backends over a real system share: preferences in files of the user's
/// configuration folder (written behind), and, once the platform is made, the kernel's memory
/// pressure and the microphones, sound files and recognisers of spoken commands (ALSA, and
/// libsndfile and pocketsphinx in the voice module, opened on first use; the second
/// recogniser's model exists nowhere on this system).
class SystemServices {
  public:
    explicit SystemServices(platform::Runtime& runtime);
    ~SystemServices();
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    platform::FilePreferences& preferences() { return *files_; }

    /// Makes the rest and puts it into `platform`. Once.
    void connect(platform::Platform& platform);

  private:
    platform::Runtime& runtime_;
    std::unique_ptr<platform::FilePreferences> files_;
    std::unique_ptr<platform::MemoryPressureSource> memoryPressure_;
    std::unique_ptr<platform::AudioDevices> audioDevices_;
    std::unique_ptr<platform::AudioFiles> audioFiles_;
    std::unique_ptr<platform::SpeechRecognizer> recognizer_;
    std::unique_ptr<platform::SpeechModelLibrary> speechModels_;
};

}  // namespace orvane
