/*
 * Runs a small state machine over pointer events. A press sets the drag state, and the drags, the
 * release and the hold timeout that follow are answered from it, with the hand's ownership able to
 * turn a held or delivered press into a swallowed one. Scrolls keep a separate flag that outlasts
 * the hand, so the rest of a dropped scroll is dropped too.
 */
#include "Gestures/FourFingerInputPolicy.h"

namespace orvane {

using Action = FourFingerInputPolicy::Action;

Action FourFingerInputPolicy::decide(Input input, bool handOwned, int64_t touches) {
    switch (input.kind) {
        case Input::Kind::mouseDown:
            if (handOwned) {
                drag = Drag::swallowing;
                return Action::drop;
            }
            // Three or more touches may be a four-finger hand still landing, so such a press
            // waits; with two it goes straight through.
            if (touches < 3) {
                drag = Drag::delivered;
                return Action::pass;
            }
            drag = Drag::holding;
            return Action::hold;
        case Input::Kind::mouseDragged:
            switch (drag) {
                case Drag::none:
                    return Action::pass;
                case Drag::holding:
                    if (!handOwned) return Action::hold;
                    drag = Drag::swallowing;
                    return Action::discardHeld;
                case Drag::delivered:
                    if (!handOwned) return Action::pass;
                    // The press has already gone out, so the drag has to be ended once; later
                    // drags and the release are then dropped.
                    drag = Drag::swallowing;
                    return Action::endDeliveredDrag;
                case Drag::swallowing:
                    return Action::drop;
            }
            break;
        case Input::Kind::mouseUp: {
            // The state is cleared before the answer so that the next press starts afresh. A
            // release during a hold replays the press whatever handOwned says.
            const Drag was = drag;
            drag = Drag::none;
            switch (was) {
                case Drag::holding:
                    return Action::replayHeld;
                case Drag::swallowing:
                    return Action::drop;
                default:
                    return Action::pass;
            }
        }
        case Input::Kind::holdExpired:
            // A timeout that comes after a drag or release has settled the hold changes nothing.
            if (drag != Drag::holding) return Action::pass;
            if (handOwned) {
                drag = Drag::swallowing;
                return Action::discardHeld;
            }
            drag = Drag::delivered;
            return Action::replayHeld;
        case Input::Kind::scroll:
            if (handOwned) {
                swallowingScroll = true;
                // End events pass even while the scroll is being swallowed.
                return input.isEnd ? Action::pass : Action::drop;
            }
            if (!swallowingScroll) return Action::pass;
            if (input.startsNew) {
                swallowingScroll = false;
                return Action::pass;
            }
            return input.isEnd ? Action::pass : Action::drop;
    }
    return Action::pass;
}

std::string_view FourFingerInputPolicy::name(Action action) {
    switch (action) {
        case Action::pass:
            return "pass";
        case Action::drop:
            return "drop";
        case Action::hold:
            return "hold";
        case Action::replayHeld:
            return "replayHeld";
        case Action::discardHeld:
            return "discardHeld";
        case Action::endDeliveredDrag:
            return "endDeliveredDrag";
    }
    return "pass";
}

}  // namespace orvane
