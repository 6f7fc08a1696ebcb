#pragma once

#include <optional>

#include "Declarative/Environment.h"

namespace orvane::showcase {

/// Set by a host on a view holding showcases to stop their clocks: the settings window while
/// its panel is off screen, the welcome window while the program is not active. Each loop
/// keeps its last picture while paused.
inline const ui::EnvironmentKey<bool> showcasePaused{false};

/// Set by a host to pin every showcase beneath it to one instant, in seconds of loop time
/// (the exporter, once per frame). Wins over a pause and over reduced motion.
inline const ui::EnvironmentKey<std::optional<double>> showcaseTime{std::nullopt};

}  // namespace orvane::showcase
