#pragma once

namespace orvane {

/// The user's choice of recogniser; `parakeetOnly` sessions record without the live
/// recogniser.
enum class VoiceRecognizer { apple, parakeet, parakeetOnly };

}  // namespace orvane
