#pragma once

#include <cstddef>
#include <memory>

#include "AudioFiles.h"
#include "Speech/PocketsphinxRecognizer.h"
#include "SpeechRecognizer.h"

namespace orvane::platform {

/// What the voice module (`orvane-voice.so`) gives the program: its recogniser and sound
/// files, made inside it over the libraries only it links. Both sides are built from one tree;
/// `layout` catches a module left behind by another build.
struct VoiceStackEntry {
    static constexpr std::size_t currentLayout = 1000 * sizeof(PocketsphinxRecognizer::Options) + 2;

    std::size_t layout = currentLayout;
    std::unique_ptr<SpeechRecognizer> (*makeRecognizer)(PocketsphinxRecognizer::Options options,
                                                        AudioFiles& files) = nullptr;
    std::unique_ptr<AudioFiles> (*makeAudioFiles)() = nullptr;
};

/// The name the module exports its entry under.
inline constexpr const char* voiceStackEntryName = "orvane_voice_stack_entry";

}  // namespace orvane::platform

extern "C" const orvane::platform::VoiceStackEntry* orvane_voice_stack_entry();
