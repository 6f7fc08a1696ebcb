#pragma once

#include <cstdint>
#include <vector>

#include "Model/Rect.h"

namespace orvane {

/// How much of a window other windows cover, measured on a grid of sample points.
struct Occlusion {
    /// The covered share from which a window counts as buried.
    static constexpr double buriedThreshold = 0.5;
    static constexpr int64_t defaultSamples = 16;

    /// The share, 0...1, of the centres of a `samples` x `samples` grid over `rect` that lie
    /// in at least one cover (left and top edges inside, right and bottom outside).
    static double coveredFraction(const Rect& rect, const std::vector<Rect>& covers,
                                  int64_t samples);
};

}  // namespace orvane
