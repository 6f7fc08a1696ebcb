/*
 * Chooses how a showcase's clock runs and which instant it draws; both methods test the pin first
 * and reduce motion second, so mode and time agree.
 */
#include "ShowcaseLoopTime.h"

#include <cmath>

namespace orvane::showcase {

ShowcaseLoopMode ShowcaseLoopTime::mode(const ShowcaseLoopInputs& inputs) {
    if (inputs.fixedTime) return ShowcaseLoopMode::pinned;
    if (inputs.reduceMotion) return ShowcaseLoopMode::reduced;
    if (inputs.paused) return ShowcaseLoopMode::paused;
    return ShowcaseLoopMode::playing;
}

double ShowcaseLoopTime::at(const ShowcaseLoopInputs& inputs, double elapsed) const {
    if (inputs.fixedTime) return std::fmod(*inputs.fixedTime, duration);
    if (inputs.reduceMotion) return still;
    // Pause has no branch of its own and lands here with playing: 17 s elapsed on an 8 s loop
    // gives 1.
    return std::fmod(elapsed, duration);
}

}  // namespace orvane::showcase
