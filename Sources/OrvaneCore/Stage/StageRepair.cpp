/*
 * Turns a stacking verdict into one repair action, testing the reasons to leave the cover or yield
 * to it before any raise.
 */
#include "Stage/StageRepair.h"

namespace orvane {

StageRepair::Action StageRepair::decide(const Situation& situation,
                                        std::optional<double>& lastRaise, double now) {
    switch (situation.order.kind) {
        case StageOrder::Kind::inOrder:
            return Action::nothing;
        case StageOrder::Kind::outOfOrder:
            return Action::restack;
        case StageOrder::Kind::coveredBy:
            break;
    }
    if (situation.coverIsArriving) return Action::leaveAlone;
    if (!situation.focusGuardActive && situation.frontmostPID == situation.order.pid)
        return Action::putBack;
    // Within the interval the cover only gets a restack and `lastRaise` stays untouched: after a
    // raise at 10.0, a call at 10.2 restacks and one at 10.4 raises.
    if (situation.displayStaged && (!lastRaise || now - *lastRaise > raiseInterval)) {
        lastRaise = now;
        return Action::raiseAndRestack;
    }
    return Action::restack;
}

}  // namespace orvane
