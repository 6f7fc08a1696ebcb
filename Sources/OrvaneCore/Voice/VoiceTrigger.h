#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

/// The talk key: the one right-hand modifier held to speak a command, or none. Stored by
/// its raw value (the case name) under "voiceTrigger"; the settings and the status menu show
/// it by its label.
enum class VoiceTrigger { rightCommand, rightOption, rightControl, off };

inline constexpr std::string_view voiceTriggerPreference = "voiceTrigger";

inline constexpr std::array<VoiceTrigger, 4> allVoiceTriggers{
    VoiceTrigger::rightCommand, VoiceTrigger::rightOption, VoiceTrigger::rightControl,
    VoiceTrigger::off};

constexpr std::string_view rawValue(VoiceTrigger trigger) {
    switch (trigger) {
        case VoiceTrigger::rightCommand:
            return "rightCommand";
        case VoiceTrigger::rightOption:
            return "rightOption";
        case VoiceTrigger::rightControl:
            return "rightControl";
        case VoiceTrigger::off:
            return "off";
    }
    return "off";
}

constexpr std::string_view label(VoiceTrigger trigger) {
    switch (trigger) {
        case VoiceTrigger::rightCommand:
            return "Right Super";
        case VoiceTrigger::rightOption:
            return "Right Alt";
        case VoiceTrigger::rightControl:
            return "Right Ctrl";
        case VoiceTrigger::off:
            return "Off";
    }
    return "Off";
}

/// The trigger of a stored name, exact and case-sensitive; absent for any other text.
constexpr std::optional<VoiceTrigger> voiceTrigger(std::string_view raw) {
    for (auto trigger : allVoiceTriggers)
        if (rawValue(trigger) == raw) return trigger;
    return std::nullopt;
}

/// The stored choice: nothing stored, or a text that names no trigger, is the right-hand
/// command key.
constexpr VoiceTrigger storedVoiceTrigger(std::optional<std::string_view> raw) {
    if (raw)
        if (auto trigger = voiceTrigger(*raw)) return *trigger;
    return VoiceTrigger::rightCommand;
}

}  // namespace orvane
