#pragma once

#include <cstdint>
#include <optional>

#include "Stage/StageOrder.h"

namespace orvane {

/// What the order watch does about one staged display's stacking verdict. A covering
/// application the user switched to puts the stage back; one only raising a window gets the
/// centred window raised again, at most once per `raiseInterval` across all displays.
struct StageRepair {
    static constexpr double raiseInterval = 0.3;

    enum class Action {
        nothing,          ///< in order
        leaveAlone,       ///< covered by an application whose window is only arriving
        putBack,          ///< covered by the frontmost application: uncenter
        restack,          ///< order the tray and the dim below the centred window again
        raiseAndRestack,  ///< bring the centred window forward, then restack
    };

    struct Situation {
        StageOrder order;
        /// The covering application is arriving (see `arriving`).
        bool coverIsArriving = false;
        /// We are moving focus ourselves: a frontmost cover is then not the user's doing.
        bool focusGuardActive = false;
        std::optional<int32_t> frontmostPID;
        /// The stage still has this display (a raise needs its centred window).
        bool displayStaged = true;
    };

    /// The action; a raise stores `now` in `lastRaise`, which only grows.
    static Action decide(const Situation& situation, std::optional<double>& lastRaise, double now);

    /// Whether a covering application is left alone because its window is still arriving:
    /// a floating app's window always is; else an app without tiled windows on the active
    /// workspace is (the model has not taken its new window in yet).
    static bool arriving(bool isFloatingApp, bool hasTiledWindowsOnActiveWorkspace) {
        return isFloatingApp || !hasTiledWindowsOnActiveWorkspace;
    }
};

}  // namespace orvane
