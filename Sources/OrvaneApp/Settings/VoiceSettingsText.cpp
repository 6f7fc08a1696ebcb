/*
 * Builds the texts that depend on a choice in the voice settings. Each function turns its
 * arguments into a new string and keeps no state, so calls may come in any order.
 */
#include "Settings/VoiceSettingsText.h"

namespace orvane {

std::string VoiceSettingsText::talkKeyTitle(VoiceTrigger trigger) {
    if (trigger == VoiceTrigger::off) return std::string(label(trigger));
    return "Hold " + std::string(label(trigger));
}

std::string VoiceSettingsText::recognizerTitle(VoiceRecognizer recognizer) {
    switch (recognizer) {
        case VoiceRecognizer::parakeet:
            return "Parakeet (most accurate)";
        case VoiceRecognizer::parakeetOnly:
            return "Parakeet only (local)";
        case VoiceRecognizer::apple:
            // Leaving the switch here lets the return after it serve this case and also a value
            // outside the enumeration.
            break;
    }
    return "pocketsphinx (built in)";
}

std::string VoiceSettingsText::recognitionDetail(VoiceRecognizer recognizer,
                                                 const std::string& parakeetStatus) {
    switch (recognizer) {
        case VoiceRecognizer::parakeet:
            // The status is appended as it comes; the space before it is the sole separator.
            return "pocketsphinx live preview and fallback. " + parakeetStatus;
        case VoiceRecognizer::parakeetOnly:
            return "On release, without pocketsphinx. " + parakeetStatus;
        case VoiceRecognizer::apple:
            break;
    }
    return "On this computer, for the command grammar. Parakeet is not available here.";
}

std::string VoiceSettingsText::microphoneDetail(const std::string& inUse) {
    return "In use: " + inUse;
}

}  // namespace orvane
