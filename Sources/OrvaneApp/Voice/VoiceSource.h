#pragma once

#include <array>
#include <string_view>

namespace orvane {

/// Where a voice plan came from; its text form is the case name.
enum class VoiceSource { grammar, model };

inline constexpr std::array<std::string_view, 2> voiceSourceRawValues{"grammar", "model"};
constexpr const std::array<std::string_view, 2>& jsonRawValues(VoiceSource) {
    return voiceSourceRawValues;
}

}  // namespace orvane
