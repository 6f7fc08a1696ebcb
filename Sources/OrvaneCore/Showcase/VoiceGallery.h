#pragma once

#include <cstdint>
#include <string>

#include "Showcase/VoiceExample.h"

namespace orvane::showcase {

/// The state of the voice examples gallery and its click rule: which example the preview
/// plays, a replay counter that is the preview's identity (every click restarts it), and,
/// under reduced motion, whether the still shows the desktop before the command. It starts
/// on `work`; it is never stored.
struct VoiceGallery {
    VoiceExample selected = VoiceExample::work;
    std::int64_t replay = 0;
    bool before = false;

    /// What the trailing mark of a row shows: what its next click does.
    enum class Indicator { play, replay, before, after };

    /// A click on the row of `example`: with reduced motion a click on the selected row flips
    /// the still, any other click shows the after state; then it selects and replays.
    void click(VoiceExample example, bool reduceMotion) {
        before = reduceMotion && example == selected ? !before : false;
        selected = example;
        ++replay;
    }
    Indicator indicator(VoiceExample example, bool reduceMotion) const {
        if (example != selected) return Indicator::play;
        if (!reduceMotion) return Indicator::replay;
        return before ? Indicator::after : Indicator::before;
    }
    /// "Preview", "Replay", "Show before" or "Show after", then ": " and the phrase.
    std::string accessibilityLabel(VoiceExample example, bool reduceMotion) const {
        static constexpr const char* words[] = {"Preview", "Replay", "Show before", "Show after"};
        return std::string(words[static_cast<int>(indicator(example, reduceMotion))]) + ": " +
               std::string(phrase(example));
    }
    static std::string identifier(VoiceExample example) {
        return "settings.voice.preview." + std::string(rawValue(example));
    }
    bool operator==(const VoiceGallery&) const = default;
};

}  // namespace orvane::showcase
