#include "Backends/SystemServices.h"

#include <string>

#include "Audio/AlsaAudioDevices.h"
#include "Audio/SndfileAudioFiles.h"
#include "Diagnostics/InputTrace.h"
#include "Null/MissingSpeechModelLibrary.h"
#include "Posix/PsiMemoryPressure.h"
#include "Speech/PocketsphinxRecognizer.h"

namespace orvane {

SystemServices::SystemServices(platform::Runtime& runtime)
    : runtime_(runtime),
      files_(std::make_unique<platform::FilePreferences>(
          platform::FilePreferences::defaultFolder(),
          runtime.serialQueue("com.kelvora.orvane.preferences", QualityOfService::utility))) {}

SystemServices::~SystemServices() = default;

void SystemServices::connect(platform::Platform& platform) {
    memoryPressure_ = platform::PsiMemoryPressure::open(runtime_.mainQueue());
    platform.memoryPressure = memoryPressure_.get();
    auto trace = [](const std::string& line) { InputTrace::shared().log([&] { return line; }); };
    audioDevices_ = std::make_unique<platform::AlsaAudioDevices>(trace);
    audioFiles_ = std::make_unique<platform::SndfileAudioFiles>();
    recognizer_ = std::make_unique<platform::PocketsphinxRecognizer>(
        platform::PocketsphinxRecognizer::Options{"", 0.01, trace}, *audioFiles_);
    speechModels_ = std::make_unique<platform::MissingSpeechModelLibrary>();
    platform.audioDevices = audioDevices_.get();
    platform.audioFiles = audioFiles_.get();
    platform.speechRecognizer = recognizer_.get();
    platform.speechModels = speechModels_.get();
}

}  // namespace orvane
