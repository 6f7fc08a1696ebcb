#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Preferences.h"
#include "SpeechModelLibrary.h"
#include "Voice/ParakeetEngine.h"
#include "Voice/VoiceRecognizer.h"
#include "Voice/VoiceVocabulary.h"

namespace orvane {

/// The user's choice of recogniser as the preferences hold it, and the rule that turns one
/// take's live text and samples into its final text.
struct VoiceRecognizerChoice {
    /// A take shorter than this (a quarter of a second) is not worth the second recogniser.
    static constexpr std::size_t minimumSamples = 4000;

    /// The stored choice; the default (computed on every read, never written back) is the
    /// second recogniser when both its model sets are on disk.
    static VoiceRecognizer current(platform::Preferences& preferences,
                                   platform::SpeechModelLibrary* models);
    static void setCurrent(platform::Preferences& preferences, VoiceRecognizer recognizer);

    /// The final text of a take made with `recognizer`, or none only for `parakeetOnly`
    /// when the engine failed. `onRecognition` gets the seconds a successful transcription
    /// took. `done` comes on the engine's queue, or at once when the engine is not asked.
    static void finalText(VoiceRecognizer recognizer, ParakeetEngine* engine,
                          const std::string& live, std::vector<float> samples,
                          const VoiceVocabulary& vocabulary,
                          std::function<void(double)> onRecognition, platform::Runtime& runtime,
                          std::function<void(std::optional<std::string>)> done);
};

}  // namespace orvane
