/*
 * Builds the recogniser and sound files inside the module and hands their factories to the program
 * through one exported C function, whose unmangled name `dlsym` can find.
 */
#include "VoiceStack/VoiceStackEntry.h"

#include "Audio/SndfileAudioFiles.h"

namespace {

std::unique_ptr<orvane::platform::SpeechRecognizer> makeRecognizer(
    orvane::platform::PocketsphinxRecognizer::Options options,
    orvane::platform::AudioFiles& files) {
    return std::make_unique<orvane::platform::PocketsphinxRecognizer>(std::move(options), files);
}

std::unique_ptr<orvane::platform::AudioFiles> makeAudioFiles() {
    return std::make_unique<orvane::platform::SndfileAudioFiles>();
}

}  // namespace

extern "C" const orvane::platform::VoiceStackEntry* orvane_voice_stack_entry() {
    // Static, so the returned pointer outlives the call. The layout is fixed when the module is
    // compiled: 120-byte `Options` would give 120002.
    static const orvane::platform::VoiceStackEntry entry{
        orvane::platform::VoiceStackEntry::currentLayout, &makeRecognizer, &makeAudioFiles};
    return &entry;
}
