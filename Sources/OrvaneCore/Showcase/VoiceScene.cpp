/*
 * Computes the looping voice showcase from its time alone, keeping nothing between calls. `at`
 * turns the time into progress values, and `desktop` turns one of them, the move, into layers
 * whose frames are fractions of the desktop. The layers come in drawing order, so their order in
 * each case decides what covers what. The reset scales the move and the check mark down together,
 * so the desktop returns to its start before the loop repeats.
 */
#include "Showcase/VoiceScene.h"

#include <algorithm>
#include <cmath>

#include "Showcase/ShowcaseCurves.h"

namespace orvane::showcase {

namespace {

double clamp01(double p) {
    return std::clamp(p, 0.0, 1.0);
}

// The right tile halved: the upper part ends at 0.49 and the lower starts at 0.51, a gap of 0.02,
// and ends at 0.95 as the full tile does.
constexpr UnitRect topRight{0.51, 0.05, 0.465, 0.44};
constexpr UnitRect bottomRight{0.51, 0.51, 0.465, 0.44};

}  // namespace

double VoiceScene::captionOpacity() const {
    // Reaches 0 at reset 0.5, where `at` swaps the phrase for "Preview", so the change of text is
    // not seen.
    return std::abs(1 - 2 * reset);
}

double VoiceScene::barHeight(int i, double t) const {
    // Bars swing between 4 and 14, each 1.3 radians ahead of the one before, and lie flat at 3
    // when not listening.
    return listening ? 4 + 10 * std::abs(std::sin(9 * t + 1.3 * i)) : 3;
}

VoiceScene VoiceScene::at(double t, VoiceExample example, bool keyOff) {
    VoiceScene s;
    s.reset = easeInOut(phase(t, 5.2, 6.2));
    s.move = (1 - s.reset) * easeInOut(phase(t, 2.55, 3.45));
    s.listening = t >= 0.35 && t < 2.4 && !keyOff;
    const std::string_view text = phrase(example);
    // The clamp keeps the count within the phrase for times outside the typing span, and the cast
    // rounds down.
    s.typed = static_cast<int>(clamp01(phase(t, 0.55, 2.1)) * static_cast<double>(text.size()));
    s.done = (1 - s.reset) * easeOut(phase(t, 3.2, 3.5));
    s.caption = s.typed == 0 || s.reset > 0.5 ? "Preview" : std::string(text.substr(0, s.typed));
    return s;
}

VoiceScene::Heights VoiceScene::heights(double height) {
    // The strip stops shrinking below a height of 200: 300 gives 57 and 243, while 30 gives 38 and
    // 0.
    const double strip = std::max(0.19 * height, 38.0);
    return {strip, std::max(height - strip, 0.0)};
}

std::vector<VoiceScene::Layer> VoiceScene::desktop(VoiceExample example, double m, double width) {
    using Kind = Layer::Kind;
    auto window = [](PreviewApp app, UnitRect frame) {
        Layer l;
        l.app = app;
        l.frame = frame;
        return l;
    };
    std::vector<Layer> out;
    switch (example) {
        case VoiceExample::work: {
            Layer home;
            home.kind = Kind::workspace;
            home.name = "Home";
            home.app = PreviewApp::safari;
            home.second = PreviewApp::notes;
            // The two pictures stay exactly one width apart: at m 0.25 and width 200 they sit at
            // -50 and 150.
            home.dx = -m * width;
            Layer work = home;
            work.name = "Work";
            work.app = PreviewApp::slack;
            work.second = PreviewApp::notion;
            work.dx = (1 - m) * width;
            out = {home, work};
            break;
        }
        case VoiceExample::slack: {
            Layer notion = window(PreviewApp::notion, left);
            notion.focus = 1 - m;
            Layer slack = window(PreviewApp::slack, right);
            slack.focus = m;
            Layer fromBadge;
            fromBadge.kind = Kind::badge;
            fromBadge.frame = left;
            fromBadge.opacity = 1 - m;
            Layer toBadge = fromBadge;
            toBadge.frame = right;
            toBadge.opacity = m;
            out = {notion, slack, fromBadge, toBadge};
            break;
        }
        case VoiceExample::arrange: {
            // Zero at both ends and 1 halfway, so the windows rest flat before and after; at m 0.5
            // notion is scaled to 0.84 and 9 points down, slack 7 points up.
            const double s = std::sin(M_PI * m);
            Layer notion = window(PreviewApp::notion, left.mixed(right, m));
            notion.scale = 1 - 0.16 * s;
            notion.dy = 9 * s;
            Layer slack = window(PreviewApp::slack, right.mixed(left, m));
            slack.lift = 0.65 * s;
            slack.dy = -7 * s;
            out = {notion, slack};
            break;
        }
        case VoiceExample::centre: {
            // Travel fills only the middle of the move: m 0.1 gives 0, 0.3 gives 0.25 and 0.9
            // gives 1.
            const double q = clamp01((m - 0.1) / 0.8);
            const double o = easeInOut(m / 0.1) - easeInOut((m - 0.9) / 0.1);
            Layer slot;
            slot.kind = Kind::emptySlot;
            slot.frame = topRight;
            slot.amount = m;
            Layer backdrop;
            backdrop.kind = Kind::backdrop;
            backdrop.amount = m;
            Layer notes = window(PreviewApp::notes, topRight.mixed({0.17, 0.09, 0.66, 0.82}, q));
            notes.lift = m;
            notes.outline = o;
            // The backdrop comes after the resting windows and the slot but before notes, so only
            // notes stands above it.
            out = {window(PreviewApp::notion, left), window(PreviewApp::mail, bottomRight), slot,
                   backdrop, notes};
            break;
        }
        case VoiceExample::overview: {
            Layer backdrop;
            backdrop.kind = Kind::backdrop;
            backdrop.amount = m;
            Layer safari = window(PreviewApp::safari, left.mixed(topRight, m));
            safari.opacity = m;
            Layer notes = window(PreviewApp::notes, right.mixed(bottomRight, m));
            notes.opacity = m;
            Layer notion = window(PreviewApp::notion, left);
            // Only the height changes, to make room below for slack: 0.9 at m 0, 0.67 at 0.5, 0.44
            // at 1.
            notion.frame.h = left.h + (0.44 - left.h) * m;
            Layer slack = window(PreviewApp::slack, right.mixed({left.x, 0.51, left.w, 0.44}, m));
            out = {backdrop, safari, notes, notion, slack};
            break;
        }
    }
    return out;
}

}  // namespace orvane::showcase
