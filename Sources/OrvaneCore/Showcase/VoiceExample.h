#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane::showcase {

/// The demonstration voice requests the program shows off: the voice gallery lists them,
/// the voice showcase animates one and the exporter renders one scene each. Only the ones
/// the program's own grammar really understands are shown (`VoiceExampleCatalogue`).
enum class VoiceExample { work, slack, arrange, centre, overview };

inline constexpr std::array<VoiceExample, 5> allVoiceExamples{
    VoiceExample::work, VoiceExample::slack, VoiceExample::arrange, VoiceExample::centre,
    VoiceExample::overview};

constexpr std::string_view rawValue(VoiceExample example) {
    switch (example) {
        case VoiceExample::work:
            return "work";
        case VoiceExample::slack:
            return "slack";
        case VoiceExample::arrange:
            return "arrange";
        case VoiceExample::centre:
            return "centre";
        case VoiceExample::overview:
            return "overview";
    }
    return "work";
}

/// The example of a raw value, exact and case-sensitive; absent for any other text.
constexpr std::optional<VoiceExample> voiceExample(std::string_view raw) {
    for (auto example : allVoiceExamples)
        if (rawValue(example) == raw) return example;
    return std::nullopt;
}

/// What the user is shown saying, as written (the grammar normalises it itself).
constexpr std::string_view phrase(VoiceExample example) {
    switch (example) {
        case VoiceExample::work:
            return "Go to Work";
        case VoiceExample::slack:
            return "Go to Slack";
        case VoiceExample::arrange:
            return "Put Slack left of Notion";
        case VoiceExample::centre:
            return "Open Notes centred";
        case VoiceExample::overview:
            return "Show overview";
    }
    return "";
}

/// The symbol at the head of the example's row in the gallery.
constexpr std::string_view symbol(VoiceExample example) {
    switch (example) {
        case VoiceExample::work:
            return "briefcase.fill";
        case VoiceExample::slack:
            return "bubble.left.and.bubble.right.fill";
        case VoiceExample::arrange:
            return "rectangle.split.2x1.fill";
        case VoiceExample::centre:
            return "rectangle.center.inset.filled";
        case VoiceExample::overview:
            return "square.grid.2x2.fill";
    }
    return "";
}

}  // namespace orvane::showcase
