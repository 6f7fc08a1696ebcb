#pragma once

#include <string>
#include <vector>

#include "Showcase/ShowcasePoints.h"
#include "Showcase/UnitRect.h"
#include "Showcase/VoiceExample.h"

namespace orvane::showcase {

/// The five applications the voice scenes show, by their window titles.
enum class PreviewApp { slack, notion, notes, mail, safari };

/// The voice showcase as values of its loop time t: a talk key held while a waveform moves,
/// the phrase typed out and a check mark in a strip along the bottom, and above it a
/// miniature desktop changing as the command changes the real one, then back. Loop 6.5 s;
/// the still is 0 (before the command) or 4.0 (after it).
struct VoiceScene {
    static constexpr double duration = 6.5;
    static constexpr double stillBefore = 0;
    static constexpr double stillAfter = 4.0;
    /// The two tiles every desktop starts from.
    static constexpr UnitRect left{0.025, 0.05, 0.465, 0.9};
    static constexpr UnitRect right{0.51, 0.05, 0.465, 0.9};

    /// Reset progress r and the desktop's move m (0 before the command, 1 after).
    double reset = 0;
    double move = 0;
    /// The key is held (never with the talk key off).
    bool listening = false;
    /// Characters of the phrase typed so far.
    int typed = 0;
    /// The check mark's progress d.
    double done = 0;
    std::string caption;

    double waveformOpacity() const { return 1 - done; }
    double checkOpacity() const { return done; }
    double checkScale() const { return 0.7 + 0.3 * done; }
    double captionOpacity() const;
    /// Bar i's height (0 to 4) at t.
    double barHeight(int i, double t) const;

    static VoiceScene at(double t, VoiceExample example, bool keyOff);

    /// The strip's and the desktop's heights on a screen `height` points high.
    struct Heights {
        double strip = 0, desktop = 0;
        bool operator==(const Heights&) const = default;
    };
    static Heights heights(double height);

    /// One layer of the miniature desktop, in drawing order.
    struct Layer {
        enum class Kind { window, workspace, badge, emptySlot, backdrop };
        Kind kind = Kind::window;
        PreviewApp app = PreviewApp::slack;
        UnitRect frame;
        double focus = 0, opacity = 1, lift = 0, outline = 0, scale = 1;
        /// Moved down (positive) or up, in points.
        double dy = 0;
        /// A workspace picture: its name, second app and horizontal offset in points.
        std::string name;
        PreviewApp second = PreviewApp::slack;
        double dx = 0;
        /// An empty slot's or a backdrop's amount.
        double amount = 0;
    };
    /// The desktop of `example` at move m on a desktop `width` points wide.
    static std::vector<Layer> desktop(VoiceExample example, double m, double width);
};

}  // namespace orvane::showcase
