/*
 * Builds the services shared by backends on a real system in two stages. Preferences exist from
 * construction, because a backend passes them in when it creates its platform; `connect` then
 * makes the others and stores pointers to them in that platform.
 */
#include "Backends/SystemServices.h"

#include <string>

#include "Audio/AlsaAudioDevices.h"
#include "Diagnostics/InputTrace.h"
#include "Null/MissingSpeechModelLibrary.h"
#include "Posix/PsiMemoryPressure.h"
#include "VoiceStack/LoadedAudioFiles.h"
#include "VoiceStack/LoadedSpeechRecognizer.h"
#include "VoiceStack/VoiceStackModule.h"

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
    // Sound files and the recogniser open the voice module when first used.
    const auto voiceModule = platform::VoiceStackModule::besideProgram();
    audioFiles_ = std::make_unique<platform::LoadedAudioFiles>(voiceModule);
    // The recogniser is given a reference to the sound files, so they are made first. The member
    // order also matters: `recognizer_` is declared after `audioFiles_` and so is destroyed before
    // it.
    recognizer_ = std::make_unique<platform::LoadedSpeechRecognizer>(
        voiceModule, platform::PocketsphinxRecognizer::Options{"", 0.01, trace}, *audioFiles_);
    speechModels_ = std::make_unique<platform::MissingSpeechModelLibrary>();
    // The platform gets plain pointers while ownership stays here. A second `connect` would
    // destroy the objects an earlier platform still points to.
    platform.audioDevices = audioDevices_.get();
    platform.audioFiles = audioFiles_.get();
    platform.speechRecognizer = recognizer_.get();
    platform.speechModels = speechModels_.get();
}

}  // namespace orvane
