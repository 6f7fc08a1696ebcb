#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Protocol/SideEffect.h"

namespace orvane::testing {

/// A compact one-line form of an effect list, so that a whole sequence can be compared at
/// once: "unpark[1,2] frame1(0,25,495,775) focus1 park[3] bars[A:0/2,B:1/1] checkpoint".
/// Frames print as x,y,width,height with up to six significant digits; a bar prints as its
/// pane, active index and tab count.
std::string describe(const std::vector<SideEffect>& effects);
std::string describe(const SideEffect& effect);

/// Each effect on a line of its own, for lists compared line by line.
std::vector<std::string> effectText(const std::vector<SideEffect>& effects);
/// `effectText` with frames and tab bars cut short ("frame3", "bars"), for lists where the
/// order and the windows matter and the frames are checked apart.
std::vector<std::string> outline(const std::vector<SideEffect>& effects);
/// The line of a frame effect for the window.
std::string frameText(uint32_t windowID, const Rect& frame);

}  // namespace orvane::testing
