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
            break;
    }
    return "Apple (built in)";
}

std::string VoiceSettingsText::recognitionDetail(VoiceRecognizer recognizer,
                                                 const std::string& parakeetStatus) {
    switch (recognizer) {
        case VoiceRecognizer::parakeet:
            return "Apple live preview and fallback. " + parakeetStatus;
        case VoiceRecognizer::parakeetOnly:
            return "On release, without Apple Speech. " + parakeetStatus;
        case VoiceRecognizer::apple:
            break;
    }
    return "Built into macOS. Parakeet options may download 700 MB.";
}

std::string VoiceSettingsText::microphoneDetail(const std::string& inUse) {
    return "In use: " + inUse;
}

}  // namespace orvane
