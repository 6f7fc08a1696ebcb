/*
 * Turns one loop time into a full picture of the gestures demo, keeping nothing between calls. Two
 * signals are computed first, s for the sideways swipe and o for the Overview. The pill text, the
 * backdrop and both workspace placements derive from them, while the hand and the fades run on
 * phases of their own. The swipe is back at 0 by 3.95 s, before the Overview starts to open at 5.0
 * s.
 */
#include "GesturesScene.h"

#include "ShowcaseCurves.h"

namespace orvane::showcase {

GesturesScene GesturesScene::at(double t, Size screen) {
    GesturesScene g;
    const double s = spring(phase(t, 1.0, 1.95)) - spring(phase(t, 3.0, 3.95));
    const double o = spring(phase(t, 5.0, 5.75)) - spring(phase(t, 6.8, 7.45));
    g.swipe = s;
    g.overview = o;
    // The hand jumps to a new path at 2.5 s and 4.5 s; both fall where handOpacity is 0 (2.0 to
    // 2.7 s and 4.0 to 4.75 s), so the jump stays unseen.
    if (t < 2.5)
        g.hand = {0.78 - 0.56 * easeOut(phase(t, 1.0, 1.8)), 0.55};
    else if (t < 4.5)
        g.hand = {0.22 + 0.56 * easeOut(phase(t, 3.0, 3.8)), 0.55};
    else
        g.hand = {0.5, 0.8 - 0.4 * easeOut(phase(t, 5.0, 5.75))};
    g.handOpacity = easeInOut(phase(t, 0.7, 0.95)) - easeInOut(phase(t, 1.8, 2.0)) +
                    easeInOut(phase(t, 2.7, 2.95)) - easeInOut(phase(t, 3.8, 4.0)) +
                    easeInOut(phase(t, 4.75, 5.0)) - easeInOut(phase(t, 5.75, 5.95));
    g.pillOpacity = easeInOut(phase(t, 1.3, 1.55)) - easeInOut(phase(t, 2.3, 2.55)) +
                    easeInOut(phase(t, 3.3, 3.55)) - easeInOut(phase(t, 4.3, 4.55));
    g.pillText = pillTextFor(s);
    g.captionOpacity = easeInOut(phase(t, 5.4, 5.75)) - easeInOut(phase(t, 6.7, 6.9));
    g.backdrop = 0.8 * o;
    for (int i = 0; i < 2; ++i) g.workspaces[i] = placement(i, s, o, screen);
    return g;
}

std::string GesturesScene::pillTextFor(double swipe) {
    return swipe > 0.5 ? "Workspace 2" : "Workspace 1";
}

GesturesScene::WorkspacePlacement GesturesScene::placement(int index, double s, double o,
                                                           Size screen) {
    const double sigma = index == 0 ? -1 : 1;
    WorkspacePlacement w;
    w.scale = 1 - 0.58 * o;
    // Blends two layouts by o. Closed, the workspaces lie a screen apart: at s = 1 they sit at
    // -width and 0. Open, s drops out and the centres are 0.46 of the width apart; cards scaled to
    // 0.42 leave a gap of 0.04.
    w.offset = {screen.width * (sigma * 0.23 * o + (1 - o) * (index - s)),
                -0.06 * o * screen.height};
    w.shadow = {0.35 * o, 10 * o, 0, 3 * o};
    w.card = o;
    w.captionOffset = {sigma * 0.23 * o * screen.width, 0.22 * screen.height};
    return w;
}

}  // namespace orvane::showcase
