#pragma once

#include <array>
#include <string>

#include "Voice/VoiceRecognizer.h"
#include "Voice/VoiceTrigger.h"

namespace orvane {

/// The Voice page's words apart from its view: the pickers' choices in their order with
/// their titles, the recognition detail and the microphone's, and the tools card. Pure.
struct VoiceSettingsText {
    static constexpr const char* caption =
        "Hold the key, say what you want, let go. Double-tap it for the command palette; Esc "
        "cancels. Speech stays on this computer.";
    static constexpr const char* talkKeyIdentifier = "settings.voice.talkKey";
    static constexpr const char* recognizerIdentifier = "settings.voice.recognizer";
    static constexpr const char* microphoneIdentifier = "settings.voice.microphone";
    static constexpr const char* wordsTitle = "Words";
    static constexpr const char* wordsDetail =
        "Names Tindra should hear right: people, projects, apps.";
    static constexpr const char* wordsEdit = "Edit\u2026";
    static constexpr const char* wordsEditIdentifier = "settings.voice.words.edit";
    static constexpr const char* testTitle = "Test recognition";
    static constexpr const char* testDetail =
        "Speak for up to six seconds. Nothing runs or is saved. Esc cancels.";
    static constexpr const char* testButton = "Test Microphone";

    /// The talk-key picker's order: the three keys, then off.
    static constexpr std::array<VoiceTrigger, 4> talkKeys = allVoiceTriggers;
    /// The recogniser picker's order.
    static constexpr std::array<VoiceRecognizer, 3> recognizers{
        VoiceRecognizer::parakeet, VoiceRecognizer::parakeetOnly, VoiceRecognizer::apple};

    /// "Hold " and the key's label ("Hold Right Super"); "Off" for none.
    static std::string talkKeyTitle(VoiceTrigger trigger);
    static std::string recognizerTitle(VoiceRecognizer recognizer);
    /// The fixed text for the built-in recogniser; for the other two, their sentence's
    /// beginning followed directly by the second engine's status.
    static std::string recognitionDetail(VoiceRecognizer recognizer,
                                         const std::string& parakeetStatus);
    /// "In use: " and the microphone capture would use now.
    static std::string microphoneDetail(const std::string& inUse);
};

}  // namespace orvane
