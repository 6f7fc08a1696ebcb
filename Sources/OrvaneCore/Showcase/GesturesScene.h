#pragma once

#include <array>
#include <string>

#include "ShowcasePoints.h"
#include "ShowcaseShadow.h"
#include "UnitRect.h"

namespace orvane::showcase {

/// The gestures demo at one loop time: a four-finger hand swipes to the second workspace
/// and back, then swipes up into the Overview, where both workspaces shrink into captioned
/// cards over a dimmed background, which closes before the loop restarts.
struct GesturesScene {
    static constexpr double duration = 8.0;
    static constexpr double still = 1.5;

    /// Where one workspace picture is drawn: framed to the screen, scaled about its centre,
    /// offset in points, with its shadow; and where its caption sits.
    struct WorkspacePlacement {
        double scale = 1;
        Point offset;
        ShowcaseShadow shadow;
        /// 0 = the desktop, 1 = an Overview card (its corner radius and border follow).
        double card = 0;
        Point captionOffset;
        bool operator==(const WorkspacePlacement&) const = default;
    };

    /// s: 0 on workspace 1, 1 on workspace 2.
    double swipe = 0;
    /// o: 0 closed, 1 the Overview open.
    double overview = 0;
    UnitPoint hand;
    double handOpacity = 0;
    std::string pillText;
    double pillOpacity = 0;
    double captionOpacity = 0;
    double backdrop = 0;
    std::array<WorkspacePlacement, 2> workspaces;

    static GesturesScene at(double t, Size screen);
    /// The pill's text: "Workspace 2" once s > 0.5, else "Workspace 1".
    static std::string pillTextFor(double swipe);
    /// Workspace `index` (0 or 1) for given s and o on `screen`.
    static WorkspacePlacement placement(int index, double swipe, double overview, Size screen);
    bool operator==(const GesturesScene&) const = default;
};

}  // namespace orvane::showcase
