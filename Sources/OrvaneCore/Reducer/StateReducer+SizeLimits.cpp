#include <cmath>

#include "Reducer/StateReducer.h"

namespace orvane {

PaneLayoutEngine::MinimumSizes StateReducer::minimumSizes(const OrvaneState& in) {
    std::optional<Rect> largest;
    for (const DisplayInfo& display : in.displays) {
        const Rect& visible = display.visibleFrame;
        if (!largest || visible.width * visible.height > largest->width * largest->height) largest = visible;
    }
    PaneLayoutEngine::MinimumSizes result;
    for (const auto& [id, window] : in.windows) {
        const auto& limits = window.sizeConstraints;
        if (!limits || (!limits->minWidth && !limits->minHeight)) continue;
        double width = limits->minWidth.value_or(0);
        double height = limits->minHeight.value_or(0);
        if (largest) {
            width = std::min(width, 0.6 * largest->width);
            height = std::min(height, 0.6 * largest->height);
        }
        result[id] = PaneLayoutEngine::MinimumSize{width, height};
    }
    return result;
}

PaneLayoutEngine::MaximumSizes StateReducer::maximumSizes(const OrvaneState& in) {
    PaneLayoutEngine::MaximumSizes result;
    for (const auto& [id, window] : in.windows) {
        const auto& limits = window.sizeConstraints;
        if (!limits || (!limits->maxWidth && !limits->maxHeight)) continue;
        result[id] = PaneLayoutEngine::MaximumSize{limits->maxWidth, limits->maxHeight};
    }
    return result;
}

}  // namespace orvane
