#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

/// The user's choice of recogniser; `parakeetOnly` sessions record without the live
/// recogniser. Stored by its raw value (the case name) under "voiceRecognizer".
enum class VoiceRecognizer { apple, parakeet, parakeetOnly };

inline constexpr std::string_view voiceRecognizerPreference = "voiceRecognizer";

inline constexpr std::array<VoiceRecognizer, 3> allVoiceRecognizers{
    VoiceRecognizer::apple, VoiceRecognizer::parakeet, VoiceRecognizer::parakeetOnly};

constexpr std::string_view rawValue(VoiceRecognizer recognizer) {
    switch (recognizer) {
        case VoiceRecognizer::apple:
            return "apple";
        case VoiceRecognizer::parakeet:
            return "parakeet";
        case VoiceRecognizer::parakeetOnly:
            return "parakeetOnly";
    }
    return "apple";
}

/// The recogniser of a stored name, exact and case-sensitive; absent for any other text.
constexpr std::optional<VoiceRecognizer> voiceRecognizer(std::string_view raw) {
    for (auto recognizer : allVoiceRecognizers)
        if (rawValue(recognizer) == raw) return recognizer;
    return std::nullopt;
}

/// The stored choice, or the default when nothing valid is stored: the second engine when
/// its models are on disk, else the live recogniser. The default is never written back.
constexpr VoiceRecognizer storedVoiceRecognizer(std::optional<std::string_view> raw,
                                                bool modelsOnDisk) {
    if (raw)
        if (auto recognizer = voiceRecognizer(*raw)) return *recognizer;
    return modelsOnDisk ? VoiceRecognizer::parakeet : VoiceRecognizer::apple;
}

}  // namespace orvane
